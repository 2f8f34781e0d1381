/*
 * Runs the Windows player shell as a singleton that is created on first use. The arguments stored
 * by setArguments fill a ProjectConfig from the command line and from the project's config.json;
 * then openAndRun prepares the folders, opens the GL view and hands control to the engine loop.
 * windowProc replaces the window's procedure. It turns copy-data messages into debug-log lines,
 * dropped files into "APP.EVENT.DROP" events, and menu commands into "APP.EVENT" events that carry
 * a JSON payload. setupUI builds the menu and registers the listeners that decode those events.
 * Size, orientation and refresh choices start a new process and end this one.
 */
#include "SimulatorWin.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "AppDelegate.h"
#include "AppEvent.h"
#include "ConfigParser.h"
#include "PlayerMenuItem.h"
#include "PlayerMenuServiceWin.h"
#include "PlayerWin.h"
#include "RuntimeEngine.h"
#include "ShellMetrics.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "platform/GLViewImpl.h"

namespace {

// Shared by getInstance and the static windowProc, which has no other way to reach the shell
// object.
SimulatorWin* g_instance = nullptr;
// Set by openWindow from setWindowProc's return value; windowProc passes every message on to it,
// handled or not.
os::WNDPROC g_oldWindowProc = nullptr;
// Element 0 is the program, so a size of 2 means exactly one argument and a size of 1 means none.
std::vector<std::string> g_arguments;

// The command of the About box in the window's help menu.
constexpr unsigned int kAboutCommandId = 32778;

// The command line as the README gives it, shown when the project folder named there is missing.
const char* const kUsage = "usage: client -workdir DIR [-writable-path DIR] [-resolution WxH] [-landscape] "
                           "[-portrait] [-scale N] [-retina-display] [-position X,Y] [-write-debug-log FILE] "
                           "[-first-search-path A;B]";

// Menu ids built from these prefixes end in a number: a zoom percent, or an index into the
// parser's screen sizes. onMenuEvent reads that number back with atoi.
const char* const kScaleMenuPrefix = "VIEW_SCALE_MENU_";
const char* const kScreenSizeMenuPrefix = "VIEWSIZE_ITEM_MENU_";

// rfind that starts at position 0 can only match at the very start, so this is a prefix test.
bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Builds the payload that onMenuEvent parses, e.g. {"data":"EXIT_MENU","name":"menuClicked"}; the
// id's length is passed so the whole string is written.
std::string menuClickedJson(const std::string& menuId) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("data");
    writer.String(menuId.c_str(), static_cast<rapidjson::SizeType>(menuId.size()));
    writer.Key("name");
    writer.String("menuClicked");
    writer.EndObject();
    return buffer.GetString();
}

cocos2d::GLView* openGLView() {
    return cocos2d::Director::getInstance()->getOpenGLView();
}

} // namespace

SimulatorWin* SimulatorWin::getInstance() {
    if (!g_instance) g_instance = new SimulatorWin();
    return g_instance;
}

void SimulatorWin::setArguments(const std::vector<std::string>& args) {
    g_arguments = args;
}

// openAndRun already deletes the delegate and sets the pointer to null, so after a run this delete
// sees null.
SimulatorWin::~SimulatorWin() {
    delete _app;
    if (_writeDebugLogFile) std::fclose(_writeDebugLogFile);
}

void SimulatorWin::quit() {
    cocos2d::Director::getInstance()->end();
}

// The window position is stored first, so the new process opens where this window stands; then
// this main loop ends.
void SimulatorWin::relaunch() {
    _project.setWindowOffset(
        cocos2d::Vec2(static_cast<float>(getPositionX()), static_cast<float>(getPositionY())));
    openNewPlayerWithProjectConfig(_project);
    quit();
}

void SimulatorWin::openNewPlayer() {
    openNewPlayerWithProjectConfig(_project);
}

