/*
 * Encodes a text into a QR symbol in fixed steps that share the object's state. encodeData checks
 * the arguments and sets level and utf8Designated. findMinVersion then splits the text into mode
 * runs for each version group (classify, then two cost-driven merge passes) and writes the bit
 * stream into dataCodewords. addTerminatorAndPadding fills the level's capacity, computeCodewords
 * splits it into blocks, adds Reed-Solomon correction and interleaves, and formatModules lays out
 * patterns and data, picks the mask and leaves modules as 0/1. Each step reads what the one before
 * left, so the order is fixed. Compile-time tables and static_asserts check the version table
 * against the module arithmetic.
 */
#include "QrEncoder.h"

#include <cstdlib>
#include <cstring>

#include "Utf16Le.h"

namespace {

// ---- Constant tables (ISO/IEC 18004) ----

// One level's error-correction blocks: E codewords per block, short blocks of shortData data
// codewords, then long blocks of shortData + 1.
struct QrBlocks {
    uint8_t ecPerBlock;
    uint8_t shortBlocks;
    uint8_t shortData;
    uint8_t longBlocks;
};

struct QrVersion {
    uint8_t alignCount; // alignment centre coordinates other than 6
    uint8_t align[6];
    QrBlocks blocks[4]; // L, M, Q, H
};

// Entry 0 is empty so that the version number is the index; tablesAgree checks every other row
// when the code is compiled.
constexpr QrVersion kVersions[41] = {
    {0, {}, {}},
    {0, {}, {{7, 1, 19, 0}, {10, 1, 16, 0}, {13, 1, 13, 0}, {17, 1, 9, 0}}},
    {1, {18}, {{10, 1, 34, 0}, {16, 1, 28, 0}, {22, 1, 22, 0}, {28, 1, 16, 0}}},
    {1, {22}, {{15, 1, 55, 0}, {26, 1, 44, 0}, {18, 2, 17, 0}, {22, 2, 13, 0}}},
    {1, {26}, {{20, 1, 80, 0}, {18, 2, 32, 0}, {26, 2, 24, 0}, {16, 4, 9, 0}}},
    {1, {30}, {{26, 1, 108, 0}, {24, 2, 43, 0}, {18, 2, 15, 2}, {22, 2, 11, 2}}},
    {1, {34}, {{18, 2, 68, 0}, {16, 4, 27, 0}, {24, 4, 19, 0}, {28, 4, 15, 0}}},
    {2, {22, 38}, {{20, 2, 78, 0}, {18, 4, 31, 0}, {18, 2, 14, 4}, {26, 4, 13, 1}}},
    {2, {24, 42}, {{24, 2, 97, 0}, {22, 2, 38, 2}, {22, 4, 18, 2}, {26, 4, 14, 2}}},
    {2, {26, 46}, {{30, 2, 116, 0}, {22, 3, 36, 2}, {20, 4, 16, 4}, {24, 4, 12, 4}}},
    {2, {28, 50}, {{18, 2, 68, 2}, {26, 4, 43, 1}, {24, 6, 19, 2}, {28, 6, 15, 2}}},
    {2, {30, 54}, {{20, 4, 81, 0}, {30, 1, 50, 4}, {28, 4, 22, 4}, {24, 3, 12, 8}}},
    {2, {32, 58}, {{24, 2, 92, 2}, {22, 6, 36, 2}, {26, 4, 20, 6}, {28, 7, 14, 4}}},
    {2, {34, 62}, {{26, 4, 107, 0}, {22, 8, 37, 1}, {24, 8, 20, 4}, {22, 12, 11, 4}}},
    {3, {26, 46, 66}, {{30, 3, 115, 1}, {24, 4, 40, 5}, {20, 11, 16, 5}, {24, 11, 12, 5}}},
    {3, {26, 48, 70}, {{22, 5, 87, 1}, {24, 5, 41, 5}, {30, 5, 24, 7}, {24, 11, 12, 7}}},
    {3, {26, 50, 74}, {{24, 5, 98, 1}, {28, 7, 45, 3}, {24, 15, 19, 2}, {30, 3, 15, 13}}},
    {3, {30, 54, 78}, {{28, 1, 107, 5}, {28, 10, 46, 1}, {28, 1, 22, 15}, {28, 2, 14, 17}}},
    {3, {30, 56, 82}, {{30, 5, 120, 1}, {26, 9, 43, 4}, {28, 17, 22, 1}, {28, 2, 14, 19}}},
    {3, {30, 58, 86}, {{28, 3, 113, 4}, {26, 3, 44, 11}, {26, 17, 21, 4}, {26, 9, 13, 16}}},
    {3, {34, 62, 90}, {{28, 3, 107, 5}, {26, 3, 41, 13}, {30, 15, 24, 5}, {28, 15, 15, 10}}},
    {4, {28, 50, 72, 94}, {{28, 4, 116, 4}, {26, 17, 42, 0}, {28, 17, 22, 6}, {30, 19, 16, 6}}},
    {4, {26, 50, 74, 98}, {{28, 2, 111, 7}, {28, 17, 46, 0}, {30, 7, 24, 16}, {24, 34, 13, 0}}},
    {4, {30, 54, 78, 102}, {{30, 4, 121, 5}, {28, 4, 47, 14}, {30, 11, 24, 14}, {30, 16, 15, 14}}},
    {4, {28, 54, 80, 106}, {{30, 6, 117, 4}, {28, 6, 45, 14}, {30, 11, 24, 16}, {30, 30, 16, 2}}},
    {4, {32, 58, 84, 110}, {{26, 8, 106, 4}, {28, 8, 47, 13}, {30, 7, 24, 22}, {30, 22, 15, 13}}},
    {4, {30, 58, 86, 114}, {{28, 10, 114, 2}, {28, 19, 46, 4}, {28, 28, 22, 6}, {30, 33, 16, 4}}},
    {4, {34, 62, 90, 118}, {{30, 8, 122, 4}, {28, 22, 45, 3}, {30, 8, 23, 26}, {30, 12, 15, 28}}},
    {5, {26, 50, 74, 98, 122}, {{30, 3, 117, 10}, {28, 3, 45, 23}, {30, 4, 24, 31}, {30, 11, 15, 31}}},
    {5, {30, 54, 78, 102, 126}, {{30, 7, 116, 7}, {28, 21, 45, 7}, {30, 1, 23, 37}, {30, 19, 15, 26}}},
    {5, {26, 52, 78, 104, 130}, {{30, 5, 115, 10}, {28, 19, 47, 10}, {30, 15, 24, 25}, {30, 23, 15, 25}}},
    {5, {30, 56, 82, 108, 134}, {{30, 13, 115, 3}, {28, 2, 46, 29}, {30, 42, 24, 1}, {30, 23, 15, 28}}},
    {5, {34, 60, 86, 112, 138}, {{30, 17, 115, 0}, {28, 10, 46, 23}, {30, 10, 24, 35}, {30, 19, 15, 35}}},
    {5, {30, 58, 86, 114, 142}, {{30, 17, 115, 1}, {28, 14, 46, 21}, {30, 29, 24, 19}, {30, 11, 15, 46}}},
    {5, {34, 62, 90, 118, 146}, {{30, 13, 115, 6}, {28, 14, 46, 23}, {30, 44, 24, 7}, {30, 59, 16, 1}}},
    {6, {30, 54, 78, 102, 126, 150}, {{30, 12, 121, 7}, {28, 12, 47, 26}, {30, 39, 24, 14}, {30, 22, 15, 41}}},
    {6, {24, 50, 76, 102, 128, 154}, {{30, 6, 121, 14}, {28, 6, 47, 34}, {30, 46, 24, 10}, {30, 2, 15, 64}}},
    {6, {28, 54, 80, 106, 132, 158}, {{30, 17, 122, 4}, {28, 29, 46, 14}, {30, 49, 24, 10}, {30, 24, 15, 46}}},
    {6, {32, 58, 84, 110, 136, 162}, {{30, 4, 122, 18}, {28, 13, 46, 32}, {30, 48, 24, 14}, {30, 42, 15, 32}}},
    {6, {26, 54, 82, 110, 138, 166}, {{30, 20, 117, 4}, {28, 40, 47, 7}, {30, 43, 24, 22}, {30, 10, 15, 67}}},
    {6, {30, 58, 86, 114, 142, 170}, {{30, 19, 118, 6}, {28, 18, 47, 31}, {30, 34, 24, 34}, {30, 20, 15, 61}}},
};

// Codewords of a version: its data modules (all but the function patterns) over 8.
constexpr int totalCodewords(int v) {
    // Modules of the symbol less finders with separators, timing and format areas: v = 1 gives 208
    // modules, 26 codewords. Each alignment pattern takes 25 modules less those on the timing
    // lines, so v = 2 with one gives 384 - 25 = 359, 44 codewords. From version 7 the two
    // 18-module version blocks go too: v = 7 gives 1744 - 140 - 36 = 1568, 196 codewords. Bits
    // past the last whole codeword are dropped by the division.
    int modules = (16 * v + 128) * v + 64;
    if (v >= 2) {
        const int align = v / 7 + 2;
        modules -= (25 * align - 10) * align - 55;
        if (v >= 7) modules -= 36;
    }
    return modules / 8;
}

// All blocks' data codewords for a level (0 L to 3 H); long blocks hold one more each.
constexpr int dataCodewordCount(int v, int level) {
    const QrBlocks& b = kVersions[v].blocks[level];
    return b.shortBlocks * b.shortData + b.longBlocks * (b.shortData + 1);
}

// Evaluated at compile time, so a wrong table entry fails the build through the static_assert
// below. It also bounds every block, data and correction together, by kMaxBlockCodewords.
constexpr bool tablesAgree() {
    for (int v = 1; v <= 40; ++v) {
        const QrVersion& entry = kVersions[v];
        // Alignment centres: v / 7 + 1 besides 6 (none for version 1), the last at size - 7.
        if (entry.alignCount != (v == 1 ? 0 : v / 7 + 1)) return false;
        // 4v + 10 is the symbol size 4v + 17 less 7, e.g. 18 for version 2.
        if (v > 1 && entry.align[entry.alignCount - 1] != 4 * v + 10) return false;
        for (int level = 0; level < 4; ++level) {
            const QrBlocks& b = entry.blocks[level];
            const int total = b.shortBlocks * (b.shortData + b.ecPerBlock) +
                              b.longBlocks * (b.shortData + 1 + b.ecPerBlock);
            if (total != totalCodewords(v)) return false;
            if (b.shortData + 1 + b.ecPerBlock > QrEncoder::kMaxBlockCodewords) return false;
        }
    }
    return true;
}
static_assert(tablesAgree(), "block table and codeword counts disagree");
static_assert(totalCodewords(40) == QrEncoder::kMaxCodewords, "version 40 codewords");
static_assert(dataCodewordCount(40, 0) == QrEncoder::kMaxDataCodewords, "40-L data codewords");
static_assert(dataCodewordCount(1, 0) == 19 && dataCodewordCount(1, 3) == 9, "version 1 data codewords");
static_assert(dataCodewordCount(40, 1) == 2334 && dataCodewordCount(40, 2) == 1666 && dataCodewordCount(40, 3) == 1276,
              "version 40 data codewords");

// The ECI mode indicator and the one-byte designator of UTF-8 (ECI 000026).
constexpr unsigned kEciIndicator = 0x7;
constexpr unsigned kEciUtf8 = 26;

// Count indicator lengths by version group (1-9, 10-26, 27-40) and mode.
constexpr int kCountBits[3][4] = {{10, 9, 8, 8}, {12, 11, 16, 10}, {14, 13, 16, 12}};

// Version 0 (choose one) falls in group 0, so the search then starts at version 1.
int groupOf(int v) {
    return v >= 27 ? 2 : (v >= 10 ? 1 : 0);
}
constexpr int kGroupFirst[3] = {1, 10, 27};
constexpr int kGroupLast[3] = {9, 26, 40};

// GF(256) over x^8 + x^4 + x^3 + x^2 + 1 with generator 2; antilog doubled so sums of two logs need
// no reduction.
struct GaloisTables {
    // antilog[i] is 2 to the power i and log[v] is the i with that value; log[0] is never set and
    // stays 0.
    uint8_t antilog[512];
    uint8_t log[256];
};

constexpr GaloisTables makeGalois() {
    GaloisTables t{};
    int value = 1;
    for (int i = 0; i < 255; ++i) {
        t.antilog[i] = static_cast<uint8_t>(value);
        t.antilog[i + 255] = static_cast<uint8_t>(value);
        t.log[value] = static_cast<uint8_t>(i);
        value <<= 1;
        // Multiplying by 2: shift, and reduce by the field polynomial when bit 8 comes out.
        if (value & 0x100) value ^= 0x11D;
    }
    // Indices up to 508 (two logs of at most 254) are read; the last two slots continue the
    // period.
    t.antilog[510] = t.antilog[0];
    t.antilog[511] = t.antilog[1];
    return t;
}
constexpr GaloisTables kGalois = makeGalois();

// Generator polynomials (x - a^0)...(x - a^(n-1)) for n = 0..30, as exponents of the n coefficients
// after the leading 1, highest power first.
struct Generators {
    uint8_t exponent[31][30];
};

constexpr Generators makeGenerators() {
    Generators g{};
    // Each pass multiplies the polynomial by (x + 2^root), subtraction being XOR in this field, so
    // after n passes c holds n + 1 coefficients.
    for (int n = 1; n <= 30; ++n) {
        // Coefficients as field values, coefficient[0] the leading 1.
        uint8_t c[31] = {1};
        for (int root = 0; root < n; ++root) {
            const uint8_t r = kGalois.antilog[root];
            // Descending k keeps c[k - 1] at its old value while c[k] becomes c[k] + r * c[k - 1].
            for (int k = root + 1; k >= 1; --k) {
                uint8_t product = 0;
                // Field product through logs: antilog of the sum of the two logs.
                if (c[k - 1] != 0 && r != 0) product = kGalois.antilog[kGalois.log[c[k - 1]] + kGalois.log[r]];
                c[k] = static_cast<uint8_t>(c[k] ^ product);
            }
        }
        for (int k = 0; k < n; ++k)
            g.exponent[n][k] = kGalois.log[c[k + 1]];
    }
    return g;
}
constexpr Generators kGenerators = makeGenerators();
// The 7-codeword polynomial of the standard's Annex A.
static_assert(kGenerators.exponent[7][0] == 87 && kGenerators.exponent[7][1] == 229 &&
                  kGenerators.exponent[7][2] == 146 && kGenerators.exponent[7][6] == 21,
              "generator polynomial");

// Rows of the 7 x 7 pattern, leftmost module in bit 6, as placeFinderPattern reads them.
constexpr uint8_t kFinderRows[7] = {0x7F, 0x41, 0x5D, 0x5D, 0x5D, 0x41, 0x7F};
// Rows of the 5 x 5 pattern, leftmost module in bit 4.
constexpr uint8_t kAlignmentRows[5] = {0x1F, 0x11, 0x15, 0x11, 0x1F};

// Module bytes while the symbol is built.
constexpr uint8_t kFunction = 0x20;
// Dark colour of a function module; it is set only together with kFunction.
constexpr uint8_t kFunctionDark = 0x10;
// The unmasked data bit from placeData; it stays so that every mask can be tried from it.
constexpr uint8_t kDataBit = 0x02;
// The masked colour of a data module, rewritten by each applyMask.
constexpr uint8_t kFinal = 0x01;
// A module ends dark when either colour bit is set; maskPenalty reads the same two bits.
constexpr uint8_t kDarkBits = kFunctionDark | kFinal;

// ---- Character rules ----

bool isQrNumeric(uint8_t c) {
    return c >= '0' && c <= '9';
}

// Digits are left out: classOf tests numeric first, and qrAlphanumericValue still maps them for
// merged runs.
bool isQrAlphanumeric(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || c == ' ' || c == '$' || c == '%' || c == '*' || c == '+' || c == '-' ||
           c == '.' || c == '/' || c == ':';
}

// Digits give 0-9, letters 10-35, the nine symbols 36-44; callers pass only characters of
// alphanumeric runs, where ':' is the one reaching the default.
int qrAlphanumericValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    switch (c) {
    case ' ': return 36;
    case '$': return 37;
    case '%': return 38;
    case '*': return 39;
    case '+': return 40;
    case '-': return 41;
    case '.': return 42;
    case '/': return 43;
    default: return 44;
    }
}

