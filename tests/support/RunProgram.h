#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#else
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

#ifdef _WIN32
// RunProgram with the arguments in UTF-16, as Windows passes them (a test may give one that UTF-8
// cannot hold).
inline int RunProgramWide(const std::vector<std::wstring>& args) {
    std::wstring line;
    for (std::wstring wide : args) {
        if (line.empty()) {
            for (wchar_t& c : wide)
                if (c == L'/') c = L'\\'; // the program's own path: CreateProcessW looks it up by "\\"
        } else {
            line += L' ';
        }
        line += L'"' + wide + L'"';
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    const bool got = GetExitCodeProcess(process.hProcess, &code) != 0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return got ? static_cast<int>(code) : -1;
}
#endif

// Runs a program of the tests with these arguments, waits for it and gives its exit code (-1 when it
// could not be run or did not exit). The arguments are the tests' own paths and options: on Windows
// each is quoted whole, which holds for texts without quotes and without backslashes before the end.
inline int RunProgram(const std::vector<std::string>& args) {
#ifdef _WIN32
    std::vector<std::wstring> wide;
    for (const std::string& arg : args)
        wide.push_back(std::filesystem::u8path(arg).wstring());
    return RunProgramWide(wide);
#else
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& arg : copy)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
#endif
}
