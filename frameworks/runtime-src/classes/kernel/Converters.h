#pragma once

#include <cstddef>

#include "Utf16Le.h" // Utf8ToUtf16Le and Utf16LeToUtf8, converted directly

// Text converters over the OS layer's character sets (iconv; the system's code-page calls on
// Windows). Each fills the whole output area with zeros first, converts as much of the input as fits
// (whole characters only) and reports whether all of it was converted; the caller finds the end of the
// text by the zero bytes that follow it.

// 0 on success, -1 on failure.
int ConvertCharset(const char* from, const char* to, const char* in, size_t inLen, char* out, size_t outCap);
int ConvertGbkToUtf8(const char* in, size_t inLen, char* out, size_t outCap);
int ConvertGbkToUtf16Le(const char* in, size_t inLen, char* out, size_t outCap);
int ConvertUtf8ToGbk(const char* in, size_t inLen, char* out, size_t outCap);
int ConvertUtf8ToUtf16Le(const char* in, size_t inLen, char* out, size_t outCap);
int ConvertUtf16LeToGbk(const char* in, size_t inLen, char* out, size_t outCap);
int ConvertUtf16LeToUtf8(const char* in, size_t inLen, char* out, size_t outCap);
