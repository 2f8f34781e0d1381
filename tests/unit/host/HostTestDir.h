/*
 * Names each folder after the process id and a counter shared by every instance in the process, so
 * parallel test processes and several objects in one test never share a folder. Anything left
 * under that name is cleared first, and a failed removal on destruction is ignored rather than
 * thrown.
 */
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

// A fresh folder under the system's temporary folder, removed again at the end of the test.
class HostTestDir {
  public:
    HostTestDir() {
        static std::atomic<int> counter{0};
        _path = std::filesystem::temp_directory_path() /
                ("unit_host_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~HostTestDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }

    std::string path() const { return _path.string(); }
    std::string operator/(const std::string& name) const { return (_path / name).string(); }

    // Parent folders are created first, and the bytes are written exactly, replacing any earlier
    // content.
    void write(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories((_path / name).parent_path());
        std::ofstream out(_path / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

  private:
    std::filesystem::path _path;
};
