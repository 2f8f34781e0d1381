/*
 * Checks Mp3Frames::duration against the MPEG frame tables, then AudioEngine's life cycle for a
 * sound. The fixture moves the engine's clock by calling the scheduler with a chosen frame length.
 * It shows when a sound's finish callback fires, that stop, stopAll and uncache end a sound
 * silently, and that durations are cached per path until uncached.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Mp3TestFrames.h"
#include "TestDir.h"
#include "audio/AudioEngine.h"
#include "audio/Mp3Frames.h"
#include "base/Director.h"
#include "base/Scheduler.h"

using cocos2d::experimental::AudioEngine;
using cocos2d::experimental::AudioState;
using cocos2d::experimental::Mp3Frames;

namespace {

double durationOf(const std::string& bytes) {
    return Mp3Frames::duration(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Builds an ID3v2 header whose size counts only the body, followed by a body of zero bytes.
std::string id3v2Tag(size_t bodyBytes) {
    std::string tag = "ID3\x03";
    tag += std::string(2, '\0'); // revision, flags
    // The size goes in four 7-bit groups, high group first. For example, 300 becomes the bytes 0,
    // 0, 2, 44, because 2*128 + 44 = 300.
    tag += static_cast<char>((bodyBytes >> 21) & 0x7F);
    tag += static_cast<char>((bodyBytes >> 14) & 0x7F);
    tag += static_cast<char>((bodyBytes >> 7) & 0x7F);
    tag += static_cast<char>(bodyBytes & 0x7F);
    // The body holds bytes that look like a frame header; they must not count.
    std::string body(bodyBytes, '\0');
    // The first four body bytes are replaced with a frame header, so the reader must skip the
    // whole tag by its declared size.
    body.replace(0, 4, mp3Frame(0xFB, 0x90, 4));
    return tag + body;
}

} // namespace

// Frame sizes and samples from the MPEG tables, for every version and layer the reader knows.
TEST(Mp3FramesTest, DurationOfTheWholeFrames) {
    const std::string frames40 = mp3Frames128k(40);
    std::string padded;
    for (int i = 0; i < 10; ++i)
        padded += mp3Frame(0xFB, i % 2 ? 0x92 : 0x90, i % 2 ? 418 : 417);
    struct Case {
        const char* name;
        std::string bytes;
        double seconds;
    } cases[] = {
        {"MPEG 1 layer III, 40 frames", frames40, 40 * kMp3Frame128kSeconds},
        {"padded frames are one byte longer", padded, 10 * kMp3Frame128kSeconds},
        {"MPEG 2 layer III 64 kbit/s 22050 Hz", mp3Frame(0xF3, 0x80, 208) + mp3Frame(0xF3, 0x80, 208),
         2 * 576 / 22050.0},
        {"MPEG 2.5 layer III 8 kbit/s 8000 Hz", mp3Frame(0xE3, 0x18, 72), 576 / 8000.0},
        {"MPEG 1 layer I 256 kbit/s 48000 Hz", mp3Frame(0xFF, 0x84, 256), 384 / 48000.0},
        {"MPEG 1 layer II 192 kbit/s 48000 Hz", mp3Frame(0xFD, 0xA4, 576), 1152 / 48000.0},
        {"an ID3v2 tag is skipped", id3v2Tag(100) + mp3Frames128k(3), 3 * kMp3Frame128kSeconds},
        {"an ID3v1 tag at the end is no frame", mp3Frames128k(3) + "TAG" + std::string(125, 'x'),
         3 * kMp3Frame128kSeconds},
        {"damage between frames is passed over", mp3Frames128k(2) + "junk\xFF" + mp3Frames128k(2),
         4 * kMp3Frame128kSeconds},
        {"a frame cut by the 15000-byte cap does not count", frames40.substr(0, 15000),
         35 * kMp3Frame128kSeconds},
        {"free format, reserved version, bad rate: no frames",
         mp3Frame(0xFB, 0x00, 417) + mp3Frame(0xEB, 0x90, 417) + mp3Frame(0xFB, 0xF0, 417), 0},
        {"text", std::string("not a sound at all"), 0},
        {"empty", std::string(), 0},
    };
    // The case name goes into the failure message, so a failing row can be told apart.
    for (const Case& c : cases)
        EXPECT_NEAR(durationOf(c.bytes), c.seconds, 1e-9) << c.name;
}

class AudioEngineTest : public ::testing::Test {
  protected:
    // The cache outlives a test, as UncacheReadsTheFileAgain shows, so it is cleared after each
    // one.
    void TearDown() override { AudioEngine::uncacheAll(); }

    // One frame of the given length on the engine's clock.
    static void frame(float dt) { cocos2d::Director::getInstance()->getScheduler()->update(dt); }

    TestDir dir;
};

TEST_F(AudioEngineTest, FinishIsReportedOnceOnTheMainThreadAfterTheFileTime) {
    dir.write("voice.mp3", mp3Frames128k(10)); // 0.261 s
    const std::string path = dir.file("voice.mp3");
    const int id = AudioEngine::play2d(path);
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_NEAR(AudioEngine::getDuration(id), 10 * kMp3Frame128kSeconds, 1e-6);
    std::vector<std::pair<int, std::string>> finished;
    std::thread::id thread;
    AudioEngine::setFinishCallback(id, [&](int audioId, const std::string& file) {
        finished.emplace_back(audioId, file);
        thread = std::this_thread::get_id();
    });
    // Two frames of 0.1 s make 0.2 s, still short of the file's 0.261 s, so nothing has finished
    // yet.
    frame(0.1f);
    frame(0.1f);
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(AudioEngine::getState(id), AudioState::PLAYING);
    // The third frame brings the total to 0.3 s, past the file's end, so the callback fires
    // exactly once.
    frame(0.1f);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].first, id);
    EXPECT_EQ(finished[0].second, path);
    EXPECT_EQ(thread, std::this_thread::get_id());
    // Once a sound has finished, its id names nothing, so its state reads ERROR and its duration
    // reads unknown.
    EXPECT_EQ(AudioEngine::getState(id), AudioState::ERROR);
    EXPECT_EQ(AudioEngine::getDuration(id), AudioEngine::TIME_UNKNOWN);
    // A long frame after the finish must not report it a second time.
    frame(1.0f);
    EXPECT_EQ(finished.size(), 1u);
}

// In the frame loop a sound's time starts at its play2d: a sound started late in a long frame does not
// count the part of that frame before the call.
TEST_F(AudioEngineTest, InTheFrameLoopASoundEndsNoSoonerThanItsTimeAfterPlay2d) {
    dir.write("voice.mp3", mp3Frames128k(10)); // 0.261 s
    const std::string path = dir.file("voice.mp3");
    auto* director = cocos2d::Director::getInstance();
    using Clock = std::chrono::steady_clock;
    Clock::time_point started, ended;
    // The function runs inside a later mainLoop. The 200 ms sleep makes that frame long, and
    // started is taken right before play2d.
    director->getScheduler()->performFunctionInCocosThread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // a long frame
        started = Clock::now();
        AudioEngine::setFinishCallback(AudioEngine::play2d(path),
                                       [&](int, const std::string&) { ended = Clock::now(); });
    });
    const auto end = Clock::now() + std::chrono::seconds(10);
    // The loop ends when the callback stores ended, or after 10 seconds.
    while (ended == Clock::time_point() && Clock::now() < end) {
        director->mainLoop();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(ended, Clock::time_point()) << "the sound ended";
    // The time from play2d to the finish must be at least the file's length, so the 200 ms spent
    // earlier in the frame must not count.
    EXPECT_GE(std::chrono::duration<double>(ended - started).count(), 10 * kMp3Frame128kSeconds);
}

TEST_F(AudioEngineTest, StopStopAllAndUncacheEndSoundsWithoutTheirCallback) {
    dir.write("a.mp3", mp3Frames128k(4));
    dir.write("b.mp3", mp3Frames128k(8));
    std::vector<int> finished;
    auto play = [&](const std::string& name, bool loop = false) {
        const int id = AudioEngine::play2d(dir.file(name), loop);
        AudioEngine::setFinishCallback(id,
                                       [&](int audioId, const std::string&) { finished.push_back(audioId); });
        return id;
    };
    const int stopped = play("a.mp3");
    const int uncached = play("a.mp3");
    const int ends = play("b.mp3");
    const int loops = play("b.mp3", true);
    AudioEngine::stop(stopped);
    // Uncaching a.mp3 ends every sound still playing that file, so uncached stops here too.
    AudioEngine::uncache(dir.file("a.mp3"));
    EXPECT_EQ(AudioEngine::getState(stopped), AudioState::ERROR);
    EXPECT_EQ(AudioEngine::getState(uncached), AudioState::ERROR);
    // The 100 frames of 0.05 s make 5 s, well past b.mp3's end. Only ends reports a finish.
    for (int i = 0; i < 100; ++i)
        frame(0.05f);
    EXPECT_EQ(finished, std::vector<int>{ends});
    EXPECT_EQ(AudioEngine::getState(loops), AudioState::PLAYING); // a looping sound never ends by itself
    AudioEngine::stopAll();
    EXPECT_EQ(AudioEngine::getState(loops), AudioState::ERROR);
    // Sounds ended by stopAll also fire no callback, even after more time passes.
    frame(1.0f);
    EXPECT_EQ(finished, std::vector<int>{ends});
}

TEST_F(AudioEngineTest, UncacheReadsTheFileAgain) {
    dir.write("v.mp3", mp3Frames128k(4));
    const std::string path = dir.file("v.mp3");
    AudioEngine::stop(AudioEngine::play2d(path));
    dir.write("v.mp3", mp3Frames128k(8));
    // This play2d still takes the 4-frame duration cached from the first play, even though the
    // file now holds 8 frames.
    const int cached = AudioEngine::play2d(path);
    EXPECT_NEAR(AudioEngine::getDuration(cached), 4 * kMp3Frame128kSeconds, 1e-6);
    AudioEngine::uncache(path);
    EXPECT_NEAR(AudioEngine::getDuration(AudioEngine::play2d(path)), 8 * kMp3Frame128kSeconds, 1e-6);
    AudioEngine::uncacheAll();
    dir.write("v.mp3", mp3Frames128k(2));
    EXPECT_NEAR(AudioEngine::getDuration(AudioEngine::play2d(path)), 2 * kMp3Frame128kSeconds, 1e-6);
}

TEST_F(AudioEngineTest, ACallbackMayPlayAgain) {
    dir.write("v.mp3", mp3Frames128k(2));
    const std::string path = dir.file("v.mp3");
    std::vector<int> finished;
    std::function<void(int, const std::string&)> again = [&](int id, const std::string&) {
        finished.push_back(id);
        // Each finish starts a new sound with the same callback, until three finishes have been
        // seen.
        if (finished.size() < 3) AudioEngine::setFinishCallback(AudioEngine::play2d(path), again);
    };
    AudioEngine::setFinishCallback(AudioEngine::play2d(path), again);
    // Twenty frames of 0.05 s make 1 s, enough for three plays of two frames each.
    for (int i = 0; i < 20; ++i)
        frame(0.05f);
    ASSERT_EQ(finished.size(), 3u);
    // Each replay gets a fresh id.
    EXPECT_NE(finished[0], finished[1]);
    EXPECT_NE(finished[1], finished[2]);
}

TEST_F(AudioEngineTest, FilesThatCannotPlay) {
    dir.write("text.mp3", "no frames here");
    // A missing file and a file without frames both give INVALID_AUDIO_ID, not a sound.
    EXPECT_EQ(AudioEngine::play2d(dir.file("missing.mp3")), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::play2d(dir.file("text.mp3")), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::getState(AudioEngine::INVALID_AUDIO_ID), AudioState::ERROR);
    // A callback for an id that is not playing is ignored.
    AudioEngine::setFinishCallback(12345, [](int, const std::string&) { FAIL(); });
}
