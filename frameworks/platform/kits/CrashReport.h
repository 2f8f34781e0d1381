#pragma once

#include <string>

// The crash-report kit on this platform: its calls only write log lines.
class CrashReport {
  public:
    static void initCrashReport(const std::string& appId, bool debug);
    static void setAppChannel(const std::string& channel);
    static void reportException(const std::string& message, const std::string& traceback);
};
