#pragma once

#include <memory>

#include "2d/Node.h"
#include "BmpTextures.h"
#include "LuaHandler.h"
#include "platform/Application.h"

namespace cocos2d {
class EventCustom;
} // namespace cocos2d

class CClientKernel;
class CImageToByte;

// The engine's application object: sets up the engine, the Lua host and its modules at launch, runs
// "base/src/main.lua", answers script errors and tells scripts of background and foreground.
// The Node side is the scheduler target of the per-frame callback.
class AppDelegate : public cocos2d::Application, public cocos2d::Node {
  public:
    AppDelegate();
    ~AppDelegate() override;

    // The delegate of this process: set by the constructor, never cleared.
    static AppDelegate* getDelegate();

    void initGLContextAttrs() override;
    // True when the first script ran.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The listener of "cocos2dx_messagebox_ok_clicked": with the text "lua_src_error" it asks the
    // global "g_LuaErrorHandle" whether the game goes on, and ends the main loop when it does not.
    void handleLuaErrorEvent(cocos2d::EventCustom* event);

    // The per-frame pump: the kernel frees at most one waiting socket service and dispatches at most
    // one message to the kernel bridge.
    void onNetworkTick(float dt);

    // The handler id called with false at background and true at foreground; 0 means none. The
    // delegate owns it: the id that a new one (or 0) replaces is released.
    int getBackgroundHandler() const { return _backgroundHandler ? _backgroundHandler->id() : 0; }
    void setBackgroundHandler(int handler);

    // The image pixel lookup of the run, owned; made by the constructor.
    CImageToByte* getImageToByte() const { return _imageToByte; }

    // BMP textures by file path; each holds one reference for the cache.
    BmpTextures BmpTextureCache;

  private:
    // Calls the background handler, when it names a function, with one boolean.
    void callBackgroundHandler(bool visible);

    // The kernel bridge, owned; made by the constructor.
    CClientKernel* _clientKernel = nullptr;
    CImageToByte* _imageToByte = nullptr;
    std::shared_ptr<const LuaHandler> _backgroundHandler;
};
