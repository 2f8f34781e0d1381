// The os layer over Win32. SDL2 makes the view's window; its system window is subclassed so that the
// messages other programs and the shell send (copy-data, dropped files, commands, destroy) reach the
// window procedure chain of os_window.cpp.
#include "os_window.h"

// winsock2.h before windows.h (which SDL_syswm.h includes), or the old winsock.h comes first.
#include <winsock2.h>

#include <SDL_syswm.h>
#include <iphlpapi.h>
#include <shellapi.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace os {

namespace {

// Window properties of a subclassed system window: our record and the procedure we replaced.
const wchar_t kWindowProperty[] = L"client.os.Window";
const wchar_t kPreviousProperty[] = L"client.os.PreviousProc";

// Characters that are not UTF-8 become U+FFFD stand-ins, unless flags hold MB_ERR_INVALID_CHARS: then
// such text gives an empty result.
std::wstring widen(const std::string& text, DWORD flags = 0) {
    if (text.empty()) {
        return std::wstring();
    }
    const int length = MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

// A path for the wide file calls: empty when its bytes are not UTF-8, so that it names no file rather
// than the file of the stand-ins.
std::wstring widenPath(const std::string& path) {
    return widen(path, MB_ERR_INVALID_CHARS);
}

std::string narrow(const wchar_t* text, size_t count, unsigned int codePage = CP_UTF8) {
    if (count == 0) {
        return std::string();
    }
    const int length =
        WideCharToMultiByte(codePage, 0, text, static_cast<int>(count), nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return std::string();
    }
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text, static_cast<int>(count), &bytes[0], length, nullptr, nullptr);
    return bytes;
}

std::string withForwardSlashes(std::string path) {
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

::HWND systemWindowOf(const Window* window) {
    if (!window || !window->native) {
        return nullptr;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window->native, &info) || info.subsystem != SDL_SYSWM_WINDOWS) {
        return nullptr;
    }
    return info.info.win.window;
}

void unhook(::HWND hwnd) {
    const auto previous = reinterpret_cast<LONG_PTR>(GetPropW(hwnd, kPreviousProperty));
    if (previous) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, previous);
    }
    RemovePropW(hwnd, kPreviousProperty);
    RemovePropW(hwnd, kWindowProperty);
}

LRESULT CALLBACK systemWindowProc(::HWND hwnd, UINT message, ::WPARAM wParam, ::LPARAM lParam) {
    auto* window = static_cast<Window*>(GetPropW(hwnd, kWindowProperty));
    const auto previous = reinterpret_cast<::WNDPROC>(GetPropW(hwnd, kPreviousProperty));
    if (!previous) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (window) {
        switch (message) {
        case WM_COPYDATA:
            if (const auto* data = reinterpret_cast<const ::COPYDATASTRUCT*>(lParam)) {
                COPYDATASTRUCT copy;
                copy.dwData = data->dwData;
                copy.cbData = data->cbData;
                copy.lpData = data->lpData;
                return sendMessage(window, message, wParam, reinterpret_cast<LPARAM>(&copy));
            }
            break;
        case WM_DROPFILES:
            if (window->acceptFiles) {
                // Read whole, released at once, then handed on as a drop of the chain.
                const auto drop = reinterpret_cast<::HDROP>(wParam);
                std::vector<std::string> paths;
                const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
                for (UINT i = 0; i < count; ++i) {
                    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
                    std::wstring name(length + 1, L'\0');
                    const UINT got = DragQueryFileW(drop, i, &name[0], length + 1);
                    paths.push_back(narrow(name.data(), got));
                }
                DragFinish(drop);
                sendDropFiles(window, paths);
                return 0;
            }
            break;
        case WM_COMMAND:
        case WM_SYSCOMMAND:
            // The chain looks at the command; the system still carries out its own (close, minimise).
            sendMessage(window, message, wParam, lParam);
            break;
        case WM_DESTROY:
            unhook(hwnd);
            deliverDestroy(window);
            break;
        default:
            break;
        }
    }
    return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

// Quoted so that CommandLineToArgvW (and the C run-time's own parser) give back exactly arg:
// backslashes are literal unless they come before a quote, where each is doubled.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

} // namespace

