#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One MD5 computation (RFC 1321).
class Md5Digest {
  public:
    Md5Digest();
    // Digests all bytes of the text, zero bytes included, and finishes.
    explicit Md5Digest(const std::string& text);

    void update(const unsigned char* bytes, std::size_t length);
    // Pads, appends the bit count and fixes the digest; a second call does nothing.
    void finalize();
    // 32 upper-case hexadecimal digits; empty until finished.
    std::string hexDigest() const;

  private:
    bool _finished = false;
    unsigned char _buffer[64] = {};
    uint32_t _count[2] = {0, 0};
    uint32_t _state[4];
    unsigned char _digest[16] = {};
};

// The digest of all bytes of text as 32 upper-case hexadecimal digits.
std::string Md5Hex(const std::string& text);
