/*
 * Builds the running process's argument list, program first, in UTF-8. On Windows the system
 * splits the wide command line; elsewhere the zero-separated /proc/self/cmdline is read.
 */
#include "ProcessArguments.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#else
#include <fstream>
#endif

std::vector<std::string> processArguments() {
    std::vector<std::string> args;
#ifdef _WIN32
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; i < count; ++i) {
        const int length = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(static_cast<size_t>(length), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &arg[0], length, nullptr, nullptr);
        // The length counted by the first conversion includes the terminating zero, which the
        // string does not keep.
        arg.resize(arg.size() - 1);
        args.push_back(arg);
    }
    LocalFree(wide);
#else
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    for (std::string arg; std::getline(in, arg, '\0');)
        args.push_back(arg);
#endif
    return args;
}
