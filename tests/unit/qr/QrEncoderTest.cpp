// The encoder's own decisions: segment costs and merging, version choice, limits and mask choice.
// Whether its symbols are right is for an independent decoder (QrDecodeTest).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "QrEncoder.h"

namespace {

struct Segment {
    int mode;
    int length;
    bool operator==(const Segment& other) const { return mode == other.mode && length == other.length; }
};

std::vector<Segment> segmentsOf(const QrEncoder& encoder) {
    std::vector<Segment> segments;
    for (int i = 0; i < encoder.getSegmentCount(); ++i)
        segments.push_back({encoder.getSegmentMode(i), encoder.getSegmentLength(i)});
    return segments;
}

// About 52 KB: kept off the stack.
std::unique_ptr<QrEncoder> newEncoder() {
    return std::make_unique<QrEncoder>();
}

bool encode(QrEncoder& encoder, const std::string& text, int level = 0, int version = 0, bool autoExtent = true,
            int mask = -1) {
    return encoder.encodeData(level, version, autoExtent, mask, text.data(), static_cast<int>(text.size()));
}

// The penalty rules read literally, as a check on the encoder's faster run-based scoring.
int referencePenalty(const QrEncoder& q) {
    const int n = q.getSymbolSize();
    auto dark = [&](int x, int y) { return q.isDark(x, y) ? 1 : 0; };
    int penalty = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int line = 0; line < n; ++line) {
            auto at = [&](int i) { return pass == 0 ? dark(i, line) : dark(line, i); };
            auto lightOrOutside = [&](int i) { return i < 0 || i >= n || at(i) == 0; };
            int i = 0;
            while (i < n) {
                int j = i;
                while (j < n && at(j) == at(i))
                    ++j;
                if (j - i >= 5) penalty += j - i - 2;
                i = j;
            }
            static const int kPattern[7] = {1, 0, 1, 1, 1, 0, 1};
            for (int s = 0; s + 7 <= n; ++s) {
                bool match = true;
                for (int k = 0; k < 7; ++k)
                    match = match && at(s + k) == kPattern[k];
                if (!match || !lightOrOutside(s - 1) || !lightOrOutside(s + 7)) continue;
                const bool before = lightOrOutside(s - 2) && lightOrOutside(s - 3) && lightOrOutside(s - 4);
                const bool after = lightOrOutside(s + 8) && lightOrOutside(s + 9) && lightOrOutside(s + 10);
                if (before || after) penalty += 40;
            }
        }
    }
    int darkCount = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            darkCount += dark(x, y);
            if (x + 1 < n && y + 1 < n && dark(x, y) == dark(x + 1, y) && dark(x, y) == dark(x, y + 1) &&
                dark(x, y) == dark(x + 1, y + 1))
                penalty += 3;
        }
    const int lightPercent = 100 * (n * n - darkCount) / (n * n);
    return penalty + 10 * (std::abs(50 - lightPercent) / 5);
}

// FNV-1a over the version, the mask and every module row by row: a pin on a whole symbol.
uint64_t symbolDigest(const QrEncoder& q) {
    uint64_t hash = 0xCBF29CE484222325ull;
    auto mix = [&hash](int value) { hash = (hash ^ static_cast<uint8_t>(value)) * 0x100000001B3ull; };
    mix(q.getVersion());
    mix(q.getMask());
    for (int y = 0; y < q.getSymbolSize(); ++y)
        for (int x = 0; x < q.getSymbolSize(); ++x)
            mix(q.isDark(x, y) ? 1 : 0);
    return hash;
}

} // namespace

