#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

#include "TestDir.h"

namespace shelltest {

// Sends what the process writes to its standard output into a file while it lives.
class StdoutCapture {
  public:
    StdoutCapture() {
        std::fflush(stdout);
        _saved = dup(1);
        FILE* file = std::fopen(_dir.file("stdout.txt").c_str(), "w");
        dup2(fileno(file), 1);
        std::fclose(file);
    }
    ~StdoutCapture() { restore(); }
    // Gives standard output back and returns what was written meanwhile.
    std::string finish() {
        restore();
        return _dir.read("stdout.txt");
    }

  private:
    void restore() {
        if (_saved >= 0) {
            std::fflush(stdout);
            dup2(_saved, 1);
            close(_saved);
            _saved = -1;
        }
    }

    TestDir _dir;
    int _saved = -1;
};

} // namespace shelltest
