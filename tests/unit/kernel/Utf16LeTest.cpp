#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Converters.h"
#include "Utf16Le.h"

namespace {

// One conversion's whole observable result: the output area and the reported success.
struct Result {
    std::string area;
    bool ok;
    bool operator==(const Result& other) const { return area == other.area && ok == other.ok; }
};

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : bytes)
        text += std::string{digits[c >> 4], digits[c & 15], ' '};
    return text;
}

// The direct converter against iconv's conversion of the same input into an area of the same size,
// both areas first filled with a byte that shows what the converters write.
void ExpectSameAsIconv(bool toUtf16, const std::string& input, size_t outCap) {
    std::string direct(outCap + 1, '\x5A'), iconv(outCap + 1, '\x5A');
    // Never a null area: the byte past the area stays as it was.
    char* directOut = &direct[0];
    char* iconvOut = &iconv[0];
    Result ours, theirs;
    if (toUtf16) {
        ours.ok = Utf8ToUtf16Le(input.data(), input.size(), directOut, outCap);
        theirs.ok = ConvertUtf8ToUtf16Le(input.data(), input.size(), iconvOut, outCap) == 0;
    } else {
        ours.ok = Utf16LeToUtf8(input.data(), input.size(), directOut, outCap);
        theirs.ok = ConvertUtf16LeToUtf8(input.data(), input.size(), iconvOut, outCap) == 0;
    }
    ours.area = direct;
    theirs.area = iconv;
    EXPECT_TRUE(ours == theirs) << (toUtf16 ? "UTF-8 " : "UTF-16LE ") << Hex(input) << "into " << outCap
                                << " bytes: direct " << Hex(ours.area) << ours.ok << ", iconv "
                                << Hex(theirs.area) << theirs.ok;
}

const std::vector<std::string> kHardUtf8 = {
    "", "a", "abc", std::string("a\0b", 3), "\x7F",
    "\xC3\xA9", "\xDF\xBF", "\xE0\xA0\x80", "\xEF\xBF\xBF", "\xEF\xBB\xBF" "a", "\xE4\xB8\xAD\xE6\x96\x87",
    "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xF0\x9F\x98\x80" "x",
    // overlong forms
    "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xE0\x9F\xBF", "\xF0\x80\x80\x80", "\xF0\x8F\xBF\xBF",
    // surrogates written in UTF-8
    "\xED\xA0\x80", "\xED\xBF\xBF", "\xED\x9F\xBF", "\xED\xA0\x80\xED\xB0\x80",
    // beyond U+10FFFF, five- and six-byte forms, bytes that never occur
    "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8\x88\x80\x80\x80", "\xFC\x84\x80\x80\x80\x80", "\xFE", "\xFF",
    // lone and misplaced continuation bytes
    "\x80", "a\xBF", "\xC3", "\xC3(", "\xE4\xB8", "\xE4(\xAD", "\xE4\xB8(", "\xF0\x9F\x98", "\xF0\x9F(\x80",
    // truncated sequences after whole characters
    "ab\xC3", "ab\xE4\xB8", "ab\xF0\x9F\x98", "\xC3\xA9\xF0",
    // ASCII runs longer than four with other characters and faults at every offset
    "abcdefghij", "abcd\xC3\xA9" "efgh", "abc\xC3\xA9" "defghij", "abcdefg\xFF", "abcde\xE4\xB8",
    "abcdefgh\xF0\x9F\x98\x80" "ijklm",
    // runs of eight and more, ending at, before and after an eight-byte step
    "abcdefghijklmnopq", "abcdefghijklmno\xC3\xA9", "abcdefgh\xFF", "abcdefghi\xE4\xB8\xAD", "abcdefghijklmnop\x80",
    "abcdefg\x7F" "hijklmnop", "abcdefghijklmnopqrstuvw\xF0\x9F\x98\x80",
};

std::string Units(std::initializer_list<uint16_t> units) {
    std::string bytes;
    for (uint16_t u : units)
        bytes += std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    return bytes;
}