// Lead byte 0x81-0x9F or 0xE0-0xEB with a trail byte of at least 0x40; the last lead of each range
// has a lower trail limit.
bool isShiftJisKanji(uint8_t c, uint8_t t) {
    if (!((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEB))) return false;
    if (t < 0x40) return false;
    if (c == 0x9F && t > 0xFC) return false;
    if (c == 0xEB && t > 0xBF) return false;
    return true;
}

// The pair's offset from the start of its range, then high byte times 0xC0 plus low byte: 0x935F
// gives 0x121F, so 18 * 192 + 31 = 3487, a 13-bit value. Offsets past 0x1EBC are taken from 0xC140
// instead, so 0xE040 gives 0x1F00 and 31 * 192 = 5952.
unsigned qrKanjiValue(uint8_t c, uint8_t t) {
    const int w = 256 * c + t;
    int d = w - 0x8140;
    if (d < 0 || d > 0x1EBC) d = w - 0xC140;
    return static_cast<unsigned>((d >> 8) * 0xC0 + (d & 0xFF));
}

// Pairs may overlap and may start at any byte; encodeData uses this to set utf8Designated.
bool hasKanjiPair(const uint8_t* text, int length) {
    for (int i = 0; i + 1 < length; ++i)
        if (isShiftJisKanji(text[i], text[i + 1])) return true;
    return false;
}

