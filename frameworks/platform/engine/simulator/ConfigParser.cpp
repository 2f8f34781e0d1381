/*
 * Loads the simulator's settings from a JSON file into a single lazily created ConfigParser: the
 * orientation, view name, initial size, entry file, ports, window-on-top flag and the list of
 * preset screen sizes. readConfig keeps each current value when its key is missing or has the
 * wrong type. It returns with nothing changed when the file is absent or does not parse as a JSON
 * object. getInstance reads the default file once, on first use.
 */
#include "ConfigParser.h"

#include <algorithm>

#include <rapidjson/document.h>

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace {

const char* const kConfigFileName = "config.json";

// Returns fallback when name is absent or is not an int, so readConfig passes the current field to
// keep it.
int intMember(const rapidjson::Value& object, const char* name, int fallback) {
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
}

} // namespace

ConfigParser* ConfigParser::getInstance() {
    // The instance is created on the first call and never deleted.
    static ConfigParser* instance = nullptr;
    if (!instance) {
        instance = new ConfigParser();
        instance->readConfig();
    }
    return instance;
}

SimulatorScreenSize ConfigParser::getScreenSize(int index) const {
    // An out-of-range index, negative ones included, gives a default-constructed size instead of
    // reading past the list.
    if (index < 0 || index >= getScreenSizeCount()) return {};
    return _screenSizes[static_cast<size_t>(index)];
}

void ConfigParser::readConfig(const std::string& filepath) {
    auto* files = cocos2d::FileUtils::getInstance();
    // An empty path means config.json is resolved through the search paths. A path that is empty
    // after resolving, or that does not exist, stops the read with every field unchanged.
    std::string path = filepath.empty() ? files->fullPathForFilename(kConfigFileName) : filepath;
    if (path.empty() || !files->isFileExist(path)) return;
    std::string text = files->getStringFromFile(path);

    rapidjson::Document doc;
    // Iterative: a deeply nested file cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str());
    if (doc.HasParseError()) {
        cocos2d::log("read json file %s failed because of %d", path.c_str(),
                     static_cast<int>(doc.GetParseError()));
        return;
    }
    if (!doc.IsObject()) return;

    auto init = doc.FindMember("init_cfg");
    if (init != doc.MemberEnd() && init->value.IsObject()) {
        const rapidjson::Value& cfg = init->value;
        auto isLandscape = cfg.FindMember("isLandscape");
        if (isLandscape != cfg.MemberEnd() && isLandscape->value.IsBool()) {
            _isLandscape = isLandscape->value.GetBool();
        }
        auto name = cfg.FindMember("name");
        if (name != cfg.MemberEnd() && name->value.IsString()) _viewName = name->value.GetString();
        auto width = cfg.FindMember("width");
        auto height = cfg.FindMember("height");
        // Both sides must be numbers, and one side alone changes nothing; GetDouble also accepts
        // integer values from the file.
        if (width != cfg.MemberEnd() && height != cfg.MemberEnd() && width->value.IsNumber() &&
            height->value.IsNumber()) {
            _initViewSize = cocos2d::Size(static_cast<float>(width->value.GetDouble()),
                                          static_cast<float>(height->value.GetDouble()));
        }
        // The larger side is the width, then the orientation orders the sides.
        float larger = std::max(_initViewSize.width, _initViewSize.height);
        // isLandscape is read above, so the file's orientation applies. This also runs when no
        // size was read and reorders the current size: width 640 and height 960 with isLandscape
        // true become 960 by 640.
        float smaller = std::min(_initViewSize.width, _initViewSize.height);
        _initViewSize = _isLandscape ? cocos2d::Size(larger, smaller) : cocos2d::Size(smaller, larger);
        auto entry = cfg.FindMember("entry");
        if (entry != cfg.MemberEnd() && entry->value.IsString()) _entryFile = entry->value.GetString();
        _consolePort = intMember(cfg, "consolePort", _consolePort);
        _uploadPort = intMember(cfg, "uploadPort", _uploadPort);
        _debugPort = intMember(cfg, "debugPort", _debugPort);
        auto top = cfg.FindMember("isWindowTop");
        if (top != cfg.MemberEnd() && top->value.IsBool()) _isWindowTop = top->value.GetBool();
    }

    auto sizes = doc.FindMember("simulator_screen_size");
    if (sizes != doc.MemberEnd() && sizes->value.IsArray()) {
        // A present array replaces the whole list, even when it holds no valid items. Non-object
        // items are skipped, and a missing or non-int width or height becomes 0.
        _screenSizes.clear();
        for (const auto& item : sizes->value.GetArray()) {
            if (!item.IsObject()) continue;
            SimulatorScreenSize size;
            auto title = item.FindMember("title");
            if (title != item.MemberEnd() && title->value.IsString()) size.title = title->value.GetString();
            size.width = intMember(item, "width", 0);
            size.height = intMember(item, "height", 0);
            _screenSizes.push_back(size);
        }
    }
}
