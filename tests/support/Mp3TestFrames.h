#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// MPEG audio frames for tests: a 4-byte frame header followed by filler that holds no sync byte, so
// that a file of such frames has a known playing time. The header's second and third bytes and the
// frame's size (header included) are the caller's, taken from the MPEG tables.
inline std::string mp3Frame(uint8_t versionLayer, uint8_t rateSampleRatePadding, size_t frameBytes) {
    std::string frame(frameBytes, '\x55');
    frame[0] = '\xFF';
    frame[1] = static_cast<char>(versionLayer);
    frame[2] = static_cast<char>(rateSampleRatePadding);
    frame[3] = '\xC4';
    return frame;
}

// count frames of MPEG 1 layer III at 128 kbit/s and 44100 Hz: 417 bytes each, 1152 samples.
inline std::string mp3Frames128k(int count) {
    std::string frames;
    for (int i = 0; i < count; ++i)
        frames += mp3Frame(0xFB, 0x90, 417);
    return frames;
}

constexpr double kMp3Frame128kSeconds = 1152.0 / 44100.0;
