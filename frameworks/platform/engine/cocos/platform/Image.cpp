#include "platform/Image.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <png.h>

#include <jpeglib.h>

#include "base/Data.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace cocos2d {

namespace {

// Pictures above this many pixels a side are refused rather than risk an overflowing allocation.
constexpr unsigned kMaxSide = 16384;
// And above this many pixels in all (4096 x 4096, 64 MiB as RGBA), judged from the header before any
// decoding: a file of a few hundred bytes may declare a picture that takes seconds and hundreds of
// megabytes to decode. No texture or picture the client shows comes near it.
constexpr unsigned long long kMaxPixels = 4096ULL * 4096ULL;

// Logs why a picture is refused, so that a picture that does not show can be told from a damaged one.
bool sizeAllowed(unsigned width, unsigned height) {
    if (width != 0 && height != 0 && width <= kMaxSide && height <= kMaxSide &&
        static_cast<unsigned long long>(width) * height <= kMaxPixels) {
        return true;
    }
    log("Image: refused a picture of %u x %u pixels: the most is %u a side and 4096 x 4096 in all", width,
        height, kMaxSide);
    return false;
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

// libpng leaves a failing call through its error function; ours jumps back to the decoder's setjmp
// without a message, as a file that does not decode is only refused.
void pngErrorExit(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngQuiet(png_structp, png_const_charp) {}

// The PNG bytes still to be read.
struct PngSource {
    const unsigned char* data;
    size_t left;
};

void pngReadSource(png_structp png, png_bytep out, size_t length) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->left) {
        png_error(png, "the file ends early");
    }
    std::memcpy(out, source->data, length);
    source->data += length;
    source->left -= length;
}

// Decodes PNG bytes into a malloc'ed buffer of 8-bit RGBA or RGB (*alpha tells which; caller frees
// *pixels) holding the stored samples: 16-bit samples by their high byte, grey and palette expanded,
// tRNS as alpha, no gamma conversion and no premultiplying. False and *pixels null on failure.
bool decodePngBytes(const unsigned char* data, size_t length, unsigned char** pixels, unsigned* width,
                    unsigned* height, bool* alpha) {
    PngSource source{data, length};
    *pixels = nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorExit, pngQuiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(*pixels);
        *pixels = nullptr;
        return false;
    }
    png_set_read_fn(png, &source, pngReadSource);
    png_read_info(png, info);
    if (!sizeAllowed(png_get_image_width(png, info), png_get_image_height(png, info))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const png_byte colorType = png_get_color_type(png, info);
    png_set_strip_16(png);
    png_set_expand(png); // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_gray_to_rgb(png);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_byte channels = png_get_channels(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    const size_t stride = static_cast<size_t>(*width) * channels;
    if ((channels != 3 && channels != 4) || png_get_bit_depth(png, info) != 8 ||
        png_get_rowbytes(png, info) != stride) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    *alpha = channels == 4;
    *pixels = static_cast<unsigned char*>(std::malloc(stride * *height));
    if (!*pixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // An interlaced picture comes in passes, each adding its pixels to the rows already read.
    for (int pass = 0; pass < passes; ++pass) {
        for (unsigned y = 0; y < *height; ++y) {
            png_read_row(png, *pixels + y * stride, nullptr);
        }
    }
    // What follows the pixels (IEND, text) is not read: a file whose end is cut or damaged still shows.
    png_destroy_read_struct(&png, &info, nullptr);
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
    unsigned char* pixels = nullptr;
    unsigned width = 0, height = 0;
    bool alpha = false;
    Format type = Format::UNKNOWN;
    if (dataLen >= 8 && std::memcmp(data, pngSignature, 8) == 0) {
        if (!decodePngBytes(data, static_cast<size_t>(dataLen), &pixels, &width, &height, &alpha)) {
            return false;
        }
        type = Format::PNG;
    } else if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        if (!decodeJpegBytes(data, static_cast<unsigned long>(dataLen), &pixels, &width, &height)) {
            return false;
        }
        type = Format::JPG;
    } else {
        return false;
    }
    _data.assign(pixels, pixels + static_cast<size_t>(width) * height * (alpha ? 4 : 3));
    std::free(pixels);
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _hasAlpha = alpha;
    _premultiplied = false;
    _fileType = type;
    return true;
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

int Image::saveToFileOrWhyNot(const std::string& filename, bool isToRGB) const {
    if (saveToFile(filename, isToRGB)) {
        return 0;
    }
    return errno != 0 ? errno : -1;
}

const char* Image::describeSaveFailure(int failure) {
    return failure > 0 ? std::strerror(failure) : "the picture could not be encoded";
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
    std::vector<unsigned char> rgb;
    if (_hasAlpha && !keepAlpha) {
        rgb = dropAlpha(_data);
    }
    const unsigned char* pixels = rgb.empty() ? _data.data() : rgb.data();
    return FileUtils::getInstance()->replaceFile(path, [&png, pixels](std::FILE* file) {
        return png_image_write_to_stdio(&png, file, 0, pixels, 0, nullptr) != 0;
    });
}

bool Image::saveJpeg(const std::string& path) const {
    std::vector<unsigned char> converted;
    const unsigned char* rgb = _data.data();
    if (_hasAlpha) {
        converted = dropAlpha(_data);
        rgb = converted.data();
    }
    const auto width = static_cast<unsigned>(_width), height = static_cast<unsigned>(_height);
    return FileUtils::getInstance()->replaceFile(
        path, [rgb, width, height](std::FILE* file) { return encodeJpegFile(file, rgb, width, height); });
}

} // namespace cocos2d
