/*
 * Adds up the playing time of MPEG audio data by walking its frame headers. The walk skips any
 * leading ID3v2 tag. It decodes each header into a sample rate, samples per frame and frame
 * length, then jumps one frame at a time, and steps one byte at a time past bytes that are not a
 * header.
 */
#include "audio/Mp3Frames.h"

namespace cocos2d {
namespace experimental {

namespace {

// Bit rates in kbit/s by [MPEG 1 or not][layer I, II, III][index]; index 0 is free format, 15 invalid.
const uint16_t kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};

const uint32_t kMpeg1SampleRates[3] = {44100, 48000, 32000};

// Size of an ID3v2 tag at the start of data (its 10-byte header, the syncsafe size and a footer).
size_t id3v2Size(const uint8_t* data, size_t size) {
    // Short data, or data without the tag mark, means no tag to skip.
    if (size < 10 || data[0] != 'I' || data[1] != 'D' || data[2] != '3') return 0;
    // A size byte with its top bit set is not syncsafe, so the data is treated as untagged.
    if ((data[6] | data[7] | data[8] | data[9]) & 0x80) return 0;
    // Each size byte carries 7 bits: bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, for a tag of 267
    // bytes.
    size_t body = (size_t(data[6]) << 21) | (size_t(data[7]) << 14) | (size_t(data[8]) << 7) | data[9];
    // Bit 0x10 of the flags byte marks a 10-byte footer.
    size_t footer = (data[5] & 0x10) ? 10 : 0;
    return 10 + body + footer;
}

} // namespace

bool Mp3Frames::readHeader(const uint8_t* data, Header* header) {
    // A header starts with 11 set sync bits.
    if (data[0] != 0xFF || (data[1] & 0xE0) != 0xE0) return false;
    const unsigned version = (data[1] >> 3) & 3;   // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
    const unsigned layerBits = (data[1] >> 1) & 3; // 1 layer III, 2 layer II, 3 layer I
    const unsigned rateIndex = data[2] >> 4;
    const unsigned sampleIndex = (data[2] >> 2) & 3;
    const unsigned padding = (data[2] >> 1) & 1;
    // Rejects the reserved version, the reserved layer, free format, the invalid rate index and
    // the reserved sample-rate index.
    if (version == 1 || layerBits == 0 || rateIndex == 0 || rateIndex == 15 || sampleIndex == 3) return false;
    const bool mpeg1 = version == 3;
    const unsigned layer = 4 - layerBits; // 1, 2 or 3
    const uint32_t bitRate = kBitRates[mpeg1 ? 0 : 1][layer - 1][rateIndex] * 1000u;
    uint32_t sampleRate = kMpeg1SampleRates[sampleIndex];
    // MPEG 2 halves the MPEG 1 rate and MPEG 2.5 quarters it, so 44100 becomes 22050 or 11025.
    if (version == 2) sampleRate /= 2;
    if (version == 0) sampleRate /= 4;
    header->sampleRate = sampleRate;
    if (layer == 1) {
        header->samples = 384;
        header->frameBytes = (12 * bitRate / sampleRate + padding) * 4;
    } else {
        // Layer III in MPEG 2 and 2.5 carries half as many samples per frame.
        header->samples = (layer == 3 && !mpeg1) ? 576 : 1152;
        // Integer division truncates: with a bit rate of 128000 and a sample rate of 44100, 144 *
        // 128000 / 44100 gives 417 bytes, plus one for padding.
        header->frameBytes = header->samples / 8 * bitRate / sampleRate + padding;
    }
    return true;
}

double Mp3Frames::duration(const uint8_t* data, size_t size) {
    double seconds = 0;
    size_t pos = id3v2Size(data, size);
    // A header needs 4 bytes, so a shorter tail ends the walk.
    while (pos + 4 <= size) {
        Header header;
        if (!readHeader(data + pos, &header)) {
            // Resynchronises byte by byte after damage or trailing tags.
            ++pos;
            continue;
        }
        // Written as size - pos, which cannot underflow because at least 4 bytes remain; a frame
        // running past the end is not counted.
        if (header.frameBytes > size - pos) break;
        seconds += double(header.samples) / header.sampleRate;
        pos += header.frameBytes;
    }
    return seconds;
}

} // namespace experimental
} // namespace cocos2d
