#pragma once

#include <cstddef>

// Helpers for wide (UTF-16) texts: an MD5 hex digest of the text's ANSI bytes, a byte-substitution
// scrambler with its inverse, and a random-key XOR encoding into hexadecimal digits with its decoder.
// Texts end at their first zero unit; a capacity counts wide characters, terminator included, and a
// result that would not fit is refused with false before anything is written.
class CBraskEncrypt {
  public:
    CBraskEncrypt() = delete;

    // Keys in one cycle of the XOR encoding; encoder and decoder agree on it.
    static constexpr size_t kXorKeys = 4;

    // 32 upper-case hexadecimal digits and a zero into out (33 characters): the MD5 of the text
    // converted to the ANSI code page. A null text digests the empty text. Throws std::runtime_error
    // when the code page has no converter.
    static bool Md5HexW(const char16_t* text, char16_t out[33]);

    // Each byte of the text's units (low byte first) through the scramble or unscramble table, then a
    // zero unit: the text's length plus one characters.
    static bool ScrambleTextW(const char16_t* text, char16_t* out, size_t capacity);
    static bool UnscrambleTextW(const char16_t* text, char16_t* out, size_t capacity);

    // Eight hexadecimal digits per position ("%04X%04X": the key, then the character XOR the key);
    // positions up to the text's length rounded up to kXorKeys, those past the text random. Key 0 is
    // the text's length (at most 0xFFFF), the others are random.
    static bool XorHexEncodeW(const char16_t* text, char16_t* out, size_t capacity);
    // Writes a zero unit first (capacity permitting); false for a text that no encoding gives.
    static bool XorHexDecodeW(const char16_t* text, char16_t* out, size_t capacity);
};
