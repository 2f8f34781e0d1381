/*
 * Holds the player's settings and converts them to and from command-line arguments.
 * parseCommandLine walks the arguments once and routes each value through the same setters a
 * caller would use, so paths get "/" separators and trailing slashes, and bad sizes or scales are
 * dropped. makeCommandLine writes the settings back in the forms that parseCommandLine reads.
 * File-scope helpers split and join ";"-separated path lists, split "AxB" pairs and print numbers.
 */
#include "ProjectConfig.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "base/Log.h"
#include "os.h"

namespace {

// "a\b;;c" gives "a/b" and "c": empty pieces, including one after a trailing ";", are dropped, and
// an empty text gives no paths. The loop runs while start is no greater than the size, so the last
// piece is taken.
std::vector<std::string> splitPaths(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) parts.push_back(ProjectConfig::normalizePath(text.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

// The inverse of splitPaths: {"a", "b"} gives "a;b".
std::string joinPaths(const std::vector<std::string>& paths) {
    std::string text;
    for (const auto& path : paths) {
        if (!text.empty()) text += ';';
        text += path;
    }
    return text;
}

// Normalizing first also turns the native "\" separators that std::filesystem returns into "/".
// "C:\game" gives "C:/game/", and an empty path stays empty so it still reads as unset.
std::string withTrailingSlash(std::string path) {
    path = ProjectConfig::normalizePath(path);
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// "A<sep>B" with something before the separator; false when the form does not fit.
bool splitPair(const std::string& text, char separator, float* first, float* second) {
    // "960x640" gives 960 and 640, while "x640" and "960" are rejected. strtof reads text that is
    // no number as 0, so "960x" gives a second value of 0.
    size_t pos = text.find(separator);
    if (pos == std::string::npos || pos == 0) return false;
    *first = std::strtof(text.substr(0, pos).c_str(), nullptr);
    *second = std::strtof(text.substr(pos + 1).c_str(), nullptr);
    return true;
}

// %g drops trailing zeros, so 960 prints as "960" and 1.5 as "1.5"; it keeps six significant
// digits.
std::string numberText(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

} // namespace

std::string ProjectConfig::normalizePath(const std::string& path) {
    std::string result = path;
    for (auto& c : result) {
        if (c == '\\') c = '/';
    }
    return result;
}

void ProjectConfig::setProjectDir(const std::string& projectDir) {
    // Absolute, because the shell makes the project folder the current folder and then looks
    // scripts up under it: a relative name would be taken twice.
    std::string dir = normalizePath(projectDir);
    // Absolute means starting with "/" or having a drive form such as "C:/game".
    const bool absolute = !dir.empty() && (dir.front() == '/' || (dir.size() > 1 && dir[1] == ':'));
    if (!dir.empty() && !absolute) {
        std::error_code ec;
        // The name is UTF-8 on every system; Windows would take a plain string in its ANSI code page.
        const std::filesystem::path full = std::filesystem::absolute(os::filesystemPath(dir), ec);
        // On error the relative name is kept. lexically_normal folds "." and "..", so
        // "proj/../game" becomes the current folder followed by "/game".
        if (!ec) dir = full.lexically_normal().u8string();
    }
    _projectDir = withTrailingSlash(dir);
}

void ProjectConfig::setWritablePath(const std::string& writablePath) {
    _writablePath = withTrailingSlash(writablePath);
}

std::string ProjectConfig::getWritableRealPath() const {
    static const std::string kProjectDirMacro = "$(PROJDIR)";
    // An unset writable path falls back to the project folder, which already ends in "/".
    if (_writablePath.empty()) return _projectDir;
    if (_writablePath.compare(0, kProjectDirMacro.size(), kProjectDirMacro) == 0) {
        std::string rest = _writablePath.substr(kProjectDirMacro.size());
        // With project "C:/game/" and "$(PROJDIR)/save", the "/" after the macro is dropped to
        // avoid a double slash, giving "C:/game/save/". With no project folder the rest stays as
        // it is, giving "/save/".
        if (!_projectDir.empty() && !rest.empty() && rest.front() == '/') rest.erase(0, 1);
        return withTrailingSlash(_projectDir + rest);
    }
    // Any other path got its trailing slash from setWritablePath and is returned as set.
    return _writablePath;
}

void ProjectConfig::setFrameSize(const cocos2d::Size& frameSize) {
    if (frameSize.width <= 0 || frameSize.height <= 0) return;
    _frameSize = frameSize;
}

void ProjectConfig::changeFrameOrientation() {
    // Swaps the sides without checks: 960x640 becomes 640x960.
    std::swap(_frameSize.width, _frameSize.height);
}

void ProjectConfig::changeFrameOrientationToPortait() {
    // A square frame is neither landscape nor portrait, so both directed changes leave it alone.
    if (isLandscapeFrame()) changeFrameOrientation();
}

void ProjectConfig::changeFrameOrientationToLandscape() {
    if (isPortraitFrame()) changeFrameOrientation();
}

void ProjectConfig::setFrameScale(float frameScale) {
    if (frameScale > 0) _frameScale = frameScale;
}

std::string ProjectConfig::getDebugLogFilePath() const {
    const std::string& name = _debugLogFileName;
    // "logs/run.log" with project "C:/game/" gives "C:/game/logs/run.log"; with no project folder
    // the bare name comes back.
    if ((!name.empty() && name[0] == '/') || (name.size() > 1 && name[1] == ':')) return name;
    return _projectDir + name;
}

void ProjectConfig::setFirstSearchPath(const std::vector<std::string>& paths) {
    // Replaces the list rather than appending to it. Each path gets "/" separators but no trailing
    // slash.
    _firstSearchPaths.clear();
    for (const auto& path : paths)
        _firstSearchPaths.push_back(normalizePath(path));
}

void ProjectConfig::setSearchPath(const std::vector<std::string>& paths) {
    _searchPaths.clear();
    for (const auto& path : paths)
        _searchPaths.push_back(normalizePath(path));
}

void ProjectConfig::parseCommandLine(const std::vector<std::string>& args) {
    const size_t count = args.size();
    for (size_t i = 0; i < count; ++i) {
        const std::string& arg = args[i];
        // Flags first; every other option takes the next argument as its value.
        if (arg == "-landscape") {
            // Both orientation flags reset the frame to the default sides, so a later -resolution
            // wins over them and an earlier one is lost.
            setFrameSize(cocos2d::Size(kDefaultWidth, kDefaultHeight));
            continue;
        }
        if (arg == "-portrait") {
            setFrameSize(cocos2d::Size(kDefaultHeight, kDefaultWidth));
            continue;
        }
        if (arg == "-retina-display") {
            _retinaDisplay = true;
            continue;
        }
        if (arg == "-app-menu") {
            _appMenu = true;
            continue;
        }
        if (arg == "-resize-window") {
            _resizeWindow = true;
            continue;
        }
        static const char* const kValueOptions[] = {
            "-workdir",           "-writable-path", "-entry",   "-resolution",        "-scale",
            "-write-debug-log",   "-position",      "-console", "-debugger",          "-port",
            "-first-search-path", "-search-path",   "-listen",  "-language-data-path"};
        bool takesValue = false;
        // Only names in this list take the next argument. Any other argument, element 0 included,
        // is skipped on its own.
        for (const char* option : kValueOptions)
            takesValue = takesValue || arg == option;
        if (!takesValue) continue;
        if (i + 1 >= count) return;
        // The value is taken as it stands even when it looks like an option: "-workdir -portrait"
        // uses "-portrait" as the project folder name.
        const std::string& value = args[++i];

        if (arg == "-workdir") {
            setProjectDir(value);
        } else if (arg == "-writable-path") {
            setWritablePath(value);
        } else if (arg == "-entry") {
            setScriptFile(normalizePath(value));
        } else if (arg == "-resolution") {
            float width = 0, height = 0;
            // A malformed pair leaves the frame unchanged, and setFrameSize drops a side of zero
            // or less.
            if (splitPair(value, 'x', &width, &height)) setFrameSize(cocos2d::Size(width, height));
        } else if (arg == "-scale") {
            // Text that is no number reads as 0, which setFrameScale ignores.
            setFrameScale(std::strtof(value.c_str(), nullptr));
        } else if (arg == "-write-debug-log") {
            // Giving a file name also switches file logging on; getDebugLogFilePath resolves the
            // name later.
            _writeDebugLogToFile = true;
            _debugLogFileName = normalizePath(value);
        } else if (arg == "-position") {
            float x = 0, y = 0;
            if (splitPair(value, ',', &x, &y)) _windowOffset = cocos2d::Vec2(x, y);
        } else if (arg == "-console") {
            // Any value other than "enable", such as "disable", turns the console off.
            _showConsole = value == "enable";
        } else if (arg == "-debugger") {
            // atoi reads a non-number as 0, the value that makeCommandLine leaves out.
            _debuggerType = std::atoi(value.c_str());
        } else if (arg == "-port") {
            _consolePort = std::atoi(value.c_str());
        } else if (arg == "-first-search-path") {
            // Each of these replaces the whole list set earlier, rather than adding to it.
            _firstSearchPaths = splitPaths(value);
        } else if (arg == "-search-path") {
            _searchPaths = splitPaths(value);
        } else if (arg == "-listen") {
            _bindAddress = value;
        } else {
            // Only -language-data-path reaches this branch, as the last listed option not handled
            // above.
            _languageDataPath = normalizePath(value);
        }
    }
}

std::vector<std::string> ProjectConfig::makeCommandLine(unsigned int mask) const {
    std::vector<std::string> args;
    // Each valued option adds two elements, the option and then its value, matching how
    // parseCommandLine consumes them.
    auto add = [&args](const std::string& option, const std::string& value) {
        args.push_back(option);
        args.push_back(value);
    };
    // Empty strings, false flags and a debugger of 0 are left out. Frame size, scale, console and
    // position are always written when their group is in the mask.
    if ((mask & kProjectConfigProjectDir) && !_projectDir.empty()) add("-workdir", _projectDir);
    if ((mask & kProjectConfigWritablePath) && !_writablePath.empty()) add("-writable-path", _writablePath);
    if ((mask & kProjectConfigScriptFile) && !_scriptFile.empty()) add("-entry", _scriptFile);
    if (mask & kProjectConfigFrameSize) {
        // A 960 by 640 frame gives "-resolution" followed by "960x640".
        add("-resolution", numberText(_frameSize.width) + "x" + numberText(_frameSize.height));
    }
    if (mask & kProjectConfigFrameScale) add("-scale", numberText(_frameScale));
    // The value is written as "enable" or "disable", which parseCommandLine reads back as true and
    // false.
    if (mask & kProjectConfigShowConsole) add("-console", _showConsole ? "enable" : "disable");
    if ((mask & kProjectConfigWriteDebugLogToFile) && _writeDebugLogToFile) {
        add("-write-debug-log", _debugLogFileName);
    }
    if (mask & kProjectConfigWindowOffset) {
        add("-position", numberText(_windowOffset.x) + "," + numberText(_windowOffset.y));
    }
    if ((mask & kProjectConfigDebugger) && _debuggerType != 0)
        add("-debugger", std::to_string(_debuggerType));
    // Flags take no value, so each goes in as a single element.
    if ((mask & kProjectConfigAppMenu) && _appMenu) args.push_back("-app-menu");
    if ((mask & kProjectConfigResizeWindow) && _resizeWindow) args.push_back("-resize-window");
    if ((mask & kProjectConfigRetinaDisplay) && _retinaDisplay) args.push_back("-retina-display");
    if (mask & kProjectConfigSearchPath) {
        if (!_firstSearchPaths.empty()) add("-first-search-path", joinPaths(_firstSearchPaths));
        if (!_searchPaths.empty()) add("-search-path", joinPaths(_searchPaths));
    }
    // The console group also carries the bind address and the language data path.
    if (mask & kProjectConfigConsole) {
        if (_consolePort != 0) add("-port", std::to_string(_consolePort));
        if (!_bindAddress.empty()) add("-listen", _bindAddress);
        if (!_languageDataPath.empty()) add("-language-data-path", _languageDataPath);
    }
    return args;
}

// Logs resolved values: the writable path with "$(PROJDIR)" replaced, and the full debug log path
// or "off".
void ProjectConfig::dump() const {
    cocos2d::log("Project Config:");
    cocos2d::log("    project dir: %s", _projectDir.c_str());
    cocos2d::log("    writable path: %s", getWritableRealPath().c_str());
    cocos2d::log("    script file: %s", _scriptFile.c_str());
    cocos2d::log("    frame size: %0.0f x %0.0f", static_cast<double>(_frameSize.width),
                 static_cast<double>(_frameSize.height));
    cocos2d::log("    frame scale: %0.2f", static_cast<double>(_frameScale));
    cocos2d::log("    retina display: %s", _retinaDisplay ? "YES" : "NO");
    cocos2d::log("    window offset: %0.0f, %0.0f", static_cast<double>(_windowOffset.x),
                 static_cast<double>(_windowOffset.y));
    cocos2d::log("    debug log: %s", _writeDebugLogToFile ? getDebugLogFilePath().c_str() : "off");
    cocos2d::log("    first search paths: %s", joinPaths(_firstSearchPaths).c_str());
    cocos2d::log("    search paths: %s", joinPaths(_searchPaths).c_str());
    cocos2d::log("    debugger: %d", _debuggerType);
    cocos2d::log("    console: %s, port %d", _showConsole ? "YES" : "NO", _consolePort);
    // An empty line separates this block from later log output.
    cocos2d::log("%s", "");
}
