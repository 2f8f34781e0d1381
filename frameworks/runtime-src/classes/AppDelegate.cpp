#include "AppDelegate.h"

#include <cstring>

#include "CClientKernel.h"
#include "CImageToByte.h"
#include "NewPathManager.h"
#include "PathManager.h"
#include "lua_client_kernel.h"
#include "KernelInterfaces.h"
#include "LuaEngine.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/__String.h"
#include "lua_custom_modules.h"
#include "lua_module_register.h"
#include "lua_script_key.h"
#include "platform/Device.h"
#include "platform/GLView.h"
#include "tolua_fix.h"

namespace {

AppDelegate* g_appDelegate = nullptr;
// How long a quit waits for receive threads (a connect under way may take this long to give up).
constexpr int kQuitWaitMs = 5000;

} // namespace

AppDelegate::AppDelegate() {
    g_appDelegate = this;
    _clientKernel = new CClientKernel();
    _imageToByte = new CImageToByte();
    _clientKernel->SetHandlerCaller(luaKernelHandlerCaller());
}

AppDelegate::~AppDelegate() {
    // No worker outlives the quit: socket services are closed and their threads end, threaded path
    // loads finish, the legacy path worker is joined.
    if (ITulvanKernel* kernel = GetTulvanKernel()) {
        kernel->SetLog(nullptr);
        kernel->Shutdown(kQuitWaitMs);
    }
    game::fishgame2d::NewPathManager::ReleaseAtQuit();
    game::fishgame2d::PathManager::Release();
    if (g_appDelegate == this) g_appDelegate = nullptr;
    delete _clientKernel;
    delete _imageToByte;
}

AppDelegate* AppDelegate::getDelegate() {
    return g_appDelegate;
}

void AppDelegate::initGLContextAttrs() {
    cocos2d::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    cocos2d::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto* director = cocos2d::Director::getInstance();
    director->setAnimationInterval(1.0f / 60);

    auto* listener = cocos2d::EventListenerCustom::create(
        "cocos2dx_messagebox_ok_clicked",
        [this](cocos2d::EventCustom* event) { handleLuaErrorEvent(event); });
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    auto* engine = cocos2d::LuaEngine::getInstance();
    cocos2d::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    // The global table stays on the stack for the registration of the client's own modules.
    lua_getfield(L, LUA_GLOBALSINDEX, "_G");
    lua_module_register(L);
    registerCustomLuaModules();

    cocos2d::Device::setKeepScreenOn(true);

    if (!_clientKernel->IsReady()) return false;

    handOverScriptKey();

    if (engine->executeScriptFile("base/src/main.lua") != 0) return false;

    ITulvanKernel* kernel = GetTulvanKernel();
    if (!kernel) return false;
    kernel->SetLog(_clientKernel);
    // The Node side is the target; a callback rather than a member selector, because the selector
    // would be called through the Ref base of a class with two bases.
    cocos2d::Node* target = this;
    director->getScheduler()->schedule([this](float dt) { onNetworkTick(dt); }, target, 0,
                                       cocos2d::CC_REPEAT_FOREVER, 0, false, "onNetworkTick");
    return true;
}

void AppDelegate::onNetworkTick(float dt) {
    if (_clientKernel) _clientKernel->PumpKernel(dt);
}

void AppDelegate::handleLuaErrorEvent(cocos2d::EventCustom* event) {
    auto* text = static_cast<cocos2d::__String*>(event->getUserData());
    if (!text || std::strcmp(text->getCString(), "lua_src_error") != 0) return;
    cocos2d::log("lua_error");

    lua_State* L = cocos2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
    bool keepRunning = false;
    lua_getglobal(L, "g_LuaErrorHandle");
    if (lua_isfunction(L, -1)) {
        if (lua_pcall(L, 0, 1, 0) == 0) {
            // A number (or numeric text) whose integer part is 1, or true.
            if (lua_isnumber(L, -1)) {
                lua_Number value = lua_tonumber(L, -1);
                keepRunning = value >= 1 && value < 2;
            } else {
                keepRunning = lua_isboolean(L, -1) && lua_toboolean(L, -1);
            }
        }
    }
    lua_pop(L, 1);
    if (keepRunning) return;
    // A game ended by a script error says so in its exit code.
    setExitCode(1);
    cocos2d::Director::getInstance()->end();
}

void AppDelegate::setBackgroundHandler(int handler) {
    _backgroundHandler = handler != 0 ? LuaHandler::share(handler) : nullptr;
}

void AppDelegate::callBackgroundHandler(bool visible) {
    const int handler = getBackgroundHandler();
    if (handler == 0) return;
    auto* stack = cocos2d::LuaEngine::getInstance()->getLuaStack();
    lua_State* L = stack->getLuaState();
    toluafix_get_function_by_refid(L, handler);
    bool named = lua_isfunction(L, -1);
    lua_pop(L, 1);
    if (!named) return;
    stack->pushBoolean(visible);
    stack->executeFunctionByHandler(handler, 1);
}

void AppDelegate::applicationDidEnterBackground() {
    auto* director = cocos2d::Director::getInstance();
    director->stopAnimation();
    director->getEventDispatcher()->dispatchCustomEvent("game_on_hide");
    callBackgroundHandler(false);
}

void AppDelegate::applicationWillEnterForeground() {
    auto* director = cocos2d::Director::getInstance();
    director->startAnimation();
    director->getEventDispatcher()->dispatchCustomEvent("game_on_show");

    BmpTextureCache.refresh();

    callBackgroundHandler(true);
}
