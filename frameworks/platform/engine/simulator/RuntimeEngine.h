#pragma once

#include "ProjectConfig.h"

// The runtime's project set-up: keeps the settings and builds the engine's search paths from them.
class RuntimeEngine {
  public:
    static RuntimeEngine* getInstance();

    // Keeps a copy of the settings; the search paths become "debugruntime/" under the writable path
    // of this moment, the first search paths, the project folder (the executable's folder when there
    // is none), then the search paths the engine had before.
    void setProjectConfig(const ProjectConfig& config);
    const ProjectConfig& getProjectConfig() const { return _project; }

  private:
    RuntimeEngine() = default;

    ProjectConfig _project;
};
