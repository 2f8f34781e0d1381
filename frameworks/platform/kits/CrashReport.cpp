/*
 * Each crash-report call writes one engine log line with its arguments and does nothing else, so
 * no call depends on another or on their order.
 */
#include "CrashReport.h"

#include "base/Log.h"

void CrashReport::initCrashReport(const std::string& appId, bool debug) {
    cocos2d::log("CrashReport: initCrashReport app id %s, debug %s", appId.c_str(), debug ? "true" : "false");
}

void CrashReport::setAppChannel(const std::string& channel) {
    cocos2d::log("CrashReport: setAppChannel %s", channel.c_str());
}

void CrashReport::reportException(const std::string& message, const std::string& traceback) {
    cocos2d::log("CrashReport: reportBuglyException %s\n%s", message.c_str(), traceback.c_str());
}
