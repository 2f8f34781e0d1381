// The message buffer's text fields against the iconv conversion they used before: pushstring's field
// and readstring's text must be the same for valid and invalid texts, long and short fields, fields
// with zero units inside, odd remainders and texts longer than the 1023-byte result.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CCmd_Data.h"
#include "Converters.h"
#include "base/AutoreleasePool.h"

using cocos2d::CCmd_Data;

namespace {

// Builds the expected field from the iconv converter: 2 * units zero bytes, overwritten by as much
// of the text as converts. The converter's result is ignored, so partial output is part of what is
// compared; empty text or zero units skip the call.
std::string IconvField(const std::string& text, uint16_t units) {
    std::string field(2u * units, '\0');
    if (!text.empty() && units) ConvertUtf8ToUtf16Le(text.data(), text.size(), &field[0], field.size());
    return field;
}

// Only 1023 bytes are offered, so the last byte of the area stays zero. Returning it as a C string
// stops at the first zero byte, so a zero unit ends the text and the result is at most 1023 bytes.
std::string IconvText(const std::string& field) {
    char area[1024] = {};
    ConvertUtf16LeToUtf8(field.data(), field.size(), area, sizeof area - 1);
    return area;
}

void ExpectSameField(const std::string& text, uint16_t units) {
    CCmd_Data* data = CCmd_Data::create(0);
    data->append("\x01", 1); // an odd offset before the field
    data->pushString(text.data(), text.size(), units);
    // Whatever the text, the field takes exactly 2 * units bytes after the one-byte prefix.
    ASSERT_EQ(data->m_wPosition, 1u + 2u * units);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data->m_pBuffer) + 1, 2u * units), IconvField(text, units))
        << "text of " << text.size() << " bytes into " << units << " units";
}

void ExpectSameText(const std::string& field, bool rest) {
    // The buffer is fixed at the field size plus 3, so its length ends exactly at the field's end,
    // and the three prefix bytes put the field at position 3.
    CCmd_Data* data = CCmd_Data::create(static_cast<uint16_t>(field.size() + 3));
    data->append("\x05\x06\x07", 3);
    data->append(field.data(), static_cast<uint16_t>(field.size()));
    data->m_wPosition = 3;
    // The text starts as "old", so a read that left it untouched would not match the expected
    // text.
    std::string text = "old";
    // readString gets field.size() / 2 units, dropping an odd last byte, which is why its expected
    // text comes from the field cut to an even length. readRestString takes everything up to the
    // length, odd byte included.
    ASSERT_TRUE(rest ? data->readRestString(&text) : data->readString(static_cast<uint16_t>(field.size() / 2), &text));
    EXPECT_EQ(text, IconvText(rest ? field : field.substr(0, field.size() / 2 * 2)))
        << "field of " << field.size() << " bytes";
}

std::string Units(std::initializer_list<uint16_t> units) {
    std::string bytes;
    // Each unit is written low byte first, as UTF-16LE lays it out.
    for (uint16_t u : units)
        bytes += std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    return bytes;
}

std::string AsciiUnits(size_t count) {
    std::string bytes;
    for (size_t k = 0; k < count; ++k)
        bytes += std::string{static_cast<char>('a' + k % 26), '\0'};
    return bytes;
}

TEST(CCmdDataText, FieldsAndTextsAsTheIconvConversionGaveThem) {
    // 70000 % 300 is 100, so that text is 100 'x'. Each text is tried with fields from 1 unit up
    // to 200 units.
    const std::string texts[] = {"a", "play", "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x98\x80!", "ab\xC3", "a\xFF" "b",
                                 "\xED\xA0\x80", "\xC0\x80", std::string("a\0b", 3), std::string(70000 % 300, 'x'),
                                 // an ASCII run, then what the run's fast path hands on
                                 std::string(15, 'a') + "\xE4\xB8\xAD", std::string(199, 'a') + "\xC3\xA9",
                                 std::string(3, 'a') + "\xC3"};
    for (const std::string& text : texts)
        for (uint16_t units : {1, 2, 3, 4, 16, 200})
            ExpectSameField(text, units);
    // In the long fields, 1020 letters plus the three-byte U+4E2D make exactly 1023 bytes, and
    // 1021 letters plus it make 1024. 1023 letters plus 'b' also make 1024, and 1022 letters plus
    // a surrogate pair, which gives four UTF-8 bytes, make 1026.
    const std::string fields[] = {
        Units({'a', 'b', 0, 0}), Units({'a', 0, 'b', 0}), Units({0, 'a'}), Units({0xD83D, 0xDE00, 'x'}),
        Units({'a', 0xD83D, 0}), Units({'a', 0xDC00, 'b'}), Units({0xD800}), Units({'a', 'b'}) + "c",
        Units({0x4E2D}) + "\x00", std::string(2000, 'a'), Units({0x4E2D}) + std::string(1400, 'b'), Units({0xFEFF, 'a'}),
        // ASCII runs up to the 1023-byte result, then a character that just fits or does not
        AsciiUnits(1020) + Units({0x4E2D}), AsciiUnits(1021) + Units({0x4E2D}), AsciiUnits(1023) + Units({'b'}),
        AsciiUnits(1022) + Units({0xD83D, 0xDE00}), AsciiUnits(7) + Units({0x7F, 0x80, 0}), AsciiUnits(5) + "\x01"};
    for (const std::string& field : fields) {
        ExpectSameText(field, false);
        ExpectSameText(field, true);
    }
    cocos2d::AutoreleasePool::getInstance()->clear();
}

TEST(CCmdDataText, RandomTextsAndFields) {
    // A fixed seed makes any failing case recur on every run.
    std::mt19937 random(1314);
    const uint8_t bytes[] = {0x00, 0x41, 0x80, 0xBF, 0xC3, 0xD8, 0xDC, 0xE4, 0xED, 0xF0, 0xFF};
    for (int n = 0; n < 20000; ++n) {
        // Inputs are 0 to 23 bytes, about two in three taken from the table and the rest any byte;
        // unit counts range from 0 to 13.
        std::string input(random() % 24, '\0');
        for (char& c : input)
            c = static_cast<char>(random() % 3 ? bytes[random() % sizeof bytes] : random());
        ExpectSameField(input, static_cast<uint16_t>(random() % 14));
        // A text of fewer than 2 bytes holds no whole unit to read.
        if (input.size() >= 2) {
            ExpectSameText(input, random() % 2 == 0);
        }
        // Stops at the first failure rather than repeating it over the remaining rounds.
        if (HasFailure()) break;
        // Clears the pool every 1000 rounds so buffers from create do not pile up over 20000
        // rounds.
        if (n % 1000 == 0) cocos2d::AutoreleasePool::getInstance()->clear();
    }
    cocos2d::AutoreleasePool::getInstance()->clear();
}

} // namespace
