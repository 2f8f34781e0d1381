/*
 * Decodes the UTF-8 text to UTF-16 with the engine's converter and scans its units in order,
 * stopping at the first match. A high surrogate is combined with the unit after it into a code
 * point and range-checked. Any other unit goes to isEmojiUnit's ranges and single values.
 */
#include "EmojiText.h"

#include "base/StringUtils.h"

bool EmojiText::containEmoji(const std::string& utf8) {
    std::u16string units;
    if (!cocos2d::StringUtils::UTF8ToUTF16(utf8, units) || units.empty()) return false;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high half with a unit after it; the low half is then tested on its own and matches
            // nothing.
            if (i + 1 < units.size()) {
                // For U+1F600, sent as D83D DE00: 0x3D * 1024 + 0x200 + 0x10000 = 0x1F600, which
                // falls inside the range.
                const long codePoint = (long(unit) - 0xD800) * 1024 + (long(units[i + 1]) - 0xDC00) + 0x10000;
                if (codePoint >= 0x1D000 && codePoint <= 0x1F77F) return true;
            }
        } else if (isEmojiUnit(unit)) {
            return true;
        }
    }
    return false;
}

bool EmojiText::isEmojiUnit(char16_t unit) {
    if (unit >= 0x2100 && unit <= 0x27FF) return true;
    if (unit >= 0x2B05 && unit <= 0x2B07) return true;
    if (unit >= 0x2934 && unit <= 0x2935) return true;
    if (unit >= 0x3297 && unit <= 0x3299) return true;
    switch (unit) {
    case 0x00A9:
    case 0x00AE:
    case 0x303D:
    case 0x3030:
    case 0x2B55:
    case 0x2B1C:
    case 0x2B1B:
    case 0x2B50:
        return true;
    default:
        return false;
    }
}