const std::vector<std::string> kHardUtf16 = {
    "", Units({'a'}), Units({'a', 'b', 0, 0}), Units({0xE9}), Units({0x7FF}), Units({0x800}),
    Units({0xFFFF}), Units({0xFEFF, 'a'}), Units({0xFFFE, 'a'}), Units({0x4E2D, 0x6587}),
    Units({0xD83D, 0xDE00}), Units({0xDBFF, 0xDFFF}), Units({'a', 0xD800, 0xDC00, 'b'}),
    // lone surrogates, reversed pairs, a high surrogate cut off at the end
    Units({0xD800}), Units({0xDC00}), Units({0xDFFF, 'a'}), Units({0xDC00, 0xD800}), Units({0xD800, 'a'}),
    Units({0xD800, 0xD800, 0xDC00}), Units({'a', 0xD83D}), Units({'a', 0xD83D}) + "\x00",
    // odd byte counts
    "a", Units({'a'}) + "b", Units({0xE9}) + "\xD8",
    // ASCII runs longer than four with other units and faults at every offset
    Units({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'}), Units({'a', 'b', 'c', 0xE9, 'd', 'e', 'f', 'g', 'h'}),
    Units({'a', 'b', 'c', 'd', 0x100, 'e'}), Units({'a', 'b', 'c', 'd', 'e', 0xD800}),
    Units({'a', 'b', 'c', 'd', 'e', 'f', 'g', 0xDC00, 'h'}), Units({'a', 'b', 'c', 'd', 0, 'e', 'f', 'g'}) + "x",
};

// The text read into a string against iconv's conversion into an area of outCap bytes, up to its first
// zero byte.
void ExpectSameTextAsIconv(const std::string& input, size_t outCap) {
    std::string area(outCap + 1, '\0');
    ConvertUtf16LeToUtf8(input.data(), input.size(), &area[0], outCap);
    std::string text = "before";
    Utf16LeToUtf8String(input.data(), input.size(), outCap, &text);
    EXPECT_EQ(text, std::string(area.c_str())) << Hex(input) << "into " << outCap << " bytes";
}

// Every hard input into every area size from none to a few bytes more than the whole text needs.
TEST(Utf16Le, SameAsIconvOnHardInputs) {
    for (const std::string& input : kHardUtf8)
        for (size_t cap = 0; cap <= 2 * input.size() + 4; ++cap)
            ExpectSameAsIconv(true, input, cap);
    for (const std::string& input : kHardUtf16)
        for (size_t cap = 0; cap <= 2 * input.size() + 4; ++cap)
            ExpectSameAsIconv(false, input, cap);
    for (const std::string& input : kHardUtf16)
        for (size_t cap = 0; cap <= 2 * input.size() + 4; ++cap)
            ExpectSameTextAsIconv(input, cap);
}

// Random byte strings (fixed seed) drawn mostly from the bytes and units where the rules change, into
// random area sizes.
TEST(Utf16Le, SameAsIconvOnRandomInputs) {
    std::mt19937 random(20261214);
    const uint8_t utf8Bytes[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                                 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF8, 0xFF};
    const uint16_t units[] = {0x0000, 0x0041, 0x007F, 0x0080, 0x07FF, 0x0800, 0xD7FF, 0xD800, 0xDBFF,
                              0xDC00, 0xDFFF, 0xE000, 0xFEFF, 0xFFFE, 0xFFFF, 0x4E2D};
    const int kStrings = 150000; // each way
    for (int n = 0; n < kStrings; ++n) {
        std::string input(random() % 13, '\0');
        for (char& c : input)
            c = static_cast<char>(random() % 4 ? utf8Bytes[random() % sizeof utf8Bytes] : random());
        ExpectSameAsIconv(true, input, random() % (2 * input.size() + 5));
        if (HasFailure()) return;
    }
    for (int n = 0; n < kStrings; ++n) {
        std::string input;
        const size_t count = random() % 8;
        for (size_t i = 0; i < count; ++i) {
            const uint16_t u = random() % 3 ? units[random() % (sizeof units / sizeof units[0])]
                                            : static_cast<uint16_t>(random());
            input += Units({u});
        }
        if (random() % 5 == 0) input += static_cast<char>(random());
        ExpectSameAsIconv(false, input, random() % (2 * input.size() + 5));
        if (HasFailure()) return;
    }
}

// Mostly ASCII strings up to a few dozen bytes, with the odd other byte or unit, both ways and as text.
TEST(Utf16Le, SameAsIconvOnLongAsciiRuns) {
    std::mt19937 random(1214);
    const uint8_t others[] = {0x00, 0x7F, 0x80, 0xBF, 0xC3, 0xA9, 0xE4, 0xB8, 0xED, 0xF0, 0x9F, 0xFF};
    const uint16_t otherUnits[] = {0x0000, 0x007F, 0x0080, 0x4E2D, 0xD83D, 0xDE00};
    for (int n = 0; n < 30000; ++n) {
        std::string input(random() % 48, '\0');
        for (char& c : input)
            c = static_cast<char>(random() % 12 ? 'a' + random() % 26 : others[random() % sizeof others]);
        ExpectSameAsIconv(true, input, random() % (2 * input.size() + 5));
        std::string field;
        for (size_t k = random() % 40; k > 0; --k)
            field += Units({static_cast<uint16_t>(random() % 12 ? 'a' + random() % 26 : otherUnits[random() % 6])});
        if (random() % 7 == 0) field += 'x';
        const size_t cap = random() % (field.size() + 5);
        ExpectSameAsIconv(false, field, cap);
        ExpectSameTextAsIconv(field, cap);
        if (HasFailure()) return;
    }
}

// The validity test against iconv's verdict on a conversion of the whole text with room to spare.
TEST(Utf16Le, IsUtf8WhenTheWholeTextConverts) {
    std::mt19937 random(2612);
    const uint8_t bytes[] = {0x00, 0x41, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                             0xDF, 0xE0, 0xE4, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    std::vector<std::string> inputs = kHardUtf8;
    for (int n = 0; n < 20000; ++n) {
        std::string input(random() % 10, '\0');
        for (char& c : input)
            c = static_cast<char>(bytes[random() % sizeof bytes]);
        inputs.push_back(input);
    }
    for (const std::string& input : inputs) {
        std::string area(2 * input.size() + 2, '\0');
        const bool converts = ConvertUtf8ToUtf16Le(input.data(), input.size(), &area[0], area.size()) == 0;
        EXPECT_EQ(IsUtf8(input.data(), input.size()), converts) << Hex(input);
        if (HasFailure()) return;
    }
}

} // namespace