TEST(QrEncoderTest, SegmentCostsPerMode) {
    // Group 0 count indicators: numeric 10, alphanumeric 9, byte 8, Kanji 8 bits.
    EXPECT_EQ(QrEncoder::segmentBitCost(QrEncoder::Numeric, 10, 0), 4 + 10 + 30 + 4);
    EXPECT_EQ(QrEncoder::segmentBitCost(QrEncoder::Numeric, 11, 0), 4 + 10 + 30 + 7);
    EXPECT_EQ(QrEncoder::segmentBitCost(QrEncoder::Alphanumeric, 11, 0), 4 + 9 + 55 + 6);
    EXPECT_EQ(QrEncoder::segmentBitCost(QrEncoder::Byte, 6, 0), 60);
    EXPECT_EQ(QrEncoder::segmentBitCost(QrEncoder::Kanji, 4, 0), 38);
    // Groups 1 and 2 widen the indicators.
    EXPECT_EQ(QrEncoder::segmentBitCost(QrEncoder::Byte, 1, 1), 4 + 16 + 8);
    EXPECT_EQ(QrEncoder::segmentBitCost(QrEncoder::Kanji, 2, 2), 4 + 12 + 13);
    EXPECT_EQ(QrEncoder::segmentBitCost(QrEncoder::Numeric, 3, 2), 4 + 14 + 10);
}

TEST(QrEncoderTest, SegmentationOfTheEdgeCases) {
    struct Case {
        std::string text;
        std::vector<Segment> segments;
        int bits;
    };
    const std::string han = "\xE6\xB1\x89"; // U+6C49: its last byte pairs with a following letter
    const Case cases[] = {
        {"ABC123", {{QrEncoder::Alphanumeric, 6}}, 46},
        {"1234567890AB", {{QrEncoder::Numeric, 10}, {QrEncoder::Alphanumeric, 2}}, 72},
        {"a1b2c3", {{QrEncoder::Byte, 6}}, 60},
        {"HELLO WORLD", {{QrEncoder::Alphanumeric, 11}}, 74},
        // Shift-JIS Kanji 0x935F and 0xE4AA (values 0xD9F and 0x1AAA): one Kanji segment.
        {"\x93\x5F\xE4\xAA", {{QrEncoder::Kanji, 4}}, 38},
        // A last byte never starts a Kanji character.
        {"\x93", {{QrEncoder::Byte, 1}}, 20},
        // Past the second-byte limits after 0x9F and 0xEB: no Kanji.
        {"\x9F\xFD", {{QrEncoder::Byte, 2}}, 28},
        {"\xEB\xC0", {{QrEncoder::Byte, 2}}, 28},
        {"\x9F\xFC", {{QrEncoder::Kanji, 2}}, 25},
        {"\xEB\xBF", {{QrEncoder::Kanji, 2}}, 25},
        // UTF-8 in which a byte pair would read as a Shift-JIS Kanji character: bytes only, after the 12
        // bits of ECI 26 (UTF-8). Other modes still serve its ASCII.
        {han + "b", {{QrEncoder::Byte, 4}}, 12 + 4 + 8 + 32},
        {"\xE4\xB8\x81" "a", {{QrEncoder::Byte, 4}}, 12 + 4 + 8 + 32},
        {"\xE4\xB8\xAD\xE6\x96\x87", {{QrEncoder::Byte, 6}}, 12 + 4 + 8 + 48},
        {"Gr\xC3\xBC\xC3\x9F" "e", {{QrEncoder::Byte, 7}}, 12 + 4 + 8 + 56},
        {han + " 12345678901234", {{QrEncoder::Byte, 4}, {QrEncoder::Numeric, 14}}, 12 + 44 + 61},
        {han + "b" + han + "b" + han + "b", {{QrEncoder::Byte, 12}}, 12 + 4 + 8 + 96},
        // One stray byte more and the text is no UTF-8: Kanji characters as before, no designator.
        {han + "b" + han + "b" + han + "b\xFF", {{QrEncoder::Kanji, 12}, {QrEncoder::Byte, 1}},
         4 + 8 + 78 + 20},
    };
    auto encoder = newEncoder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(encode(*encoder, c.text));
        EXPECT_EQ(segmentsOf(*encoder), c.segments);
        EXPECT_EQ(encoder->getDataBitCount(), c.bits);
    }
}

TEST(QrEncoderTest, HelloWorldAtQIsVersionOne) {
    auto encoder = newEncoder();
    ASSERT_TRUE(encode(*encoder, "HELLO WORLD", 2));
    EXPECT_EQ(encoder->getVersion(), 1);
    EXPECT_EQ(encoder->getSymbolSize(), 21);
    EXPECT_EQ(encoder->getDataBitCount(), 74); // 13 data codewords hold it
}

