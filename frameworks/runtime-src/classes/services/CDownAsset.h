#pragma once

#include <string>
#include <utility>

#include "2d/Node.h"

namespace cocos2d {
class Scheduler;
}

// The reports of a download, posted as kernel messages of kind kMsgDownload: the code travels in the
// main-command field, its value in the sub-command field.
enum DownAssetStatus {
    kDownProgress = 1,       // value: the new percentage, an even number
    kDownFinished = 3,       // the transfer completed with HTTP status 200
    kDownFolderFailed = 4,   // saveDir could not be created
    kDownFileFailed = 5,     // the target file would not open
    kDownCurlFailed = 6,     // no libcurl easy handle
    kDownTransferFailed = 7, // value: libcurl's result code, or kDownHttpNotOk
};
// The value of kDownTransferFailed when the transfer completed but the final status was not 200.
constexpr int kDownHttpNotOk = 93;

// How long a download may crawl before it ends: the low-speed abort (bytes per second over seconds)
// and the connect time-out (seconds). There is no overall limit.
struct DownAssetLimits {
    long lowSpeedLimit = 1;
    long lowSpeedTime = 15;
    long connectTimeout = 15;
};

// One URL fetched into one file on a worker thread of its own. The script's handler hears the progress
// and one final report (codes 3 to 7, always last) through the kernel queue. The file stays on disk
// whatever the outcome. The worker's reference to the asset is given up on the main thread.
class CDownAsset : public cocos2d::Node {
  public:
    using Limits = DownAssetLimits;

    // Creates and launches a download; main thread. handler 0 posts nothing.
    static void start(const char* url, const char* fileName, const char* saveDir, int handler,
                      const Limits& limits = Limits());
    // The asset, autoreleased and not yet launched; main thread.
    static CDownAsset* create(const char* url, const char* fileName, const char* saveDir, int handler,
                              const Limits& limits = Limits());
    ~CDownAsset() override = default;

    // Takes the worker's reference and starts the worker; main thread, once.
    void launch();

    // The progress rule, called on the worker with the announced and received byte counts: each time
    // the truncated percentage changes to an even value, it is posted; 0 never is.
    void onProgress(double dltotal, double dlnow);

  private:
    CDownAsset(const char* url, const char* fileName, const char* saveDir, int handler, const Limits& limits);
    // The worker's body: the download, its final report, then the reference handed back.
    void run();
    // The download itself; its final report as (code, value).
    std::pair<int, int> download();
    void post(int code, int value) const;

    const std::string m_url;
    const std::string m_saveDir;
    const std::string m_fileName;
    const int m_handler;
    int m_lastPercent = 0;
    const Limits m_limits;
    // Where the worker's reference is given up; taken on the main thread.
    cocos2d::Scheduler* m_scheduler = nullptr;
};
