#include <string>
#include <vector>

#include "SimulatorWin.h"

#ifdef _WIN32
#include <stdlib.h> // __argc, __wargv: the C run-time's argument count and wide vector

#include <windows.h>

// The Windows GUI entry: the command line comes from the C run-time's wide argument vector, each
// argument narrowed to the low 8 bits of its UTF-16 units.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    std::vector<std::string> args;
    for (int i = 0; i < __argc; ++i) {
        std::string arg;
        for (const wchar_t* unit = __wargv[i]; *unit; ++unit)
            arg += static_cast<char>(*unit & 0xFF);
        args.push_back(arg);
    }
    SimulatorWin::setArguments(args);
    return SimulatorWin::getInstance()->run();
}
#else
// The argument vector is the command line; the exit code is what the engine's main loop returns.
int main(int argc, char* argv[]) {
    SimulatorWin::setArguments(std::vector<std::string>(argv, argv + argc));
    return SimulatorWin::getInstance()->run();
}
#endif
