#pragma once

#include <cstddef>

// UTF-8 <-> UTF-16LE converted directly, with the results of iconv's conversion for every input: the
// whole output area is zeroed first, whole characters are converted until the input ends, an invalid
// or incomplete sequence comes (overlong forms, surrogates or values beyond U+10FFFF in UTF-8, lone
// surrogates or an odd byte in UTF-16LE), or the next character does not fit; true only when all of
// the input was converted. The message buffer's text fields and the connection key use them.
bool Utf8ToUtf16Le(const char* in, size_t inLen, char* out, size_t outCap);
bool Utf16LeToUtf8(const char* in, size_t inLen, char* out, size_t outCap);

// The same conversion into an area the caller has zeroed or will not read past the result: returns
// the bytes written and whether all of the input was converted.
size_t Utf16LeToUtf8Unfilled(const char* in, size_t inLen, char* out, size_t outCap, bool* complete);
