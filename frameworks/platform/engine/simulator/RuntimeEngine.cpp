/*
 * Holds one process-wide copy of the project settings and, each time settings are set, rebuilds
 * the engine's file search paths from them.
 */
#include "RuntimeEngine.h"

#include <string>
#include <vector>

#include "os.h"
#include "platform/FileUtils.h"

RuntimeEngine* RuntimeEngine::getInstance() {
    // A function-local static is created on the first call and then lives until the program exits.
    static RuntimeEngine instance;
    return &instance;
}

void RuntimeEngine::setProjectConfig(const ProjectConfig& config) {
    _project = config;
    auto* files = cocos2d::FileUtils::getInstance();
    std::vector<std::string> searchPaths;
    // With writable path "W/" and first search path "A/", the list starts "W/debugruntime/", then
    // "A/", then the project folder and the old paths.
    searchPaths.push_back(files->getWritablePath() + "debugruntime/");
    for (const auto& path : _project.getFirstSearchPath())
        searchPaths.push_back(path);
    std::string projectDir = _project.getProjectDir();
    if (projectDir.empty()) projectDir = os::getApplicationPath();
    searchPaths.push_back(projectDir);
    for (const auto& path : files->getSearchPaths())
        searchPaths.push_back(path);
    files->setSearchPaths(searchPaths);
}