// With kanji off no pair counts as Kanji, so the text splits only into numeric, alphanumeric and
// byte runs.
int classOf(const uint8_t* text, int length, int i, bool kanji) {
    if (kanji && i + 1 < length && isShiftJisKanji(text[i], text[i + 1])) return QrEncoder::Kanji;
    if (isQrNumeric(text[i])) return QrEncoder::Numeric;
    if (isQrAlphanumeric(text[i])) return QrEncoder::Alphanumeric;
    return QrEncoder::Byte;
}

// ---- Mask penalty ----

constexpr int kRunPenaltyBase = 2;    // a run of n >= 5 adds n - 2
constexpr int kBlockPenalty = 3;      // each 2 x 2 square of one colour
constexpr int kFinderPenalty = 40;    // each finder-like pattern
constexpr int kBalancePenalty = 10;   // per 5 % away from half dark

// One row or column of the symbol as bits, module i at bit i % 64 of word i / 64 (1 dark); bits past
// the symbol are 0, so shifts bring in light modules from outside.
struct LineBits {
    // Three words hold 192 modules, more than the 4 * 40 + 17 = 177 of the largest symbol.
    uint64_t w[3];
};

// Bit count without relying on a popcount instruction being enabled.
int bitCount(uint64_t v) {
    // Pairwise sums into 2-bit, then 4-bit, then byte counts; the multiply adds the eight bytes
    // into the top one.
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((v * 0x0101010101010101ull) >> 56);
}

