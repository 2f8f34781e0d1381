/*
 * Implements the Linux Application. The first instance constructed becomes the one getInstance
 * returns, the language comes from locale environment variables, and run drives the Director frame
 * by frame. Interval changes go straight to the Director, which run reads again each frame.
 */
#include "platform/Application.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/Director.h"
#include "base/MainThread.h"
#include "os.h"
#include "platform/GLView.h"

namespace cocos2d {

namespace {
Application* s_instance = nullptr;

struct LanguageEntry {
    const char* code;
    LanguageType type;
};
// Maps a locale's two-letter prefix to a LanguageType; a prefix not listed counts as English.
const LanguageEntry kLanguages[] = {
    {"en", LanguageType::ENGLISH},   {"zh", LanguageType::CHINESE},   {"fr", LanguageType::FRENCH},
    {"it", LanguageType::ITALIAN},   {"de", LanguageType::GERMAN},    {"es", LanguageType::SPANISH},
    {"nl", LanguageType::DUTCH},     {"ru", LanguageType::RUSSIAN},   {"ko", LanguageType::KOREAN},
    {"ja", LanguageType::JAPANESE},  {"hu", LanguageType::HUNGARIAN}, {"pt", LanguageType::PORTUGUESE},
    {"ar", LanguageType::ARABIC},    {"nb", LanguageType::NORWEGIAN}, {"pl", LanguageType::POLISH},
    {"tr", LanguageType::TURKISH},   {"uk", LanguageType::UKRAINIAN}, {"ro", LanguageType::ROMANIAN},
    {"bg", LanguageType::BULGARIAN},
};
} // namespace

Application::Application() {
    MainThread::claim();
    if (!s_instance) {
        s_instance = this;
    }
}

Application::~Application() {
    // Only the registered instance clears the pointer, so destroying a second Application leaves
    // the first reachable.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

Application* Application::getInstance() {
    return s_instance;
}

void Application::setAnimationInterval(float interval) {
    Director::getInstance()->setAnimationInterval(interval);
}

void Application::setAnimationInterval(float interval, SetIntervalReason reason) {
    (void)reason;
    setAnimationInterval(interval);
}

const char* Application::getCurrentLanguageCode() {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    _languageCode = "en";
    // Variables are tried in this order; empty ones and exactly "C" or "POSIX" are skipped.
    // Example: LANG=fr_FR.UTF-8 with the others unset gives "fr". The returned pointer lives in
    // _languageCode until the next call.
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value && std::strlen(value) >= 2 && std::strcmp(value, "C") != 0 &&
            std::strcmp(value, "POSIX") != 0) {
            _languageCode.assign(value, 2);
            break;
        }
    }
    return _languageCode.c_str();
}

LanguageType Application::getCurrentLanguage() {
    const std::string code = getCurrentLanguageCode();
    for (const LanguageEntry& entry : kLanguages) {
        if (code == entry.code) {
            return entry.type;
        }
    }
    return LanguageType::ENGLISH;
}

Application::Platform Application::getTargetPlatform() {
    return Platform::OS_LINUX;
}

std::string Application::getVersion() {
    return std::string();
}

bool Application::openURL(const std::string& url) {
    return os::openFolder(url); // the desktop's opener takes addresses too
}

int Application::run() {
    MainThread::claim();
    initGLContextAttrs();
    if (!applicationDidFinishLaunching()) {
        // Returns before the loop starts, so the Director is not purged.
        return 1;
    }
    Director* director = Director::getInstance();
    using Clock = std::chrono::steady_clock;
    for (;;) {
        const Clock::time_point frameStart = Clock::now();
        GLView* view = director->getOpenGLView();
        // Checked before each frame: an ended Director, a missing view or a window asking to close
        // ends the loop.
        if (director->isEnded() || !view || view->windowShouldClose()) {
            break;
        }
        director->mainLoop();
        // Example: with an interval of 1/60 s, a 5 ms frame sleeps about 11.7 ms, while a frame
        // longer than the interval does not sleep at all.
        const auto frameLength = std::chrono::duration<double>(director->getAnimationInterval());
        const auto elapsed = Clock::now() - frameStart;
        if (elapsed < frameLength) {
            std::this_thread::sleep_for(frameLength - elapsed);
        }
    }
    director->purgeDirector();
    return _exitCode;
}

} // namespace cocos2d
