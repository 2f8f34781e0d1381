#pragma once

#include <cstddef>
#include <memory>
#include <string>

// Reads the fixed BMP layout of the platform's sprite files: "BM", a 54-byte header that is skipped,
// then 196 x 196 pixels of blue, green, red and an unused byte, bottom row first. Width, height and
// depth are never taken from the header.
class BmpLoader {
  public:
    static constexpr int kSide = 196;
    static constexpr std::size_t kHeaderBytes = 54;
    static constexpr std::size_t kRowBytes = kSide * 4;
    static constexpr std::size_t kPixelBytes = kRowBytes * kSide; // 153,664

    // The file's pixels as RGBA with alpha 255, top row first, in a buffer of kPixelBytes + 1 bytes
    // (the last one zero). Null, with a log line, when the file is missing ("%s not exist!"), does
    // not begin with "BM" or is too short for the layout ("%s is not .bmp type file!").
    static std::unique_ptr<unsigned char[]> loadBmpAsRgba(const std::string& path);
};
