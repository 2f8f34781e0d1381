#include "platform/Image.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <png.h>

#include <jpeglib.h>

#include "base/Data.h"
#include "platform/FileUtils.h"

namespace cocos2d {

namespace {

// Pictures above this many pixels a side are refused rather than risk an overflowing allocation.
constexpr unsigned kMaxSide = 16384;
// And above this many pixels in all (4096 x 4096, 64 MiB as RGBA), judged from the header before any
// decoding: a file of a few hundred bytes may declare a picture that takes seconds and hundreds of
// megabytes to decode. No texture or picture the client shows comes near it.
constexpr unsigned long long kMaxPixels = 4096ULL * 4096ULL;

bool sizeAllowed(unsigned width, unsigned height) {
    return width != 0 && height != 0 && width <= kMaxSide && height <= kMaxSide &&
           static_cast<unsigned long long>(width) * height <= kMaxPixels;
}
constexpr int kJpegQuality = 90;

// libjpeg leaves a failing call through error_exit; ours jumps back to the decoder's or encoder's
// setjmp. Those functions keep no object with a destructor in their frames.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr) {}

// Decodes JPEG bytes into a malloc'ed RGB buffer (*pixels, caller frees); false and *pixels null on
// failure.
bool decodeJpegBytes(const unsigned char* data, unsigned long length, unsigned char** pixels, unsigned* width,
                     unsigned* height) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegQuiet;
    *pixels = nullptr;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(*pixels);
        *pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, length);
    jpeg_read_header(&info, TRUE);
    if (!sizeAllowed(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (!sizeAllowed(info.output_width, info.output_height) || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    *width = info.output_width;
    *height = info.output_height;
    const size_t stride = static_cast<size_t>(info.output_width) * 3;
    *pixels = static_cast<unsigned char*>(std::malloc(stride * info.output_height));
    if (!*pixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = *pixels + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Writes tightly packed RGB rows as a JPEG file.
bool encodeJpegFile(std::FILE* file, const unsigned char* rgb, unsigned width, unsigned height) {
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegQuiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kJpegQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgb) + static_cast<size_t>(info.next_scanline) * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

std::string lowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::string();
    }
    std::string ext = path.substr(dot);
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return ext;
}

} // namespace

Image::Image() = default;

bool Image::initWithImageFile(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        return false;
    }
    const Data data = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (data.isNull() || !initWithImageData(data.getBytes(), data.getSize())) {
        return false;
    }
    _filePath = fullPath;
    return true;
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen) {
    static const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!data || dataLen < 4) {
        return false;
    }
    if (dataLen >= 8 && std::memcmp(data, pngSignature, 8) == 0) {
        return decodePng(data, static_cast<size_t>(dataLen));
    }
    if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return decodeJpeg(data, static_cast<size_t>(dataLen));
    }
    return false;
}

bool Image::initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height,
                            int bitsPerComponent, bool preMulti) {
    if (!data || bitsPerComponent != 8 || width <= 0 || height <= 0 ||
        static_cast<unsigned>(width) > kMaxSide || static_cast<unsigned>(height) > kMaxSide) {
        return false;
    }
    const size_t length = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (dataLen < 0 || static_cast<size_t>(dataLen) < length) {
        return false;
    }
    _data.assign(data, data + length);
    _width = width;
    _height = height;
    _hasAlpha = true;
    _premultiplied = preMulti;
    _fileType = Format::RAW_DATA;
    return true;
}

bool Image::decodePng(const unsigned char* data, size_t dataLen) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, dataLen)) {
        return false;
    }
    if (!sizeAllowed(png.width, png.height)) {
        png_image_free(&png);
        return false;
    }
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        return false;
    }
    _data.swap(pixels);
    _width = static_cast<int>(png.width);
    _height = static_cast<int>(png.height);
    _hasAlpha = alpha;
    _premultiplied = false;
    _fileType = Format::PNG;
    return true;
}

bool Image::decodeJpeg(const unsigned char* data, size_t dataLen) {
    unsigned char* pixels = nullptr;
    unsigned width = 0, height = 0;
    if (!decodeJpegBytes(data, static_cast<unsigned long>(dataLen), &pixels, &width, &height)) {
        return false;
    }
    _data.assign(pixels, pixels + static_cast<size_t>(width) * height * 3);
    std::free(pixels);
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _hasAlpha = false;
    _premultiplied = false;
    _fileType = Format::JPG;
    return true;
}

bool Image::saveToFile(const std::string& filename, bool isToRGB) const {
    errno = 0;
    if (_data.empty()) {
        return false;
    }
    const std::string ext = lowerExtension(filename);
    if (ext == ".png") {
        return savePng(filename, isToRGB);
    }
    if (ext == ".jpg" || ext == ".jpeg") {
        return saveJpeg(filename);
    }
    return false;
}

namespace {

// The pixels as tightly packed RGB.
std::vector<unsigned char> dropAlpha(const std::vector<unsigned char>& rgba) {
    std::vector<unsigned char> rgb(rgba.size() / 4 * 3);
    for (size_t i = 0, o = 0; i + 3 < rgba.size(); i += 4, o += 3) {
        rgb[o] = rgba[i];
        rgb[o + 1] = rgba[i + 1];
        rgb[o + 2] = rgba[i + 2];
    }
    return rgb;
}

} // namespace

bool Image::savePng(const std::string& path, bool isToRGB) const {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(_width);
    png.height = static_cast<png_uint_32>(_height);
    const bool keepAlpha = _hasAlpha && !isToRGB;
    png.format = keepAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const std::string target = FileUtils::getInstance()->getSuitableFOpen(path);
    if (keepAlpha || !_hasAlpha) {
        return png_image_write_to_file(&png, target.c_str(), 0, _data.data(), 0, nullptr) != 0;
    }
    const std::vector<unsigned char> rgb = dropAlpha(_data);
    return png_image_write_to_file(&png, target.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool Image::saveJpeg(const std::string& path) const {
    std::vector<unsigned char> converted;
    const unsigned char* rgb = _data.data();
    if (_hasAlpha) {
        converted = dropAlpha(_data);
        rgb = converted.data();
    }
    const std::string target = FileUtils::getInstance()->getSuitableFOpen(path);
    std::FILE* file = std::fopen(target.c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool encoded =
        encodeJpegFile(file, rgb, static_cast<unsigned>(_width), static_cast<unsigned>(_height));
    int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (encoded && closed) {
        return true;
    }
    if (encoded) {
        error = errno; // the last bytes did not reach the file
    }
    std::remove(target.c_str());
    errno = error; // why the file was refused, not what the clean-up met
    return false;
}

} // namespace cocos2d
