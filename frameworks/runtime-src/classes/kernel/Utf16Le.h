#pragma once

#include <cstddef>
#include <string>

// UTF-8 <-> UTF-16LE converted directly, with the results of iconv's conversion for every input: the
// whole output area is zeroed first, whole characters are converted until the input ends, an invalid
// or incomplete sequence comes (overlong forms, surrogates or values beyond U+10FFFF in UTF-8, lone
// surrogates or an odd byte in UTF-16LE), or the next character does not fit; true only when all of
// the input was converted. The message buffer's text fields and the connection key use them.
bool Utf8ToUtf16Le(const char* in, size_t inLen, char* out, size_t outCap);
bool Utf16LeToUtf8(const char* in, size_t inLen, char* out, size_t outCap);

// True when all length bytes of text are well-formed UTF-8 by the same rules (a zero byte is a character
// like any other).
bool IsUtf8(const char* text, size_t length);

// The text that Utf16LeToUtf8 leaves in an area of outCap bytes up to its first zero byte, as the
// whole of *text: the conversion ends at the first zero unit too.
void Utf16LeToUtf8String(const char* in, size_t inLen, size_t outCap, std::string* text);