TEST(QrEncoderTest, LongestByteTextAtL) {
    auto encoder = newEncoder();
    ASSERT_TRUE(encode(*encoder, std::string(2953, 'a')));
    EXPECT_EQ(encoder->getVersion(), 40);
    EXPECT_EQ(encoder->getSymbolSize(), 177);
    EXPECT_EQ(encoder->getDataBitCount(), 4 + 16 + 8 * 2953);
    EXPECT_FALSE(encode(*encoder, std::string(2954, 'a')));
    // The same length fails at M, and the numeric limit of 40-L is 7089 digits.
    EXPECT_FALSE(encode(*encoder, std::string(2953, 'a'), 1));
    EXPECT_TRUE(encode(*encoder, std::string(7089, '7')));
    EXPECT_FALSE(encode(*encoder, std::string(7090, '7')));
}

TEST(QrEncoderTest, RequestedVersions) {
    auto encoder = newEncoder();
    const std::string fitsTwo(30, 'x');    // byte mode, version 2 at L
    const std::string needsThree(50, 'x'); // version 3 at L
    ASSERT_TRUE(encode(*encoder, fitsTwo));
    EXPECT_EQ(encoder->getVersion(), 2);
    ASSERT_TRUE(encode(*encoder, fitsTwo, 0, 5));
    EXPECT_EQ(encoder->getVersion(), 5);
    EXPECT_EQ(encoder->getSymbolSize(), 37);
    ASSERT_TRUE(encode(*encoder, needsThree, 0, 1, true));
    EXPECT_EQ(encoder->getVersion(), 3);
    EXPECT_FALSE(encode(*encoder, needsThree, 0, 1, false));
    // Requests in higher groups start there: 27 and 40 as asked, also without autoExtent.
    ASSERT_TRUE(encode(*encoder, "A", 3, 27, false));
    EXPECT_EQ(encoder->getVersion(), 27);
    ASSERT_TRUE(encode(*encoder, "A", 3, 40, false));
    EXPECT_EQ(encoder->getSymbolSize(), 177);
}

TEST(QrEncoderTest, ArgumentsOutOfRangeAndEmptyTextsGiveFalse) {
    auto encoder = newEncoder();
    EXPECT_FALSE(encoder->encodeData(4, 0, true, -1, "A", 0));
    EXPECT_FALSE(encoder->encodeData(-1, 0, true, -1, "A", 0));
    EXPECT_FALSE(encoder->encodeData(0, 41, true, -1, "A", 0));
    EXPECT_FALSE(encoder->encodeData(0, -1, true, -1, "A", 0));
    EXPECT_FALSE(encoder->encodeData(0, 0, true, 8, "A", 0));
    EXPECT_FALSE(encoder->encodeData(0, 0, true, -2, "A", 0));
    EXPECT_FALSE(encoder->encodeData(0, 0, true, -1, "", 0));
    EXPECT_FALSE(encoder->encodeData(0, 0, true, -1, nullptr, 0));
    // Length 0 or less: the text ends at its first NUL byte.
    ASSERT_TRUE(encoder->encodeData(0, 0, true, -1, "AB\0CD", -5));
    EXPECT_EQ(segmentsOf(*encoder), (std::vector<Segment>{{QrEncoder::Alphanumeric, 2}}));
    ASSERT_TRUE(encoder->encodeData(0, 0, true, -1, "AB\0CD", 5));
    EXPECT_EQ(encoder->getDataBitCount(), 4 + 8 + 40);
}

TEST(QrEncoderTest, SegmentArraysLimitTheText) {
    // "A1" repeated classifies as alternating alphanumeric and numeric segments, merged afterwards
    // into one alphanumeric segment. 2956 of them fit the arrays; one more is refused.
    auto encoder = newEncoder();
    std::string text;
    for (int i = 0; i < 1478; ++i)
        text += "A1";
    ASSERT_TRUE(encode(*encoder, text));
    EXPECT_EQ(segmentsOf(*encoder), (std::vector<Segment>{{QrEncoder::Alphanumeric, 2956}}));
    EXPECT_FALSE(encode(*encoder, text + "A"));
}

