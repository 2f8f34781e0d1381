#pragma once

#include <optional>
#include <string>

// Clipboard text in and out, as scripts see it: the text passes through the OEM code page on the way
// in and through the ANSI code page on the way out, where at most 1023 bytes survive.

// Sets the clipboard to the UTF-8 text (up to its first zero byte) as it reads after passing through
// the OEM code page; false when the clipboard cannot be written. Throws what Utf8ToOem throws.
bool SetClipboardTextUtf8(const std::string& text);
// The clipboard's text in UTF-8, cut to whole characters within 1023 bytes of the ANSI code page;
// nothing when the clipboard holds no text or its text does not convert.
std::optional<std::string> GetClipboardTextUtf8();
