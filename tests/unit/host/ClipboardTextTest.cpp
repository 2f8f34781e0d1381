/*
 * Sets UTF-8 text on the clipboard with SetClipboardTextUtf8 and reads it back with
 * GetClipboardTextUtf8, checking what the trip through code page 936 keeps. Text the code page can
 * hold comes back unchanged, and what it lacks comes back as "?". Text is kept only up to a zero
 * byte, and at most 1023 bytes return, never half a character. A conversion that throws leaves the
 * clipboard as it was.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ClipboardText.h"

namespace {

// Without a window on a display the clipboard is the process's own.

std::string repeat(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(ClipboardText, TextRoundTripsThroughTheCodePages) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"hello", "hello"},
        {"\xE4\xB8\xAD\xE6\x96\x87 text", "\xE4\xB8\xAD\xE6\x96\x87 text"},
        // What code page 936 lacks arrives as "?".
        {"smile \xF0\x9F\x98\x80 \xC3\xA6", "smile ? ?"},
        {std::string("cut\0here", 8), "cut"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetClipboardTextUtf8(c.in));
        EXPECT_EQ(GetClipboardTextUtf8().value_or("<none>"), c.out);
    }
}

TEST(ClipboardText, AtMost1023AnsiBytesComeBack) {
    ASSERT_TRUE(SetClipboardTextUtf8(std::string(2000, 'x')));
    EXPECT_EQ(GetClipboardTextUtf8().value_or(""), std::string(1023, 'x'));
    // Two bytes a character in code page 936: 511 whole characters, never half of one.
    const std::string chinese = "\xE4\xB8\xAD";
    // 600 pieces take 1200 bytes in code page 936. Under the 1023-byte cap, 511 pieces fit in 1022
    // bytes, and the one byte left would be half a character, so it is dropped.
    ASSERT_TRUE(SetClipboardTextUtf8(repeat(chinese, 600)));
    EXPECT_EQ(GetClipboardTextUtf8().value_or(""), repeat(chinese, 511));
    // With the one-byte "a" in front, 1 + 511 x 2 fills the 1023 bytes exactly.
    ASSERT_TRUE(SetClipboardTextUtf8("a" + repeat(chinese, 600)));
    EXPECT_EQ(GetClipboardTextUtf8().value_or(""), "a" + repeat(chinese, 511));
}

TEST(ClipboardText, TextThatDoesNotConvertLeavesTheClipboardAlone) {
    ASSERT_TRUE(SetClipboardTextUtf8("kept"));
    EXPECT_THROW(SetClipboardTextUtf8("bad \xFF"), std::runtime_error);
    EXPECT_EQ(GetClipboardTextUtf8().value_or(""), "kept");
    ASSERT_TRUE(SetClipboardTextUtf8(""));
    EXPECT_EQ(GetClipboardTextUtf8().value_or("<none>"), "");
}

} // namespace