// The executable path goes in as element 0, giving the new process the same argument layout as
// g_arguments. A failed start is only logged, and callers such as relaunch still quit.
void SimulatorWin::openNewPlayerWithProjectConfig(const ProjectConfig& config) {
    // The options go as an argument vector, never through a shell.
    std::vector<std::string> argv = config.makeCommandLine(kProjectConfigAll);
    argv.insert(argv.begin(), os::getExecutablePath());
    if (!os::startProcess(argv)) {
        cocos2d::log("could not start a new player");
    }
}

void SimulatorWin::openProjectWithProjectConfig(const ProjectConfig& config) {
    openNewPlayerWithProjectConfig(config);
    quit();
}

// Reads the left edge of the window's outer rectangle in screen coordinates; getPositionY reads
// its top edge the same way.
int SimulatorWin::getPositionX() {
    os::RECT rect;
    os::getWindowRect(_hwnd, &rect);
    return rect.left;
}

int SimulatorWin::getPositionY() {
    os::RECT rect;
    os::getWindowRect(_hwnd, &rect);
    return rect.top;
}

std::string SimulatorWin::getApplicationPath() {
    return os::getApplicationPath();
}

// The local config serves only to find the project folder. config itself receives only the frame
// size, the orientation, the ports and the entry file from config.json, not the command-line
// options.
void SimulatorWin::parseCocosProjectConfig(ProjectConfig& config) {
    ProjectConfig project;
    // Needs at least one argument after the program; with none, the local config keeps its default
    // folder.
    if (g_arguments.size() >= 2) {
        // An absolute first argument tells where "config.json" is read from.
        if (!g_arguments[1].empty() && g_arguments[1][0] == '/') project.setProjectDir(g_arguments[1]);
        project.parseCommandLine(g_arguments);
    }
    cocos2d::FileUtils::getInstance()->setDefaultResourceRootPath(project.getProjectDir());

    auto* parser = ConfigParser::getInstance();
    // The file name is appended directly, so the folder must end in a separator: "/game/" gives
    // "/game/config.json".
    parser->readConfig(project.getProjectDir() + "config.json");
    config.setFrameSize(parser->getInitViewSize());
    // The orientation is applied after the frame size, so it acts on the size just read from the
    // config.
    if (parser->isLanscape()) {
        config.changeFrameOrientationToLandscape();
    } else {
        config.changeFrameOrientationToPortait();
    }
    config.setConsolePort(parser->getConsolePort());
    config.setFileUploadPort(parser->getUploadPort());
    config.setScriptFile(parser->getEntryFile());
}

// The config.json values are filled in first and the real command line is parsed after them. A
// lone argument becomes the project folder, with debugger type 2, only when neither source set a
// folder.
void SimulatorWin::loadProjectSettings() {
    parseCocosProjectConfig(_project);
    _project.parseCommandLine(g_arguments);
    if (_project.getProjectDir().empty() && g_arguments.size() == 2) {
        _project.setProjectDir(g_arguments[1]);
        _project.setDebuggerType(2);
    }
}

void SimulatorWin::createDelegate() {
    _app = new AppDelegate();
}

// The engine receives the settings after the delegate exists and before the folders and the window
// are prepared.
int SimulatorWin::run() {
    loadProjectSettings();
    createDelegate();
    RuntimeEngine::getInstance()->setProjectConfig(_project);
    return openAndRun();
}

int SimulatorWin::runFromCurrentDirectory() {
    loadSettingsFromCurrentDirectory();
    createDelegate();
    return openAndRun();
}

// The result is 1 when the folders cannot be prepared and no window opens; otherwise it is what
// the main loop returns.
int SimulatorWin::openAndRun() {
    int code = 1;
    if (prepareFolders()) {
        openWindow();
        code = cocos2d::Application::getInstance()->run();
    }
    // The delegate goes before the program's exit, and with it every worker thread.
    delete _app;
    _app = nullptr;
    return code;
}

int SimulatorWin::refuseLaunch(const std::string& reason) {
    os::messageBox(nullptr, reason, "client");
    return 1;
}

