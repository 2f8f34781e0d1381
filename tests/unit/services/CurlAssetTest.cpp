/*
 * Tests CurlAsset downloads and uploads against a loopback TestHttpServer. Results arrive through
 * the callbacks from Collect and CollectUpload, which append them to m_results. WaitForResults
 * runs frames until enough results have arrived. The cases cover the download result codes, the
 * refusals while a transfer is busy, and reference counting. They also cover multipart parts as
 * the server parses them, the upload failures reported at once, and a download made after an
 * upload.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CurlAsset.h"
#include "RefusingPort.h"
#include "TestDir.h"
#include "TestHttpServer.h"
#include "TransferTestSupport.h"
#include "base/AutoreleasePool.h"

namespace {

struct Result {
    int code = 0;
    std::string message;
    std::string fileName;
    bool operator==(const Result& other) const {
        return code == other.code && message == other.message && fileName == other.fileName;
    }
};

std::ostream& operator<<(std::ostream& out, const Result& r) {
    return out << "(" << r.code << ", \"" << r.message << "\", \"" << r.fileName << "\")";
}

// Transfers of CurlAsset against the loopback server; results are collected on this (the main) thread.
class CurlAssetThreaded : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { MakeEngineOnMainThread(); }
    void TearDown() override { cocos2d::AutoreleasePool::getInstance()->clear(); }

    // Each download result is stored with its code, message and file name, so whole results can be
    // compared with operator==.
    CurlAsset::DownloadResult Collect() {
        return [this](CurlAsset*, int code, const std::string& message, const std::string& fileName) {
            m_results.push_back({code, message, fileName});
        };
    }
    CurlAsset::UploadResult CollectUpload() {
        return [this](CurlAsset*, int code, const std::string& message) { m_results.push_back({code, message, ""}); };
    }
    // Runs frames until count results have come.
    void WaitForResults(size_t count) {
        EXPECT_TRUE(RunFramesUntil([&] { return m_results.size() >= count; })) << "results: " << m_results.size();
    }

    // The timeout argument is passed as the fourth argument to downloadFile. An empty Result is
    // returned when nothing arrived, so the comparison fails instead of reading past the end.
    Result Download(const std::string& path, const std::string& fileName, long timeout = 60) {
        CurlAsset* asset = CurlAsset::createDownloader("onDone", m_server.url(path));
        m_results.clear();
        asset->downloadFile(m_dir.path(), fileName, 10, timeout, Collect());
        WaitForResults(1);
        return m_results.empty() ? Result{} : m_results.front();
    }

    TestHttpServer m_server;
    TestDir m_dir;
    std::vector<Result> m_results;
};

TEST_F(CurlAssetThreaded, DownloadCodesFollowTheAnnouncedLength) {
    struct Case {
        std::string path, fileName;
        Result result;
        std::string bytes;
    };
    // A download with an announced length gives 0 and a chunked one gives -1, while the file holds
    // the full body in both cases.
    const Case cases[] = {
        {"/bytes/300000", "a.bin", {0, "download over", "a.bin"}, TestHttpServer::Body(300000)},
        {"/chunked/5000", "c.bin", {-1, "download over", "c.bin"}, TestHttpServer::Body(5000)},
        // The status is not examined: an error page with a length counts as done.
        {"/missing", "m.txt", {0, "download over", "m.txt"}, "no such file: /missing\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Download(c.path, c.fileName), c.result);
        EXPECT_EQ(m_dir.read(c.fileName), c.bytes);
    }
}

TEST_F(CurlAssetThreaded, DownloadFailures) {
    // The time-out given as an argument ends a stalled transfer with libcurl's time-out code.
    EXPECT_EQ(Download("/stall/1000", "s.bin", 1), (Result{28, "download over", "s.bin"}));
    EXPECT_EQ(m_dir.read("s.bin"), TestHttpServer::Body(1000));

    RefusingPort refusing;
    CurlAsset* refused = CurlAsset::createDownloader("cb", "http://127.0.0.1:" + std::to_string(refusing.port()) + "/");
    m_results.clear();
    // The trailing slash and the missing nested folders are accepted. The folders are created and
    // the file is opened empty, even though the connection is refused.
    refused->downloadFile(m_dir.path() + "/made/here/", "r.bin", 10, 60, Collect());
    WaitForResults(1);
    EXPECT_EQ(m_results.at(0), (Result{7, "download over", "r.bin"}));
    EXPECT_EQ(m_dir.read("made/here/r.bin"), "") << "the missing folder is made";

    m_dir.write("plain", "x");
    m_results.clear();
    // The folder path names a plain file, so opening x.bin fails with -1 and a message that names
    // the full path.
    refused->downloadFile(m_dir.path() + "/plain", "x.bin", 10, 60, Collect());
    WaitForResults(1);
    EXPECT_EQ(m_results.at(0), (Result{-1, "open file:" + m_dir.path() + "/plain/x.bin error!", "x.bin"}));
}

TEST_F(CurlAssetThreaded, OneTransferAtATimeAndOneReferencePerTransfer) {
    CurlAsset* asset = CurlAsset::createDownloader("cb", m_server.url("/stall/1000"));
    // The extra retain keeps the asset alive across the frames of the test. It is balanced by the
    // release at the end.
    asset->retain();
    asset->downloadFile(m_dir.path(), "first.bin", 10, 2, Collect());
    EXPECT_TRUE(asset->isBusy());
    EXPECT_EQ(asset->getReferenceCount(), 3u) << "the pool's, the test's and the transfer's";
    // While it runs: a second download, an upload and a form part are refused; the running one goes on.
    asset->downloadFile(m_dir.path(), "second.bin", 10, 60, Collect());
    EXPECT_EQ(asset->addToForm("late", "part", ""), CurlAsset::kBusy);
    EXPECT_EQ(asset->addToFileForm("late", "/etc/hostname", ""), CurlAsset::kBusy);
    int uploadCode = 0;
    asset->uploadFile(10, 60, [&](CurlAsset*, int code, const std::string& message) {
        uploadCode = code;
        EXPECT_EQ(message, CurlAsset::kBusyMessage);
    });
    // uploadFile reports its refusal before it returns, unlike the download refusal, which needs a
    // frame.
    EXPECT_EQ(uploadCode, CurlAsset::kBusy) << "an upload's refusal comes at once";
    WaitForResults(2);
    ASSERT_EQ(m_results.size(), 2u);
    EXPECT_EQ(m_results[0], (Result{CurlAsset::kBusy, CurlAsset::kBusyMessage, "second.bin"}));
    EXPECT_EQ(m_results[1], (Result{28, "download over", "first.bin"}));
    EXPECT_FALSE(asset->isBusy());
    EXPECT_EQ(asset->getReferenceCount(), 2u) << "every transfer's reference is given up";
    EXPECT_FALSE(m_dir.read("first.bin").empty());
    EXPECT_THROW(m_dir.read("second.bin"), std::runtime_error) << "the refused download opened nothing";
    // Free again: a new transfer starts, and a part can be added.
    EXPECT_EQ(asset->addToForm("now", "fine", ""), 0);
    asset->release();
}

TEST_F(CurlAssetThreaded, UploadSendsEveryPartAsTheServerSeesIt) {
    m_dir.write("notes.txt", "hello\n");
    std::string binary = TestHttpServer::Body(70000);
    m_dir.write("blob.dat", binary);
    CurlAsset* asset = CurlAsset::createUploader(m_server.url("/echo"), m_dir.file("notes.txt"));
    EXPECT_EQ(asset->addToForm("a_text", "value one", ""), 0);
    EXPECT_EQ(asset->addToForm("b_typed", "{}", "application/json"), 0);
    EXPECT_EQ(asset->addToFileForm("c_file", m_dir.file("notes.txt"), ""), 0);
    EXPECT_EQ(asset->addToFileForm("d_blob", m_dir.file("blob.dat"), "application/x-blob"), 0);
    asset->uploadFile(10, 60, CollectUpload());
    EXPECT_TRUE(m_results.empty()) << "the result comes in a later frame";
    WaitForResults(1);

    // A text part has no file name or type. A file part without a type gets text/plain and the
    // file's base name.
    const std::vector<TestHttpServer::Part> expected = {
        {"a_text", "", "", "value one"},
        {"b_typed", "", "application/json", "{}"},
        {"c_file", "notes.txt", "text/plain", "hello\n"},
        {"d_blob", "blob.dat", "application/x-blob", binary},
    };
    const std::vector<TestHttpServer::Part> seen = m_server.LastUpload();
    ASSERT_EQ(seen.size(), expected.size());
    std::string echo;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].name, expected[i].name);
        EXPECT_EQ(seen[i].filename, expected[i].filename) << expected[i].name;
        EXPECT_EQ(seen[i].contentType, expected[i].contentType) << expected[i].name;
        EXPECT_EQ(seen[i].content, expected[i].content) << expected[i].name;
        echo += TestHttpServer::EchoLine(expected[i]);
    }
    // The message is the response body, which the echo endpoint builds from one EchoLine per part.
    EXPECT_EQ(m_results.at(0), (Result{0, echo, ""})) << "the response body is the message";
}

TEST_F(CurlAssetThreaded, UploadEarlyFailuresAndEmptyAnswers) {
    m_dir.write("f.txt", "x");
    CurlAsset* empty = CurlAsset::createUploader(m_server.url("/echo"), m_dir.file("f.txt"));
    // With no parts, the failure is reported before uploadFile returns.
    empty->uploadFile(10, 60, CollectUpload());
    ASSERT_EQ(m_results.size(), 1u) << "reported before uploadFile returns";
    EXPECT_EQ(m_results[0], (Result{-1, "curl or post is nullptr", ""}));

    CurlAsset* missing = CurlAsset::createUploader(m_server.url("/echo"), m_dir.file("nothing.txt"));
    missing->addToForm("a", "b", "");
    missing->uploadFile(10, 60, CollectUpload());
    ASSERT_EQ(m_results.size(), 2u);
    // The uploader's own file is checked at once, and the message names the missing path.
    EXPECT_EQ(m_results[1], (Result{-1, "upload error: " + m_dir.file("nothing.txt") + " not exist", ""}));

    CurlAsset* quiet = CurlAsset::createUploader(m_server.url("/empty"), m_dir.file("f.txt"));
    quiet->addToForm("a", "b", "");
    quiet->uploadFile(10, 60, CollectUpload());
    WaitForResults(3);
    // An empty response body gives code 0 and an empty message.
    EXPECT_EQ(m_results.at(2), (Result{0, "", ""}));

    // A file part whose file is gone when the upload runs fails that upload.
    CurlAsset* gone = CurlAsset::createUploader(m_server.url("/echo"), m_dir.file("f.txt"));
    // addToFileForm does not check that the file exists. The failure comes in a later frame, when
    // the upload runs.
    EXPECT_EQ(gone->addToFileForm("g", m_dir.file("gone.txt"), ""), 0);
    gone->uploadFile(10, 60, CollectUpload());
    WaitForResults(4);
    EXPECT_EQ(m_results.at(3), (Result{26, "curl form add error : 26", ""}));
}

// A download on an asset that has uploaded asks with GET: the form is not posted again.
TEST_F(CurlAssetThreaded, DownloadAfterAnUploadIsAPlainGet) {
    m_dir.write("f.txt", "x");
    CurlAsset* asset = CurlAsset::createUploader(m_server.url("/echo"), m_dir.file("f.txt"));
    asset->addToForm("a", "b", "");
    asset->uploadFile(10, 60, CollectUpload());
    WaitForResults(1);
    // The echo server received exactly one part from the upload before the download is made.
    ASSERT_EQ(m_server.LastUpload().size(), 1u);
    asset->downloadFile(m_dir.path(), "after.txt", 10, 60, Collect());
    WaitForResults(2);
    // The echo endpoint answers posts only: a GET gets an empty not-found page, a post the echo.
    EXPECT_EQ(m_results.at(1), (Result{-1, "download over", "after.txt"}));
    EXPECT_EQ(m_dir.read("after.txt"), "");
}

} // namespace
