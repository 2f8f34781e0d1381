#include <exception>
#include <string>
#include <vector>

#include "SimulatorWin.h"

namespace {

// The shell on these arguments. An exception that reaches here ends the launch with exit code 1 and
// says why, instead of ending the process without a word.
int runShell(const std::vector<std::string>& args) {
    try {
        SimulatorWin::setArguments(args);
        return SimulatorWin::getInstance()->run();
    } catch (const std::exception& error) {
        return SimulatorWin::refuseLaunch(std::string("the client stopped: ") + error.what());
    } catch (...) {
        return SimulatorWin::refuseLaunch("the client stopped on an unknown error");
    }
}

} // namespace

#ifdef _WIN32
#include <stdlib.h> // __argc, __wargv: the C run-time's argument count and wide vector

#include <filesystem>

#include <windows.h>

// The Windows GUI entry: the command line comes from the C run-time's wide argument vector, each
// argument converted whole from UTF-16 to UTF-8.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    std::vector<std::string> args;
    for (int i = 0; i < __argc; ++i) {
        try {
            args.push_back(std::filesystem::path(__wargv[i]).u8string());
        } catch (const std::exception&) {
            // An unpaired surrogate has no UTF-8 form: no folder or option can be meant by it.
            return SimulatorWin::refuseLaunch("argument " + std::to_string(i) +
                                              " is not Unicode text (it holds an unpaired surrogate)");
        }
    }
    return runShell(args);
}
#else
// The argument vector is the command line; the exit code is what the engine's main loop returns.
int main(int argc, char* argv[]) {
    return runShell(std::vector<std::string>(argv, argv + argc));
}
#endif
