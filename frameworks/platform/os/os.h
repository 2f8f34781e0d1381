#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The operating-system services the shell calls, mirroring the Win32 calls it was written against.
// Everything here runs on the main thread unless a function says otherwise.
namespace os {

// ---- Paths and folders -------------------------------------------------------------------------

// Paths come back with "/" separators on every system (Windows takes them as well as "\\"); the
// paths they take are UTF-8. On Windows a path whose bytes are not UTF-8 names no file: nothing is
// found there, and nothing can be made there.

// Full path of the running executable ("/" separators).
std::string getExecutablePath();
// Folder of the running executable, without a trailing "/"; empty when unknown.
std::string getApplicationPath();
std::string getCurrentDirectory();
// False when the folder does not exist or cannot be entered (the current folder stays as it was).
bool setCurrentDirectory(const std::string& path);
// The user's folder for application data, without a trailing "/": XDG_DATA_HOME or ~/.local/share
// (/tmp without a home) on POSIX, %LOCALAPPDATA% (the temporary folder without it) on Windows.
std::string getDataHome();
// The path as the C library's narrow file functions (fopen, remove) take it: UTF-8 as it is on POSIX;
// on Windows in the ANSI code page, where a character the code page lacks cannot be named. Empty for a
// path that names no file.
std::string narrowFilePath(const std::string& utf8Path);
// The path as std::filesystem takes it; empty (every call on it fails, none throws) for a path that
// names no file.
std::filesystem::path filesystemPath(const std::string& utf8Path);

// What a path names, without following it when it is a link. A link is a symbolic link or, on
// Windows, any reparse point (a junction among them): removed as itself, never entered.
enum class PathKind { None, File, Directory, Link };
PathKind pathKind(const std::string& path);
// Removes the link itself; its target stays as it is.
bool removeLink(const std::string& path);

// ---- Screen ------------------------------------------------------------------------------------

// Why this process shows nothing on a screen, or empty when it may: CLIENT_HEADLESS=1 is set,
// SDL_VIDEODRIVER names an off-screen driver, or (POSIX) the environment names no display. The view,
// the message box and the screen's DPI follow this one rule.
std::string headlessReason();
// True for SDL's video drivers that draw nowhere ("dummy", "offscreen"); false for null.
bool isOffscreenVideoDriver(const char* driver);

// Horizontal dots per inch of the main screen (96 when no screen is known). On POSIX the display it
// opened stays open until the next createWindow.
int getScreenDpiX();

// ---- Windows and their message procedure ------------------------------------------------------

struct Window;
using HWND = Window*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WNDPROC = LRESULT (*)(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam);

constexpr unsigned int WM_DESTROY = 0x0002;
constexpr unsigned int WM_MOVE = 0x0003;
constexpr unsigned int WM_CLOSE = 0x0010;
constexpr unsigned int WM_COPYDATA = 0x004A;
constexpr unsigned int WM_COMMAND = 0x0111;
constexpr unsigned int WM_SYSCOMMAND = 0x0112;
constexpr unsigned int WM_DROPFILES = 0x0233;

// lParam of WM_COPYDATA points to one of these; the data lives only during the call.
struct COPYDATASTRUCT {
    uintptr_t dwData = 0;
    uint32_t cbData = 0;
    void* lpData = nullptr;
};

struct RECT {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Window creation and destruction belong to the engine's view. nativeWindow is the view's SDL
// window, or null for a headless view (which still has a rectangle and a procedure).
HWND createWindow(void* nativeWindow, const RECT& rect);
// Sends WM_DESTROY to the procedure, then frees the handle.
void destroyWindow(HWND window);

bool getWindowRect(HWND window, RECT* rect);
bool moveWindow(HWND window, int x, int y, int width, int height, bool repaint);

// Installs a procedure and returns the one it replaces (the first one is defWindowProc).
WNDPROC setWindowProc(HWND window, WNDPROC proc);
LRESULT callWindowProc(WNDPROC previous, HWND window, unsigned int message, WPARAM wParam, LPARAM lParam);
// The procedure of a fresh window: WM_CLOSE asks the view to close; everything else gives 0.
LRESULT defWindowProc(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure at once and returns its result. Main thread only.
LRESULT sendMessage(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam);
// True once WM_CLOSE reached defWindowProc; the view then ends its loop.
bool isCloseRequested(HWND window);

// ---- Dropped files -----------------------------------------------------------------------------

struct Drop;
using HDROP = Drop*;

void dragAcceptFiles(HWND window, bool accept);
// Sends WM_DROPFILES (wParam: the drop) when the window accepts files; the drop is freed afterwards.
// True when the message was sent.
bool sendDropFiles(HWND window, const std::vector<std::string>& paths);
unsigned int dragQueryFileCount(HDROP drop);
// The UTF-8 path of file index; empty when index is out of range.
std::string dragQueryFile(HDROP drop, unsigned int index);
// Releases the drop as far as the receiver is concerned; reading it afterwards gives nothing.
void dragFinish(HDROP drop);

// ---- Clock -------------------------------------------------------------------------------------

// A moment in local time, as the calendar shows it.
struct LocalTime {
    int year = 0;   // four digits
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
    int hour = 0;   // 0 to 23
    int minute = 0; // 0 to 59
    int second = 0; // 0 to 60
};

// The current local time. Safe on any thread.
LocalTime localTimeNow();

// ---- Dialogs and other programs ----------------------------------------------------------------

// A native message box when the window is shown on a display; otherwise one line on stdout. On
// Windows, where a program of the GUI subsystem has no console for that line, a message without any
// window (owner null) also shows an ownerless box unless the process is headless.
void messageBox(HWND owner, const std::string& text, const std::string& caption);

// Starts argv[0] (looked up through PATH) with the arguments as given, never interpreted by a shell
// (on Windows one command line, quoted so that the program's parser gives back exactly argv); the new
// process runs on its own (no thread of ours waits for it). False when it could not be started.
bool startProcess(const std::vector<std::string>& argv);
// Opens a folder (or an address) with the desktop's opener: xdg-open, or explorer.exe, with it as one
// argument.
bool openFolder(const std::string& path);

// ---- Text and machine --------------------------------------------------------------------------

// The code pages of narrow texts, numbered as Windows numbers them (936 is GBK, 65001 is UTF-8):
// the ANSI one and the OEM one. CLIENT_ANSI_CODE_PAGE and CLIENT_OEM_CODE_PAGE set them at build time;
// without them they are 936 on POSIX and the system's own (GetACP, GetOEMCP) on Windows.
unsigned int getAnsiCodePage();
unsigned int getOemCodePage();

// Converts text between character sets named as iconv names them ("GBK", "UTF-8", "UTF-16LE",
// "CP936"...): iconv on POSIX, the code-page calls on Windows with iconv's rules (whole characters,
// stop at the first invalid sequence or at a character the target lacks, no best-fit stand-ins). Fills
// the whole output area with zeros first and converts as much as fits; 0 when all of the input was
// converted, -1 otherwise. Any thread.
int convertCharset(const char* from, const char* to, const char* in, size_t inLen, char* out, size_t outCap);

// The 6-byte hardware address of the first network adapter that is not a loopback, in the system's
// order of adapters; false when there is none.
bool getFirstAdapterAddress(unsigned char address[6]);

// ---- Clipboard ---------------------------------------------------------------------------------

// Text on the clipboard, in UTF-8: the desktop's clipboard (SDL's on POSIX, Win32's on Windows) while
// a window is shown on a display, a clipboard of this process otherwise. False when the clipboard
// cannot be written.
bool setClipboardText(const std::string& text);
// False when the clipboard holds no text or cannot be read.
bool getClipboardText(std::string* text);

} // namespace os