TEST(QrEncoderTest, AutomaticMaskIsTheFirstWithTheLowestPenalty) {
    const std::string texts[] = {"HELLO WORLD", "https://example.com/qr?id=1234567", std::string(300, 'z'),
                                 "0123456789", std::string(1200, '5')};
    auto encoder = newEncoder();
    for (const std::string& text : texts) {
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE(text.substr(0, 20) + " level " + std::to_string(level));
            int best = -1, bestPenalty = 0;
            for (int m = 0; m < 8; ++m) {
                ASSERT_TRUE(encode(*encoder, text, level, 0, true, m));
                EXPECT_EQ(encoder->getMask(), m); // an explicit mask is used as given
                const int penalty = referencePenalty(*encoder);
                if (best < 0 || penalty < bestPenalty) {
                    best = m;
                    bestPenalty = penalty;
                }
            }
            ASSERT_TRUE(encode(*encoder, text, level));
            EXPECT_EQ(encoder->getMask(), best);
        }
    }
}

TEST(QrEncoderTest, VersionInformationFromVersionSeven) {
    auto encoder = newEncoder();
    // Version 7's 18-bit version information word of the standard.
    ASSERT_TRUE(encode(*encoder, "A", 0, 7));
    const int n = encoder->getSymbolSize();
    const int word = 0x07C94;
    for (int k = 0; k < 18; ++k) {
        EXPECT_EQ(encoder->isDark(k / 3, n - 11 + k % 3), ((word >> k) & 1) != 0) << k;
        EXPECT_EQ(encoder->isDark(n - 11 + k % 3, k / 3), ((word >> k) & 1) != 0) << k;
    }
}

TEST(QrEncoderTest, SymbolsOfTextsWithoutUtf8KanjiLookalikesStayAsTheyWere) {
    // Digests of symbols as the encoder has always built them: texts in which no byte pair reads as a
    // Shift-JIS Kanji character, and texts that are no UTF-8, whose pairs stay Kanji characters.
    struct Pin {
        std::string text;
        int level, version;
        bool autoExtent;
        int mask;
        uint64_t digest;
    };
    std::string long27;
    for (int i = 0; i < 400; ++i)
        long27 += "Qr27 ";
    const Pin pins[] = {
        {"HELLO WORLD", 2, 0, true, -1, 0xDF74491AEC0B868Aull},
        {"01234567890123456789", 0, 0, true, -1, 0x7C55CDD6817296E8ull},
        {"https://example.com/games/fish?room=1024", 1, 0, true, -1, 0x0B9D1DCBCFB1F704ull},
        {"ORDER 12345678901234567890 for alice@example.com", 3, 0, true, -1, 0x7CEE66E3126DEBD2ull},
        {"1234567890AB", 0, 0, true, -1, 0x15B7A723B97DE343ull},
        {std::string("AB\0CD", 5), 1, 0, true, -1, 0x6BA3ACDDD49A9404ull},
        {"mask seven 7", 3, 3, true, 7, 0xDA242254CACFC503ull},
        {"version ten 0123456789", 3, 10, false, -1, 0xAC08A26EB7916BCBull},
        {long27, 0, 27, true, -1, 0xBBEBB24440062F2Dull},
        {"caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e", 1, 0, true, -1, 0xC6305C85267310B9ull}, // UTF-8
        {"caf\xE9 \x01\x7F\xFF", 3, 0, true, -1, 0x884A919F11AA35ADull},                          // Latin-1
        // No UTF-8: Shift-JIS, Latin-1, and UTF-8 spoilt by a last lead byte.
        {"\x93\x5F\xE4\xAA\x88\x9F", 1, 0, true, -1, 0x7C89ED827F60565Cull},
        {"\x83\x65\x83\x58\x83\x67 TEST 123", 0, 0, true, -1, 0xD758FE32DA10B5A4ull},
        {"\xE9t\xE9 2024", 0, 0, true, -1, 0xEB8879F3468AC696ull},
        {"\xE6\xB1\x89" "b\xE5", 1, 0, true, -1, 0xD61F66CA0A17D67Bull},
    };
    auto encoder = newEncoder();
    for (const Pin& pin : pins) {
        SCOPED_TRACE(pin.text.substr(0, 30));
        ASSERT_TRUE(encode(*encoder, pin.text, pin.level, pin.version, pin.autoExtent, pin.mask));
        EXPECT_EQ(symbolDigest(*encoder), pin.digest);
    }
}
