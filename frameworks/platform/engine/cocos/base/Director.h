#pragma once

#include <string>

#include "base/Geometry.h"

namespace cocos2d {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

// Owns the frame: window events, schedules and posted functions, actions, scene visit, draw,
// the after-draw event, present, then the autorelease pool is drained.
class Director {
public:
    static const char* EVENT_AFTER_DRAW;

    static Director* getInstance();

    Scheduler* getScheduler() const { return _scheduler; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    ActionManager* getActionManager() const { return _actionManager; }
    Renderer* getRenderer() const { return _renderer; }
    TextureCache* getTextureCache() const;

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return _openGLView; }
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    void setAnimationInterval(float interval);
    float getAnimationInterval() const { return _animationInterval; }
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return !_invalid; }
    void pause();
    void resume();
    bool isPaused() const { return _paused; }

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene; }

    // Ends the main loop after the current frame.
    void end();
    bool isEnded() const { return _purgeDirectorInNextLoop; }

    // One frame. Application::run calls it at the animation interval.
    void mainLoop();
    float getDeltaTime() const { return _deltaTime; }
    // The clock of frame times: seconds on the steady clock.
    static double clockNow();
    // The clock read at the start of the frame being drawn (where its delta time ends); 0 outside a
    // frame, as when the scheduler is run by hand.
    double getFrameTime() const { return _drawing ? _lastUpdate : 0; }
    unsigned int getTotalFrames() const { return _totalFrames; }

    // Ends the run: the running scene exits, the view closes (its window procedure gets WM_DESTROY).
    // Application::run calls it when its loop ends.
    void purgeDirector();

private:
    Director();
    ~Director();
    void drawScene();
    void setNextScene();
    float calculateDeltaTime();

    Scheduler* _scheduler;
    EventDispatcher* _eventDispatcher;
    ActionManager* _actionManager;
    Renderer* _renderer;
    GLView* _openGLView = nullptr;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    float _animationInterval = 1.0f / 60;
    float _deltaTime = 0;
    double _lastUpdate = 0; // seconds on the steady clock
    unsigned int _totalFrames = 0;
    bool _nextDeltaTimeZero = true;
    bool _drawing = false;
    mutable TextureCache* _textureCache = nullptr;
    bool _invalid = false;
    bool _paused = false;
    bool _purgeDirectorInNextLoop = false;
};

} // namespace cocos2d
