#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ProjectConfig.h"
#include "os.h"

class AppDelegate;

namespace cocos2d {
class EventCustom;
}

// The shell: gathers the project settings from the command line and "config.json", creates the
// application delegate, prepares the engine's folders, opens the window at the size and zoom the
// settings and the screen give, takes over the window's message procedure (debug log, dropped files,
// menu commands) and runs the engine's main loop.
class SimulatorWin {
  public:
    // The single instance; the first call creates it.
    static SimulatorWin* getInstance();
    // The process's argument vector (element 0 the program); main hands it over before run.
    static void setArguments(const std::vector<std::string>& args);
    // Says why the launch cannot go on (the OS layer's message box without a window: one line on
    // standard output, and on Windows a box as well unless headless) and gives the exit code for that, 1.
    static int refuseLaunch(const std::string& reason);

    SimulatorWin() = default;
    virtual ~SimulatorWin();
    SimulatorWin(const SimulatorWin&) = delete;
    SimulatorWin& operator=(const SimulatorWin&) = delete;

    // Ends the engine's main loop.
    virtual void quit();
    // Starts a new player at the window's current position with these settings, then quits.
    virtual void relaunch();
    virtual void openNewPlayer();
    // Starts a new process of this executable with the settings as its options.
    virtual void openNewPlayerWithProjectConfig(const ProjectConfig& config);
    virtual void openProjectWithProjectConfig(const ProjectConfig& config);
    virtual int getPositionX();
    virtual int getPositionY();
    // Start-up that takes the current folder as project folder when the program is started alone.
    virtual int runFromCurrentDirectory();
    // The start-up; returns what the engine's main loop returns.
    virtual int run();

    // Fills the settings from "config.json" of the project folder that the command line names.
    void parseCocosProjectConfig(ProjectConfig& config);
    // The executable's folder with "/" separators and no trailing "/"; empty when unknown.
    static std::string getApplicationPath();
    // Writes one line to the debug log when it is open.
    void writeDebugLog(const char* text);
    static os::LRESULT windowProc(os::HWND hwnd, unsigned int message, os::WPARAM wParam, os::LPARAM lParam);

    // The player menu and its two listeners ("APP.EVENT", "APP.EVENT.DROP").
    void setupUI();
    void onHelpAbout();

    ProjectConfig& getProjectConfig() { return _project; }
    os::HWND getWindowHandle() const { return _hwnd; }

    // Steps of the start-up: the settings (command line and "config.json"), the delegate, then
    // (after the runtime's search paths) the folders and the window with this object's message
    // procedure. run() and runFromCurrentDirectory() end with the main loop.
    void loadProjectSettings();
    // The settings as runFromCurrentDirectory takes them: the program alone runs the current folder.
    void loadSettingsFromCurrentDirectory();
    void createDelegate();
    // The project folder named by the settings must exist; then the debug log, the current folder,
    // the resource root and the writable path, which is made with its parents when missing. False,
    // after refuseLaunch has said why, when the launch cannot go on.
    bool prepareFolders();
    void openWindow();

  private:
    // The folders, the window and the engine's main loop, then the delegate's end (which stops every
    // worker); the exit code.
    int openAndRun();
    void openDebugLog();
    void onMenuEvent(cocos2d::EventCustom* event);
    void onDropEvent(cocos2d::EventCustom* event);

    ProjectConfig _project;
    os::HWND _hwnd = nullptr;
    AppDelegate* _app = nullptr;
    FILE* _writeDebugLogFile = nullptr;
};
