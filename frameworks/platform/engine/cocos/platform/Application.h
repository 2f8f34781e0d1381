#pragma once

#include <string>

namespace cocos2d {

enum class LanguageType {
    ENGLISH,
    CHINESE,
    FRENCH,
    ITALIAN,
    GERMAN,
    SPANISH,
    DUTCH,
    RUSSIAN,
    KOREAN,
    JAPANESE,
    HUNGARIAN,
    PORTUGUESE,
    ARABIC,
    NORWEGIAN,
    POLISH,
    TURKISH,
    UKRAINIAN,
    ROMANIAN,
    BULGARIAN
};

// The process's application object: the subclass made first becomes the instance. run() drives
// the Director's frame loop until the window closes or the Director is ended.
class Application {
public:
    enum class Platform { OS_WINDOWS, OS_LINUX, OS_MAC, OS_ANDROID, OS_IPHONE, OS_IPAD };
    enum class SetIntervalReason { BY_GAME, BY_ENGINE, BY_SYSTEM, BY_SCENE_CHANGE, BY_DIRECTOR_PAUSE };

    Application();
    virtual ~Application();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(float interval);
    virtual void setAnimationInterval(float interval, SetIntervalReason reason);
    virtual void initGLContextAttrs() {}
    // From the environment (LC_ALL, LC_MESSAGES, LANG); English when unset.
    virtual LanguageType getCurrentLanguage();
    // The two-letter code, e.g. "en".
    virtual const char* getCurrentLanguageCode();
    // This build runs on Linux.
    virtual Platform getTargetPlatform();
    virtual std::string getVersion();
    // Hands the URL to the desktop's opener as one argument (never through a shell).
    virtual bool openURL(const std::string& url);

    static Application* getInstance();

    // Calls initGLContextAttrs, then applicationDidFinishLaunching (false: returns 1), then runs frames
    // at the animation interval until the window closes or Director::end(); returns the exit code
    // (0 unless setExitCode gave another).
    int run();
    // The code run() returns, for a game that ends because of an error.
    void setExitCode(int code) { _exitCode = code; }

private:
    std::string _languageCode;
    int _exitCode = 0;
};

} // namespace cocos2d
