// The os layer over POSIX and SDL2.
#include "os_window.h"

#include <SDL.h>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <ctime>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef CLIENT_ANSI_CODE_PAGE
#define CLIENT_ANSI_CODE_PAGE 936
#endif
#ifndef CLIENT_OEM_CODE_PAGE
#define CLIENT_OEM_CODE_PAGE 936
#endif

namespace os {

std::string getExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

std::string getCurrentDirectory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

bool setCurrentDirectory(const std::string& path) {
    return !path.empty() && ::chdir(path.c_str()) == 0;
}

std::string getDataHome() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome) {
        return dataHome;
    }
    if (const char* home = std::getenv("HOME")) {
        return std::string(home) + "/.local/share";
    }
    return "/tmp";
}

std::string narrowFilePath(const std::string& utf8Path) {
    return utf8Path;
}

std::filesystem::path filesystemPath(const std::string& utf8Path) {
    return std::filesystem::path(utf8Path); // names are bytes here
}

PathKind pathKind(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
        return PathKind::None;
    }
    if (S_ISLNK(st.st_mode)) {
        return PathKind::Link;
    }
    return S_ISDIR(st.st_mode) ? PathKind::Directory : PathKind::File;
}

bool removeLink(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

namespace {

// Whether getScreenDpiX keeps SDL's video (the display connection) open for the next window.
bool g_videoHeldForWindow = false;

} // namespace

int getScreenDpiX() {
    if (!headlessReason().empty()) {
        return 96;
    }
    // The display stays open until the window that follows is made: closed in between, it could
    // be left without clients, and an X server then resets and drops the window's new connection.
    if (!g_videoHeldForWindow) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return 96;
        }
        g_videoHeldForWindow = true;
    }
    float dpi = 0;
    const int result = SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr);
    return result == 0 && dpi > 0 ? static_cast<int>(std::lround(dpi)) : 96;
}

HWND createWindow(void* nativeWindow, const RECT& rect) {
    // The view holds the display itself now, or runs without it.
    if (g_videoHeldForWindow) {
        g_videoHeldForWindow = false;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return newWindow(nativeWindow, rect);
}

void destroyWindow(HWND window) {
    if (!window) {
        return;
    }
    deliverDestroy(window);
    deleteWindow(window);
}

void dragAcceptFiles(HWND window, bool accept) {
    if (window) {
        window->acceptFiles = accept;
    }
}

LocalTime localTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts); // the reentrant form: writer threads read the clock too
    LocalTime local;
    local.year = parts.tm_year + 1900;
    local.month = parts.tm_mon + 1;
    local.day = parts.tm_mday;
    local.hour = parts.tm_hour;
    local.minute = parts.tm_min;
    local.second = parts.tm_sec;
    return local;
}

void messageBox(HWND owner, const std::string& text, const std::string& caption) {
    if (owner && owner->native &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), owner->native) ==
            0) {
        return;
    }
    std::printf("[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stdout);
}

bool startProcess(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) {
        return false;
    }
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (std::string& arg : copy) {
        args.push_back(&arg[0]);
    }
    args.push_back(nullptr);
    // Handed off, not waited for: a middle process starts the program and ends at once, so the
    // program belongs to init, which reaps it, and no thread of ours waits on it past our own exit.
    // The arguments go to exec as they are, never through a shell. The pipe closes on a successful
    // exec; a failed one writes its errno into it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (middle == 0) {
        ::close(report[0]);
        const pid_t program = ::fork();
        if (program == 0) {
            ::execvp(args[0], args.data());
            const int error = errno;
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(program < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0) {
        if (errno != EINTR) {
            ::close(report[0]);
            return false;
        }
    }
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

bool openFolder(const std::string& path) {
    return startProcess({"xdg-open", path});
}

unsigned int getAnsiCodePage() {
    return CLIENT_ANSI_CODE_PAGE;
}

unsigned int getOemCodePage() {
    return CLIENT_OEM_CODE_PAGE;
}

bool getFirstAdapterAddress(unsigned char address[6]) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool found = false;
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen != 6) continue; // tunnels and the like have no hardware address
        std::memcpy(address, link->sll_addr, 6);
        found = true;
    }
    ::freeifaddrs(list);
    return found;
}

bool setDesktopClipboardText(const std::string& text) {
    return SDL_SetClipboardText(text.c_str()) == 0;
}

bool getDesktopClipboardText(std::string* text) {
    if (!SDL_HasClipboardText()) return false;
    char* held = SDL_GetClipboardText();
    if (!held) return false;
    text->assign(held);
    SDL_free(held);
    return true;
}

} // namespace os
