#pragma once

#include <string>

// Converters between UTF-8, UTF-16 (wide) and the ANSI and OEM code pages of the OS layer. They work
// on zero-terminated texts: the input ends at its first zero unit. Characters that a code page lacks
// become its default character "?". The throwing members throw std::runtime_error with
// "Invalid UTF-8 sequence." (input that is no valid text in its encoding) or "Error in conversion."
// (any other failure, such as a lone surrogate on the way to UTF-8 or a code page without converter).

std::string Utf8ToOem(const std::string& text);
std::string AnsiToUtf8(const std::string& text);
std::u16string AnsiToWide(const std::string& text);
std::u16string Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::u16string& text);
std::string WideToOem(const std::u16string& text);
std::string WideToAnsi(const std::u16string& text);

// Members that never throw: a failed conversion gives the empty text.
std::string AnsiToUtf8Buffer(const std::string& text);
std::string WideToOemBuffer(const std::u16string& text);
