/*
 * Unit tests for the kernel's message queue and release list. PushMessage posts messages with
 * their data copied at post time, and DispatchMessages delivers them to an IMessageRespon. Objects
 * given to PushRelease are asked CanRelease on each dispatch and are destroyed once they agree. A
 * recorder serves as both receiver and log and captures every field, the length and whether data
 * came, so a null buffer can be told apart from an empty one. Further tests stress reused message
 * blocks across many sizes and queue depths, and four threads posting while the main thread
 * dispatches.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CTulvanKernel.h"
#include "KernelMessage.h"

namespace {

struct Delivered {
    uint32_t id, kind, mainCmd, subCmd;
    std::vector<uint8_t> data;
};

class Recorder : public IMessageRespon, public ILog {
  public:
    // Copies the bytes while the message is in hand, so later checks rest on the recorder's own
    // vector; hadData keeps null apart from empty, which the copied vector alone cannot show.
    void OnMessage(KernelMessage* m) override {
        messages.push_back(
            {m->id, m->kind, m->mainCmd, m->subCmd,
             m->data ? std::vector<uint8_t>(m->data, m->data + m->length) : std::vector<uint8_t>{}});
        lengths.push_back(m->length);
        hadData.push_back(m->data != nullptr);
    }
    void Log(const char* text) override { lines.emplace_back(text); }
    std::vector<Delivered> messages;
    std::vector<uint32_t> lengths;
    std::vector<bool> hadData;
    std::vector<std::string> lines;
};

// A release-list entry whose consent the test controls; it reports its own destruction.
class Waiting : public IObj {
  public:
    // The flag lives in the test because the kernel destroys the entry, after which the object
    // itself can no longer be read.
    Waiting(bool* destroyed) : m_destroyed(destroyed) {}
    ~Waiting() override { *m_destroyed = true; }
    bool CanRelease() override {
        ++asked;
        return agree;
    }
    bool agree = false;
    int asked = 0;

  private:
    bool* m_destroyed;
};

TEST(KernelQueue, OneMessagePerPassAndCopiedData) {
    CTulvanKernel kernel;
    Recorder recorder;
    uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    kernel.PushMessage(kMsgSocketData, 7, 1, 2, bytes, sizeof bytes);
    std::memset(bytes, 0, sizeof bytes); // the poster may reuse its buffer at once
    kernel.PushMessage(kMsgDownload, 8, 3, 100, bytes, 0);
    // Length 5 with null data is expected back with length 0 and no data.
    kernel.PushMessage(kMsgUnzip, 9, 65535, 0, nullptr, 5);
    kernel.PushMessage(42, 10, 0, 0, nullptr, 0);

    // A pass with 0 still delivers one message, a pass with 1 delivers one more, and a pass with 3
    // delivers the two that are left.
    kernel.DispatchMessages(&recorder, 0);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].data, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    kernel.DispatchMessages(&recorder, 1);
    ASSERT_EQ(recorder.messages.size(), 2u);
    kernel.DispatchMessages(&recorder, 3);
    ASSERT_EQ(recorder.messages.size(), 4u);

    const uint32_t expectedLengths[] = {10, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(recorder.lengths[i], expectedLengths[i]) << i;
    EXPECT_FALSE(recorder.hadData[1]) << "data with length 0 is not kept";
    EXPECT_FALSE(recorder.hadData[2]) << "a length without data is not kept";
    EXPECT_EQ(recorder.messages[2].mainCmd, 65535u);
    EXPECT_EQ(recorder.messages[3].kind, 42u) << "the kernel passes every kind on";

    kernel.DispatchMessages(&recorder, 5);
    EXPECT_EQ(recorder.messages.size(), 4u) << "an empty queue delivers nothing";
    EXPECT_STREQ(kernel.GetVersion(), "beta 0.1");
    EXPECT_TRUE(kernel.Initialize(nullptr));
}

TEST(KernelQueue, NullReceiverDropsOnePerPass) {
    CTulvanKernel kernel;
    Recorder recorder;
    kernel.PushMessage(kMsgSocketData, 1, 0, 0, nullptr, 0);
    kernel.PushMessage(kMsgSocketData, 2, 0, 0, nullptr, 0);
    // With no receiver the pass still takes message 1 off the queue, so the next pass delivers id
    // 2.
    kernel.DispatchMessages(nullptr, 0);
    kernel.DispatchMessages(&recorder, 0);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].id, 2u);
}

TEST(KernelQueue, ReleaseListAsksEveryEntry) {
    CTulvanKernel kernel;
    Recorder recorder;
    kernel.SetLog(&recorder);
    kernel.PushRelease(nullptr);
    EXPECT_TRUE(recorder.lines.empty()) << "null adds nothing and logs nothing";

    bool firstGone = false, secondGone = false, thirdGone = false;
    // The kernel owns these after PushRelease; the test reads each one only while its flag says it
    // still exists.
    auto* first = new Waiting(&firstGone);
    auto* second = new Waiting(&secondGone);
    auto* third = new Waiting(&thirdGone);
    second->agree = true;
    kernel.PushRelease(first);
    kernel.PushRelease(second);
    kernel.PushRelease(third);
    // Three pushes give three lines; the null push above added none.
    EXPECT_EQ(recorder.lines, (std::vector<std::string>(3, "m_pCashList push_back")));

    // Three passes ask first and third three times each; second agrees on its first ask and is
    // destroyed, and the passes add three lines, the last one reporting an entry that was kept.
    kernel.DispatchMessages(&recorder, 3);
    EXPECT_EQ(first->asked, 3) << "every pass asks every waiting entry";
    EXPECT_EQ(third->asked, 3);
    EXPECT_TRUE(secondGone) << "an entry behind one that never agrees is not held back";
    EXPECT_EQ(recorder.lines.size(), 6u);
    EXPECT_EQ(recorder.lines.back(), "didnot delete cash");

    third->agree = true;
    // Only third agrees now, so third is destroyed while first stays on the list.
    kernel.DispatchMessages(&recorder, 0);
    EXPECT_TRUE(thirdGone);
    EXPECT_FALSE(firstGone);
    first->agree = true;
    kernel.DispatchMessages(&recorder, 0);
    EXPECT_TRUE(firstGone);
    size_t lines = recorder.lines.size();
    kernel.DispatchMessages(&recorder, 0);
    EXPECT_EQ(recorder.lines.size(), lines) << "an empty list logs nothing";
}

// Reused message blocks: lengths around the reused size, long after short and short after long, each
// delivered exactly (a length without data stays an empty message).
TEST(KernelQueue, ReusedBlocksCarryExactlyTheirMessage) {
    CTulvanKernel kernel;
    Recorder recorder;
    // mainCmd carries the length and subCmd the depth, so a failing check names them; 1023, 1024
    // and 1025 sit around the reused size, and 0 and 65535 are the ends of the range.
    const uint16_t lengths[] = {1, 1024, 0, 1023, 1025, 5, 4096, 1024, 0, 2, 65535, 1};
    std::vector<std::vector<uint8_t>> sent;
    for (int round = 0; round < 3; ++round) {
        // Queued deeper each round, so that more blocks than the pool keeps are in flight.
        for (int depth = 0; depth < 100 * round + 1; ++depth) {
            for (uint16_t length : lengths) {
                std::vector<uint8_t> bytes(length);
                for (size_t k = 0; k < bytes.size(); ++k)
                    bytes[k] = static_cast<uint8_t>(k * 7 + length + depth);
                kernel.PushMessage(kMsgSocketData, uint32_t(sent.size()), length, uint16_t(depth),
                                   length == 5 ? nullptr : bytes.data(), length);
                sent.push_back(length == 5 ? std::vector<uint8_t>{} : bytes);
            }
        }
        // Dispatches until everything sent has arrived; each id equals its send index, so the
        // order is checked below.
        while (recorder.messages.size() < sent.size())
            kernel.DispatchMessages(&recorder, 7);
    }
    ASSERT_EQ(recorder.messages.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        const Delivered& m = recorder.messages[i];
        ASSERT_EQ(m.id, uint32_t(i));
        EXPECT_EQ(m.data, sent[i]) << "message " << i << " of length " << m.mainCmd;
        EXPECT_EQ(recorder.lengths[i], sent[i].size()) << i;
        EXPECT_EQ(recorder.hadData[i], !sent[i].empty()) << i;
    }
}

TEST(KernelQueueThreaded, FourPostersKeepTheirOrder) {
    CTulvanKernel kernel;
    Recorder recorder;
    constexpr int kPosters = 4;
    constexpr uint16_t kEach = 2000;
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        // Each poster puts its number in id and its counter in mainCmd, and repeats both in the
        // three data bytes.
        posters.emplace_back([&kernel, p] {
            for (uint16_t i = 0; i < kEach; ++i) {
                uint8_t payload[3] = {static_cast<uint8_t>(p), static_cast<uint8_t>(i),
                                      static_cast<uint8_t>(i >> 8)};
                kernel.PushMessage(kMsgSocketData, static_cast<uint32_t>(p), i, 0, payload, sizeof payload);
            }
        });
    }
    // The main thread dispatches while the posters run.
    size_t wanted = size_t(kPosters) * kEach;
    // Dispatching runs alongside posting; the recorder's vectors are written only here, on the
    // main thread, inside OnMessage.
    while (recorder.messages.size() < wanted)
        kernel.DispatchMessages(&recorder, 16);
    for (auto& t : posters)
        t.join();
    // One more pass after the joins; the size check then shows nothing was lost or delivered
    // twice.
    kernel.DispatchMessages(&recorder, 16);
    ASSERT_EQ(recorder.messages.size(), wanted);
    std::vector<uint32_t> next(kPosters, 0);
    for (const Delivered& m : recorder.messages) {
        ASSERT_LT(m.id, uint32_t(kPosters));
        // For each poster the counters must arrive as 0, 1, 2 and so on; messages from different
        // posters may interleave freely.
        EXPECT_EQ(m.mainCmd, next[m.id]) << "poster " << m.id;
        ASSERT_EQ(m.data.size(), 3u);
        EXPECT_EQ(m.data[0], m.id);
        // Counter 300 travels as bytes 44 and 1, and 44 | 1 << 8 = 300.
        EXPECT_EQ(m.data[1] | (m.data[2] << 8), int(m.mainCmd));
        next[m.id] = m.mainCmd + 1;
    }
}

} // namespace
