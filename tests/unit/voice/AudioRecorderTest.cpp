#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AudioRecorder.h"
#include "CCmd_Data.h"
#include "FailingWrites.h"
#include "FileBytes.h"
#include "TestDir.h"
#include "base/AutoreleasePool.h"

using cocos2d::CCmd_Data;

namespace {

std::string le32(uint32_t value) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

std::string patterned(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

// A fixed buffer holding bytes, at position 0.
CCmd_Data* received(const std::string& bytes) {
    CCmd_Data* cmd = CCmd_Data::create(static_cast<uint16_t>(bytes.size()));
    cmd->append(bytes.data(), static_cast<uint16_t>(bytes.size()));
    cmd->m_wPosition = 0;
    return cmd;
}

std::string bytesOf(const CCmd_Data* cmd) {
    return std::string(reinterpret_cast<const char*>(cmd->m_pBuffer), cmd->getLength());
}

// The number in "audio<n>.mp3" at the end of path.
int savedNumber(const std::string& path) {
    const size_t start = path.rfind("audio") + 5;
    return std::stoi(path.substr(start, path.size() - 4 - start));
}

class AudioRecorderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        recorder = AudioRecorder::getInstance();
        ASSERT_TRUE(recorder->init(dir.file("record"), dir.file("save")));
    }
    void TearDown() override { cocos2d::AutoreleasePool::getInstance()->clear(); }

    TestDir dir;
    AudioRecorder* recorder = nullptr;
};

} // namespace

TEST_F(AudioRecorderTest, InitTakesFoldersWithASlashAndCreatesThem) {
    EXPECT_TRUE(recorder->isInitialised());
    EXPECT_EQ(recorder->recordDir(), dir.file("record") + "/");
    EXPECT_EQ(recorder->saveDir(), dir.file("save") + "/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("record")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("save")));
    // Empty folders keep the current ones; a folder given with its slash is kept as it is.
    EXPECT_TRUE(recorder->init("", dir.file("other/deeper/")));
    EXPECT_EQ(recorder->recordDir(), dir.file("record") + "/");
    EXPECT_EQ(recorder->saveDir(), dir.file("other/deeper/"));
    // A save folder that cannot be made (a file is in the way): false, and still initialised.
    dir.write("blocked", "x");
    EXPECT_FALSE(recorder->init("", dir.file("blocked/save")));
    EXPECT_TRUE(recorder->isInitialised());
}

// N is the file's size capped at 15000; the buffer is fixed, N + 8 bytes, position at its end.
TEST_F(AudioRecorderTest, SendBufferCarriesTheFileCapped) {
    for (size_t size : {size_t(0), size_t(5), size_t(14999), size_t(15000), size_t(15001), size_t(20000)}) {
        const std::string voice = patterned(size);
        dir.write("record/voice.mp3", voice);
        recorder->setRecordFile("voice.mp3");
        CCmd_Data* buffer = recorder->createSendBuffer();
        ASSERT_NE(buffer, nullptr) << size;
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(size, AudioRecorder::kMaxVoiceBytes));
        EXPECT_FALSE(buffer->m_bAutoGrow);
        EXPECT_EQ(buffer->m_wCapacity, n + 8) << size;
        EXPECT_EQ(buffer->m_wPosition, n + 8) << size;
        EXPECT_EQ(buffer->m_wMainCmd, 0);
        EXPECT_EQ(buffer->m_wSubCmd, 0);
        EXPECT_EQ(bytesOf(buffer), le32(0) + le32(n) + voice.substr(0, n)) << size;
    }
}

TEST_F(AudioRecorderTest, NoFileNoBuffer) {
    recorder->setRecordFile("missing.mp3");
    EXPECT_EQ(recorder->createSendBuffer(), nullptr);
    // No name: the path is the record folder itself.
    recorder->setRecordFile("");
    EXPECT_EQ(recorder->createSendBuffer(), nullptr);
}

TEST_F(AudioRecorderTest, SavesOneRecordAndLeavesThePositionAfterIt) {
    CCmd_Data* cmd = received(le32(7) + le32(9) + le32(5) + "voice" + "next");
    AudioRecorder::SavedRecord saved;
    ASSERT_TRUE(recorder->saveRecordFile(cmd, &saved));
    EXPECT_EQ(saved.a, 7u);
    EXPECT_EQ(saved.b, 9u);
    EXPECT_EQ(saved.path.rfind(dir.file("save") + "/audio", 0), 0u) << saved.path;
    EXPECT_EQ(cmd->m_wPosition, 17);
    EXPECT_EQ(FileBytes(saved.path), "voice");

    // A record that starts further in, with large a and b.
    CCmd_Data* later = received("xy" + le32(0x80000000u) + le32(0xFFFFFFFFu) + le32(0));
    later->m_wPosition = 2;
    AudioRecorder::SavedRecord empty;
    ASSERT_TRUE(recorder->saveRecordFile(later, &empty));
    EXPECT_EQ(empty.a, 0x80000000u);
    EXPECT_EQ(empty.b, 0xFFFFFFFFu);
    EXPECT_EQ(later->m_wPosition, 14);
    EXPECT_EQ(savedNumber(empty.path), (savedNumber(saved.path) + 1) % 30);
    EXPECT_EQ(FileBytes(empty.path), "");
}

