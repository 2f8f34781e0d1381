#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "TestDir.h"

// What the targets share: the process's scratch folder (removed at exit) and the input as text.

// One scratch folder for the whole run; targets write their input files into it.
inline const TestDir& FuzzDir() {
    static const TestDir dir;
    return dir;
}

inline std::string FuzzText(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Takes the first byte of the input as a choice (0 when empty) and moves past it.
inline uint8_t FuzzTakeByte(const uint8_t*& data, size_t& size) {
    if (size == 0) return 0;
    --size;
    return *data++;
}