// Index of the lowest set bit of a non-zero word.
int lowestBit(uint64_t v) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(v);
#else
    // v & (~v + 1) keeps only the lowest set bit and minus one sets the bits below it: 0b1000
    // gives 0b0111, count 3.
    return bitCount((v & (~v + 1)) - 1);
#endif
}

// After the shift bit x holds module x + 1, which is how x + 1 neighbours are compared; the top
// bit becomes 0, light.
LineBits shiftDown(const LineBits& b) { // bit i takes bit i + 1
    return {{(b.w[0] >> 1) | (b.w[1] << 63), (b.w[1] >> 1) | (b.w[2] << 63), b.w[2] >> 1}};
}

// E.g. count 100: word 0 all ones, word 1 its low 36 bits, word 2 zero.
LineBits firstBits(int count) { // bits 0 .. count - 1
    LineBits m{};
    for (int k = 0; k < 3; ++k) {
        const int inWord = count - 64 * k;
        m.w[k] = inWord >= 64 ? ~0ull : (inWord <= 0 ? 0 : (1ull << inWord) - 1);
    }
    return m;
}

// Runs and finder-like patterns of one line. Run boundaries are found from the bit transitions, so the
// work follows the number of runs rather than branching on every module.
int linePenalty(const LineBits& line, int size, int words, const LineBits& inside) {
    // A line of size modules has at most size runs.
    int lengths[QrEncoder::kMaxSymbolSize];
    int runs = 0;
    int start = 0;
    uint64_t carry = 0;
    for (int k = 0; k < words; ++k) {
        // Bit i set where module i differs from module i - 1 (i >= 1, inside the line).
        uint64_t changes = (line.w[k] ^ ((line.w[k] << 1) | carry)) & inside.w[k];
        // The top module of this word is the predecessor of the next word's bit 0.
        carry = line.w[k] >> 63;
        // Module 0 has no predecessor, so it starts a run but ends none.
        if (k == 0) changes &= ~1ull;
        while (changes) {
            const int position = 64 * k + lowestBit(changes);
            // Each transition closes the run that began at start.
            lengths[runs++] = position - start;
            start = position;
            changes &= changes - 1;
        }
    }
    // The last run ends at the line's end, not at a transition.
    lengths[runs++] = size - start;

    int penalty = 0;
    for (int r = 0; r < runs; ++r)
        penalty += lengths[r] >= 5 ? lengths[r] - kRunPenaltyBase : 0;
    // Dark runs are the even ones when the line starts dark, else the odd ones. A pattern is the
    // dark-light runs 1 1 3 1 1 with four light modules (or the edge) before or after it.
    for (int r = (line.w[0] & 1) ? 0 : 1; r + 4 < runs; r += 2) {
        const bool shape = (lengths[r] == 1) & (lengths[r + 1] == 1) & (lengths[r + 2] == 3) &
                           (lengths[r + 3] == 1) & (lengths[r + 4] == 1);
        if (!shape) continue;
        // r <= 1: the pattern starts at the edge, or after the line's first run, which reaches the
        // edge.
        const bool lightBefore = r <= 1 || lengths[r - 1] >= 4;
        // Likewise after it: run r + 5 is the last run, or no run follows.
        const bool lightAfter = r + 6 >= runs || lengths[r + 5] >= 4;
        // Counted once even when light lies on both sides.
        if (lightBefore || lightAfter) penalty += kFinderPenalty;
    }
    return penalty;
}

} // namespace

// Bits of one segment: 4-bit mode indicator, count indicator of the group, then payload. Numeric
// takes 10 bits per three digits and 4 or 7 for one or two left over, so 8 digits in group 0 cost
// 14 + 20 + 7 = 41. Alphanumeric takes 11 per pair and 6 for an odd one; Kanji counts are bytes,
// 13 bits per two-byte character.
int QrEncoder::segmentBitCost(int mode, int count, int group) {
    const int header = 4 + kCountBits[group][mode];
    switch (mode) {
    case Numeric: {
        static constexpr int kTail[3] = {0, 4, 7};
        return header + 10 * (count / 3) + kTail[count % 3];
    }
    case Alphanumeric: return header + 11 * (count / 2) + 6 * (count % 2);
    case Byte: return header + 8 * count;
    default: return header + 13 * (count / 2);
    }
}

bool QrEncoder::encodeData(int requestedLevel, int requestedVersion, bool autoExtent, int requestedMask,
                           const char* text, int length) {
    // Level 0-3, version 0 (choose) to 40, mask -1 (choose by penalty) to 7.
    if (requestedLevel < 0 || requestedLevel > 3 || requestedVersion < 0 || requestedVersion > 40 ||
        requestedMask < -1 || requestedMask > 7 || text == nullptr)
        return false;
    // Nothing longer than the numeric capacity of 40-L fits; such texts are not even scanned.
    if (length <= 0) length = static_cast<int>(strnlen(text, kMaxTextBytes + 1));
    if (length <= 0 || length > kMaxTextBytes) return false;
    // Set before the search, which reads it for the capacities.
    level = requestedLevel;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    // In UTF-8, byte pairs that look like Shift-JIS Kanji are no characters: as Kanji a reader shows
    // other ones, and unmarked bytes let readers guess Shift-JIS. Other texts keep their symbols.
    utf8Designated = hasKanjiPair(bytes, length) && IsUtf8(text, static_cast<size_t>(length));
    // The bit stream left in dataCodewords was written for the group of the version returned.
    const int fitting = findMinVersion(requestedVersion, bytes, length);
    if (fitting == 0) return false;
    // A smaller requested version is raised only with autoExtent. A larger one is kept: the search
    // began in its group, so the fitting version then lies in that same group and the stream's
    // count indicators match it.
    if (requestedVersion == 0 || requestedVersion < fitting) {
        if (requestedVersion != 0 && !autoExtent) return false;
        version = fitting;
    } else {
        version = requestedVersion;
    }
    // Padded data, then interleaved codewords, then modules, each from what the step before left.
    addTerminatorAndPadding();
    computeCodewords();
    formatModules(requestedMask);
    return true;
}