// The order is the reverse of loadProjectSettings: the command line comes first, the engine
// receives the config, and config.json is read last. With no arguments, the current folder becomes
// both the project folder and the writable path.
void SimulatorWin::loadSettingsFromCurrentDirectory() {
    _project.parseCommandLine(g_arguments);
    if (_project.getProjectDir().empty()) {
        if (g_arguments.size() == 2) {
            _project.setProjectDir(g_arguments[1]);
            _project.setDebuggerType(2);
        } else if (g_arguments.size() == 1) {
            std::string current = ProjectConfig::normalizePath(os::getCurrentDirectory());
            _project.setProjectDir(current);
            _project.setWritablePath(current);
        }
    }
    RuntimeEngine::getInstance()->setProjectConfig(_project);
    parseCocosProjectConfig(_project);
}

// "w" mode truncates the previous log on each launch; if the open fails the file stays null and
// writeDebugLog drops every line.
void SimulatorWin::openDebugLog() {
    if (!_project.isWriteDebugLogToFile()) return;
    std::string path = _project.getDebugLogFilePath();
    _writeDebugLogFile = std::fopen(cocos2d::FileUtils::getInstance()->getSuitableFOpen(path).c_str(), "w");
    if (!_writeDebugLogFile) cocos2d::log("could not open the debug log %s", path.c_str());
}

void SimulatorWin::writeDebugLog(const char* text) {
    if (!_writeDebugLogFile) return;
    std::fputs(text, _writeDebugLogFile);
    std::fputc('\n', _writeDebugLogFile);
    // Flushing after each line keeps the file current while the shell runs.
    std::fflush(_writeDebugLogFile);
}

// A missing project folder stops the launch before the log, the current folder or any engine path
// is touched.
bool SimulatorWin::prepareFolders() {
    auto* files = cocos2d::FileUtils::getInstance();
    const std::string& projectDir = _project.getProjectDir();
    if (!projectDir.empty() && !files->isDirectoryExist(projectDir)) {
        refuseLaunch("the project folder " + projectDir + " does not exist; " + kUsage);
        return false;
    }
    openDebugLog();
    // With an empty project folder the current directory stays as it is, and the resource root is
    // set to the empty string.
    if (!projectDir.empty()) os::setCurrentDirectory(projectDir);
    files->setDefaultResourceRootPath(projectDir);
    files->setWritablePath(_project.getWritableRealPath());

    // Every save lands under the writable path: a missing one is made now, parents and all.
    const std::string writable = files->getWritablePath();
    // Sampled before createDirectory, so the log line below reports only a folder that was missing
    // at this point.
    const bool missing = os::pathKind(writable) == os::PathKind::None;
    if (!files->createDirectory(writable)) {
        refuseLaunch("the writable path " + writable + " cannot be created");
        return false;
    }
    if (missing) cocos2d::log("created the writable path %s", writable.c_str());
    return true;
}

void SimulatorWin::openWindow() {
    auto* files = cocos2d::FileUtils::getInstance();
    const std::string& projectDir = _project.getProjectDir();
    // Example: a 144-DPI screen gives scale 1.5, so with retina on a 960x640 frame opens as a
    // 1440x960 view at zoom 1; without retina it stays 960x640 at zoom 1.5.
    float screenScale = screenScaleForDpi(os::getScreenDpiX());
    FrameLayout layout = computeFrameLayout(_project.getFrameSize(), _project.isRetinaDisplay(), screenScale);
    cocos2d::Rect frameRect(0, 0, layout.viewSize.width, layout.viewSize.height);
    auto* parser = ConfigParser::getInstance();
    // The parser receives the computed view size, replacing the size it read from config.json.
    parser->setInitViewSize(layout.viewSize);
    const std::string title = parser->getInitViewName();

    // 8 bits each for red, green, blue and alpha, a 24-bit depth buffer and an 8-bit stencil
    // buffer.
    cocos2d::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    cocos2d::GLView::setGLContextAttrs(attrs);
    auto* view = cocos2d::GLViewImpl::createWithRect(title, frameRect, layout.zoom, false);
    _hwnd = view->getWin32Window();
    player::PlayerWin::createWithHwnd(_hwnd);
    os::dragAcceptFiles(_hwnd, true);
    auto* director = cocos2d::Director::getInstance();
    director->setOpenGLView(view);
    director->setAnimationInterval(1.0f / 60);

    // When a project folder is set, the project's frame scale replaces the zoom that
    // computeFrameLayout chose.
    if (!projectDir.empty()) view->setFrameZoomFactor(_project.getFrameScale());

    const cocos2d::Vec2& offset = _project.getWindowOffset();
    // The offset applies only when both coordinates are nonzero, so a window saved at x 0 or y 0
    // stays where the view was created. The width and height are read back from the window so its
    // size does not change.
    if (offset.x != 0 && offset.y != 0) {
        os::RECT rect;
        os::getWindowRect(_hwnd, &rect);
        os::moveWindow(_hwnd, static_cast<int>(offset.x), static_cast<int>(offset.y), rect.right - rect.left,
                       rect.bottom - rect.top, false);
    }

    // false appends the application folder after the existing search paths instead of putting it
    // in front.
    files->addSearchPath(getApplicationPath(), false);
    files->setPopupNotify(false);
    _project.dump();

    // The procedure is swapped last, after the handle, the debug log and the player window that
    // windowProc uses all exist.
    g_oldWindowProc = os::setWindowProc(_hwnd, &SimulatorWin::windowProc);
}

