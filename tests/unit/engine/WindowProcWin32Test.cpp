// The view's system window on Windows: what other programs and the shell send to it (copy-data,
// dropped files, commands) and its destruction reach the window procedure chain, once each; while it
// is shown, the clipboard is the system's.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "os.h"
#include "platform/GLViewImpl.h"

// After os.h, whose names these macros would otherwise replace.
#include <windows.h>

#include <shlobj.h>

using namespace cocos2d;

namespace {

struct Seen {
    std::vector<std::string> copies;
    std::vector<std::string> drops;
    std::vector<unsigned int> commands;
    int destroys = 0;
};

Seen s_seen;
os::WNDPROC s_previous = nullptr;

os::LRESULT chain(os::HWND window, unsigned int message, os::WPARAM wParam, os::LPARAM lParam) {
    switch (message) {
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const os::COPYDATASTRUCT*>(lParam);
        s_seen.copies.push_back(std::to_string(data->dwData) + " " +
                                std::string(static_cast<const char*>(data->lpData), data->cbData));
        os::callWindowProc(s_previous, window, message, wParam, lParam);
        return 7;
    }
    case WM_DROPFILES: {
        const auto drop = reinterpret_cast<os::HDROP>(wParam);
        s_seen.drops.push_back(std::to_string(os::dragQueryFileCount(drop)) + " " + os::dragQueryFile(drop, 0));
        os::dragFinish(drop);
        break;
    }
    case WM_COMMAND:
        s_seen.commands.push_back(static_cast<unsigned int>(wParam & 0xFFFF));
        break;
    case WM_DESTROY:
        ++s_seen.destroys;
        break;
    default:
        break;
    }
    return os::callWindowProc(s_previous, window, message, wParam, lParam);
}

// A drop as the shell hands it over: a DROPFILES header and the wide names, each ended by a zero,
// with one zero more at the end. The receiver frees it (DragFinish).
HGLOBAL makeDrop(const std::vector<std::wstring>& names) {
    std::wstring list;
    for (const std::wstring& name : names)
        list += name + L'\0';
    list += L'\0';
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

} // namespace

TEST(WindowProcWin32, MessagesSentToTheSystemWindowReachTheChain) {
    UnsetTestEnv("CLIENT_HEADLESS");
    GLViewImpl* view = GLViewImpl::createWithRect("WindowProcWin32", Rect(0, 0, 64, 48), 1.0f, false);
    SetTestEnv("CLIENT_HEADLESS", "1");
    view->retain();
    if (view->isHeadless()) {
        view->end();
        view->release();
        GTEST_SKIP() << "no window could be made here (Wine without a display driver)";
    }
    s_seen = Seen();
    os::HWND window = view->getWin32Window();
    s_previous = os::setWindowProc(window, chain);
    os::dragAcceptFiles(window, true);
    HWND system = FindWindowW(nullptr, L"WindowProcWin32");
    ASSERT_NE(system, nullptr);

    COPYDATASTRUCT copy{1, 5, const_cast<char*>("hello")};
    EXPECT_EQ(SendMessageW(system, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)), 7) << "the chain's result";
    EXPECT_EQ(s_seen.copies, std::vector<std::string>{"1 hello"});

    SendMessageW(system, WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({L"C:\\\u4e2d.txt", L"C:\\two"})), 0);
    EXPECT_EQ(s_seen.drops, std::vector<std::string>{"2 C:\\\xE4\xB8\xAD.txt"}) << "UTF-8, first of two";

    SendMessageW(system, WM_COMMAND, MAKEWPARAM(0x800A, 0), 0);
    EXPECT_EQ(s_seen.commands, std::vector<unsigned int>{0x800A});

    // With a window shown the clipboard is the system's, both ways, in UTF-16 there.
    ASSERT_TRUE(os::setClipboardText("\xE4\xB8\xAD abc"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE held = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(held))), L"\u4e2d abc");
    GlobalUnlock(held);
    EmptyClipboard();
    HGLOBAL back = GlobalAlloc(GMEM_MOVEABLE, sizeof L"back\u6587");
    std::memcpy(GlobalLock(back), L"back\u6587", sizeof L"back\u6587");
    GlobalUnlock(back);
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, back), nullptr);
    CloseClipboard();
    std::string text;
    ASSERT_TRUE(os::getClipboardText(&text));
    EXPECT_EQ(text, "back\xE6\x96\x87");

    view->end();
    EXPECT_EQ(s_seen.destroys, 1);
    view->release();
}
#endif