// Segment costs depend on the group's count lengths, so each group splits again; the first group
// whose stream fits one of its versions wins, with the smallest such version. 0 when none fits.
int QrEncoder::findMinVersion(int requestedVersion, const uint8_t* text, int length) {
    for (int group = groupOf(requestedVersion); group < 3; ++group) {
        if (!splitSegments(text, length, group)) continue;
        // Bits rounded up to whole codewords: 41 bits need 6.
        const int needed = (dataBitCount + 7) / 8;
        for (int v = kGroupFirst[group]; v <= kGroupLast[group]; ++v)
            if (dataCodewordCount(v, level) >= needed) return v;
    }
    return 0;
}

// False when there are more runs than kMaxSegments or the stream passes kMaxDataBits; classify
// does not depend on the group, so too many runs fail every group.
bool QrEncoder::splitSegments(const uint8_t* text, int length, int group) {
    if (!classify(text, length)) return false;
    mergeNumericAlphanumeric(group);
    mergeIntoBytes(group);
    return writeBitStream(text, group);
}

// Greedy runs of one class, a Kanji character taking two bytes; lengths are bytes, so three Kanji
// characters make a run of 6.
bool QrEncoder::classify(const uint8_t* text, int length) {
    runCount = 0;
    for (int i = 0; i < length;) {
        const int mode = classOf(text, length, i, !utf8Designated);
        const int width = mode == Kanji ? 2 : 1;
        if (runCount > 0 && runModes[runCount - 1] == mode) {
            runLengths[runCount - 1] += width;
        } else {
            if (runCount == kMaxSegments) return false;
            runModes[runCount] = static_cast<uint8_t>(mode);
            runLengths[runCount] = width;
            ++runCount;
        }
        i += width;
    }
    return true;
}

// Shifts the later runs down one place, keeping their order.
void QrEncoder::removeSegment(int index) {
    const int after = runCount - index - 1;
    std::memmove(runModes + index, runModes + index + 1, static_cast<size_t>(after));
    std::memmove(runLengths + index, runLengths + index + 1, static_cast<size_t>(after) * sizeof(int));
    --runCount;
}

// Where a numeric and an alphanumeric run meet and one alphanumeric segment costs fewer bits than
// the two, either the pair becomes one alphanumeric run or one of its runs joins a neighbouring
// byte run, as the costs below decide.
void QrEncoder::mergeNumericAlphanumeric(int group) {
    auto isByte = [this](int index) { return index >= 0 && index < runCount && runModes[index] == Byte; };
    int i = 0;
    while (i < runCount - 1) {
        const int a = runModes[i], b = runModes[i + 1];
        const bool mixed = (a == Numeric && b == Alphanumeric) || (a == Alphanumeric && b == Numeric);
        if (!mixed) {
            ++i;
            continue;
        }
        const int together = runLengths[i] + runLengths[i + 1];
        const int merged = segmentBitCost(Alphanumeric, together, group);
        if (segmentCost(i, group) + segmentCost(i + 1, group) <= merged) {
            ++i;
            continue;
        }
        // u and w are the costs of the two byte options, 0 when not taken; a real cost always
        // includes a header, so it is never 0.
        int u = 0, w = 0;
        // u: run i joins the byte run before while run i + 1 stays; taken when no dearer than that
        // byte run plus the merged alphanumeric segment.
        if (isByte(i - 1)) {
            const int joined = segmentCost(i + 1, group) + segmentBitCost(Byte, runLengths[i - 1] + runLengths[i], group);
            if (joined <= segmentCost(i - 1, group) + merged) u = joined;
        }
        // w: the same with run i + 1 joining the byte run after it.
        if (isByte(i + 2)) {
            const int joined = segmentCost(i, group) + segmentBitCost(Byte, runLengths[i + 1] + runLengths[i + 2], group);
            if (joined <= segmentCost(i + 2, group) + merged) w = joined;
        }
        if (u == 0 && w == 0) {
            // A following alphanumeric run is absorbed first, then the pair becomes one
            // alphanumeric run, then a preceding alphanumeric run takes it in.
            if (i + 2 < runCount && runModes[i + 2] == Alphanumeric) {
                runLengths[i + 1] += runLengths[i + 2];
                removeSegment(i + 2);
            }
            runModes[i] = Alphanumeric;
            runLengths[i] += runLengths[i + 1];
            removeSegment(i + 1);
            if (i > 0 && runModes[i - 1] == Alphanumeric) {
                runLengths[i - 1] += runLengths[i];
                removeSegment(i);
            }
        } else if (w != 0 && (u == 0 || w <= u)) {
            runModes[i + 1] = Byte;
            runLengths[i + 1] += runLengths[i + 2];
            removeSegment(i + 2);
        } else {
            runLengths[i - 1] += runLengths[i];
            removeSegment(i);
        }
    }
}

// Folds two adjacent runs into one byte run wherever that costs fewer bits than the two; a byte
// run beside the pair joins as well and saves its header, so each such header comes off the merged
// cost.
void QrEncoder::mergeIntoBytes(int group) {
    const int header = 4 + kCountBits[group][Byte];
    auto isByte = [this](int index) { return index >= 0 && index < runCount && runModes[index] == Byte; };
    int p = 0;
    while (p < runCount - 1) {
        int together = segmentBitCost(Byte, runLengths[p] + runLengths[p + 1], group);
        if (isByte(p - 1)) together -= header;
        if (isByte(p + 2)) together -= header;
        // Only strictly cheaper merges happen; equal costs keep the runs apart.
        if (together >= segmentCost(p, group) + segmentCost(p + 1, group)) {
            ++p;
            continue;
        }
        if (isByte(p - 1)) {
            runLengths[p - 1] += runLengths[p];
            removeSegment(p);
            // p now indexes the merged byte run.
            --p;
        }
        if (isByte(p + 2)) {
            runLengths[p + 1] += runLengths[p + 2];
            removeSegment(p + 2);
        }
        runModes[p] = Byte;
        runLengths[p] += runLengths[p + 1];
        removeSegment(p + 1);
        // Step back so that the new byte run is weighed against its predecessor.
        if (p > 0) --p;
    }
}

// Writes bitCount bits of value, highest first, from position (bit 0 is the top bit of codeword 0)
// and gives the position after them; bits are only ORed in, so the buffer must start zeroed. -1
// when they would pass kMaxDataBits, and a -1 position fails again, so one failure carries through
// a chain of calls. E.g. putBits(0, 0x4, 4) makes codeword 0 0x40 and returns 4.
int QrEncoder::putBits(int position, unsigned value, int bitCount) {
    if (position < 0 || position + bitCount > kMaxDataBits) return -1;
    for (int bit = bitCount - 1; bit >= 0; --bit, ++position)
        if ((value >> bit) & 1u) dataCodewords[position >> 3] |= static_cast<uint8_t>(0x80u >> (position & 7));
    return position;
}