// Static so it can serve as a window procedure; every branch ends by forwarding to the saved
// procedure, so handled messages still get their normal processing.
os::LRESULT SimulatorWin::windowProc(os::HWND hwnd, unsigned int message, os::WPARAM wParam,
                                     os::LPARAM lParam) {
    SimulatorWin* shell = getInstance();
    switch (message) {
    case os::WM_COPYDATA: {
        const auto* data = reinterpret_cast<const os::COPYDATASTRUCT*>(lParam);
        // Only dwData 1 carries a log line, and lpData is read as NUL-terminated text for fputs.
        if (data && data->dwData == 1 && data->lpData)
            shell->writeDebugLog(static_cast<const char*>(data->lpData));
        break;
    }
    case os::WM_DESTROY:
        os::dragAcceptFiles(hwnd, false);
        break;
    case os::WM_COMMAND:
    case os::WM_SYSCOMMAND:
        // Only a zero high word of wParam is taken as a command; the low 16 bits give the command
        // id.
        if (((wParam >> 16) & 0xFFFF) == 0) {
            unsigned int commandId = static_cast<unsigned int>(wParam & 0xFFFF);
            auto* protocol = player::PlayerProtocol::getInstance();
            // Ids with no menu item, or calls made before a protocol instance exists, give a null
            // item and no event.
            player::PlayerMenuItem* item =
                protocol ? protocol->getMenuService()->getItemByCommandId(commandId) : nullptr;
            if (item) {
                // The item travels as user data and its id inside the JSON text; onMenuEvent needs
                // both.
                AppEvent event("APP.EVENT", 1);
                event.setUserData(item);
                event.setDataString(menuClickedJson(item->getMenuId()));
                cocos2d::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
            }
            // This fixed id is checked apart from the item lookup, so it opens the About box even
            // when no menu item matches it.
            if (commandId == kAboutCommandId) shell->onHelpAbout();
        }
        break;
    case os::WM_DROPFILES: {
        // dragFinish runs on both paths, after the first name has been copied, to release the drop
        // handle.
        auto drop = reinterpret_cast<os::HDROP>(wParam);
        // Only the first file of a drop counts.
        if (os::dragQueryFileCount(drop) > 0) {
            std::string path = os::dragQueryFile(drop, 0);
            os::dragFinish(drop);
            AppEvent event("APP.EVENT.DROP", 2);
            event.setDataString(path);
            cocos2d::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
        } else {
            os::dragFinish(drop);
        }
        break;
    }
    default:
        break;
    }
    return os::callWindowProc(g_oldWindowProc, hwnd, message, wParam, lParam);
}

