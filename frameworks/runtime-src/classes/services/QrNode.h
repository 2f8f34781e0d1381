#pragma once

#include <functional>
#include <string>

#include "2d/Node.h"
#include "QrEncoder.h"
#include "base/Geometry.h"

namespace cocos2d {
class DrawNode;
}

// Name of the QR node's drawing child.
extern const char* const qrNodeChildName;

// A scene node that draws the QR Code symbol of a text, size x size in its parent's units and centred
// on its own origin, with a light border one module wide. Also saves its symbol as an image and,
// for every caller, captures a rectangle of the frame just drawn into an image file.
class QrNode : public cocos2d::Node {
  public:
    // fullPath: the written file, or empty when it could not be written.
    using SaveCallback = std::function<void(const std::string& fullPath)>;
    // success, and the path: the full path of the written file, or empty when nothing was written.
    using CaptureCallback = std::function<void(bool success, const std::string& path)>;

    // Autoreleased, or null when the text cannot be encoded (QrEncoder::encodeData with the same
    // level, version, autoExtent and mask) or a size is 0 or less.
    static QrNode* create(const std::string& text, const int& size, const int& moduleSize, const int& level,
                          const int& version, const bool& autoExtent, const int& mask);
    using Node::init;
    bool init(const std::string& text, const int& size, const int& moduleSize, const int& level,
              const int& version, const bool& autoExtent, const int& mask);

    // A new autoreleased drawing of the symbol and its border, flipped so that row 0 is at the top.
    cocos2d::DrawNode* createDrawNode() const;

    // Renders the symbol into an image file of the node's content size (a relative name lands under
    // the writable path); callback gets, once, on the main thread, the full path of the written file
    // or an empty path when it could not be written. False, and no callback, when the engine does not
    // start the save.
    bool saveQrToFile(const std::string& fileName, SaveCallback callback);

    // Saves the rectangle (frame-buffer pixels, origin at the bottom left) of the next frame drawn,
    // top row first; the rectangle is clipped to the frame. One request waits for its frame at a time:
    // a request made meanwhile is dropped, its callback never called, and the result is false; else
    // callback is called once. The image is written on the task pool's I/O thread (a failed write is
    // logged with the reason); callback runs on the main thread.
    static bool captureScreenWithArea(CaptureCallback callback, const std::string& fileName,
                                      const cocos2d::Rect& rect);

    int getModuleSize() const { return moduleSize; }
    int getSize() const { return size; }
    float getQrScale() const { return scale; }
    int getDrawExtent() const { return drawExtent; }
    const std::string& getText() const { return text; }
    const QrEncoder& getEncoder() const { return encoder; }

    ~QrNode() override;

  private:
    QrNode() = default;

    int moduleSize = 0;
    int size = 0;
    float scale = 0;
    int drawExtent = 0;
    std::string text;
    QrEncoder encoder;
};
