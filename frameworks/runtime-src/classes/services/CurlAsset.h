#pragma once

#include <functional>
#include <string>

#include <curl/curl.h>

#include "2d/Node.h"

namespace cocos2d {
class Scheduler;
}

// HTTP downloads into files and multipart-form uploads for the scripts, each transfer on a worker
// thread of its own. One asset holds one easy handle, one URL and one form; it carries one transfer at
// a time (a second one, or a part added meanwhile, is refused with kBusy and never touches the handle
// or the form). Results reach the caller on the main thread; every started transfer reports exactly
// one result, after which the reference taken for it is given up on the main thread.
class CurlAsset : public cocos2d::Node {
  public:
    // The result of a refused transfer or form part.
    static constexpr int kBusy = -2;
    static const char* const kBusyMessage;

    // (asset, code, message, fileName): 0 / -1 / libcurl's code with "download over", -1 with
    // "open file:%s error!", or kBusy.
    using DownloadResult = std::function<void(CurlAsset*, int, const std::string&, const std::string&)>;
    // (asset, code, message): 0 with the response text, libcurl's code with "curl form add error : %d",
    // -1 for the early failures, or kBusy.
    using UploadResult = std::function<void(CurlAsset*, int, const std::string&)>;

    // Autoreleased; null when no easy handle could be made. Main thread.
    static CurlAsset* createDownloader(const std::string& callbackName, const std::string& url);
    static CurlAsset* createUploader(const std::string& url, const std::string& filePath);
    ~CurlAsset() override;

    const std::string& getCallbackName() const { return m_callbackName; }
    bool isBusy() const { return m_busy; }

    // Adds a text part (name, value up to its first zero byte) or a file part (read when the upload
    // runs; its file name is the path's last component); an empty contentType leaves the type to
    // libcurl. 0 when added, a libcurl code when not, -1 without a handle, kBusy during a transfer.
    int addToForm(const std::string& name, const std::string& value, const std::string& contentType);
    int addToFileForm(const std::string& name, const std::string& filePath, const std::string& contentType);

    // Starts a download of the URL into saveDir/fileName (saveDir is created when missing); time-outs
    // in seconds, 0 for libcurl's defaults. onResult runs in a later frame.
    void downloadFile(const std::string& saveDir, const std::string& fileName, long connectTimeout, long timeout,
                      DownloadResult onResult);
    // Starts an upload of the form to the URL. The early failures (busy, missing filePath, empty form)
    // call onResult at once; the transfer's result comes in a later frame.
    void uploadFile(long connectTimeout, long timeout, UploadResult onResult);

  private:
    CurlAsset() = default;
    // Not Node::init: the handle, the callback name, the URL and the upload file.
    bool initTransfer(const std::string& callbackName, const std::string& url, const std::string& filePath);
    // Adds one part through fill, which sets its content; refused while busy.
    int addPart(const std::string& name, const std::string& contentType,
                const std::function<CURLcode(curl_mimepart*)>& fill);
    // Marks the asset busy, takes one reference for the transfer and runs work on a detached worker;
    // main thread.
    void startTransfer(std::function<void()> work);
    // Runs on the main thread in a later frame: the asset is free again, the result is delivered, then
    // the transfer's reference goes.
    void postResult(std::function<void()> deliver);

    void downloadThread(const std::string& saveDir, const std::string& fileName, long connectTimeout, long timeout,
                        const DownloadResult& onResult);
    void uploadThread(long connectTimeout, long timeout, const UploadResult& onResult);

    CURL* m_curl = nullptr;
    curl_mime* m_form = nullptr; // made with the first part
    std::string m_filePath;
    std::string m_callbackName;
    std::string m_url;
    // Main thread only: set while a transfer runs, cleared just before its result is delivered.
    bool m_busy = false;
    cocos2d::Scheduler* m_scheduler = nullptr;
};
