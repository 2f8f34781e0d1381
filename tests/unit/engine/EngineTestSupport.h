/*
 * Gives one test a fresh folder under /tmp, which the destructor removes.
 */
#pragma once

#include <cstdlib>
#include <string>
#include <unistd.h>

// A fresh folder under /tmp for one test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp fills in the Xs in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/unit_engine_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        // If mkdtemp fails, the path stays empty and the destructor removes nothing.
        _path = made ? made : "";
    }
    ~TempFolder() {
        if (!_path.empty()) {
            // The path is put in single quotes for the shell.
            const std::string command = "rm -rf '" + _path + "'";
            (void)std::system(command.c_str());
        }
    }
    const std::string& path() const { return _path; }

private:
    std::string _path;
};