// The menu service is used without a null check, so a player protocol instance must already exist.
// Every item gets the highest order, and the check marks mirror the current frame size,
// orientation and zoom.
void SimulatorWin::setupUI() {
    auto* menu = player::PlayerProtocol::getInstance()->getMenuService();
    const int order = player::PlayerMenuServiceWin::kMaxOrder;
    auto* parser = ConfigParser::getInstance();
    const cocos2d::Size frame = _project.getFrameSize();

    menu->addItem("FILE_MENU", "File", "", order);
    menu->addItem("EXIT_MENU", "Exit", "FILE_MENU", order);
    menu->addItem("VIEW_MENU", "View", "", order);
    for (int i = 0; i < parser->getScreenSizeCount(); ++i) {
        SimulatorScreenSize size = parser->getScreenSize(i);
        // Items are named by their index in the parser, e.g. VIEWSIZE_ITEM_MENU_2, and checked
        // only when the size equals the frame exactly.
        auto* item = menu->addItem(kScreenSizeMenuPrefix + std::to_string(i), size.title, "VIEW_MENU", order);
        item->setChecked(
            frame.equals(cocos2d::Size(static_cast<float>(size.width), static_cast<float>(size.height))));
    }
    menu->addItem("DIRECTION_MENU_SEP", "-", "VIEW_MENU", order);
    // A square frame leaves both orientation items unchecked.
    menu->addItem("DIRECTION_PORTRAIT_MENU", "Portrait", "VIEW_MENU", order)
        ->setChecked(frame.height > frame.width);
    menu->addItem("DIRECTION_LANDSCAPE_MENU", "Landscape", "VIEW_MENU", order)
        ->setChecked(frame.width > frame.height);
    menu->addItem("VIEW_SCALE_MENU_SEP", "-", "VIEW_MENU", order);
    // The percent is truncated, so a scale of 0.75 gives 75; any value other than 25, 50 or 75
    // checks the 100% item.
    const int percent = static_cast<int>(_project.getFrameScale() * 100);
    menu->addItem("VIEW_SCALE_MENU_100", "Zoom Out (100%)", "VIEW_MENU", order)
        ->setChecked(percent != 25 && percent != 50 && percent != 75);
    menu->addItem("VIEW_SCALE_MENU_75", "Zoom Out (75%)", "VIEW_MENU", order)->setChecked(percent == 75);
    menu->addItem("VIEW_SCALE_MENU_50", "Zoom Out (50%)", "VIEW_MENU", order)->setChecked(percent == 50);
    menu->addItem("VIEW_SCALE_MENU_25", "Zoom Out (25%)", "VIEW_MENU", order)->setChecked(percent == 25);
    menu->addItem("HELP_MENU", "Help", "", order);
    menu->addItem("ABOUT_MENUITEM", "About", "HELP_MENU", order);
    // Added after the Help menu, but its parent id places it under View.
    menu->addItem("REFRESH_MENU_SEP", "-", "VIEW_MENU", order);
    menu->addItem("REFRESH_MENU", "Refresh", "VIEW_MENU", order);

    auto* dispatcher = cocos2d::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(
        cocos2d::EventListenerCustom::create("APP.EVENT",
                                             [this](cocos2d::EventCustom* e) { onMenuEvent(e); }),
        1);
    dispatcher->addEventListenerWithFixedPriority(
        cocos2d::EventListenerCustom::create("APP.EVENT.DROP",
                                             [this](cocos2d::EventCustom* e) { onDropEvent(e); }),
        1);
}

