/*
 * Creation makes the easy handle, and form parts accumulate in m_form on the main thread.
 * downloadFile and uploadFile go through startTransfer, which marks the asset busy and takes a
 * reference before a detached worker runs downloadThread or uploadThread. The worker sets its
 * options on the shared handle, performs the transfer and passes the result to postResult, which
 * delivers it in a later frame on the main thread, clears busy and releases the reference. So
 * m_busy and the scheduler pointer are only touched on the main thread, and the handle and the
 * form are used by one worker at a time.
 */
#include "CurlAsset.h"

#include <cstdio>
#include <new>

#include "CurlGlobal.h"
#include "TransferFile.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "os_thread.h"
#include "platform/FileUtils.h"

const char* const CurlAsset::kBusyMessage = "transfer refused: a transfer of this asset is running";

namespace {

// libcurl's write callback collecting the upload's response.
size_t writeToMemory(char* data, size_t size, size_t count, void* buffer) {
    // Returning a count other than n, such as 0 on a failed allocation, makes libcurl stop the
    // transfer with a write error.
    const size_t n = size * count;
    try {
        static_cast<std::string*>(buffer)->append(data, n);
    } catch (const std::bad_alloc&) {
        std::printf("not enough memory (realloc returned NULL)\n");
        return 0;
    }
    return n;
}

} // namespace

CurlAsset* CurlAsset::createDownloader(const std::string& callbackName, const std::string& url) {
    auto* asset = new CurlAsset;
    if (!asset->initTransfer(callbackName, url, std::string())) {
        // Not yet autoreleased, so it can be deleted directly.
        delete asset;
        return nullptr;
    }
    asset->autorelease();
    return asset;
}

CurlAsset* CurlAsset::createUploader(const std::string& url, const std::string& filePath) {
    auto* asset = new CurlAsset;
    if (!asset->initTransfer(std::string(), url, filePath)) {
        delete asset;
        return nullptr;
    }
    asset->autorelease();
    return asset;
}

bool CurlAsset::initTransfer(const std::string& callbackName, const std::string& url, const std::string& filePath) {
    CurlGlobal::ensureInitialised();
    // The fields are set even when no handle is made; the caller then deletes the asset.
    m_curl = curl_easy_init();
    m_callbackName = callbackName;
    m_url = url;
    m_filePath = filePath;
    return m_curl != nullptr;
}

CurlAsset::~CurlAsset() {
    cocos2d::log("release CurlAsset");
    if (m_form) curl_mime_free(m_form);
    if (m_curl) curl_easy_cleanup(m_curl);
}

int CurlAsset::addPart(const std::string& name, const std::string& contentType,
                       const std::function<CURLcode(curl_mimepart*)>& fill) {
    if (!m_curl) {
        cocos2d::log("curl is nullptr");
        return -1;
    }
    if (m_busy) {
        cocos2d::log("curl form add refused: a transfer is running");
        return kBusy;
    }
    // The form is made with the first part and bound to this handle. Each step runs only if the
    // previous one returned CURLE_OK, so the first failure is the value returned and logged.
    if (!m_form) m_form = curl_mime_init(m_curl);
    curl_mimepart* part = m_form ? curl_mime_addpart(m_form) : nullptr;
    CURLcode result = part ? curl_mime_name(part, name.c_str()) : CURLE_OUT_OF_MEMORY;
    if (result == CURLE_OK) result = fill(part);
    if (result == CURLE_OK && !contentType.empty()) result = curl_mime_type(part, contentType.c_str());
    cocos2d::log("curl form add : %d", int(result));
    return result;
}

int CurlAsset::addToForm(const std::string& name, const std::string& value, const std::string& contentType) {
    return addPart(name, contentType,
                   [&](curl_mimepart* part) { return curl_mime_data(part, value.c_str(), CURL_ZERO_TERMINATED); });
}

int CurlAsset::addToFileForm(const std::string& name, const std::string& filePath, const std::string& contentType) {
    return addPart(name, contentType, [&](curl_mimepart* part) {
        const CURLcode result = curl_mime_filedata(part, filePath.c_str());
        // The file is read when the upload runs; a file missing now fails that upload, not this call.
        return result == CURLE_READ_ERROR ? CURLE_OK : result;
    });
}

