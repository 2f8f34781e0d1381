/*
 * Declares the UTF-8/UTF-16 converters and the printf-style formatter, whose attribute lets the
 * compiler check its arguments.
 */
#pragma once

#include <string>

namespace cocos2d {
namespace StringUtils {

bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16);
bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8);
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace StringUtils
} // namespace cocos2d
