#include "ClipboardText.h"

#include <stdexcept>

#include "TextConversions.h"
#include "os.h"

namespace {

// What survives of the clipboard's text in the ANSI code page.
constexpr size_t kMaxAnsiBytes = 1023;
// No code page spends more bytes on one character.
constexpr size_t kMaxCharacterBytes = 4;

// The longest prefix of ANSI text within maxBytes that ends on a whole character.
std::string wholeCharacters(std::string ansi, size_t maxBytes) {
    if (ansi.size() <= maxBytes) return ansi;
    ansi.resize(maxBytes);
    for (size_t dropped = 0; dropped < kMaxCharacterBytes && !ansi.empty(); ++dropped) {
        try {
            AnsiToWide(ansi);
            return ansi;
        } catch (const std::runtime_error&) {
            ansi.pop_back(); // a character cut in two
        }
    }
    return std::string();
}

} // namespace

bool SetClipboardTextUtf8(const std::string& text) {
    const std::string oem = Utf8ToOem(text);
    // The OEM bytes are read back in the ANSI code page, as the desktop's clipboard receives them.
    return os::setClipboardText(WideToUtf8(AnsiToWide(oem)));
}

std::optional<std::string> GetClipboardTextUtf8() {
    std::string held;
    if (!os::getClipboardText(&held)) return std::nullopt;
    std::string ansi;
    try {
        ansi = WideToAnsi(Utf8ToWide(held));
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    return AnsiToUtf8Buffer(wholeCharacters(ansi, kMaxAnsiBytes));
}
