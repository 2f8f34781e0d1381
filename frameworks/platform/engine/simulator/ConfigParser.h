#pragma once

#include <string>
#include <vector>

#include "base/Geometry.h"

// One entry of the "simulator_screen_size" list beside "init_cfg".
struct SimulatorScreenSize {
    std::string title;
    int width = 0;
    int height = 0;
};

// Reader of a project's "config.json": window title, frame size and orientation from "init_cfg",
// and the screen-size list of the player menu.
class ConfigParser {
  public:
    // The first call creates the reader, which reads "config.json" as the engine's file lookup finds it.
    static ConfigParser* getInstance();

    // Reads the file (by default "config.json" through the file lookup). A missing file changes
    // nothing; a text that is not JSON is logged and changes nothing.
    void readConfig(const std::string& filepath = "");

    cocos2d::Size getInitViewSize() const { return _initViewSize; }
    void setInitViewSize(const cocos2d::Size& size) { _initViewSize = size; }
    bool isLanscape() const { return _isLandscape; }
    const std::string& getInitViewName() const { return _viewName; }
    const std::string& getEntryFile() const { return _entryFile; }
    int getConsolePort() const { return _consolePort; }
    int getUploadPort() const { return _uploadPort; }
    int getDebugPort() const { return _debugPort; }
    bool isWindowTop() const { return _isWindowTop; }

    int getScreenSizeCount() const { return static_cast<int>(_screenSizes.size()); }
    // The entry at index; an empty entry when the index is out of range.
    SimulatorScreenSize getScreenSize(int index) const;

  private:
    ConfigParser() = default;

    cocos2d::Size _initViewSize{960, 640};
    bool _isLandscape = true;
    std::string _viewName = "simulator";
    std::string _entryFile;
    int _consolePort = 0;
    int _uploadPort = 0;
    int _debugPort = 0;
    bool _isWindowTop = false;
    std::vector<SimulatorScreenSize> _screenSizes;
};