void CurlAsset::startTransfer(std::function<void()> work) {
    // Busy and the reference are set before the worker starts, so a call in the same frame is
    // refused; a thread that fails to start undoes both, and the error goes on to the caller.
    m_busy = true;
    retain();
    m_scheduler = cocos2d::Director::getInstance()->getScheduler();
    try {
        os::startDetachedThread(std::move(work));
    } catch (...) {
        m_busy = false;
        release();
        throw;
    }
}

void CurlAsset::postResult(std::function<void()> deliver) {
    // After the engine has gone this never runs: the result is dropped and the asset stays.
    m_scheduler->performFunctionInCocosThread([this, deliver = std::move(deliver)] {
        m_busy = false;
        deliver();
        release();
    });
}

void CurlAsset::downloadFile(const std::string& saveDir, const std::string& fileName, long connectTimeout,
                             long timeout, DownloadResult onResult) {
    if (m_busy) {
        // Reported like a result, in a later frame; the running transfer is left alone.
        retain();
        m_scheduler->performFunctionInCocosThread([this, fileName, onResult] {
            onResult(this, kBusy, kBusyMessage, fileName);
            release();
        });
        return;
    }
    startTransfer([this, saveDir, fileName, connectTimeout, timeout, onResult] {
        downloadThread(saveDir, fileName, connectTimeout, timeout, onResult);
    });
}

void CurlAsset::downloadThread(const std::string& saveDir, const std::string& fileName, long connectTimeout,
                               long timeout, const DownloadResult& onResult) {
    cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
    if (!files->isDirectoryExist(saveDir)) files->createDirectory(saveDir);
    const std::string target = TransferTargetPath(saveDir, fileName);
    // Stays -1 when the file does not open, or when the transfer succeeds without a known positive
    // length.
    int code = -1;
    std::string message;
    FILE* file = std::fopen(files->getSuitableFOpen(target).c_str(), "wb");
    if (!file) {
        message = "open file:" + target + " error!";
    } else {
        curl_easy_setopt(m_curl, CURLOPT_URL, m_url.c_str());
        // The handle keeps its options between transfers: after an upload it would post the form again.
        curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, TransferWriteToFile);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, file);
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, connectTimeout);
        curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, timeout);
        const CURLcode result = curl_easy_perform(m_curl);
        if (result != CURLE_OK) {
            code = result;
        } else {
            curl_off_t length = -1;
            if (curl_easy_getinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
                code = 0;
        }
        // A file that does not close lost its last bytes: the download did not succeed.
        if (std::fclose(file) != 0 && code <= 0) code = CURLE_WRITE_ERROR;
        // Set whatever the outcome once the file opened, so callers must tell the outcomes apart
        // by code.
        message = "download over";
    }
    // Values are copied into the closure because the worker's frame is gone when it runs.
    postResult([this, code, message, fileName, onResult] { onResult(this, code, message, fileName); });
}

void CurlAsset::uploadFile(long connectTimeout, long timeout, UploadResult onResult) {
    if (m_busy) {
        // These refusals call onResult synchronously and take no reference.
        onResult(this, kBusy, kBusyMessage);
        return;
    }
    if (!cocos2d::FileUtils::getInstance()->isFileExist(m_filePath)) {
        onResult(this, -1, "upload error: " + m_filePath + " not exist");
        return;
    }
    // m_form stays null until a part is added, so an empty form is refused here.
    if (!m_curl || !m_form) {
        onResult(this, -1, "curl or post is nullptr");
        return;
    }
    startTransfer([this, connectTimeout, timeout, onResult] { uploadThread(connectTimeout, timeout, onResult); });
}

void CurlAsset::uploadThread(long connectTimeout, long timeout, const UploadResult& onResult) {
    // response lives on the worker's stack and is filled by writeToMemory only during
    // curl_easy_perform.
    std::string response;
    curl_easy_setopt(m_curl, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_MIMEPOST, m_form);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &response);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, writeToMemory);
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, connectTimeout);
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, timeout);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    const int code = curl_easy_perform(m_curl);
    // The response as text: up to its first zero byte.
    const std::string message =
        code == CURLE_OK ? std::string(response.c_str()) : "curl form add error : " + std::to_string(code);
    postResult([this, code, message, onResult] { onResult(this, code, message); });
}
