#pragma once

#include <filesystem>
#include <fstream>
#include <istream>
#include <sstream>
#include <string>

// The bytes left in a stream, read in bulk: a character at a time costs seconds per ten megabytes in a
// debug build.
inline std::string StreamBytes(std::istream& in) {
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    return bytes.str();
}

// The bytes of a file ("" when it cannot be read).
inline std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return StreamBytes(in);
}