// An incomplete record writes nothing, leaves the counter alone and keeps what it consumed.
TEST_F(AudioRecorderTest, IncompleteRecordsAreRefused) {
    struct Case {
        const char* name;
        CCmd_Data* cmd;
        uint16_t position;
    } cases[] = {
        {"len larger than what follows", received(le32(1) + le32(2) + le32(6) + "five!"), 12},
        {"len near 2^32", received(le32(1) + le32(2) + le32(0xFFFFFFFFu) + "five!"), 12},
        {"len cut short", received(le32(1) + le32(2) + "ab"), 8},
        {"b cut short", received(le32(1) + "abc"), 4},
        {"empty", CCmd_Data::create(1), 0},
        {"auto-grow buffers yield no reads", CCmd_Data::create(0), 17},
    };
    const std::string autoGrow = le32(1) + le32(2) + le32(5) + "voice";
    cases[4].cmd->m_wPosition = 1; // at its end
    cases[4].position = 1;
    cases[5].cmd->append(autoGrow.data(), static_cast<uint16_t>(autoGrow.size()));

    recorder->setRecordFile("none"); // unrelated state stays as it is
    AudioRecorder::SavedRecord before;
    ASSERT_TRUE(recorder->saveRecordFile(received(le32(0) + le32(0) + le32(0)), &before));
    for (const Case& c : cases) {
        AudioRecorder::SavedRecord saved;
        EXPECT_FALSE(recorder->saveRecordFile(c.cmd, &saved)) << c.name;
        EXPECT_EQ(c.cmd->m_wPosition, c.position) << c.name;
        EXPECT_TRUE(saved.path.empty()) << c.name;
    }
    AudioRecorder::SavedRecord after;
    ASSERT_TRUE(recorder->saveRecordFile(received(le32(0) + le32(0) + le32(0)), &after));
    EXPECT_EQ(savedNumber(after.path), (savedNumber(before.path) + 1) % 30);
}

// Thirty names in rotation: the thirty-first record replaces the file of the first.
TEST_F(AudioRecorderTest, SavedFilesRotateThroughThirtyNames) {
    std::vector<std::string> paths;
    for (int i = 0; i < 31; ++i) {
        const std::string voice = "voice " + std::to_string(i);
        AudioRecorder::SavedRecord saved;
        ASSERT_TRUE(recorder->saveRecordFile(
            received(le32(i) + le32(0) + le32(static_cast<uint32_t>(voice.size())) + voice), &saved));
        paths.push_back(saved.path);
    }
    for (int i = 1; i < 31; ++i)
        EXPECT_EQ(savedNumber(paths[i]), (savedNumber(paths[i - 1]) + 1) % 30) << i;
    EXPECT_EQ(paths[30], paths[0]);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("save")))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 30u);
    EXPECT_EQ(FileBytes(paths[0]), "voice 30");
    EXPECT_EQ(FileBytes(paths[29]), "voice 29");
}

#ifndef _WIN32
// A voice file that fails part-way (past a file-size limit here, as on a full disk) is not named, and
// leaves nothing behind; a record that fits is still written.
TEST_F(AudioRecorderTest, AVoiceFileThatFailsPartWayYieldsNoPath) {
    const std::string voice = patterned(15000);
    const int result = RunWithFileSizeLimit(12288, [&] {
        AudioRecorder::SavedRecord failed, fits;
        if (!recorder->saveRecordFile(received(le32(1) + le32(2) + le32(15000) + voice), &failed)) return 1;
        if (!failed.path.empty() || failed.a != 1 || failed.b != 2) return 2;
        if (!recorder->saveRecordFile(received(le32(3) + le32(4) + le32(100) + voice.substr(0, 100)), &fits))
            return 3;
        return FileBytes(fits.path) == voice.substr(0, 100) ? 0 : 4;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TemporaryFilesLeft(dir.path()), std::vector<std::string>());
}
#endif

// A save folder that is gone: nothing is written and no file is named, but the record counts.
TEST_F(AudioRecorderTest, AnUnwritableSaveFileYieldsNoPathButCounts) {
    AudioRecorder::SavedRecord before;
    ASSERT_TRUE(recorder->saveRecordFile(received(le32(0) + le32(0) + le32(0)), &before));
    std::filesystem::remove_all(dir.file("save"));
    AudioRecorder::SavedRecord saved;
    CCmd_Data* cmd = received(le32(3) + le32(4) + le32(2) + "hi");
    ASSERT_TRUE(recorder->saveRecordFile(cmd, &saved));
    EXPECT_EQ(cmd->m_wPosition, 14);
    EXPECT_EQ(saved.path, "");
    EXPECT_EQ(saved.a, 3u);
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("save")));
    AudioRecorder::SavedRecord after;
    ASSERT_TRUE(recorder->saveRecordFile(received(le32(0) + le32(0) + le32(0)), &after));
    EXPECT_EQ(savedNumber(after.path), (savedNumber(before.path) + 2) % 30);
}