bool QrEncoder::writeBitStream(const uint8_t* text, int group) {
    // Zeroed because putBits only sets bits; the zeros past dataBitCount later serve as the
    // terminator too.
    std::memset(dataCodewords, 0, sizeof dataCodewords);
    static constexpr unsigned kIndicator[4] = {0x1, 0x2, 0x4, 0x8};
    int position = 0;
    // The 4 + 8 header bits are not part of any segment cost, but dataBitCount includes them.
    if (utf8Designated) {
        position = putBits(position, kEciIndicator, 4);
        position = putBits(position, kEciUtf8, 8);
    }
    const uint8_t* p = text;
    for (int s = 0; s < runCount && position >= 0; ++s) {
        const int mode = runModes[s];
        const int n = runLengths[s];
        position = putBits(position, kIndicator[mode], 4);
        // Kanji counts characters, two bytes each.
        position = putBits(position, static_cast<unsigned>(mode == Kanji ? n / 2 : n), kCountBits[group][mode]);
        int k = 0;
        switch (mode) {
        case Numeric:
            for (; k + 3 <= n; k += 3)
                position = putBits(position, static_cast<unsigned>((p[k] - '0') * 100 + (p[k + 1] - '0') * 10 + (p[k + 2] - '0')), 10);
            if (n - k == 2) position = putBits(position, static_cast<unsigned>((p[k] - '0') * 10 + (p[k + 1] - '0')), 7);
            if (n - k == 1) position = putBits(position, static_cast<unsigned>(p[k] - '0'), 4);
            break;
        case Alphanumeric:
            for (; k + 2 <= n; k += 2)
                position = putBits(position, static_cast<unsigned>(45 * qrAlphanumericValue(p[k]) + qrAlphanumericValue(p[k + 1])), 11);
            if (k < n) position = putBits(position, static_cast<unsigned>(qrAlphanumericValue(p[k])), 6);
            break;
        case Byte:
            for (; k < n; ++k)
                position = putBits(position, p[k], 8);
            break;
        default:
            for (; k + 2 <= n; k += 2)
                position = putBits(position, qrKanjiValue(p[k], p[k + 1]), 13);
            break;
        }
        // Runs cover the text in order, so p moves on by the run's byte length.
        p += n;
    }
    // -1 on overflow, and findMinVersion then tries the next group.
    dataBitCount = position;
    return position >= 0;
}

// Up to four terminator zero bits, then pad codewords 0xEC and 0x11 in turn from the next whole
// codeword to the level's capacity. E.g. 41 bits with capacity 19: room 111, bits 45, and
// codewords 6 to 18 are pads starting with 0xEC.
void QrEncoder::addTerminatorAndPadding() {
    const int capacity = dataCodewordCount(version, level);
    const int room = 8 * capacity - dataBitCount;
    // Terminator: up to four 0 bits; the buffer is already 0 there.
    const int bits = dataBitCount + (room > 4 ? 4 : room);
    for (int k = (bits + 7) / 8, pad = 0; k < capacity; ++k, ++pad)
        dataCodewords[k] = (pad & 1) ? 0x11 : 0xEC;
}

// Long division of the block by the generator, in place: blockWork holds the data and then zeros,
// and each nonzero leading codeword times the generator is XORed into the next eccCount bytes, its
// leading 1 cancelling that codeword unwritten. Log sums reach at most 254 + 254 = 508, inside the
// doubled antilog table. The remainder is the block's correction codewords.
void QrEncoder::computeEcc(int dataCount, int eccCount) {
    const uint8_t* g = kGenerators.exponent[eccCount];
    for (int i = 0; i < dataCount; ++i) {
        const uint8_t lead = blockWork[i];
        if (lead == 0) continue;
        const int a = kGalois.log[lead];
        uint8_t* rest = blockWork + i + 1;
        for (int k = 0; k < eccCount; ++k)
            rest[k] ^= kGalois.antilog[g[k] + a];
    }
    // The remainder sits after the data; move it to the start, highest power first.
    std::memmove(blockWork, blockWork + dataCount, static_cast<size_t>(eccCount));
}

// Cuts the padded data into blocks, short ones first, and interleaves: data codeword k of block j
// goes to j + k * e, so every block's first codeword comes first. A long block's extra codeword
// follows all shared columns, at s * e plus its index among long blocks; correction codewords
// interleave the same way after all d data codewords. E.g. with e = 4, the last two long, and s =
// 15, the last block's sixteenth codeword lands at 61.
void QrEncoder::computeCodewords() {
    const QrBlocks& b = kVersions[version].blocks[level];
    const int s = b.shortData;
    const int e = b.shortBlocks + b.longBlocks;
    const int ecc = b.ecPerBlock;
    const int d = dataCodewordCount(version, level);
    const uint8_t* data = dataCodewords;
    for (int j = 0; j < e; ++j) {
        const bool isLong = j >= b.shortBlocks;
        const int count = s + (isLong ? 1 : 0);
        for (int k = 0; k < s; ++k)
            codewords[j + k * e] = data[k];
        if (isLong) codewords[s * e + (j - b.shortBlocks)] = data[s];
        // Cleared so that the tail the division reads is zero and no earlier block's remainder is
        // left.
        std::memset(blockWork, 0, sizeof blockWork);
        std::memcpy(blockWork, data, static_cast<size_t>(count));
        computeEcc(count, ecc);
        for (int k = 0; k < ecc; ++k)
            codewords[d + j + k * e] = blockWork[k];
        data += count;
    }
    // Data and correction together; placeData places this many codewords.
    codewordCount = totalCodewords(version);
}

// x is the column and y the row, as in all of modules[x][y]; (x, y) is the top-left corner.
void QrEncoder::placeFinderPattern(int x, int y) {
    for (int dy = 0; dy < 7; ++dy)
        for (int dx = 0; dx < 7; ++dx)
            modules[x + dx][y + dy] =
                static_cast<uint8_t>(kFunction | (((kFinderRows[dy] >> (6 - dx)) & 1) ? kFunctionDark : 0));
}

