/*
 * Checks the converters' return values and partial-output rules. Utf8ToUtf16Le and Utf16LeToUtf8
 * report whether the whole input converted, keep only whole characters in the output area and
 * leave zeros in the unused rest of it. The Convert functions return 0 on success and -1 on
 * failure, including GBK conversions and an unknown charset name. A missing output area fails any
 * non-empty input.
 */
#include <gtest/gtest.h>

#include <string>

#include "Converters.h"

namespace {

// One conversion; expected is the full output area after the call, not just the converted prefix.
struct Case {
    const char* name;
    bool toUtf16; // Utf8ToUtf16Le, else Utf16LeToUtf8
    std::string input;
    size_t outCap;
    std::string expected; // the whole output area
    bool ok;
};

std::string U16(const char* ascii) {
    std::string out;
    for (const char* p = ascii; *p; ++p)
        out += std::string(1, *p) + std::string(1, '\0');
    return out;
}

TEST(Converters, PartialOutputRules) {
    // Where output room runs out or the input goes bad, conversion stops before the offending
    // character. "éé" into 3 bytes writes one unit and a zero, the UTF-16 "éé" into 3 bytes writes
    // one two-byte é and a zero, and an odd trailing byte is dropped.
    const Case cases[] = {
        {"abc into 4 bytes keeps a and b", true, "abc", 4, U16("ab"), false},
        {"empty input leaves zeros", true, "", 6, std::string(6, '\0'), true},
        {"text fits exactly", true, "ab", 4, U16("ab"), true},
        {"invalid byte stops before it", true,
         std::string("a\xFF"
                     "b",
                     3),
         6, U16("a") + std::string(4, '\0'), false},
        {"incomplete sequence at the end", true, std::string("a\xE4\xB8", 3), 6,
         U16("a") + std::string(4, '\0'), false},
        {"two-byte character not cut in half", true, "\xC3\xA9\xC3\xA9", 3, std::string("\xE9\0\0", 3),
         false},
        {"utf16 with zero units", false, U16("ab") + std::string(4, '\0'), 6, std::string("ab\0\0\0\0", 6),
         true},
        {"odd byte count keeps whole units", false, U16("ab") + "c", 4, std::string("ab\0\0", 4), false},
        {"unpaired surrogate stops", false, U16("a") + std::string("\x00\xD8", 2) + U16("b"), 4,
         std::string("a\0\0\0", 4), false},
        {"multi-byte output that does not fit", false, std::string("\xE9\x00\xE9\x00", 4), 3,
         std::string("\xC3\xA9\0", 3), false},
    };
    for (const Case& c : cases) {
        // Filling with 0x55 first shows that every byte of the area is written, since the expected
        // areas hold zeros where no output went.
        std::string out(c.outCap, '\x55');
        bool ok = c.toUtf16 ? Utf8ToUtf16Le(c.input.data(), c.input.size(), &out[0], out.size())
                            : Utf16LeToUtf8(c.input.data(), c.input.size(), &out[0], out.size());
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(Converters, GbkFamilyAndUnknownCharset) {
    char out[8];
    // U+4E2D in GBK is D6 D0.
    ASSERT_EQ(ConvertUtf8ToGbk("\xE4\xB8\xAD", 3, out, sizeof out), 0);
    EXPECT_EQ(std::string(out, 2), "\xD6\xD0");
    ASSERT_EQ(ConvertGbkToUtf8("\xD6\xD0", 2, out, sizeof out), 0);
    // The result is read as a C string, so the three output bytes must be followed by a zero
    // within the 8-byte area.
    EXPECT_EQ(std::string(out), "\xE4\xB8\xAD");
    ASSERT_EQ(ConvertGbkToUtf16Le("\xD6\xD0", 2, out, sizeof out), 0);
    EXPECT_EQ(std::string(out, 2), "\x2D\x4E");
    ASSERT_EQ(ConvertUtf16LeToGbk("\x2D\x4E", 2, out, sizeof out), 0);
    EXPECT_EQ(std::string(out, 2), "\xD6\xD0");
    EXPECT_EQ(ConvertUtf8ToUtf16Le("a", 1, out, sizeof out), 0);
    EXPECT_EQ(ConvertUtf16LeToUtf8("a\0", 2, out, sizeof out), 0);
    // An unknown charset name fails with -1.
    EXPECT_EQ(ConvertCharset("NO-SUCH-SET", "UTF-8", "a", 1, out, sizeof out), -1);
}

// Without an output area non-empty input fails instead of reaching iconv, which aborts on it.
TEST(Converters, MissingOutputAreaFailsNonEmptyInput) {
    EXPECT_FALSE(Utf8ToUtf16Le("abc", 3, nullptr, 0));
    EXPECT_FALSE(Utf16LeToUtf8("a\0", 2, nullptr, 0));
    EXPECT_EQ(ConvertUtf8ToGbk("abc", 3, nullptr, 0), -1);
    EXPECT_TRUE(Utf8ToUtf16Le("", 0, nullptr, 0)) << "nothing to convert is not a failure";
}

} // namespace
