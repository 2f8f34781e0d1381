/*
 * Keeps one lazily created instance whose flag defaults to true and changes only when readConfig
 * finds a boolean at init_cfg.isLandscape. getInstance reads the default config.json once, on
 * creation. destroyInstance deletes the instance, so the next getInstance builds a fresh one and
 * reads the file again.
 */
#include "LandscapeConfig.h"

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace {

LandscapeConfig* s_instance = nullptr;

} // namespace

LandscapeConfig* LandscapeConfig::getInstance() {
    if (!s_instance) {
        s_instance = new LandscapeConfig();
        s_instance->readConfig("");
    }
    return s_instance;
}

void LandscapeConfig::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

void LandscapeConfig::readConfig(const std::string& path) {
    auto* files = cocos2d::FileUtils::getInstance();
    const std::string fullPath = path.empty() ? files->fullPathForFilename("config.json") : path;
    const std::string content = files->getStringFromFile(fullPath);
    // Empty content returns before parsing, leaving the previously parsed document and the flag as
    // they were.
    if (content.empty()) return;
    // Iterative: a deeply nested file cannot exhaust the stack.
    _document.Parse<rapidjson::kParseIterativeFlag>(content.c_str(), content.size());
    if (_document.HasParseError()) {
        cocos2d::log("read json file %s failed because of %d", fullPath.c_str(),
                     static_cast<int>(_document.GetParseError()));
        return;
    }
    if (!_document.IsObject()) return;
    const auto cfg = _document.FindMember("init_cfg");
    if (cfg == _document.MemberEnd() || !cfg->value.IsObject()) return;
    const auto flag = cfg->value.FindMember("isLandscape");
    // A value of another type, such as the string "true" or the number 1, leaves the flag
    // unchanged.
    if (flag != cfg->value.MemberEnd() && flag->value.IsBool()) _landscape = flag->value.GetBool();
}
