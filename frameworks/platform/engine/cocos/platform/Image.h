#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "base/Ref.h"

namespace cocos2d {

// A decoded picture: 8-bit RGBA (4 bytes a pixel) or RGB (3 bytes a pixel), straight alpha, rows
// top first, tightly packed. PNG and JPEG in and out.
class Image : public Ref {
  public:
    enum class Format { JPG, PNG, RAW_DATA, UNKNOWN };

    Image();

    // Finds the file through FileUtils and decodes it by its content.
    bool initWithImageFile(const std::string& path);
    // Decodes PNG or JPEG bytes in memory, whichever the data begins with. A PNG gives its stored
    // samples, as image tools read them: 16-bit ones by their high byte, no gamma conversion. Pictures
    // above 16384 pixels a side or 4096 x 4096 in all are refused from their header, with a log line.
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);
    // Copies tightly packed RGBA pixels; only 8 bits a component is understood.
    bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height,
                         int bitsPerComponent, bool preMulti = false);

    unsigned char* getData() { return _data.data(); }
    const unsigned char* getData() const { return _data.data(); }
    ssize_t getDataLen() const { return static_cast<ssize_t>(_data.size()); }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    bool hasAlpha() const { return _hasAlpha; }
    bool isPremultipliedAlpha() const { return _premultiplied; }
    Format getFileType() const { return _fileType; }
    const std::string& getFilePath() const { return _filePath; }

    // PNG or JPEG by the extension (".png", ".jpg", ".jpeg", any case). isToRGB drops the alpha
    // channel of a PNG; JPEG is always RGB. False when the extension is neither or writing fails; then
    // errno says why when the system refused the file (0 otherwise), and a file already at the path
    // keeps what it held (FileUtils::replaceFile).
    bool saveToFile(const std::string& filename, bool isToRGB = true) const;
    // saveToFile for a caller that reports on another thread: 0 once written, else why not (the
    // system's errno, -1 when the picture could not be encoded), which describeSaveFailure words.
    int saveToFileOrWhyNot(const std::string& filename, bool isToRGB = true) const;
    static const char* describeSaveFailure(int failure);

  private:
    bool savePng(const std::string& path, bool isToRGB) const;
    bool saveJpeg(const std::string& path) const;

    std::vector<unsigned char> _data;
    int _width = 0, _height = 0;
    bool _hasAlpha = false;
    bool _premultiplied = false;
    Format _fileType = Format::UNKNOWN;
    std::string _filePath;
};

} // namespace cocos2d
