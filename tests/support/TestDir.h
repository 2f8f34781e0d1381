#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

// A fresh folder under the system's temporary folder for one test, removed with everything in it
// when the object goes. Failures to make the folder or to write and read its files throw, so that a
// test never goes on with a folder or file it does not have.
class TestDir {
  public:
    TestDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "client_test_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "cannot make " + pattern);
        _path = pattern;
    }
    ~TestDir() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    // The folder, without a trailing "/".
    const std::string& path() const { return _path; }

    // The path of name (which may hold subfolders) inside the folder.
    std::string file(const std::string& name) const { return (std::filesystem::path(_path) / name).string(); }

    // Writes bytes to name, making its parent folders; an existing file is replaced.
    void write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path target = file(name);
        std::filesystem::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) throw std::runtime_error("cannot write " + target.string());
    }

    // The bytes of name.
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + file(name));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    std::string _path;
};
