/*
 * Tests CBraskEncrypt's wide-text routines. ScrambleTextW and UnscrambleTextW map each byte of
 * each 16-bit unit through build_settings' tables. XorHexEncodeW turns text into uppercase
 * hexadecimal digits whose first four give the length, and XorHexDecodeW reverses it. Md5HexW
 * gives the MD5 digest of the text's ANSI bytes as hexadecimal. Each routine writes a
 * zero-terminated result into a caller buffer of a given size and answers false when the result
 * does not fit or the input is no valid encoding. The MD5 test compares against digests printed by
 * Python and is skipped without host tools.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "HostTools.h"
#include "BuildSettings.h"
#include "CBraskEncrypt.h"
#include "PythonProbe.h"

namespace {

// Lengths around 64, plus the empty text and a long one.
constexpr size_t kLengths[] = {0, 1, 63, 64, 65, 1000};

// Random units, never zero and never the one unit that scrambles to zero.
std::u16string randomText(size_t length, std::mt19937& random) {
    // Index 0 of the unscramble table is the byte that scrambles to 0, so a unit of that byte
    // twice scrambles to a zero unit, which would end the scrambled text early.
    const unsigned b = build_settings::kUnscrambleTable.bytes[0];
    const char16_t scramblesToZero = static_cast<char16_t>(b << 8 | b);
    std::u16string text;
    while (text.size() < length) {
        // The low 16 bits of each 32-bit draw.
        const char16_t unit = static_cast<char16_t>(random() & 0xFFFF);
        if (unit != 0 && unit != scramblesToZero) text.push_back(unit);
    }
    return text;
}

std::u16string md5HexW(const char16_t* text) {
    char16_t out[33];
    EXPECT_TRUE(CBraskEncrypt::Md5HexW(text, out));
    return std::u16string(out);
}

std::u16string ascii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

TEST(BraskEncrypt, ScrambleRoundTripsOverManyLengths) {
    std::mt19937 random(9);
    for (size_t length : kLengths) {
        const std::u16string text = randomText(length, random);
        // Buffers of length + 1 are prefilled with 'x' so that a missing terminator would show.
        std::vector<char16_t> scrambled(length + 1, u'x'), back(length + 1, u'x');
        ASSERT_TRUE(CBraskEncrypt::ScrambleTextW(text.c_str(), scrambled.data(), scrambled.size())) << length;
        EXPECT_EQ(scrambled[length], 0);
        if (length > 0) {
            EXPECT_NE(std::u16string(scrambled.data()), text);
        }
        for (size_t i = 0; i < length; ++i) {
            // The low and high bytes are scrambled separately through the same table.
            EXPECT_EQ(scrambled[i] & 0xFF, build_settings::kScrambleTable[text[i] & 0xFF]);
            EXPECT_EQ(scrambled[i] >> 8, build_settings::kScrambleTable[text[i] >> 8]);
        }
        ASSERT_TRUE(CBraskEncrypt::UnscrambleTextW(scrambled.data(), back.data(), back.size())) << length;
        EXPECT_EQ(std::u16string(back.data()), text) << length;
    }
}

TEST(BraskEncrypt, ScrambledZeroUnitEndsTheUnscrambledText) {
    const unsigned b = build_settings::kUnscrambleTable.bytes[0];
    const char16_t text[] = {u'a', static_cast<char16_t>(b << 8 | b), u'c', 0};
    char16_t scrambled[4], back[4];
    ASSERT_TRUE(CBraskEncrypt::ScrambleTextW(text, scrambled, 4));
    // The middle unit scrambles to zero, so unscrambling reads only "a".
    EXPECT_EQ(scrambled[1], 0);
    ASSERT_TRUE(CBraskEncrypt::UnscrambleTextW(scrambled, back, 4));
    EXPECT_EQ(std::u16string(back), u"a");
}

TEST(BraskEncrypt, ScrambleRefusesAnOutputShorterThanTheText) {
    const char16_t text[] = u"abcd";
    char16_t out[5] = {u'q', u'q', u'q', u'q', u'q'};
    // Four units fit "abcd" but not its terminator, so both directions refuse.
    EXPECT_FALSE(CBraskEncrypt::ScrambleTextW(text, out, 4));
    EXPECT_FALSE(CBraskEncrypt::UnscrambleTextW(text, out, 4));
    EXPECT_EQ(std::u16string(out, 5), u"qqqqq") << "nothing written";
    EXPECT_TRUE(CBraskEncrypt::ScrambleTextW(text, out, 5));
}

TEST(BraskEncrypt, XorHexRoundTripsOverManyLengths) {
    std::mt19937 random(11);
    for (size_t length : kLengths) {
        const std::u16string text = randomText(length, random);
        // The length is rounded up to a multiple of 4, and each position gives 8 digits: 63
        // characters take 64 positions and 512 digits, while 0 characters take none.
        const size_t positions = (length + 3) / 4 * 4;
        std::vector<char16_t> encoded(positions * 8 + 1, u'x');
        ASSERT_TRUE(CBraskEncrypt::XorHexEncodeW(text.c_str(), encoded.data(), encoded.size())) << length;
        const std::u16string digits(encoded.data());
        ASSERT_EQ(digits.size(), positions * 8);
        EXPECT_EQ(digits.find_first_not_of(u"0123456789ABCDEF"), std::u16string::npos);
        if (length > 0) {
            char16_t keyZero[5] = {};
            std::copy(digits.begin(), digits.begin() + 4, keyZero);
            // The digits are ASCII, so narrowing char16_t to char keeps them.
            EXPECT_EQ(std::stoul(std::string(keyZero, keyZero + 4), nullptr, 16), length) << "key 0 is the length";
        }
        std::vector<char16_t> decoded(length + 1, u'x');
        const bool ok = CBraskEncrypt::XorHexDecodeW(digits.c_str(), decoded.data(), decoded.size());
        EXPECT_EQ(std::u16string(decoded.data()), text) << length;
        // The empty text encodes to nothing, which is too short to decode; the output stays empty.
        EXPECT_EQ(ok, length > 0) << length;
    }
}

TEST(BraskEncrypt, XorHexEncodingsDifferAndDecodeToTheText) {
    char16_t first[33], second[33], decoded[4];
    ASSERT_TRUE(CBraskEncrypt::XorHexEncodeW(u"abc", first, 33));
    ASSERT_TRUE(CBraskEncrypt::XorHexEncodeW(u"abc", second, 33));
    // Two encodings of the same text differ, so the encoding is not fixed, yet both decode to the
    // text.
    EXPECT_NE(std::u16string(first), std::u16string(second));
    ASSERT_TRUE(CBraskEncrypt::XorHexDecodeW(first, decoded, 4));
    EXPECT_EQ(std::u16string(decoded), u"abc");
    ASSERT_TRUE(CBraskEncrypt::XorHexDecodeW(second, decoded, 4));
    EXPECT_EQ(std::u16string(decoded), u"abc");
}

TEST(BraskEncrypt, XorHexRefusesWhatDoesNotFit) {
    char16_t out[40];
    std::fill(out, out + 40, u'q');
    // "abcde": 8 positions, 64 digits and a zero.
    std::vector<char16_t> big(65);
    EXPECT_FALSE(CBraskEncrypt::XorHexEncodeW(u"abcde", big.data(), 64));
    EXPECT_TRUE(CBraskEncrypt::XorHexEncodeW(u"abcde", big.data(), 65));
    // "abc" takes 4 positions and 32 digits, so the terminator needs a 33rd unit.
    EXPECT_FALSE(CBraskEncrypt::XorHexEncodeW(u"abc", out, 32));
    EXPECT_EQ(out[0], u'q') << "nothing written";
    // The empty text encodes to the terminator alone.
    EXPECT_TRUE(CBraskEncrypt::XorHexEncodeW(u"", out, 1));
    EXPECT_EQ(out[0], 0);

    char16_t decoded[6];
    EXPECT_FALSE(CBraskEncrypt::XorHexDecodeW(big.data(), decoded, 5)) << "five characters need six";
    // A refused decode still leaves an empty string.
    EXPECT_EQ(decoded[0], 0);
    EXPECT_TRUE(CBraskEncrypt::XorHexDecodeW(big.data(), decoded, 6));
    EXPECT_EQ(std::u16string(decoded), u"abcde");
    // A size of zero leaves no room even for the terminator.
    EXPECT_FALSE(CBraskEncrypt::XorHexDecodeW(big.data(), decoded, 0));

    // A text longer than 0xFFFF characters has no 4-digit length.
    const std::u16string huge(0x10000, u'a');
    std::vector<char16_t> hugeOut(0x10000 * 8 + 1);
    EXPECT_FALSE(CBraskEncrypt::XorHexEncodeW(huge.c_str(), hugeOut.data(), hugeOut.size()));
}

TEST(BraskEncrypt, XorHexDecodeRefusesTextsNoEncodingGives) {
    std::vector<char16_t> encoded(65);
    char16_t out[64];
    EXPECT_FALSE(CBraskEncrypt::XorHexDecodeW(u"0003", out, 64)) << "shorter than one cycle";
    ASSERT_TRUE(CBraskEncrypt::XorHexEncodeW(u"abcde", encoded.data(), encoded.size()));
    const std::u16string digits(encoded.data());
    // 56 digits make 7 positions, but length 5 rounds up to 8.
    EXPECT_FALSE(CBraskEncrypt::XorHexDecodeW(digits.substr(0, 56).c_str(), out, 64)) << "length disagrees";
    std::u16string bad = digits;
    // Digit 13 is replaced by a character that is not hexadecimal.
    bad[13] = u'g';
    EXPECT_FALSE(CBraskEncrypt::XorHexDecodeW(bad.c_str(), out, 64)) << "no hexadecimal digit";
    EXPECT_TRUE(CBraskEncrypt::XorHexDecodeW(digits.c_str(), out, 64));
}

TEST(BraskEncrypt, Md5HexWDigestsTheAnsiBytes) {
    SKIP_WITHOUT_HOST_TOOLS();
    EXPECT_EQ(md5HexW(u""), u"D41D8CD98F00B204E9800998ECF8427E");
    // A null text digests like the empty text.
    EXPECT_EQ(md5HexW(nullptr), u"D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(md5HexW(u"abc"), u"900150983CD24FB0D6963F7D28E17F72");
    // Padding boundaries of the scrambler's own routine, and Chinese text, which digests its code page
    // 936 bytes; the reference digests come from one run of Python.
    const size_t lengths[] = {55, 56, 63, 64, 65, 1000};
    const std::string expected = pythonOutput(
        "import hashlib\n"
        "for n in (55, 56, 63, 64, 65, 1000): print(hashlib.md5(b\"a\" * n).hexdigest().upper())\n"
        "print(hashlib.md5(\"\\u4e2d\\u6587\\u6d4b\\u8bd5 abc\".encode(\"cp936\")).hexdigest().upper())");
    // Seven lines of 32 digits joined by newlines make 7 * 33 - 1 characters, with line i starting
    // at 33 * i.
    ASSERT_EQ(expected.size(), 7 * 33u - 1) << expected;
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(md5HexW(std::u16string(lengths[i], u'a').c_str()), ascii(expected.substr(33 * i, 32))) << lengths[i];
    EXPECT_EQ(md5HexW(u"\u4e2d\u6587\u6d4b\u8bd5 abc"), ascii(expected.substr(33 * 6, 32)));
    // A character the code page lacks is digested as "?".
    EXPECT_EQ(md5HexW(u"a\U0001F600b"), md5HexW(u"a?b"));
}

} // namespace