std::string getExecutablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return std::string();
        }
        if (length < buffer.size()) {
            return withForwardSlashes(narrow(buffer.data(), length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string getCurrentDirectory() {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) {
        return std::string();
    }
    std::wstring buffer(length, L'\0');
    const DWORD got = GetCurrentDirectoryW(length, &buffer[0]);
    return got > 0 && got < length ? withForwardSlashes(narrow(buffer.data(), got)) : std::string();
}

bool setCurrentDirectory(const std::string& path) {
    const std::wstring wide = widenPath(path);
    return !wide.empty() && SetCurrentDirectoryW(wide.c_str()) != 0;
}

std::string getDataHome() {
    if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA")) {
        if (*local) {
            return withForwardSlashes(narrow(local, std::wcslen(local)));
        }
    }
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    std::string folder = withForwardSlashes(narrow(temp, length));
    while (folder.size() > 3 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string narrowFilePath(const std::string& utf8Path) {
    const std::wstring wide = widenPath(utf8Path);
    return narrow(wide.data(), wide.size(), CP_ACP);
}

std::filesystem::path filesystemPath(const std::string& utf8Path) {
    return std::filesystem::path(widenPath(utf8Path));
}

PathKind pathKind(const std::string& path) {
    const std::wstring wide = widenPath(path);
    const DWORD attributes = wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return PathKind::None;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return PathKind::Link;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Directory : PathKind::File;
}

bool removeLink(const std::string& path) {
    // A link to a folder (a junction, a directory symbolic link) goes as a folder, the rest as files;
    // neither call touches what the link points to.
    const std::wstring wide = widenPath(path);
    const DWORD attributes = wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    return ((attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(wide.c_str()) : DeleteFileW(wide.c_str())) != 0;
}

int getScreenDpiX() {
    if (!headlessReason().empty()) {
        return 96;
    }
    HDC screen = GetDC(nullptr);
    if (!screen) {
        return 96;
    }
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

HWND createWindow(void* nativeWindow, const RECT& rect) {
    Window* window = newWindow(nativeWindow, rect);
    if (::HWND hwnd = systemWindowOf(window)) {
        SetPropW(hwnd, kWindowProperty, window);
        const LONG_PTR previous = SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&systemWindowProc));
        SetPropW(hwnd, kPreviousProperty, reinterpret_cast<HANDLE>(previous));
    }
    return window;
}

void destroyWindow(HWND window) {
    if (!window) {
        return;
    }
    deliverDestroy(window);
    if (::HWND hwnd = systemWindowOf(window)) {
        if (GetPropW(hwnd, kWindowProperty) == window) {
            unhook(hwnd);
        }
    }
    deleteWindow(window);
}

void dragAcceptFiles(HWND window, bool accept) {
    if (!window) {
        return;
    }
    window->acceptFiles = accept;
    if (::HWND hwnd = systemWindowOf(window)) {
        DragAcceptFiles(hwnd, accept ? TRUE : FALSE);
    }
}

LocalTime localTimeNow() {
    SYSTEMTIME now;
    GetLocalTime(&now); // the calendar's fields as they are; safe on any thread
    return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

void messageBox(HWND owner, const std::string& text, const std::string& caption) {
    // Modal boxes only where someone can see and close them; headless, the text goes to the log.
    if (::HWND hwnd = systemWindowOf(owner)) {
        MessageBoxW(hwnd, widen(text).c_str(), widen(caption).c_str(), MB_OK);
        return;
    }
    std::printf("[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stdout);
    // A message without any window (a refused launch, an error that ended the client): a GUI program
    // has no console, so started from the desktop or from cmd.exe nobody would see that line.
    if (!owner && headlessReason().empty()) {
        MessageBoxW(nullptr, widen(text).c_str(), widen(caption).c_str(), MB_OK | MB_SETFOREGROUND);
    }
}

bool startProcess(const std::vector<std::string>& argv) {
    // The program name is read up to its closing quote, without escapes: a quote cannot be in it.
    if (argv.empty() || argv[0].empty() || argv[0].find('"') != std::string::npos) {
        return false;
    }
    std::wstring line = L"\"" + widen(argv[0]) + L"\"";
    for (size_t i = 1; i < argv.size(); ++i) {
        line += L' ';
        appendQuoted(line, widen(argv[i]));
    }
    STARTUPINFOW startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    std::memset(&process, 0, sizeof process);
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    // The program runs on its own; nothing of ours waits for it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool openFolder(const std::string& path) {
    return startProcess({"explorer.exe", path});
}

unsigned int getAnsiCodePage() {
#ifdef CLIENT_ANSI_CODE_PAGE
    return CLIENT_ANSI_CODE_PAGE;
#else
    return GetACP();
#endif
}

unsigned int getOemCodePage() {
#ifdef CLIENT_OEM_CODE_PAGE
    return CLIENT_OEM_CODE_PAGE;
#else
    return GetOEMCP();
#endif
}

bool getFirstAdapterAddress(unsigned char address[6]) {
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result = GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                      reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != NO_ERROR) {
        return false;
    }
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter;
         adapter = adapter->Next) {
        if (adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK || adapter->PhysicalAddressLength != 6) {
            continue; // tunnels and the like have no hardware address
        }
        std::memcpy(address, adapter->PhysicalAddress, 6);
        return true;
    }
    return false;
}

bool setDesktopClipboardText(const std::string& text) {
    const std::wstring wide = widen(text);
    if (!OpenClipboard(nullptr)) {
        return false;
    }
    bool placed = false;
    if (EmptyClipboard()) {
        const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
        if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            if (void* target = GlobalLock(memory)) {
                std::memcpy(target, wide.c_str(), bytes);
                GlobalUnlock(memory);
                placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
            }
            if (!placed) {
                GlobalFree(memory); // the clipboard owns it only once it took it
            }
        }
    }
    CloseClipboard();
    return placed;
}

bool getDesktopClipboardText(std::string* text) {
    if (!OpenClipboard(nullptr)) {
        return false;
    }
    bool found = false;
    if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* held = static_cast<const wchar_t*>(GlobalLock(data))) {
                // The text ends at its first zero or at the end of its memory, whichever comes first.
                const size_t limit = GlobalSize(data) / sizeof(wchar_t);
                size_t length = 0;
                while (length < limit && held[length] != L'\0') {
                    ++length;
                }
                text->assign(narrow(held, length));
                GlobalUnlock(data);
                found = true;
            }
        }
    }
    CloseClipboard();
    return found;
}

} // namespace os
