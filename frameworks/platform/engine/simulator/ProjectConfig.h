#pragma once

#include <string>
#include <vector>

#include "base/Geometry.h"

// Option groups of makeCommandLine; kProjectConfigAll writes every option back.
enum ProjectConfigOption : unsigned int {
    kProjectConfigProjectDir = 0x0001,
    kProjectConfigWritablePath = 0x0002,
    kProjectConfigScriptFile = 0x0004,
    kProjectConfigFrameSize = 0x0008,
    kProjectConfigFrameScale = 0x0010,
    kProjectConfigShowConsole = 0x0020,
    kProjectConfigWriteDebugLogToFile = 0x0040,
    kProjectConfigWindowOffset = 0x0080,
    kProjectConfigDebugger = 0x0100,
    kProjectConfigAppMenu = 0x0200,
    kProjectConfigResizeWindow = 0x0400,
    kProjectConfigRetinaDisplay = 0x0800,
    kProjectConfigSearchPath = 0x1000,
    kProjectConfigConsole = 0x2000,
    kProjectConfigAll = 0x3FFF,
};

// The player's settings record: project folder, window frame, debug log and search paths, filled
// from "config.json" and the command line. Folders use "/" as separator on this platform.
class ProjectConfig {
  public:
    static constexpr float kDefaultWidth = 960;
    static constexpr float kDefaultHeight = 640;

    ProjectConfig() = default;

    // Applies the options of an argument vector (element 0, the program, is skipped like any
    // argument that is no option). An option that needs a value but stands last ends the parsing.
    void parseCommandLine(const std::vector<std::string>& args);
    // The settings written back as options, one argument per element, for the groups in mask.
    std::vector<std::string> makeCommandLine(unsigned int mask = kProjectConfigAll) const;
    // Writes the settings to the engine log.
    void dump() const;

    const std::string& getProjectDir() const { return _projectDir; }
    void setProjectDir(const std::string& projectDir);

    const std::string& getWritablePath() const { return _writablePath; }
    void setWritablePath(const std::string& writablePath);
    // The writable path with "$(PROJDIR)" resolved; the project folder when none is set.
    std::string getWritableRealPath() const;

    const std::string& getScriptFile() const { return _scriptFile; }
    void setScriptFile(const std::string& scriptFile) { _scriptFile = scriptFile; }

    const cocos2d::Size& getFrameSize() const { return _frameSize; }
    // A size with a side not above 0 is ignored.
    void setFrameSize(const cocos2d::Size& frameSize);
    bool isLandscapeFrame() const { return _frameSize.width > _frameSize.height; }
    bool isPortraitFrame() const { return _frameSize.height > _frameSize.width; }
    void changeFrameOrientation();
    void changeFrameOrientationToPortait();
    void changeFrameOrientationToLandscape();

    float getFrameScale() const { return _frameScale; }
    // A scale not above 0 is ignored.
    void setFrameScale(float frameScale);

    bool isRetinaDisplay() const { return _retinaDisplay; }
    void setRetinaDisplay(bool retinaDisplay) { _retinaDisplay = retinaDisplay; }

    const cocos2d::Vec2& getWindowOffset() const { return _windowOffset; }
    void setWindowOffset(const cocos2d::Vec2& offset) { _windowOffset = offset; }

    bool isWriteDebugLogToFile() const { return _writeDebugLogToFile; }
    void setWriteDebugLogToFile(bool writeDebugLogToFile) { _writeDebugLogToFile = writeDebugLogToFile; }
    const std::string& getDebugLogFileName() const { return _debugLogFileName; }
    void setDebugLogFileName(const std::string& name) { _debugLogFileName = name; }
    // A name that begins with "/" or has ":" as second character is used as it is; any other
    // is taken relative to the project folder.
    std::string getDebugLogFilePath() const;

    const std::vector<std::string>& getFirstSearchPath() const { return _firstSearchPaths; }
    void setFirstSearchPath(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPath() const { return _searchPaths; }
    void setSearchPath(const std::vector<std::string>& paths);

    int getDebuggerType() const { return _debuggerType; }
    void setDebuggerType(int debuggerType) { _debuggerType = debuggerType; }

    bool isShowConsole() const { return _showConsole; }
    void setShowConsole(bool showConsole) { _showConsole = showConsole; }
    bool isAppMenu() const { return _appMenu; }
    void setAppMenu(bool appMenu) { _appMenu = appMenu; }
    bool isResizeWindow() const { return _resizeWindow; }
    void setResizeWindow(bool resizeWindow) { _resizeWindow = resizeWindow; }

    int getConsolePort() const { return _consolePort; }
    void setConsolePort(int port) { _consolePort = port; }
    int getFileUploadPort() const { return _fileUploadPort; }
    void setFileUploadPort(int port) { _fileUploadPort = port; }
    const std::string& getBindAddress() const { return _bindAddress; }
    void setBindAddress(const std::string& address) { _bindAddress = address; }
    const std::string& getLanguageDataPath() const { return _languageDataPath; }
    void setLanguageDataPath(const std::string& path) { _languageDataPath = path; }

    // Every "\" becomes "/".
    static std::string normalizePath(const std::string& path);

  private:
    std::string _projectDir;
    std::string _writablePath;
    std::string _scriptFile;
    cocos2d::Size _frameSize{kDefaultWidth, kDefaultHeight};
    float _frameScale = 1.0f;
    bool _retinaDisplay = false;
    cocos2d::Vec2 _windowOffset;
    bool _writeDebugLogToFile = false;
    std::string _debugLogFileName = "debug.log";
    std::vector<std::string> _firstSearchPaths;
    std::vector<std::string> _searchPaths;
    int _debuggerType = 0;
    bool _showConsole = false;
    bool _appMenu = false;
    bool _resizeWindow = false;
    int _consolePort = 0;
    int _fileUploadPort = 0;
    std::string _bindAddress;
    std::string _languageDataPath;
};