// Acts only on a well-formed menuClicked payload whose item is present and unchecked, so choosing
// the zoom, size or orientation already in use does nothing.
void SimulatorWin::onMenuEvent(cocos2d::EventCustom* event) {
    auto* appEvent = dynamic_cast<AppEvent*>(event);
    if (!appEvent) return;
    rapidjson::Document doc;
    doc.Parse<0>(appEvent->getDataString().c_str());
    if (doc.HasParseError() || !doc.IsObject()) return;
    auto name = doc.FindMember("name");
    auto data = doc.FindMember("data");
    if (name == doc.MemberEnd() || !name->value.IsString() ||
        std::string(name->value.GetString()) != "menuClicked")
        return;
    auto* item = static_cast<player::PlayerMenuItem*>(appEvent->getUserData());
    if (!item || item->isChecked() || data == doc.MemberEnd() || !data->value.IsString()) return;
    const std::string menuId = data->value.GetString();

    if (menuId == "CLOSE_MENU" || menuId == "EXIT_MENU") {
        quit();
    } else if (menuId == "REFRESH_MENU") {
        relaunch();
    } else if (startsWith(menuId, kScaleMenuPrefix)) {
        // The number after the prefix is a percent: VIEW_SCALE_MENU_75 gives 75 / 100 = 0.75.
        float scale = static_cast<float>(std::atoi(menuId.c_str() + std::strlen(kScaleMenuPrefix))) / 100.0f;
        _project.setFrameScale(scale);
        openGLView()->setFrameZoomFactor(scale);
        auto* menu = player::PlayerProtocol::getInstance()->getMenuService();
        // All four zoom items are cleared and then the chosen one is set, so exactly one ends up
        // checked.
        for (const char* id :
             {"VIEW_SCALE_MENU_100", "VIEW_SCALE_MENU_75", "VIEW_SCALE_MENU_50", "VIEW_SCALE_MENU_25"}) {
            if (auto* zoomItem = menu->getItem(id)) zoomItem->setChecked(false);
        }
        item->setChecked(true);
        // The window has no menu bar here, so it keeps its height.
        os::RECT rect;
        os::getWindowRect(_hwnd, &rect);
        // The unchanged rectangle is applied again and a WM_MOVE is sent by hand after the zoom
        // change.
        os::moveWindow(_hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, false);
        os::sendMessage(_hwnd, os::WM_MOVE, 0, 0);
    } else if (startsWith(menuId, kScreenSizeMenuPrefix)) {
        int index = std::atoi(menuId.c_str() + std::strlen(kScreenSizeMenuPrefix));
        auto* parser = ConfigParser::getInstance();
        // atoi gives 0 for text with no number, and the bounds check rejects any index outside the
        // parser's list.
        if (index < 0 || index >= parser->getScreenSizeCount()) return;
        SimulatorScreenSize size = parser->getScreenSize(index);
        cocos2d::Size frame(static_cast<float>(size.width), static_cast<float>(size.height));
        // In a landscape frame the listed width and height trade places, e.g. 640x960 becomes
        // 960x640.
        if (_project.isLandscapeFrame()) std::swap(frame.width, frame.height);
        _project.setFrameSize(frame);
        _project.setWindowOffset(
            cocos2d::Vec2(static_cast<float>(getPositionX()), static_cast<float>(getPositionY())));
        // The size, orientation and refresh choices restart the shell: a new process opens with
        // the changed config, and this one quits.
        openProjectWithProjectConfig(_project);
    } else if (menuId == "DIRECTION_PORTRAIT_MENU") {
        _project.changeFrameOrientationToPortait();
        openProjectWithProjectConfig(_project);
    } else if (menuId == "DIRECTION_LANDSCAPE_MENU") {
        _project.changeFrameOrientationToLandscape();
        openProjectWithProjectConfig(_project);
    } else if (menuId == "ABOUT_MENUITEM") {
        onHelpAbout();
    }
}

// A dropped path counts only when it is a folder that holds config.json. The project folder,
// writable path and entry file change and the engine receives the new settings, but the window is
// not reopened.
void SimulatorWin::onDropEvent(cocos2d::EventCustom* event) {
    auto* appEvent = dynamic_cast<AppEvent*>(event);
    if (!appEvent) return;
    // The path gets a trailing "/" because config.json and later paths are joined to the folder
    // directly.
    const std::string folder = appEvent->getDataString() + "/";
    auto* files = cocos2d::FileUtils::getInstance();
    const std::string configFile = folder + "config.json";
    if (!files->isDirectoryExist(folder) || !files->isFileExist(configFile)) return;
    auto* parser = ConfigParser::getInstance();
    parser->readConfig(configFile);
    _project.setProjectDir(folder);
    _project.setWritablePath(folder);
    _project.setScriptFile(parser->getEntryFile());
    RuntimeEngine::getInstance()->setProjectConfig(_project);
}

void SimulatorWin::onHelpAbout() {
    os::messageBox(_hwnd, "Game client shell, a Lua player window.", "About");
}
