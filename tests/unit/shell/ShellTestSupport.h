#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace shelltest {

// A fresh folder under the system's temporary folder, without a trailing "/".
inline std::string makeTempDir() {
    char pattern[] = "/tmp/unit_shell_XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "";
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sends what the process writes to its standard output into a file while it lives.
class StdoutCapture {
  public:
    StdoutCapture() : _path(makeTempDir() + "/stdout.txt") {
        std::fflush(stdout);
        _saved = dup(1);
        FILE* file = std::fopen(_path.c_str(), "w");
        dup2(fileno(file), 1);
        std::fclose(file);
    }
    ~StdoutCapture() { finish(); }
    std::string finish() {
        if (_saved >= 0) {
            std::fflush(stdout);
            dup2(_saved, 1);
            close(_saved);
            _saved = -1;
        }
        return readFile(_path);
    }

  private:
    std::string _path;
    int _saved = -1;
};

} // namespace shelltest
