/*
 * Loads a BMP file in the fixed 196 x 196 layout into a fresh RGBA buffer. It checks that the file
 * exists, begins with "BM" and holds at least 54 + 153,664 = 153,718 bytes, and only then converts
 * the pixels.
 */
#include "BmpLoader.h"

#include "base/Data.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

std::unique_ptr<unsigned char[]> BmpLoader::loadBmpAsRgba(const std::string& path) {
    cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
    if (!files->isFileExist(path)) {
        cocos2d::log("%s not exist!", path.c_str());
        return nullptr;
    }
    const cocos2d::Data data = files->getDataFromFile(path);
    const unsigned char* bytes = data.getBytes();
    const std::size_t size = data.isNull() ? 0 : static_cast<std::size_t>(data.getSize());
    // An empty or one-byte file is logged with the same line as a missing file.
    if (size < 2) {
        cocos2d::log("%s not exist!", path.c_str());
        return nullptr;
    }
    // A file too short for the layout is refused like any other file that is not of it: the pixels
    // are never read past its end.
    if (bytes[0] != 'B' || bytes[1] != 'M' || size < kHeaderBytes + kPixelBytes) {
        cocos2d::log("%s is not .bmp type file!", path.c_str());
        return nullptr;
    }

    std::unique_ptr<unsigned char[]> rgba(new unsigned char[kPixelBytes + 1]);
    rgba[kPixelBytes] = 0;
    for (int row = 0; row < kSide; ++row) {
        const unsigned char* s = bytes + kHeaderBytes + row * kRowBytes;
        // File row 0 is the bottom row, so it lands at output row 195, at byte offset 195 * 784.
        unsigned char* d = rgba.get() + (kSide - 1 - row) * kRowBytes;
        for (int column = 0; column < kSide; ++column, s += 4, d += 4) {
            // The file's blue, green and red become red, green and blue; the fourth byte is
            // dropped and alpha is set to opaque.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = 255;
        }
    }
    return rgba;
}