// (x, y) is the centre.
void QrEncoder::placeAlignmentPattern(int x, int y) {
    for (int dy = 0; dy < 5; ++dy)
        for (int dx = 0; dx < 5; ++dx)
            modules[x - 2 + dx][y - 2 + dy] =
                static_cast<uint8_t>(kFunction | (((kAlignmentRows[dy] >> (4 - dx)) & 1) ? kFunctionDark : 0));
}

// The six version bits followed by the 12-bit remainder of dividing them, shifted by 12, by the
// constant over GF(2): 18 bits. Bit k goes to column k / 3, row size - 11 + k % 3 in the
// bottom-left block, and transposed into the top-right one.
void QrEncoder::placeVersionInfo() {
    int remainder = version << 12;
    for (int bit = 17; bit >= 12; --bit)
        if (remainder & (1 << bit)) remainder ^= 0x1F25 << (bit - 12);
    const int word = (version << 12) | remainder;
    for (int k = 0; k < 18; ++k) {
        const uint8_t value = static_cast<uint8_t>(kFunction | (((word >> k) & 1) ? kFunctionDark : 0));
        modules[k / 3][symbolSize - 11 + k % 3] = value;
        modules[symbolSize - 11 + k % 3][k / 3] = value;
    }
}

// Finders, then separators and the reserved format areas, then version blocks and alignment
// patterns, then the timing lines. Alignment centres are tested against modules already marked
// kFunction, which drops centres inside a finder's area; the timing lines come last, so they take
// no part in that test and overwrite row and column 6 between the finders.
void QrEncoder::placeFunctionPatterns() {
    const int n = symbolSize;
    placeFinderPattern(0, 0);
    placeFinderPattern(n - 7, 0);
    placeFinderPattern(0, n - 7);
    // Separators, then the format areas, all light for now.
    for (int k = 0; k < 8; ++k) {
        modules[7][k] = modules[k][7] = kFunction;
        modules[n - 8][k] = modules[n - 8 + k][7] = kFunction;
        modules[7][n - 8 + k] = modules[k][n - 8] = kFunction;
    }
    for (int k = 0; k < 9; ++k)
        modules[8][k] = modules[k][8] = kFunction;
    for (int k = 0; k < 8; ++k)
        modules[8][n - 8 + k] = modules[n - 8 + k][8] = kFunction;
    if (version >= 7) placeVersionInfo();
    const QrVersion& entry = kVersions[version];
    for (int a = 0; a < entry.alignCount; ++a) {
        const int p = entry.align[a];
        // Centres on the timing lines, (p, 6) and (6, p); 6 itself is not in the list.
        if (!(modules[p][6] & kFunction)) placeAlignmentPattern(p, 6);
        if (!(modules[6][p] & kFunction)) placeAlignmentPattern(6, p);
        for (int b = 0; b < entry.alignCount; ++b) {
            const int q = entry.align[b];
            if (!(modules[p][q] & kFunction)) placeAlignmentPattern(p, q);
        }
    }
    // Dark where k is even, from 8 to size - 9, between the separators.
    for (int k = 8; k <= n - 9; ++k) {
        const uint8_t value = static_cast<uint8_t>(kFunction | ((k & 1) ? 0 : kFunctionDark));
        modules[k][6] = value;
        modules[6][k] = value;
    }
}

// Fills every non-function module with the codeword bits, top bit first, in two-column strips from
// the right edge, starting at the bottom-right corner; within a strip the right column comes
// first. Modules past the last codeword's bits get no data bit.
void QrEncoder::placeData() {
    const int n = symbolSize;
    const int totalBits = codewordCount * 8;
    int bit = 0;
    for (int right = n - 1; right >= 1; right -= 2) {
        // Column 6 is the vertical timing line; from there on the strips sit one column further
        // left.
        if (right == 6) right = 5;
        // The first strip (right = 4v + 16) goes up and the strips alternate from there; the test
        // keeps alternating after the shift at column 6, too.
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < n; ++step) {
            const int y = upward ? n - 1 - step : step;
            for (int x = right; x >= right - 1; --x) {
                uint8_t& module = modules[x][y];
                if (module & kFunction) continue;
                if (bit < totalBits && ((codewords[bit >> 3] >> (7 - (bit & 7))) & 1)) module |= kDataBit;
                ++bit;
            }
        }
    }
}

