/*
 * Drives the engine frame by frame as a singleton that owns the scheduler, event dispatcher,
 * action manager and renderer, and creates the texture cache on first request. Each mainLoop polls
 * the view's events, then draws unless animation is stopped, then drains the autorelease pool. A
 * frame runs timers and actions with the measured delta, switches to any pending scene, and
 * renders the running scene into the view's frame buffer. Scene replacement is deferred until the
 * next drawn frame. end and purgeDirector make later loops do nothing.
 */
#include "base/Director.h"

#include <chrono>

#include "2d/ActionManager.h"
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/EventDispatcher.h"
#include "base/MainThread.h"
#include "base/Scheduler.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"

namespace cocos2d {

const char* Director::EVENT_AFTER_DRAW = "director_after_draw";

Director* Director::getInstance() {
    // The instance is created on the first call; the function-static pointer does not delete it at
    // exit.
    static Director* director = new Director;
    return director;
}

Director::Director()
    : _scheduler(new Scheduler), _eventDispatcher(new EventDispatcher), _actionManager(new ActionManager),
      _renderer(new Renderer) {}

Director::~Director() {
    delete _renderer;
    // The action manager is reference counted, so it is released rather than deleted.
    _actionManager->release();
    delete _eventDispatcher;
    delete _scheduler;
}

TextureCache* Director::getTextureCache() const {
    // Created on first request, even through this const getter.
    if (!_textureCache) {
        _textureCache = new TextureCache;
    }
    return _textureCache;
}

void Director::setOpenGLView(GLView* view) {
    MainThread::claim();
    if (view == _openGLView) {
        return;
    }
    if (view) {
        view->retain();
        // A design size not yet set falls back to the window's frame size with SHOW_ALL.
        if (view->getDesignResolutionSize().width <= 0 || view->getDesignResolutionSize().height <= 0) {
            const Size frame = view->getFrameSize();
            view->setDesignResolutionSize(frame.width, frame.height, ResolutionPolicy::SHOW_ALL);
        }
    }
    if (_openGLView) {
        _openGLView->release();
    }
    _openGLView = view;
}

Size Director::getWinSize() const {
    // Without a view, sizes and the origin are zero.
    return _openGLView ? _openGLView->getDesignResolutionSize() : Size::ZERO;
}

Size Director::getVisibleSize() const {
    return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const {
    return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
}

void Director::setAnimationInterval(float interval) {
    // A zero or negative interval is ignored.
    if (interval > 0) {
        _animationInterval = interval;
    }
}

void Director::startAnimation() {
    _invalid = false;
    // The first frame after a start gets a delta of 0, instead of the time spent stopped.
    _nextDeltaTimeZero = true;
}

void Director::stopAnimation() {
    _invalid = true;
}

void Director::pause() {
    _paused = true;
}

void Director::resume() {
    _paused = false;
    _nextDeltaTimeZero = true;
}

void Director::runWithScene(Scene* scene) {
    // With a scene already running, or a null scene, the call defers to replaceScene, which
    // ignores null.
    if (!scene || _runningScene) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    _runningScene = scene;
    scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
    // Replacing with the running scene does nothing.
    if (!scene || scene == _runningScene) {
        return;
    }
    // The switch happens at the start of the next frame.
    scene->retain();
    // When several replacements come in one frame, each earlier pending scene is released and only
    // the last one is shown.
    if (_nextScene) {
        _nextScene->release();
    }
    _nextScene = scene;
}

void Director::setNextScene() {
    if (_runningScene) {
        // The old scene exits and cleans up before its release, and the new scene enters only
        // afterwards.
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = _nextScene;
    _nextScene = nullptr;
    // Only called while a scene is pending, so this is not null.
    _runningScene->onEnter();
}

void Director::end() {
    _purgeDirectorInNextLoop = true;
}

double Director::clockNow() {
    using namespace std::chrono;
    // The steady clock never goes backwards, so differences between readings are wall-time
    // seconds.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

float Director::calculateDeltaTime() {
    const double now = clockNow();
    // After start or resume, the delta is zeroed once.
    if (_nextDeltaTimeZero) {
        _deltaTime = 0;
        _nextDeltaTimeZero = false;
    } else {
        _deltaTime = static_cast<float>(now - _lastUpdate);
        // Clamped so that timers never run backwards.
        if (_deltaTime < 0) {
            _deltaTime = 0;
        }
    }
    _lastUpdate = now;
    return _deltaTime;
}

void Director::mainLoop() {
    MainThread::claim();
    // After end or purgeDirector, loops do nothing, not even drain the pool.
    if (_purgeDirectorInNextLoop) {
        return;
    }
    if (_openGLView) {
        _openGLView->pollEvents();
    }
    if (!_invalid) {
        drawScene();
    }
    // The pool drains even when drawing is stopped.
    AutoreleasePool::getInstance()->clear();
}

void Director::drawScene() {
    const float dt = calculateDeltaTime();
    _drawing = true;
    if (!_paused) {
        _scheduler->update(dt);
        _actionManager->update(dt);
    } else {
        // While paused, only functions posted to the main thread run; timers and actions stand
        // still.
        _scheduler->runPostedFunctions();
    }
    // The switch comes after updates and before rendering, so the new scene is drawn in this same
    // frame.
    if (_nextScene) {
        setNextScene();
    }
    if (_openGLView) {
        FrameBuffer* target = _openGLView->getFrameBuffer();
        _renderer->beginFrame(target, Color4B(0, 0, 0, 255));
        if (_runningScene) {
            // Scene points map onto the frame buffer's pixels (identity when both sizes agree).
            AffineTransform toFrame;
            const Size design = _openGLView->getDesignResolutionSize();
            if (design.width > 0 && design.height > 0) {
                // Example: a 480 x 320 design on a 960 x 640 frame buffer gives a = d = 2.
                toFrame.a = static_cast<float>(target->getWidth()) / design.width;
                toFrame.d = static_cast<float>(target->getHeight()) / design.height;
            }
            _runningScene->visit(_renderer, toFrame);
        }
        _renderer->render();
        // Listeners run after the scene's commands are rendered, and before the frame ends and
        // buffers swap.
        _eventDispatcher->dispatchCustomEvent(EVENT_AFTER_DRAW);
        _renderer->endFrame();
        _openGLView->swapBuffers();
    }
    _drawing = false;
    // Only frames that are drawn are counted.
    ++_totalFrames;
}

void Director::purgeDirector() {
    _purgeDirectorInNextLoop = true;
    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
        _runningScene = nullptr;
    }
    if (_nextScene) {
        _nextScene->release();
        _nextScene = nullptr;
    }
    // Draining here frees the objects autoreleased during the scene's cleanup now, since later
    // loops no longer drain.
    AutoreleasePool::getInstance()->clear();
    if (_openGLView) {
        _openGLView->end();
        _openGLView->release();
        _openGLView = nullptr;
    }
}

} // namespace cocos2d
