#pragma once

#include <string>

#include "2d/Node.h"

// Extracts a zip archive into a folder on a worker thread of its own and reports 1 (success) or 0
// through the kernel queue as one message of kind 6 to its handler. Only the reference counting of
// Node is used.
class CUnZipAsset : public cocos2d::Node {
  public:
    // Main thread: starts the extraction and returns at once. handler 0 posts nothing.
    static void start(const char* zipPath, const char* destDir, int handler);

    // The worker's body: creates destDir, extracts from memory, posts the result, then hands its
    // reference back to the main thread.
    void run();

    ~CUnZipAsset() override = default;

  private:
    CUnZipAsset(const char* zipPath, const char* destDir, int handler);

    std::string destDir;
    std::string zipPath;
    int handler;
};