namespace {

// Mask condition m at row i, column j.
constexpr bool maskFlips(int m, int i, int j) {
    switch (m) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

// Every condition repeats every 12 columns; the table holds, for each mask and column j % 12, the
// condition of every row i, [m][j][i].
constexpr int kMaskPeriod = 12;
struct MaskPatterns {
    uint8_t flip[8][kMaskPeriod][QrEncoder::kMaxSymbolSize];
};

constexpr MaskPatterns makeMaskPatterns() {
    MaskPatterns p{};
    for (int m = 0; m < 8; ++m)
        for (int j = 0; j < kMaskPeriod; ++j)
            for (int i = 0; i < QrEncoder::kMaxSymbolSize; ++i)
                p.flip[m][j][i] = maskFlips(m, i, j) ? 1 : 0;
    return p;
}
constexpr MaskPatterns kMaskPatterns = makeMaskPatterns();
static_assert(maskFlips(5, 14, 25) == (kMaskPatterns.flip[5][25 % 12][14] != 0), "mask period");
static_assert(maskFlips(4, 17, 23) == (kMaskPatterns.flip[4][23 % 12][17] != 0), "mask period");

} // namespace

// Sets each data module's final bit to its data bit XOR mask m and leaves function modules alone;
// because it starts from the data bit each time, masks can be tried one after another without
// rebuilding.
void QrEncoder::applyMask(int maskNumber) {
    const int n = symbolSize;
    for (int j = 0; j < n; ++j) {
        uint8_t* column = modules[j];
        const uint8_t* flips = kMaskPatterns.flip[maskNumber][j % kMaskPeriod];
        for (int i = 0; i < n; ++i) {
            // Final bit = data bit XOR the condition, in data modules only; the data bit stays for the
            // next mask. Without branches, so that the loop runs several modules at a time.
            const uint8_t module = column[i];
            // Bit 0 of module ^ (module >> 1) is the current final bit XOR the data bit; XOR flip
            // gives what must change, cleared in function modules by bit 5. Data bit 1 with flip 0
            // makes the final bit 1, with flip 1 makes it 0.
            const uint8_t change = static_cast<uint8_t>((module ^ (module >> 1) ^ flips[i]) & ~(module >> 5) & kFinal);
            column[i] = static_cast<uint8_t>(module ^ change);
        }
    }
}

// Two level bits and the three mask bits, then the 10-bit remainder of dividing them, shifted by
// 10, by the constant over GF(2); the 15 bits are then XORed with the fixed constant. One copy
// wraps the top-left finder; the other is split between row 8 at the top-right (bits 0-7) and
// column 8 at the bottom-left (bits 8-14).
void QrEncoder::placeFormatInfo(int maskNumber) {
    static constexpr int kLevelBits[4] = {1, 0, 3, 2}; // L 01, M 00, Q 11, H 10
    const int data = (kLevelBits[level] << 3) | maskNumber;
    int remainder = data << 10;
    for (int bit = 14; bit >= 10; --bit)
        if (remainder & (1 << bit)) remainder ^= 0x537 << (bit - 10);
    const int word = ((data << 10) | remainder) ^ 0x5412;
    const int n = symbolSize;
    auto set = [this, word](int x, int y, int k) {
        modules[x][y] = static_cast<uint8_t>(kFunction | (((word >> k) & 1) ? kFunctionDark : 0));
    };
    // Column 8, rows 0-5; row 6 is the timing line.
    for (int k = 0; k <= 5; ++k)
        set(8, k, k);
    set(8, 7, 6);
    set(8, 8, 7);
    set(7, 8, 8);
    // Row 8, columns 5 down to 0, passing over column 6.
    for (int k = 9; k <= 14; ++k)
        set(14 - k, 8, k);
    for (int k = 0; k <= 7; ++k)
        set(n - 1 - k, 8, k);
    for (int k = 8; k <= 14; ++k)
        set(8, n - 15 + k, k);
    // Set dark by every call, whatever the format bits.
    modules[8][n - 8] = kFunction | kFunctionDark;
}

// Run, finder-like, 2 x 2 and balance penalties of the symbol as it stands, read from the two dark
// bits.
int QrEncoder::maskPenalty() const {
    const int n = symbolSize;
    LineBits columns[kMaxSymbolSize];
    LineBits rows[kMaxSymbolSize];
    // Only the first n lines are used, so only they are cleared.
    std::memset(columns, 0, sizeof(LineBits) * static_cast<size_t>(n));
    std::memset(rows, 0, sizeof(LineBits) * static_cast<size_t>(n));
    for (int x = 0; x < n; ++x) {
        const uint8_t* column = modules[x];
        // Column x is bit x of every row.
        const uint64_t rowBit = 1ull << (x & 63);
        const int rowWord = x >> 6;
        for (int y = 0; y < n; y += 8) {
            // Eight modules at once: each byte becomes 0 or 1, then the bytes are packed into bits.
            uint64_t chunk = 0;
            // A column's last chunk copies fewer bytes; the rest stay 0, light.
            std::memcpy(&chunk, column + y, static_cast<size_t>(n - y < 8 ? n - y : 8));
            // Bit 0 of each byte: kFinal, or kFunctionDark brought down from bit 4.
            const uint64_t darkBytes = (chunk | (chunk >> 4)) & 0x0101010101010101ull;
            // The multiply gathers the low bit of byte k into bit 56 + k, so bit k of packed is
            // module y + k.
            const uint64_t packed = (darkBytes * 0x0102040810204080ull) >> 56;
            columns[x].w[y >> 6] |= packed << (y & 63);
            // Transposes: module y + k of column x becomes module x of row y + k.
            for (int k = 0; k < 8 && y + k < n; ++k)
                rows[y + k].w[rowWord] |= ((packed >> k) & 1) ? rowBit : 0;
        }
    }
    const LineBits inside = firstBits(n);
    const int words = (n + 63) / 64; // the rest stay 0
    int penalty = 0;
    int darkCount = 0;
    for (int k = 0; k < n; ++k) {
        penalty += linePenalty(columns[k], n, words, inside);
        penalty += linePenalty(rows[k], n, words, inside);
        // Dark modules counted once, from the rows.
        for (int w = 0; w < words; ++w)
            darkCount += bitCount(rows[k].w[w]);
    }
    // 2 x 2 squares: rows y and y + 1 agree at x and x + 1, and row y agrees with itself across them.
    const LineBits pairs = firstBits(n - 1);
    int blocks = 0;
    for (int y = 0; y + 1 < n; ++y) {
        const LineBits& a = rows[y];
        LineBits same, across;
        for (int k = 0; k < 3; ++k)
            same.w[k] = ~(a.w[k] ^ rows[y + 1].w[k]);
        const LineBits sameNext = shiftDown(same);
        const LineBits aNext = shiftDown(a);
        for (int k = 0; k < words; ++k) {
            // pairs drops x = n - 1, whose right neighbour lies outside.
            across.w[k] = same.w[k] & sameNext.w[k] & ~(a.w[k] ^ aNext.w[k]) & pairs.w[k];
            blocks += bitCount(across.w[k]);
        }
    }
    penalty += kBlockPenalty * blocks;
    const int total = n * n;
    // Truncated percent, then whole 5-point steps: 441 modules with 260 dark give 181 light, 41 %,
    // |50 - 41| / 5 = 1, so 10.
    const int lightPercent = 100 * (total - darkCount) / total;
    penalty += kBalancePenalty * (std::abs(50 - lightPercent) / 5);
    return penalty;
}

// Size 4v + 17 (21 for version 1, 177 for 40). With no mask given it tries all eight, each with
// its own format information since that counts in the penalty, and keeps the first lowest, so ties
// go to the lower mask. The chosen mask is applied again because modules hold the last one tried.
// At the end each module is 1 dark or 0 light, with the build bits gone.
void QrEncoder::formatModules(int requestedMask) {
    symbolSize = 4 * version + 17;
    // placeData ORs kDataBit in, so the square must start at zero.
    for (int x = 0; x < symbolSize; ++x)
        std::memset(modules[x], 0, static_cast<size_t>(symbolSize));
    placeFunctionPatterns();
    placeData();
    int chosen = requestedMask;
    if (chosen < 0) {
        int best = 0;
        for (int m = 0; m < 8; ++m) {
            applyMask(m);
            placeFormatInfo(m);
            const int penalty = maskPenalty();
            if (m == 0 || penalty < best) {
                best = penalty;
                chosen = m;
            }
        }
    }
    applyMask(chosen);
    placeFormatInfo(chosen);
    mask = chosen;
    const int n = symbolSize;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            modules[x][y] = (modules[x][y] & kDarkBits) ? 1 : 0;
}
