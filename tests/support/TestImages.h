#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <png.h>

// Image files for tests, made and read with independent code: BMP bytes written here field by field,
// PNG files through libpng's own API (not the engine's image class).
namespace testimages {

using Rgba = std::array<int, 4>;

// The bytes of a BMP file of the platform's sprite layout: a 54-byte header (file header and
// BITMAPINFOHEADER) for 196 x 196 pixels of 32 bits, then the pixels as blue, green, red and an
// unused byte, bottom row first. pixel(x, y) gives the colour with y counted from the bottom; its
// alpha goes into the unused byte.
inline std::string bmpBytes(const std::function<Rgba(int x, int y)>& pixel, int side = 196) {
    const uint32_t pixelBytes = static_cast<uint32_t>(side) * side * 4;
    std::string bytes;
    auto put16 = [&](uint32_t v) { bytes.append({char(v & 0xFF), char(v >> 8 & 0xFF)}); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    bytes += "BM";
    put32(54 + pixelBytes);
    put32(0);
    put32(54);
    put32(40);
    put32(static_cast<uint32_t>(side));
    put32(static_cast<uint32_t>(side));
    put16(1);
    put16(32);
    put32(0);
    put32(pixelBytes);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const Rgba c = pixel(x, y);
            bytes.append({char(c[2]), char(c[1]), char(c[0]), char(c[3])});
        }
    }
    return bytes;
}

// A decoded PNG: RGBA, rows top first.
struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // The pixel at column x and row y counted from the bottom.
    Rgba fromBottom(int x, int y) const {
        const uint8_t* p = rgba.data() + (static_cast<size_t>(height - 1 - y) * width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

// Writes rows (top first, 4 bytes a pixel, or 3 when alpha is false) as a PNG file.
inline void writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
                     bool alpha = true) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path);
}

// Reads a PNG file as RGBA.
inline PngImage readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot read " + path);
    image.format = PNG_FORMAT_RGBA;
    PngImage result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error("cannot decode " + path);
    }
    return result;
}

} // namespace testimages
