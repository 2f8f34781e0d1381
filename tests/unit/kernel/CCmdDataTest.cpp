/*
 * Exercises CCmd_Data, a byte buffer with one write/read position. create(0) gives an auto-growing
 * buffer whose length is its position; create(n) gives a fixed, zero-filled buffer whose length is
 * n. append copies raw bytes and returns the new position, and pushString writes a UTF-16LE field
 * of a fixed unit count. read, readString and readRestString consume from the position up to the
 * length. Growth is capped at 65535, and every failure shown here leaves the position unchanged.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CCmd_Data.h"
#include "base/AutoreleasePool.h"

using cocos2d::CCmd_Data;

namespace {

// Copies the bytes up to getLength, so for a fixed buffer this includes untouched zero bytes past
// the position.
std::vector<uint8_t> Bytes(const CCmd_Data* data) {
    return std::vector<uint8_t>(data->m_pBuffer, data->m_pBuffer + data->getLength());
}

class CCmdData : public ::testing::Test {
  protected:
    // Clears the shared autorelease pool after each test, releasing what it holds from the create
    // calls.
    void TearDown() override { cocos2d::AutoreleasePool::getInstance()->clear(); }
};

TEST_F(CCmdData, KindsAndLength) {
    struct Case {
        uint16_t size;
        uint16_t capacity;
        bool autoGrow;
        uint16_t length;
    };
    const Case cases[] = {
        {0, 512, true, 0}, {1, 1, false, 1}, {6, 6, false, 6}, {65535, 65535, false, 65535}};
    for (const Case& c : cases) {
        CCmd_Data* data = CCmd_Data::create(c.size);
        EXPECT_EQ(data->m_wCapacity, c.capacity);
        EXPECT_EQ(data->m_bAutoGrow, c.autoGrow);
        EXPECT_EQ(data->getLength(), c.length);
        EXPECT_EQ(data->m_wPosition, 0);
        EXPECT_EQ(Bytes(data), std::vector<uint8_t>(c.length, 0)) << "a new area is zero-filled";
    }
}

TEST_F(CCmdData, FieldLayoutsAreLittleEndianWithoutPadding) {
    CCmd_Data* data = CCmd_Data::create(0);
    uint8_t b = 0xAB;
    uint16_t w = 0x1234;
    int32_t i = -1;
    float f = 1.0f;
    double d = -2.0;
    int64_t score = INT64_C(0x0102030405060708);
    data->append(&b, 1);
    data->append(&w, 2);
    data->append(&i, 4);
    data->append(&f, 4);
    data->append(&d, 8);
    data->append(&score, 8);
    // "ab" into 3 units: 'a' and 'b' widen to two bytes each and the third unit is zero padding, 6
    // bytes in all.
    data->pushString("ab", 2, 3);
    const std::vector<uint8_t> expected = {
        0xAB,                                           // byte
        0x34, 0x12,                                     // word
        0xFF, 0xFF, 0xFF, 0xFF,                         // int -1
        0x00, 0x00, 0x80, 0x3F,                         // float 1
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, // double -2
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, // score
        'a',  0,    'b',  0,    0,    0,                // string of 3 units
    };
    EXPECT_EQ(Bytes(data), expected);
    EXPECT_EQ(data->getLength(), expected.size());
}

TEST_F(CCmdData, ReadsStopAtTheLength) {
    CCmd_Data* data = CCmd_Data::create(6);
    uint16_t w = 4660;
    int32_t minusOne = -1;
    data->append(&w, 2);
    data->append(&minusOne, 4);
    EXPECT_EQ(Bytes(data), (std::vector<uint8_t>{0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Reads start from the shared position, so it is rewound by hand after the appends.
    data->m_wPosition = 0;
    uint16_t word = 0;
    uint32_t dword = 0;
    ASSERT_TRUE(data->read(&word, 2));
    ASSERT_TRUE(data->read(&dword, 4));
    EXPECT_EQ(word, 4660);
    EXPECT_EQ(dword, 4294967295u);
    uint8_t more = 0;
    // The fixed length of 6 has been reached, so a further byte is refused and the position stays
    // at 6.
    EXPECT_FALSE(data->read(&more, 1));
    EXPECT_EQ(data->m_wPosition, 6);

    // An auto-grow buffer yields no reads: its limit is its position.
    CCmd_Data* grow = CCmd_Data::create(0);
    grow->append(&w, 2);
    grow->m_wPosition = 0;
    EXPECT_FALSE(grow->read(&word, 2));
}

TEST_F(CCmdData, AppendRefusalsAndGrowth) {
    CCmd_Data* fixed = CCmd_Data::create(4);
    int32_t v = 7;
    uint8_t b = 1;
    EXPECT_EQ(fixed->append(&v, 4), 4);
    // Capacity 4 is full after the int, so the refused append returns the unchanged position 4, as
    // does the empty append after it.
    EXPECT_EQ(fixed->append(&b, 1), 4) << "a full fixed buffer refuses";
    EXPECT_EQ(fixed->append(nullptr, 0), 4);

    CCmd_Data* grow = CCmd_Data::create(0);
    std::vector<uint8_t> head(510, 0x5A);
    grow->append(head.data(), 510);
    // 510 + 4 = 514 exceeds the 512 capacity, so the buffer grows to 2 * (512 + 4) = 1032 and
    // keeps its first 510 bytes.
    EXPECT_EQ(grow->append(&v, 4), 514);
    EXPECT_EQ(grow->m_wCapacity, 2 * (512 + 4));
    EXPECT_EQ(std::vector<uint8_t>(grow->m_pBuffer, grow->m_pBuffer + 510), head);
    // With a null source the position still advances by 6, and the skipped bytes read as zero;
    // byte 515 lies in that gap.
    EXPECT_EQ(grow->append(nullptr, 6), 520) << "a null source skips bytes";
    EXPECT_EQ(grow->m_pBuffer[515], 0);
}

TEST_F(CCmdData, AutoGrowNeverPasses65535) {
    CCmd_Data* grow = CCmd_Data::create(0);
    std::vector<uint8_t> chunk(30000, 1);
    EXPECT_EQ(grow->append(chunk.data(), 30000), 30000);
    // Starting from 512, the 30000-byte append needs more room, so capacity becomes 2 * (512 +
    // 30000) = 61024.
    EXPECT_EQ(grow->m_wCapacity, 2 * (512 + 30000));
    EXPECT_EQ(grow->append(chunk.data(), 30000), 60000);
    // 60000 + 5535 = 65535 exceeds 61024, and the doubled size would pass 16 bits, so capacity
    // stops at exactly 65535.
    EXPECT_EQ(grow->append(chunk.data(), 5535), 65535);
    EXPECT_EQ(grow->m_wCapacity, 65535) << "growth is capped at the 16-bit limit";
    EXPECT_EQ(grow->append(chunk.data(), 1), 65535) << "then it refuses like a fixed buffer";
    EXPECT_EQ(grow->m_wCapacity, 65535);

    CCmd_Data* other = CCmd_Data::create(0);
    // 32768 units need 65536 bytes, one more than any buffer can hold, so nothing is written and
    // the position stays 0. 32767 units need 65534 bytes and fit.
    EXPECT_EQ(other->pushString("a", 1, 32768), 0) << "a field of 32768 units can never fit";
    EXPECT_EQ(other->pushString("a", 1, 32767), 65534);
}

// A field of 0 units (also a count like 65536 cut to 16 bits) appends nothing and converts nothing.
TEST_F(CCmdData, ZeroUnitStringFieldIsEmpty) {
    for (bool autoGrow : {true, false}) {
        CCmd_Data* data = CCmd_Data::create(autoGrow ? 0 : 4);
        const uint16_t word = 7;
        data->append(&word, sizeof word);
        EXPECT_EQ(data->pushString("abc", 3, 0), 2) << autoGrow;
        // static_cast<uint16_t>(65536) is 0, so this is the same zero-unit field; both calls
        // return 2, the position the word left.
        EXPECT_EQ(data->pushString("abc", 3, static_cast<uint16_t>(65536)), 2) << autoGrow;
        EXPECT_EQ(data->m_wPosition, 2);
    }
}

TEST_F(CCmdData, Strings) {
    struct PushCase {
        const char* text;
        uint16_t units;
        std::vector<uint8_t> field;
    };
    // A field is always exactly 2 * units bytes: longer text is cut ("abc" into 2 units) and
    // shorter text is zero-padded. Conversion stops at an invalid byte and pads the rest, and the
    // three-byte UTF-8 character becomes the one unit 0x4E2D.
    const PushCase pushes[] = {
        {"", 3, {0, 0, 0, 0, 0, 0}},
        {"abc", 2, {'a', 0, 'b', 0}},
        {"ab", 4, {'a', 0, 'b', 0, 0, 0, 0, 0}},
        {"a\xFF"
         "b",
         3,
         {'a', 0, 0, 0, 0, 0}},
        {"\xE4\xB8\xAD", 1, {0x2D, 0x4E}},
    };
    for (const PushCase& c : pushes) {
        CCmd_Data* data = CCmd_Data::create(0);
        EXPECT_EQ(data->pushString(c.text, std::strlen(c.text), c.units), c.field.size()) << c.text;
        EXPECT_EQ(Bytes(data), c.field) << c.text;
    }

    CCmd_Data* data = CCmd_Data::create(12);
    data->pushString("ab", 2, 4);
    data->pushString("xy", 2, 2);
    data->m_wPosition = 0;
    std::string text;
    // A zero-unit read fails.
    EXPECT_FALSE(data->readString(0, &text));
    ASSERT_TRUE(data->readString(4, &text));
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(data->m_wPosition, 8);
    // 3 units need 6 bytes but only 4 remain, so the read fails and the position stays at 8 for
    // readRestString.
    EXPECT_FALSE(data->readString(3, &text)) << "passes the length";
    ASSERT_TRUE(data->readRestString(&text));
    EXPECT_EQ(text, "xy");
    EXPECT_EQ(data->m_wPosition, 12);
    EXPECT_FALSE(data->readRestString(&text));

    // A long field gives at most 1023 bytes, cut after a whole character.
    CCmd_Data* big = CCmd_Data::create(2000);
    std::string longText(600, 'z');
    for (int i = 0; i < 200; ++i)
        longText += "\xE4\xB8\xAD";
    big->pushString(longText.data(), longText.size(), 1000);
    big->m_wPosition = 0;
    ASSERT_TRUE(big->readString(1000, &text));
    // The field decodes to 600 'z' plus 200 three-byte characters, 1200 bytes in all. The
    // 1023-byte cap leaves 423 bytes after the z's, which is 141 whole characters, while the
    // position still moves past all 2000 bytes.
    EXPECT_EQ(text.size(), 600u + 3 * 141);
    EXPECT_EQ(big->m_wPosition, 2000);
}

} // namespace
