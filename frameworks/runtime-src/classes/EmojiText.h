#pragma once

#include <string>

// The emoji test that scripts use to refuse names and chat texts.
class EmojiText {
  public:
    // True when the UTF-8 text holds a code point from U+1D000 to U+1F77F (written as a surrogate
    // pair in UTF-16), or a UTF-16 unit in U+2100-U+27FF, U+2B05-U+2B07, U+2934-U+2935,
    // U+3297-U+3299, or one of U+00A9, U+00AE, U+303D, U+3030, U+2B55, U+2B1C, U+2B1B, U+2B50.
    // False for an empty text or one that is not valid UTF-8.
    static bool containEmoji(const std::string& utf8);

  private:
    static bool isEmojiUnit(char16_t unit);
};
