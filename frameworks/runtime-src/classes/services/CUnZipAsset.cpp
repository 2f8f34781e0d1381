/*
 * start makes the asset and hands it to a detached worker, which runs run, posts one kMsgUnzip
 * message and gives its reference back on the main thread.
 */
#include "CUnZipAsset.h"

#include "KernelInterfaces.h"
#include "KernelMessage.h"
#include "UnzipToFolder.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "os_thread.h"
#include "platform/FileUtils.h"

CUnZipAsset::CUnZipAsset(const char* zipPath, const char* destDir, int handler)
    : destDir(destDir ? destDir : ""), zipPath(zipPath ? zipPath : ""), handler(handler) {}

void CUnZipAsset::start(const char* zipPath, const char* destDir, int handler) {
    auto* asset = new CUnZipAsset(zipPath, destDir, handler);
    asset->autorelease();
    // The autorelease pool's reference goes at the end of the frame; this one keeps the asset
    // alive for the worker and is given back if the thread fails to start.
    asset->retain(); // the worker's
    try {
        os::startDetachedThread([asset] { asset->run(); });
    } catch (...) {
        asset->release();
        throw;
    }
}

void CUnZipAsset::run() {
    // Extraction is only tried once the folder exists; either failure posts 0.
    const bool ok = cocos2d::FileUtils::getInstance()->createDirectory(destDir) &&
                    UnzipToFolder(zipPath, destDir, nullptr, true);
    if (handler != 0) {
        if (ITulvanKernel* kernel = GetTulvanKernel())
            kernel->PushMessage(kMsgUnzip, static_cast<uint32_t>(handler), ok ? 1 : 0, 0, nullptr, 0);
    }
    // Reference counts belong to the main thread. After a quit no frame runs this, and the asset stays.
    cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread([this] { release(); });
}
