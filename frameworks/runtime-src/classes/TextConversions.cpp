/*
 * Converts between UTF-8, UTF-16 and the OS's ANSI and OEM code pages, always passing through
 * UTF-16LE with ConvertCharset (which returns 0 on success). Narrow input is cut at its first zero
 * byte and wide input at its first zero unit. Output buffers are sized for the worst case, with
 * one zero slot to spare. The throwing entry points turn a failed Outcome or a false result into
 * runtime_error, while the Buffer variants return empty text instead. A failure is classified by
 * opening the converter again on empty input: if it opens, the input was bad; if not, the charset
 * has no converter.
 */
#include "TextConversions.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "Converters.h"
#include "os.h"

namespace {

const char kInvalidSequence[] = "Invalid UTF-8 sequence.";
const char kConversionError[] = "Error in conversion.";
const char kWide[] = "UTF-16LE";
const char kUtf8[] = "UTF-8";

enum class Outcome { Ok, InvalidSequence, Failed };

// The iconv name of a Windows code page number.
std::string charsetOf(unsigned int codePage) {
    // These two code pages get names that the plain "CP" prefix would not give. Any other number
    // becomes, for example, "CP936".
    if (codePage == 65001) return kUtf8;
    if (codePage == 54936) return "GB18030";
    return "CP" + std::to_string(codePage);
}

// An empty input converts whenever the converter can be opened.
bool converterOpens(const char* from, const char* to) {
    char none = 0;
    // Zero input bytes go into a one-byte output, so nothing needs converting and the only
    // possible failure is opening the converter.
    return ConvertCharset(from, to, &none, 0, &none, 1) == 0;
}

size_t wideLength(const std::u16string& text) {
    const size_t zero = text.find(u'\0');
    return zero == std::u16string::npos ? text.size() : zero;
}

// Writes explicit low/high byte pairs, so the input matches the UTF-16LE name whatever the host
// byte order. For example, U+4E2D gives 0x2D then 0x4E.
std::vector<char> wideBytes(const std::u16string& text, size_t units) {
    std::vector<char> bytes(units * 2);
    for (size_t i = 0; i < units; ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return bytes;
}

// Narrow text in charset -> UTF-16.
Outcome narrowToWide(const std::string& charset, const std::string& text, std::u16string* out) {
    // strnlen stops at the first zero byte but never reads past size.
    const size_t length = ::strnlen(text.data(), text.size());
    // Each input byte gives at most one unit; one unit more stays zero.
    std::vector<char> area((length + 1) * 2);
    if (ConvertCharset(charset.c_str(), kWide, text.data(), length, area.data(), area.size()) != 0)
        return converterOpens(charset.c_str(), kWide) ? Outcome::InvalidSequence : Outcome::Failed;
    out->clear();
    // The converted length is not reported, so units are read back up to the first zero pair,
    // which the spare unit guarantees.
    for (size_t i = 0; i + 1 < area.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(area[i]) |
                                                    static_cast<unsigned char>(area[i + 1]) << 8);
        if (unit == 0) break;
        out->push_back(unit);
    }
    return Outcome::Ok;
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// UTF-16 -> narrow text in charset. With substitute, a character that the charset lacks (or a lone
// surrogate) becomes "?"; without, it fails the conversion.
bool wideToNarrow(const std::string& charset, const std::u16string& text, bool substitute, std::string* out) {
    const size_t units = wideLength(text);
    const std::vector<char> bytes = wideBytes(text, units);
    // No charset takes more than 4 bytes for one unit; one byte more stays zero.
    std::vector<char> area(units * 4 + 1);
    if (ConvertCharset(kWide, charset.c_str(), bytes.data(), bytes.size(), area.data(), area.size()) == 0) {
        // assign stops at the first zero byte. The converted text holds none, because the input
        // stopped before any zero unit, and the spare byte supplies the end.
        out->assign(area.data());
        return true;
    }
    // A retry only helps when the content caused the failure. A charset with no converter fails
    // outright.
    if (!substitute || !converterOpens(kWide, charset.c_str())) return false;
    // Again one character at a time, the slow way, only for texts that hold such characters.
    out->clear();
    for (size_t i = 0; i < units;) {
        // A valid surrogate pair goes through as one two-unit piece. A lone surrogate goes through
        // alone, fails and becomes "?".
        const size_t width = isHighSurrogate(text[i]) && i + 1 < units && isLowSurrogate(text[i + 1]) ? 2 : 1;
        char piece[9];
        if (ConvertCharset(kWide, charset.c_str(), bytes.data() + 2 * i, 2 * width, piece, sizeof piece) == 0)
            out->append(piece);
        else
            out->push_back('?');
        i += width;
    }
    return true;
}

void throwOn(Outcome outcome) {
    if (outcome == Outcome::InvalidSequence) throw std::runtime_error(kInvalidSequence);
    if (outcome == Outcome::Failed) throw std::runtime_error(kConversionError);
}

std::u16string toWide(const std::string& charset, const std::string& text) {
    std::u16string wide;
    throwOn(narrowToWide(charset, text, &wide));
    return wide;
}

std::string fromWide(const std::string& charset, const std::u16string& text) {
    std::string narrow;
    // Substitution is off only for UTF-8. UTF-8 can encode every valid character, so it fails only
    // on lone surrogates, and those make this throw.
    if (!wideToNarrow(charset, text, charset != kUtf8, &narrow)) throw std::runtime_error(kConversionError);
    return narrow;
}

std::string ansiCharset() {
    return charsetOf(os::getAnsiCodePage());
}

std::string oemCharset() {
    return charsetOf(os::getOemCodePage());
}

} // namespace

std::string Utf8ToOem(const std::string& text) {
    return fromWide(oemCharset(), toWide(kUtf8, text));
}

std::string AnsiToUtf8(const std::string& text) {
    return fromWide(kUtf8, toWide(ansiCharset(), text));
}

std::u16string AnsiToWide(const std::string& text) {
    return toWide(ansiCharset(), text);
}

std::u16string Utf8ToWide(const std::string& text) {
    return toWide(kUtf8, text);
}

std::string WideToUtf8(const std::u16string& text) {
    return fromWide(kUtf8, text);
}

std::string WideToOem(const std::u16string& text) {
    return fromWide(oemCharset(), text);
}

std::string WideToAnsi(const std::u16string& text) {
    return fromWide(ansiCharset(), text);
}

// Same route as AnsiToUtf8, but every failure, including bad input and missing converters, gives
// "" instead of an exception.
std::string AnsiToUtf8Buffer(const std::string& text) {
    std::u16string wide;
    std::string utf8;
    if (narrowToWide(ansiCharset(), text, &wide) != Outcome::Ok || !wideToNarrow(kUtf8, wide, false, &utf8))
        return std::string();
    return utf8;
}

// Substitution is on, so only a missing converter or a converter error outside character content
// gives "".
std::string WideToOemBuffer(const std::u16string& text) {
    std::string oem;
    return wideToNarrow(oemCharset(), text, true, &oem) ? oem : std::string();
}
