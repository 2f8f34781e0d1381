#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "FileBytes.h"

// A fresh folder under the system's temporary folder for one test, removed with everything in it
// when the object goes. Failures to make the folder or to write and read its files throw, so that a
// test never goes on with a folder or file it does not have. Paths are UTF-8 with "/" separators on
// every system (Windows takes them as they are).
class TestDir {
  public:
    TestDir() {
        // A name nobody has: create_directory fails on one that exists, so a clash just tries again.
        std::random_device seed;
        std::mt19937_64 random(seed());
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && _path.empty(); ++attempt) {
            const std::filesystem::path candidate = base / ("client_test_" + std::to_string(random() % 1000000000));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec)) _path = candidate.generic_u8string();
            else if (ec) throw std::system_error(ec, "cannot make " + candidate.generic_u8string());
        }
        if (_path.empty()) throw std::runtime_error("no free name under " + base.generic_u8string());
    }
    ~TestDir() {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::u8path(_path), ignored);
    }
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    // The folder, without a trailing "/".
    const std::string& path() const { return _path; }

    // The path of name (which may hold subfolders) inside the folder.
    std::string file(const std::string& name) const {
        return (std::filesystem::u8path(_path) / std::filesystem::u8path(name)).generic_u8string();
    }

    // Writes bytes to name, making its parent folders; an existing file is replaced.
    void write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path target = std::filesystem::u8path(file(name));
        std::filesystem::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) throw std::runtime_error("cannot write " + file(name));
    }

    // The bytes of name.
    std::string read(const std::string& name) const {
        std::ifstream in(std::filesystem::u8path(file(name)), std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + file(name));
        return StreamBytes(in);
    }

  private:
    std::string _path;
};
