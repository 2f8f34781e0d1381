/*
 * Tests conversions between UTF-8, UTF-16 wide text and the system's ANSI and OEM code pages. It
 * covers round trips through code page 936, stopping at the first zero, turning characters the
 * page lacks into '?', and the texts of the std::runtime_error thrown on failure. The code page
 * cases skip unless both pages are 936; away from Windows both pages are expected to be 936 by
 * default.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "TextConversions.h"
#include "os.h"

#ifdef _WIN32
#include <windows.h> // after os.h, whose names its macros would replace
#endif

namespace {

// "中文" in UTF-8 and in code page 936.
const std::string kChineseUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";
const std::string kChinese936 = "\xD6\xD0\xCE\xC4";

// Returns the what() text of a std::runtime_error thrown by the call, or "nothing thrown"; any
// other exception type is not caught here.
std::string thrownText(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "nothing thrown";
}

// The cases below are written for code page 936. Windows takes the system's pages: Wine gives 936 with
// LC_ALL=zh_CN.UTF-8, which the Windows test run sets.
bool pagesAre936() {
    return os::getAnsiCodePage() == 936 && os::getOemCodePage() == 936;
}

// GTEST_SKIP returns from the test body; because the macro is a bare if, it must be used as a
// whole statement of its own.
#define SKIP_UNLESS_936() \
    if (!pagesAre936()) GTEST_SKIP() << "the system's code pages are not 936 (under Wine: LC_ALL=zh_CN.UTF-8)"

#ifdef _WIN32
TEST(TextConversions, CodePagesAreTheSystems) {
    EXPECT_EQ(os::getAnsiCodePage(), GetACP());
    EXPECT_EQ(os::getOemCodePage(), GetOEMCP());
}
#else
TEST(TextConversions, CodePagesDefaultTo936) {
    EXPECT_EQ(os::getAnsiCodePage(), 936u);
    EXPECT_EQ(os::getOemCodePage(), 936u);
}
#endif

TEST(TextConversions, ConvertBetweenUtf8WideAndTheCodePages) {
    SKIP_UNLESS_936();
    EXPECT_EQ(Utf8ToOem(""), "");
    EXPECT_EQ(Utf8ToOem("abc" + kChineseUtf8), "abc" + kChinese936);
    EXPECT_EQ(AnsiToUtf8(kChinese936 + "!"), kChineseUtf8 + "!");
    EXPECT_EQ(AnsiToWide(kChinese936), u"\u4e2d\u6587");
    // The four-byte UTF-8 sequence becomes one surrogate pair, two UTF-16 units, and converts back
    // to the same four bytes.
    EXPECT_EQ(Utf8ToWide(kChineseUtf8 + "\xF0\x9F\x98\x80"), u"\u4e2d\u6587\U0001F600");
    EXPECT_EQ(WideToUtf8(u"\u4e2d\u6587\U0001F600"), kChineseUtf8 + "\xF0\x9F\x98\x80");
    EXPECT_EQ(WideToOem(u"\u4e2d\u6587"), kChinese936);
    EXPECT_EQ(WideToAnsi(u"x\u4e2d"), "x\xD6\xD0");
    // The buffer variants give the same text as the throwing ones for valid input.
    EXPECT_EQ(AnsiToUtf8Buffer(kChinese936), kChineseUtf8);
    EXPECT_EQ(WideToOemBuffer(u"ID\u6587"), "ID\xCE\xC4");
}

TEST(TextConversions, TextsEndAtTheirFirstZero) {
    SKIP_UNLESS_936();
    // Each conversion stops at the embedded zero: "ab\0cd" gives "ab", and the 936 bytes before
    // the zero give one character.
    EXPECT_EQ(Utf8ToOem(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(AnsiToWide(std::string("\xD6\xD0\0\xCE\xC4", 5)), u"\u4e2d");
    EXPECT_EQ(WideToUtf8(std::u16string(u"a\0b", 3)), "a");
    EXPECT_EQ(WideToOemBuffer(std::u16string(u"a\0b", 3)), "a");
}

TEST(TextConversions, CharactersTheCodePageLacksBecomeItsDefaultCharacter) {
    SKIP_UNLESS_936();
    // One "?" per character: a surrogate pair is one character, a lone surrogate one too.
    EXPECT_EQ(Utf8ToOem("a\xF0\x9F\x98\x80" + kChineseUtf8 + "\xC3\xA6"), "a?" + kChinese936 + "?");
    EXPECT_EQ(WideToOem(u"\U0001F600\U0001F600"), "??");
    // A lone high surrogate and a lone low surrogate, each followed by a letter, give one '?'
    // each.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    EXPECT_EQ(WideToOemBuffer(lone), "a?b?");
}

TEST(TextConversions, FailuresThrowTheFamilysTexts) {
    SKIP_UNLESS_936();
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* text;
    };
    const char16_t lone[] = {u'a', 0xD800, 0};
    // Bad input in code page 936 is also reported as "Invalid UTF-8 sequence."; only the lone
    // surrogate going to UTF-8 gives "Error in conversion.".
    const Case cases[] = {
        {"invalid byte", [] { Utf8ToOem("ab\xFF"); }, "Invalid UTF-8 sequence."},
        {"sequence cut short", [] { Utf8ToWide("ab\xE4\xB8"); }, "Invalid UTF-8 sequence."},
        {"overlong form", [] { Utf8ToWide("\xC0\xAF"); }, "Invalid UTF-8 sequence."},
        {"lone lead byte of 936", [] { AnsiToUtf8("ab\x81"); }, "Invalid UTF-8 sequence."},
        {"lone lead byte, wide", [] { AnsiToWide("\xD6"); }, "Invalid UTF-8 sequence."},
        {"lone surrogate to UTF-8", [&] { WideToUtf8(lone); }, "Error in conversion."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thrownText(c.call), c.text) << c.what;
    // The members that never throw give the empty text instead.
    EXPECT_EQ(AnsiToUtf8Buffer("ab\x81"), "");
}

} // namespace
