#pragma once

#include <cstdio>
#include <string>

// The standard output of a short Python 3 program (an independent reference), without its final
// newline; empty when it could not run.
inline std::string pythonOutput(const std::string& program) {
    std::string command = "python3 -c '" + program + "'";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[256];
        while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe))
            output.append(chunk, n);
        ::pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}
