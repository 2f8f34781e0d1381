/*
 * Declares the SDL2-backed view that fills in GLView's hooks for frame size, zoom, event polling,
 * buffer swapping and closing. A view is made only through createWithRect. It keeps the SDL
 * window, renderer and texture as opaque pointers, plus flags for a close request, foreground,
 * focus and minimized state, and the paths of pending drops.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/GLView.h"

// Named but not defined here, so including this header does not pull in SDL; the members below
// hold only pointers to them.
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace cocos2d {

// A real SDL2 window when a display is there, headless otherwise or with CLIENT_HEADLESS=1.
class GLViewImpl : public GLView {
public:
    static GLViewImpl* createWithRect(const std::string& viewName, const Rect& rect,
                                      float frameZoomFactor = 1.0f, bool resizable = false);

    void setFrameSize(float width, float height) override;
    void setFrameZoomFactor(float zoom) override;
    void pollEvents() override;
    void swapBuffers() override;
    bool windowShouldClose() const override;
    void end() override;

    ~GLViewImpl() override;

private:
    // Private, so no view can be made except through createWithRect.
    GLViewImpl() = default;
    bool initWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor, bool resizable);
    void resizeWindow();
    void setInForeground(bool foreground);

    SDL_Window* _sdlWindow = nullptr;
    SDL_Renderer* _sdlRenderer = nullptr;
    SDL_Texture* _sdlTexture = nullptr;
    bool _shouldClose = false;
    bool _inForeground = true;
    bool _focused = true;
    bool _minimized = false;
    std::vector<std::string> _pendingDrop;
};

} // namespace cocos2d
