/*
 * Runs one download per asset on a detached worker. launch takes a reference and starts the
 * worker; run calls download, posts its final report, then hands the reference back through the
 * scheduler that launch captured on the main thread. libcurl writes the body straight into the
 * target file and calls progressCallback, which feeds onProgress, whose even percentages go out
 * through post just like the final report. m_lastPercent is touched only by the worker; the other
 * fields are fixed at construction.
 */
#include "CDownAsset.h"

#include <climits>
#include <cstdio>

#include <curl/curl.h>

#include "CurlGlobal.h"
#include "KernelInterfaces.h"
#include "KernelMessage.h"
#include "TransferFile.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "os_thread.h"
#include "platform/FileUtils.h"

namespace {

// libcurl's transfer-info callback; returning 0 lets the transfer go on, any other value would
// abort it.
int progressCallback(void* asset, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    static_cast<CDownAsset*>(asset)->onProgress(static_cast<double>(dltotal), static_cast<double>(dlnow));
    return 0;
}

} // namespace

CDownAsset::CDownAsset(const char* url, const char* fileName, const char* saveDir, int handler,
                       const Limits& limits)
    : m_url(url), m_saveDir(saveDir), m_fileName(fileName), m_handler(handler), m_limits(limits) {}

CDownAsset* CDownAsset::create(const char* url, const char* fileName, const char* saveDir, int handler,
                               const Limits& limits) {
    auto* asset = new CDownAsset(url, fileName, saveDir, handler, limits);
    asset->autorelease();
    return asset;
}

void CDownAsset::start(const char* url, const char* fileName, const char* saveDir, int handler,
                       const Limits& limits) {
    create(url, fileName, saveDir, handler, limits)->launch();
}

void CDownAsset::launch() {
    CurlGlobal::ensureInitialised();
    m_scheduler = cocos2d::Director::getInstance()->getScheduler();
    // The worker's reference is taken before the thread exists, so the autorelease pool cannot
    // free the asset while run is still going; if the thread cannot start, the reference is given
    // back and the error rethrown.
    retain();
    try {
        os::startDetachedThread([this] { run(); });
    } catch (...) {
        release();
        throw;
    }
}

void CDownAsset::run() {
    const std::pair<int, int> report = download();
    post(report.first, report.second);
    // Reference counts belong to the main thread. After the engine has gone this never runs, and the
    // asset simply stays.
    m_scheduler->performFunctionInCocosThread([this] { release(); });
}

std::pair<int, int> CDownAsset::download() {
    cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
    // Early failures report their code with value 0; only the file opened so far needs closing on
    // the way out.
    if (!files->createDirectory(m_saveDir)) return {kDownFolderFailed, 0};
    FILE* file = std::fopen(files->getSuitableFOpen(TransferTargetPath(m_saveDir, m_fileName)).c_str(), "wb+");
    if (!file) return {kDownFileFailed, 0};
    CURL* curl = curl_easy_init();
    if (!curl) {
        std::fclose(file);
        return {kDownCurlFailed, 0};
    }
    curl_easy_setopt(curl, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, TransferWriteToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, m_limits.lowSpeedLimit);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_limits.lowSpeedTime);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_limits.connectTimeout);
    int code = curl_easy_perform(curl);
    // A completed transfer still fails on any final status other than 200, reported as
    // kDownHttpNotOk; redirects are followed first, so the status is that of the last response.
    if (code == CURLE_OK) {
        long status = 0;
        if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
            code = kDownHttpNotOk;
    }
    curl_easy_cleanup(curl);
    // A file that does not close lost its last bytes: the download did not succeed.
    if (std::fclose(file) != 0 && code == CURLE_OK) code = CURLE_WRITE_ERROR;
    if (code == CURLE_OK) return {kDownFinished, 0};
    // value carries libcurl's code or kDownHttpNotOk; for example a 404 gives (7, 93).
    return {kDownTransferFailed, code};
}

void CDownAsset::onProgress(double dltotal, double dlnow) {
    // An unknown size (0) gives no percentage. Example: 1000 bytes announced and 333 received
    // gives 33, which is odd, so it is only recorded; 340 gives 34, which is posted.
    if (!(dltotal > 0.000001)) return;
    const double exact = dlnow / dltotal * 100.0;
    // Truncated toward zero; kept inside int so that a body far longer than announced stays defined.
    const int percent = exact >= double(INT_MAX) ? INT_MAX : static_cast<int>(exact);
    if (percent == m_lastPercent) return;
    m_lastPercent = percent;
    if (percent % 2 == 0) post(kDownProgress, percent);
}

void CDownAsset::post(int code, int value) const {
    // code and value are cut to 16 bits for the message fields; without a kernel the report is
    // dropped.
    if (m_handler == 0) return;
    if (ITulvanKernel* kernel = GetTulvanKernel())
        kernel->PushMessage(kMsgDownload, static_cast<uint32_t>(m_handler), static_cast<uint16_t>(code),
                            static_cast<uint16_t>(value), nullptr, 0);
}
