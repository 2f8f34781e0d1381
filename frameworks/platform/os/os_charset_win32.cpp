// Character sets on Windows, which has no iconv: the system's code-page calls, with iconv's rules kept
// (whole characters, stop at the first invalid sequence or at a character the target lacks, never a
// best-fit stand-in).
#include "os.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr unsigned int kUtf16Le = 1200;

// The Windows code page of a character-set name; 0 when there is none.
unsigned int codePageOf(const char* name) {
    std::string upper = name ? name : "";
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper == "UTF-16LE") return kUtf16Le;
    if (upper == "UTF-8") return CP_UTF8;
    if (upper == "GBK") return 936;
    if (upper == "GB18030") return 54936;
    if (upper.size() > 2 && upper.compare(0, 2, "CP") == 0 &&
        upper.find_first_not_of("0123456789", 2) == std::string::npos && upper.size() < 8) {
        const unsigned int page = static_cast<unsigned int>(std::stoul(upper.substr(2)));
        return IsValidCodePage(page) ? page : 0;
    }
    return 0;
}

bool isHigh(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLow(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The input as characters (one or two UTF-16 units each), up to its first invalid or incomplete
// sequence; false when it stopped early.
bool decode(unsigned int page, const char* in, size_t inLen, std::vector<std::wstring>* chars) {
    if (page == kUtf16Le) {
        const size_t units = inLen / 2;
        for (size_t i = 0; i < units;) {
            const auto unitAt = [in](size_t k) {
                return static_cast<wchar_t>(static_cast<unsigned char>(in[2 * k]) |
                                            static_cast<unsigned char>(in[2 * k + 1]) << 8);
            };
            const wchar_t unit = unitAt(i);
            if (isLow(unit)) return false;
            if (isHigh(unit)) {
                if (i + 1 >= units || !isLow(unitAt(i + 1))) return false;
                chars->push_back(std::wstring{unit, unitAt(i + 1)});
                i += 2;
            } else {
                chars->push_back(std::wstring(1, unit));
                ++i;
            }
        }
        return inLen % 2 == 0;
    }
    // Usually all of it at once; only input that does not convert whole is walked a character at a time.
    const int whole = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, in, static_cast<int>(inLen), nullptr, 0);
    if (whole > 0) {
        std::wstring wide(static_cast<size_t>(whole), L'\0');
        MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, in, static_cast<int>(inLen), &wide[0], whole);
        for (size_t i = 0; i < wide.size();) {
            const size_t width = isHigh(wide[i]) && i + 1 < wide.size() && isLow(wide[i + 1]) ? 2 : 1;
            chars->push_back(wide.substr(i, width));
            i += width;
        }
        return true;
    }
    for (size_t pos = 0; pos < inLen;) {
        wchar_t units[4];
        int got = 0;
        size_t width = 1;
        for (; width <= 4 && pos + width <= inLen && got <= 0; ++width)
            got = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, in + pos, static_cast<int>(width), units, 4);
        if (got <= 0) return false;
        chars->push_back(std::wstring(units, static_cast<size_t>(got)));
        pos += width - 1;
    }
    return true;
}

// One character in the target page into bytes; false when the page lacks it.
bool encode(unsigned int page, const std::wstring& character, std::string* bytes) {
    if (page == kUtf16Le) {
        bytes->clear();
        for (const wchar_t unit : character) {
            bytes->push_back(static_cast<char>(unit & 0xFF));
            bytes->push_back(static_cast<char>((unit >> 8) & 0xFF));
        }
        return true;
    }
    char area[16];
    BOOL usedDefault = FALSE;
    const bool utf8 = page == CP_UTF8;
    const int got = WideCharToMultiByte(page, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, character.data(),
                                        static_cast<int>(character.size()), area, sizeof area, nullptr,
                                        utf8 ? nullptr : &usedDefault);
    if (got <= 0 || usedDefault) return false;
    bytes->assign(area, static_cast<size_t>(got));
    return true;
}

} // namespace

namespace os {

int convertCharset(const char* from, const char* to, const char* in, size_t inLen, char* out, size_t outCap) {
    const unsigned int source = codePageOf(from);
    const unsigned int target = codePageOf(to);
    if (!source || !target) return -1;
    if (in && inLen && !out) return -1;
    if (out && outCap) std::memset(out, 0, outCap);
    if (!in || !inLen) return 0;
    std::vector<std::wstring> chars;
    const bool whole = decode(source, in, inLen, &chars);
    size_t used = 0;
    std::string bytes;
    for (const std::wstring& character : chars) {
        if (!encode(target, character, &bytes) || used + bytes.size() > outCap) return -1;
        std::memcpy(out + used, bytes.data(), bytes.size());
        used += bytes.size();
    }
    return whole ? 0 : -1;
}

} // namespace os
