#pragma once

#include <string>

#include <rapidjson/document.h>

// The orientation flag of the project's "config.json" ("init_cfg"."isLandscape").
class LandscapeConfig {
  public:
    // Created on first use, reading "config.json".
    static LandscapeConfig* getInstance();
    static void destroyInstance();

    bool isLandscape() const { return _landscape; }
    // Reads a configuration (empty path: "config.json" through the file lookup). A missing, empty,
    // malformed or incomplete file leaves the flag.
    void readConfig(const std::string& path);

  private:
    LandscapeConfig() = default;

    bool _landscape = true;
    rapidjson::Document _document;
};
