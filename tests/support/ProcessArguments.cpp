/*
 * Gives this process's arguments as UTF-8, split by Windows' rules there and read from /proc
 * elsewhere.
 */
#include "ProcessArguments.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

#include <filesystem>
#else
#include <fstream>
#endif

std::vector<std::string> processArguments() {
    std::vector<std::string> args;
#ifdef _WIN32
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; i < count; ++i)
        args.push_back(std::filesystem::path(wide[i]).u8string());
    LocalFree(wide);
#else
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    // Each argument ends with a NUL; a file that cannot be opened gives no arguments.
    for (std::string arg; std::getline(in, arg, '\0');)
        args.push_back(arg);
#endif
    return args;
}
