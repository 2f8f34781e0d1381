#pragma once

#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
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

// A PNG file as it is stored: libpng's writer puts the samples in unconverted, in any colour type and
// depth, with the chunks below when they are given.
struct StoredPng {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    std::vector<uint8_t> rows;         // top first, packed as stored: 16-bit samples high byte first,
                                       // depths below 8 several samples to a byte
    std::vector<png_color> palette;    // PLTE
    std::vector<uint8_t> paletteAlpha; // tRNS of a palette picture: the alpha of the first entries
    std::vector<uint16_t> transparent; // tRNS of a grey (one sample) or RGB (three) picture
    double gamma = 0;                  // gAMA, when not 0
    bool interlaced = false;           // Adam7
};

namespace detail {

// libpng leaves a failing call by longjmp: this frame holds no object with a destructor.
inline bool writeStoredPngTo(std::FILE* file, const StoredPng& png, png_bytep* rows) {
    png_structp write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = write ? png_create_info_struct(write) : nullptr;
    if (!info) {
        png_destroy_write_struct(&write, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(write))) {
        png_destroy_write_struct(&write, &info);
        return false;
    }
    png_init_io(write, file);
    png_set_IHDR(write, info, static_cast<png_uint_32>(png.width), static_cast<png_uint_32>(png.height),
                 png.bitDepth, png.colorType, png.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!png.palette.empty())
        png_set_PLTE(write, info, png.palette.data(), static_cast<int>(png.palette.size()));
    if (!png.paletteAlpha.empty())
        png_set_tRNS(write, info, png.paletteAlpha.data(), static_cast<int>(png.paletteAlpha.size()),
                     nullptr);
    if (!png.transparent.empty()) {
        png_color_16 colour{};
        colour.gray = png.transparent[0];
        if (png.transparent.size() == 3) {
            colour.red = png.transparent[0];
            colour.green = png.transparent[1];
            colour.blue = png.transparent[2];
        }
        png_set_tRNS(write, info, nullptr, 0, &colour);
    }
    if (png.gamma != 0) png_set_gAMA(write, info, png.gamma);
    png_set_rows(write, info, rows);
    png_write_png(write, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&write, &info);
    return true;
}

} // namespace detail

inline void writeStoredPng(const std::string& path, const StoredPng& png) {
    const size_t rowBytes = png.rows.size() / static_cast<size_t>(png.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < png.height; ++y)
        rows.push_back(const_cast<png_bytep>(png.rows.data()) + static_cast<size_t>(y) * rowBytes);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot create " + path);
    const bool written = detail::writeStoredPngTo(file, png, rows.data());
    if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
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
