#pragma once

#include <cstdint>

// QR Code Model 2 encoder (ISO/IEC 18004): versions 1-40, levels L M Q H, numeric, alphanumeric, byte
// and Kanji segments, the ECI header of UTF-8, Reed-Solomon error correction, the eight masks. Every
// buffer is a fixed array sized for version 40, so an encoding never allocates; the object is about
// 52 KB.
class QrEncoder {
  public:
    static constexpr int kMaxSymbolSize = 177;
    static constexpr int kMaxDataCodewords = 2956;
    static constexpr int kMaxCodewords = 3706;
    static constexpr int kMaxBlockCodewords = 153;
    static constexpr int kMaxSegments = 2956;
    static constexpr int kMaxDataBits = kMaxDataCodewords * 8;
    // The most digits a version 40-L symbol holds: no longer text fits in any mode.
    static constexpr int kMaxTextBytes = 7089;

    enum Mode { Numeric = 0, Alphanumeric = 1, Byte = 2, Kanji = 3 };

    // level 0 L, 1 M, 2 Q, 3 H; requestedVersion 0 (smallest that fits) or 1-40; autoExtent lets a
    // larger version than the requested one be used; mask -1 (lowest penalty) or 0-7; length in bytes,
    // or 0 or less for a NUL-terminated text. False for an empty text, arguments out of range, a text
    // whose bytes split into more than kMaxSegments segments, or data that does not fit.
    // A UTF-8 text with byte pairs that read as Shift-JIS Kanji characters goes in byte mode only, after
    // an ECI header naming UTF-8; any other text keeps its Kanji pairs.
    bool encodeData(int level, int requestedVersion, bool autoExtent, int requestedMask, const char* text,
                    int length);

    // The last symbol built by a successful encodeData.
    int getLevel() const { return level; }
    int getVersion() const { return version; }
    int getMask() const { return mask; }
    int getSymbolSize() const { return symbolSize; }
    // x the column from the left, y the row from the top.
    bool isDark(int x, int y) const { return modules[x][y] != 0; }

    // The segments and data bit count of the last encoding's bit stream.
    int getSegmentCount() const { return runCount; }
    int getSegmentMode(int index) const { return runModes[index]; }
    int getSegmentLength(int index) const { return runLengths[index]; }
    int getDataBitCount() const { return dataBitCount; }

    // Bits of a segment of count text bytes in a version group (0: 1-9, 1: 10-26, 2: 27-40).
    static int segmentBitCost(int mode, int count, int group);

  private:
    bool splitSegments(const uint8_t* text, int length, int group);
    bool classify(const uint8_t* text, int length);
    void mergeNumericAlphanumeric(int group);
    void mergeIntoBytes(int group);
    bool writeBitStream(const uint8_t* text, int group);
    int putBits(int position, unsigned value, int bitCount);
    int findMinVersion(int requestedVersion, const uint8_t* text, int length);
    void addTerminatorAndPadding();
    void computeCodewords();
    void computeEcc(int dataCount, int eccCount);
    void formatModules(int requestedMask);
    void placeFunctionPatterns();
    void placeFinderPattern(int x, int y);
    void placeAlignmentPattern(int x, int y);
    void placeVersionInfo();
    void placeFormatInfo(int maskNumber);
    void placeData();
    void applyMask(int maskNumber);
    int maskPenalty() const;

    int segmentCost(int index, int group) const { return segmentBitCost(runModes[index], runLengths[index], group); }
    void removeSegment(int index);

    int level = 0;
    int version = 0;
    int mask = -1;
    int symbolSize = 0;
    uint8_t modules[kMaxSymbolSize][kMaxSymbolSize] = {};
    int dataBitCount = 0;
    uint8_t dataCodewords[kMaxDataCodewords] = {};
    int runCount = 0;
    uint8_t runModes[kMaxSegments] = {};
    int runLengths[kMaxSegments] = {};
    // Such a UTF-8 text (see encodeData): no Kanji segments, the ECI header first.
    bool utf8Designated = false;
    int codewordCount = 0;
    uint8_t codewords[kMaxCodewords] = {};
    uint8_t blockWork[kMaxBlockCodewords] = {};
};
