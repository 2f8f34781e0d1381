#pragma once

#include <cstddef>
#include <cstdint>

namespace cocos2d {
namespace experimental {

// The playing time of MPEG audio data (MPEG 1, 2 and 2.5, layers I to III) read from its frame
// headers: the sum of each whole frame's samples over its sample rate. A leading ID3v2 tag is skipped;
// bytes that are no frame header (an ID3v1 tag, damage) are passed over to the next header; a frame
// cut short by the end of the data does not count. Free-format frames have no length in their header
// and are not counted.
class Mp3Frames {
  public:
    // Seconds of audio in the whole frames of data; 0 when it holds none.
    static double duration(const uint8_t* data, size_t size);

  private:
    struct Header {
        uint32_t sampleRate = 0;
        uint32_t samples = 0;    // per frame
        uint32_t frameBytes = 0; // header included
    };
    // The header at data (at least 4 bytes); false when those bytes are no valid frame header.
    static bool readHeader(const uint8_t* data, Header* header);
};

} // namespace experimental
} // namespace cocos2d
