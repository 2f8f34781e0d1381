#pragma once

#include <string>

#include "base/Geometry.h"
#include "base/Ref.h"
#include "os.h"
#include "renderer/FrameBuffer.h"

namespace cocos2d {

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
    int multisamplingCount = 0;
};

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, UNKNOWN };

// The view the Director draws into: a frame buffer of the frame size, shown in a window (SDL) or
// kept in memory (headless). Window size = frame size x zoom.
class GLView : public Ref {
public:
    static void setGLContextAttrs(GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    virtual Size getFrameSize() const { return _frameSize; }
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float zoom);
    virtual float getFrameZoomFactor() const { return _zoom; }
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual Size getDesignResolutionSize() const { return _designSize; }
    virtual Size getVisibleSize() const { return _designSize; }
    virtual Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    const std::string& getViewName() const { return _viewName; }

    // The os layer's handle of this view's window (headless views have one too).
    virtual os::HWND getWin32Window() const { return _window; }
    FrameBuffer* getFrameBuffer() { return &_frameBuffer; }
    bool isHeadless() const { return _headless; }

    // Window events: close, focus and minimise changes (to the Application), dropped files (to the
    // window procedure as WM_DROPFILES).
    virtual void pollEvents() = 0;
    // Shows the frame buffer.
    virtual void swapBuffers() = 0;
    virtual bool windowShouldClose() const = 0;
    // Closes the window; the procedure gets WM_DESTROY.
    virtual void end() = 0;

protected:
    GLView() = default;
    ~GLView() override = default;

    std::string _viewName;
    Size _frameSize;
    Size _designSize;
    float _zoom = 1.0f;
    bool _headless = true;
    os::HWND _window = nullptr;
    FrameBuffer _frameBuffer;
};

} // namespace cocos2d

// The concrete view comes with the interface, as callers create it through GLViewImpl.
#include "platform/GLViewImpl.h"
