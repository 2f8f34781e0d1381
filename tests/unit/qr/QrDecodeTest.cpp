// Every symbol the node saves must read back, through zbarimg, as the text that went in.
#include <string>

#include <gtest/gtest.h>

#include "HostTools.h"
#include "QrNode.h"
#include "QrTestSupport.h"

namespace {

// One row of the decode table: the text, the error correction level 0 to 3, the requested version
// with 0 leaving the choice to the encoder, whether the encoder may go above that version, the
// mask with -1 for the encoder's own choice, the pixels per module, and the version the encoder
// must end up with.
struct DecodeCase {
    const char* name;
    std::string text;
    int level;
    int version;
    bool autoExtent;
    int mask;
    int moduleSize;
    int expectedVersion;
};

// Appends whole units until the text is at least length long, then cuts it to exactly length; for
// example 26 letters towards 2953 take 114 copies (2964 bytes) and lose the last 11.
std::string repeated(const std::string& unit, size_t length) {
    std::string text;
    while (text.size() < length)
        text += unit;
    text.resize(length);
    return text;
}

} // namespace

using QrDecodeTest = QrEngineTest;

TEST_F(QrDecodeTest, ZbarReadsEverySymbolTheNodeSaves) {
    SKIP_WITHOUT_HOST_TOOLS();
    const DecodeCase cases[] = {
        // Modes.
        {"numeric", "01234567890123456789", 0, 0, true, -1, 4, 1},
        {"alphanumeric", "HELLO WORLD $%*+-./:", 1, 0, true, -1, 4, 1},
        {"byte", "hello, world! ~ {qr} byte mode", 2, 0, true, -1, 4, 3},
        {"byte high bytes", "caf\xE9 \x01\x7F\xFF", 3, 0, true, -1, 4, 2},
        {"kanji", "\x93\x5F\xE4\xAA\x88\x9F", 1, 0, true, -1, 4, 1},
        {"utf8 as bytes", "\xE4\xB8\xAD\xE6\x96\x87", 0, 0, true, -1, 4, 1},
        {"mixed", "ORDER 12345678901234567890 for alice@example.com", 1, 0, true, -1, 4, 3},
        // Levels, each with a text of several segments.
        {"level L", "https://example.com/games/fish?room=1024", 0, 0, true, -1, 4, 3},
        {"level M", "https://example.com/games/fish?room=1024", 1, 0, true, -1, 4, 3},
        {"level Q", "https://example.com/games/fish?room=1024", 2, 0, true, -1, 4, 4},
        {"level H", "https://example.com/games/fish?room=1024", 3, 0, true, -1, 4, 5},
        // Versions, requested larger than needed (7, 10, 27, 40) and reached by length (40).
        {"version 7", "VERSION SEVEN", 2, 7, false, -1, 4, 7},
        {"version 10", "version ten 0123456789", 3, 10, false, -1, 4, 10},
        {"version 27", repeated("Qr27 ", 400), 0, 27, true, -1, 3, 27},
        {"version 40 requested", "forty", 3, 40, false, -1, 3, 40},
        {"version 40 full", repeated("abcdefghijklmnopqrstuvwxyz", 2953), 0, 0, true, -1, 3, 40},
        {"larger than needed", "SMALL", 0, 5, false, -1, 4, 5},
        // Every mask.
        {"mask 0", "MASK ZERO 0", 0, 0, true, 0, 4, 1},
        {"mask 1", "mask one 1", 1, 0, true, 1, 4, 1},
        {"mask 2", "MASK TWO 2", 2, 0, true, 2, 4, 1},
        {"mask 3", "mask three 3", 3, 2, true, 3, 4, 2},
        {"mask 4", "MASK FOUR 4", 0, 0, true, 4, 4, 1},
        {"mask 5", "mask five 5", 1, 0, true, 5, 4, 1},
        {"mask 6", "MASK SIX 6", 2, 0, true, 6, 4, 1},
        {"mask 7", "mask seven 7", 3, 3, true, 7, 4, 3},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // 4v + 17 modules plus one light module on each side; version 1 at module size 4 gives 23
        // * 4 = 92 pixels, so the node draws at scale 1.
        const int side = (4 * c.expectedVersion + 19) * c.moduleSize; // one pixel per module unit
        // Arguments in the order text, side, module size, level, version, autoExtent, mask.
        QrNode* node = QrNode::create(c.text, side, c.moduleSize, c.level, c.version, c.autoExtent, c.mask);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getEncoder().getVersion(), c.expectedVersion);
        // A mask of -1 leaves the choice to the encoder, so only an explicit mask is checked.
        if (c.mask >= 0) {
            EXPECT_EQ(node->getEncoder().getMask(), c.mask);
        }
        std::string written;
        // The table index (&c - cases) gives each case its own file, such as decode_3.png, so one
        // case never reads another's picture.
        const std::string name = std::string("decode_") + std::to_string(&c - cases) + ".png";
        ASSERT_TRUE(node->saveQrToFile(name, [&](const std::string& fullPath) { written = fullPath; }));
        // The save finishes on a later frame, and only then is the callback given the full path,
        // so frames run until it has been set.
        ASSERT_TRUE(runFramesUntil([&] { return !written.empty(); }));
        EXPECT_EQ(written, folder.file(name));
        PngPicture picture;
        ASSERT_TRUE(readPng(written, &picture));
        EXPECT_EQ(picture.width, side);
        EXPECT_EQ(picture.height, side);
        // The round trip through an outside decoder: the exact bytes must come back, including the
        // high bytes, the Shift-JIS bytes and the UTF-8 bytes.
        EXPECT_EQ(zbarDecode(written), c.text);
    }
}
