/*
 * Drives the image functions the host gives Lua, using the engine's own Lua state. These are
 * checkData, loadImageByte and cleanImageByte around one loaded picture, the BMP loader, the
 * sprite and frame creators that cache its textures in the AppDelegate, reSizeGivenFile and
 * containEmoji. The fixture registers the functions, points the writable path at a fresh folder,
 * and turns what Lua code returns into text through eval. A resize only happens once the renderer
 * runs, the I/O thread writes and the posted completions run, so the resize tests step through
 * those by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "AppDelegate.h"
#include "BmpLoader.h"
#include "LuaEngine.h"
#include "TestDir.h"
#include "TestImages.h"
#include "base/AsyncTaskPool.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "lua_image_globals.h"
#include "lua_module_register.h"
#include "platform/FileUtils.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "tolua++.h"

extern "C" {
#include "lauxlib.h"
}

using testimages::Rgba;

namespace {

// A colour for every pixel of a BMP file, different from its neighbours.
Rgba gradient(int x, int y) {
    // x and y stay within 0 to 195 for the 196 x 196 pictures, and the third channel wraps at 256.
    // The fourth is 0x11, so a loader that makes every pixel opaque shows up as 255.
    return {x, y, (x + y) & 0xFF, 0x11};
}

// The engine's Lua state with the engine classes and the image globals, a delegate (the owner of the
// pixel lookup and the BMP textures) and a fresh writable folder.
class ImageGlobalsTest : public ::testing::Test {
  protected:
    // L is the engine's single shared state, so the globals are registered again for each test.
    // The old writable path is saved for TearDown to put back.
    void SetUp() override {
        L = cocos2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        lua_module_register(L);
        lua_register(L, "checkData", lua_host_checkData);
        lua_register(L, "loadImageByte", lua_host_loadImageByte);
        lua_register(L, "cleanImageByte", lua_host_cleanImageByte);
        lua_register(L, "createSpriteWithBMPFile", lua_host_createSpriteWithBMPFile);
        lua_register(L, "createSpriteFrameWithBMPFile", lua_host_createSpriteFrameWithBMPFile);
        lua_register(L, "reSizeGivenFile", lua_host_reSizeGivenFile);
        lua_register(L, "containEmoji", lua_host_containEmoji);
        auto* files = cocos2d::FileUtils::getInstance();
        savedWritablePath = files->getWritablePath();
        files->setWritablePath(folder.path() + "/");
        // dir ends in a separator, so Lua code can write dir .. 'name.png'.
        setString("dir", folder.path() + "/");
    }

    void TearDown() override {
        cocos2d::FileUtils::getInstance()->setWritablePath(savedWritablePath);
        // Clearing the autorelease pool releases the sprites and frames a test made before the
        // next test starts; the stack check catches any helper that left values behind.
        cocos2d::AutoreleasePool::getInstance()->clear();
        EXPECT_EQ(lua_gettop(L), 0);
    }

    void setString(const char* name, const std::string& value) {
        // Pushing with the size keeps any zero byte in the value.
        lua_pushlstring(L, value.data(), value.size());
        lua_setglobal(L, name);
    }

    // Runs code; its results as text (nil as "nil"), or the error as the one result "error: ...".
    std::vector<std::string> eval(const std::string& code) {
        std::vector<std::string> results;
        // Results are whatever lies above the remembered top after the call; settop drops them, or
        // the error message, so the stack ends as it began.
        const int top = lua_gettop(L);
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            results.push_back(std::string("error: ") + lua_tostring(L, -1));
        } else {
            for (int i = top + 1; i <= lua_gettop(L); ++i) {
                // Passing each value through Lua's tostring turns nil into "nil", booleans into
                // "true" or "false", and userdata into their own text.
                lua_getglobal(L, "tostring");
                lua_pushvalue(L, i);
                lua_call(L, 1, 1);
                results.emplace_back(lua_tostring(L, -1));
                lua_pop(L, 1);
            }
        }
        lua_settop(L, top);
        return results;
    }

    // The native object behind a global's userdata.
    template <class T> T* object(const char* global) {
        lua_getglobal(L, global);
        // A global that is not userdata gives nullptr, which the tests catch with ASSERT_TRUE.
        T* result =
            lua_isuserdata(L, -1) ? static_cast<T*>(tolua_tousertype(L, lua_gettop(L), nullptr)) : nullptr;
        lua_pop(L, 1);
        return result;
    }

    // The bytes come from testimages::bmpBytes with the given colours; the full path is returned
    // for the loader or the Lua code to use.
    std::string writeBmp(const std::string& name, Rgba (*pixel)(int, int) = gradient) {
        folder.write(name, testimages::bmpBytes(pixel));
        return folder.file(name);
    }

    using Results = std::vector<std::string>;
    TestDir folder;
    AppDelegate app;
    lua_State* L = nullptr;
    std::string savedWritablePath;
};

// The save of a resize runs on the task pool's I/O thread, so these run again under ThreadSanitizer.
using ImageResizeThreadedTest = ImageGlobalsTest;

// Runs the renderer's queue, lets the I/O thread write and runs the completions it posted: what the
// frames do for one resize.
void renderAndFinishSaves() {
    // Rendering runs the queued drawing and hands the save to the I/O thread, and waitIdle blocks
    // until it has written. The posted completions then run on this thread, which is when the
    // named Lua function is called.
    cocos2d::Director::getInstance()->getRenderer()->render();
    cocos2d::AsyncTaskPool::getInstance()->waitIdle();
    cocos2d::Director::getInstance()->getScheduler()->runPostedFunctions();
}

// The same for resizes that wait for one another.
void finishResizes(int count) {
    // One round per resize: since each waits for the one before, three resizes need
    // finishResizes(3).
    for (int i = 0; i < count; ++i)
        renderAndFinishSaves();
}

} // namespace

// ---- checkData, loadImageByte, cleanImageByte

TEST_F(ImageGlobalsTest, CheckDataAnswersFromTheLoadedPictureCountingRowsFromTheBottom) {
    EXPECT_EQ(eval("return checkData(0, 0)"), (Results{"0", "0", "0", "0"})) << "before any load";
    // 3 x 2, stored top row first: (1 2 3) over (4 5 6), each pixel's bytes n, 10n, 20n, 255 - n.
    std::vector<uint8_t> pixels(6 * 4);
    // Pixel n goes to bytes (n - 1) x 4 onward, so pixels 1 to 3 form the top row and 4 to 6 the
    // bottom row.
    for (int n = 1; n <= 6; ++n) {
        uint8_t* pixel = &pixels[(n - 1) * 4];
        pixel[0] = uint8_t(n);
        pixel[1] = uint8_t(10 * n);
        pixel[2] = uint8_t(20 * n);
        pixel[3] = uint8_t(255 - n);
    }
    testimages::writePng(folder.file("six.png"), 3, 2, pixels);

    EXPECT_EQ(eval("return loadImageByte(dir .. 'six.png')"), (Results{"true"}));
    // Rows count from the bottom. (0, 0) is pixel 4, giving 4, 40, 80, 251; (2, 0) is pixel 6; and
    // (1, 1) is the top row's middle, pixel 2.
    EXPECT_EQ(eval("return checkData(0, 0)"), (Results{"4", "40", "80", "251"}));
    EXPECT_EQ(eval("return checkData(2, 0)"), (Results{"6", "60", "120", "249"}));
    EXPECT_EQ(eval("return checkData(1, 1)"), (Results{"2", "20", "40", "253"}));
    // Numbers are truncated toward zero, numeric texts count, anything else is 0.
    EXPECT_EQ(eval("return checkData(2.9, '1')"), (Results{"3", "30", "60", "252"}));
    // In the call above, 2.9 becomes 2 and '1' becomes 1, so it reads (2, 1), which is pixel 3.
    // Here a table and nil both count as 0, giving pixel 4 again.
    EXPECT_EQ(eval("return checkData({}, nil)"), (Results{"4", "40", "80", "251"}));
    // Outside the picture, or beyond what an int holds: zeros.
    EXPECT_EQ(eval("return checkData(3, 0)"), (Results{"0", "0", "0", "0"}));
    EXPECT_EQ(eval("return checkData(0, -1)"), (Results{"0", "0", "0", "0"}));
    // 2^40 does not fit an int and 0/0 is not a number; both count as outside and give zeros.
    EXPECT_EQ(eval("return checkData(2^40, 0/0)"), (Results{"0", "0", "0", "0"}));
    // Exactly two arguments, or no result.
    EXPECT_EQ(eval("return select('#', checkData(0))"), (Results{"0"}));
    // select('#') counts results, so 0 means the call returns nothing at all, not even nil.
    EXPECT_EQ(eval("return select('#', checkData(0, 0, 0))"), (Results{"0"}));

    // While a picture is loaded, a second load answers false. cleanImageByte returns nothing and
    // empties the picture, after which checkData gives zeros and loading succeeds again.
    EXPECT_EQ(eval("return loadImageByte(dir .. 'six.png')"), (Results{"false"})) << "already loaded";
    EXPECT_EQ(eval("return select('#', cleanImageByte())"), (Results{"0"}));
    EXPECT_EQ(eval("return checkData(0, 0)"), (Results{"0", "0", "0", "0"}));
    EXPECT_EQ(eval("return loadImageByte(dir .. 'six.png')"), (Results{"true"}));
}

TEST_F(ImageGlobalsTest, LoadImageByteTakesExactlyOneNonEmptyText) {
    testimages::writePng(folder.file("one.png"), 1, 1, {1, 2, 3, 4});
    // Each refused call also leaves nothing loaded, as the zeros from checkData show before the
    // good load.
    EXPECT_EQ(eval("return loadImageByte()"), (Results{"false"}));
    EXPECT_EQ(eval("return loadImageByte('')"), (Results{"false"}));
    EXPECT_EQ(eval("return loadImageByte({})"), (Results{"false"}));
    EXPECT_EQ(eval("return loadImageByte(dir .. 'one.png', 1)"), (Results{"false"}));
    EXPECT_EQ(eval("return loadImageByte(dir .. 'missing.png')"), (Results{"false"}));
    EXPECT_EQ(eval("return checkData(0, 0)"), (Results{"0", "0", "0", "0"}));
    EXPECT_EQ(eval("return loadImageByte(dir .. 'one.png')"), (Results{"true"}));
    EXPECT_EQ(eval("return checkData(0, 0)"), (Results{"1", "2", "3", "4"}));
}

// ---- the BMP loader

TEST_F(ImageGlobalsTest, BmpLoaderTurnsBottomUpBgrIntoTopDownOpaqueRgba) {
    // bmpBytes makes a 196 x 196 picture whose rows are stored bottom first. Pixel (x, y) lands in
    // output row 195 - y, with its colours in gradient's order and alpha 255.
    const std::unique_ptr<unsigned char[]> rgba = BmpLoader::loadBmpAsRgba(writeBmp("gradient.bmp"));
    ASSERT_TRUE(rgba);
    for (int y = 0; y < 196; ++y) {
        for (int x = 0; x < 196; ++x) {
            const unsigned char* p = rgba.get() + ((195 - y) * 196 + x) * 4;
            const Rgba expected = gradient(x, y);
            ASSERT_EQ((Rgba{p[0], p[1], p[2], p[3]}), (Rgba{expected[0], expected[1], expected[2], 255}))
                << x << "," << y;
        }
    }
    // Reading index kPixelBytes expects the buffer to reach that far and to hold a zero there.
    EXPECT_EQ(rgba[BmpLoader::kPixelBytes], 0);
}

TEST_F(ImageGlobalsTest, BmpLoaderReadsEveryBmFileAsTheOneLayout) {
    // A header that says 2 x 2 at 24 bits, followed by enough bytes: read as 196 x 196 x 32 all the same.
    std::string bytes = testimages::bmpBytes(gradient);
    // The edited header fields and the added bytes change nothing: the same 196 x 196 picture
    // comes out, so those fields are not read for the layout.
    bytes[18] = 2, bytes[22] = 2, bytes[28] = 24;
    bytes += "trailing bytes are never read";
    folder.write("odd.bmp", bytes);
    const std::unique_ptr<unsigned char[]> rgba = BmpLoader::loadBmpAsRgba(folder.file("odd.bmp"));
    ASSERT_TRUE(rgba);
    // The last output row is the first stored row, y = 0, so its right end is gradient(195, 0):
    // 195, 0, (195 + 0) & 0xFF = 195, then 255.
    const unsigned char* bottomRight = rgba.get() + (195 * 196 + 195) * 4;
    EXPECT_EQ((Rgba{bottomRight[0], bottomRight[1], bottomRight[2], bottomRight[3]}),
              (Rgba{195, 0, 195, 255}));
}

TEST_F(ImageGlobalsTest, BmpLoaderRefusesMissingForeignAndShortFilesWithItsLogLines) {
    // A missing file and a one-byte file both log "not exist!". A file with other first bytes, one
    // holding only the first 54 bytes, and one short by a single byte all log "is not .bmp type
    // file!". The path comes right before either text.
    const std::string full = testimages::bmpBytes(gradient);
    struct Case {
        const char* name;
        std::string bytes; // absent when empty and name is "missing"
        const char* line;
    } cases[] = {
        {"missing.bmp", "", " not exist!"},
        {"one.bmp", "B", " not exist!"},
        {"png.bmp", "\x89PNG" + full.substr(4), " is not .bmp type file!"},
        {"header.bmp", full.substr(0, 54), " is not .bmp type file!"},
        {"short.bmp", full.substr(0, full.size() - 1), " is not .bmp type file!"},
    };
    for (const Case& c : cases) {
        // missing.bmp is never written, so it stays absent.
        if (std::string(c.name) != "missing.bmp") folder.write(c.name, c.bytes);
        const std::string path = folder.file(c.name);
        testing::internal::CaptureStdout();
        const bool loaded = BmpLoader::loadBmpAsRgba(path) != nullptr;
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_NE(output.find(path + c.line), std::string::npos) << c.name << ": " << output;
    }
}

// ---- createSpriteWithBMPFile, createSpriteFrameWithBMPFile

TEST_F(ImageGlobalsTest, BmpSpritesAndFramesShareOneCachedTexturePerPathSpelling) {
    writeBmp("face.bmp");
    // a and b are two sprites over one texture. The './face.bmp' spelling is another key, so the
    // cache ends with two entries: it is keyed by the path text, not by the file.
    EXPECT_EQ(
        eval(
            "a = createSpriteWithBMPFile(dir .. 'face.bmp'); b = createSpriteWithBMPFile(dir .. 'face.bmp')\n"
            "f = createSpriteFrameWithBMPFile(dir .. 'face.bmp')\n"
            "other = createSpriteWithBMPFile(dir .. './face.bmp')\n"
            "return tolua.type(a), tolua.type(f), a ~= b"),
        (Results{"cc.Sprite", "cc.SpriteFrame", "true"}));
    auto* a = object<cocos2d::Sprite>("a");
    auto* b = object<cocos2d::Sprite>("b");
    auto* frame = object<cocos2d::SpriteFrame>("f");
    auto* other = object<cocos2d::Sprite>("other");
    ASSERT_TRUE(a && b && frame && other);
    cocos2d::Texture2D* texture = a->getTexture();
    EXPECT_EQ(b->getTexture(), texture);
    EXPECT_EQ(frame->getTexture(), texture);
    EXPECT_NE(other->getTexture(), texture) << "another spelling loads the file again";
    EXPECT_EQ(app.BmpTextureCache.size(), 2u);

    // The frame covers the whole 196 x 196 picture from the origin, and the sprite takes that
    // size.
    EXPECT_EQ(frame->getRect().size.width, 196);
    EXPECT_EQ(frame->getRect().size.height, 196);
    EXPECT_EQ(frame->getRect().origin.x, 0);
    EXPECT_EQ(a->getContentSize().width, 196);
    EXPECT_EQ(texture->getPixelFormat(), cocos2d::Texture2D::PixelFormat::RGBA8888);
    // The texture's row 0 is the picture's top row: the file's last row.
    const uint8_t* topLeft = texture->getPixels().getData();
    // Texture row 0 holds gradient's y = 195, so (0, 195) gives 0, 195, (0 + 195) & 0xFF = 195,
    // and 255.
    EXPECT_EQ((Rgba{topLeft[0], topLeft[1], topLeft[2], topLeft[3]}), (Rgba{0, 195, 195, 255}));
}

TEST_F(ImageGlobalsTest, BmpGlobalsGiveNilForWhatDoesNotLoadOrNamesNoPath) {
    folder.write("short.bmp", "BM and far too short");
    EXPECT_EQ(eval("return createSpriteWithBMPFile(dir .. 'missing.bmp'), createSpriteWithBMPFile(dir .. "
                   "'short.bmp'),"
                   " createSpriteFrameWithBMPFile(dir .. 'short.bmp'), createSpriteWithBMPFile({}),"
                   " createSpriteFrameWithBMPFile(), createSpriteWithBMPFile(nil)"),
              (Results{"nil", "nil", "nil", "nil", "nil", "nil"}));
    // Failed loads add nothing to the BMP texture cache.
    EXPECT_EQ(app.BmpTextureCache.size(), 0u);
}

// ---- reSizeGivenFile

TEST_F(ImageResizeThreadedTest, ResizedPictureLandsAtDstScaledFromTheBottomLeftAndTheFunctionHearsOfIt) {
    // 4 x 2, top row red green blue white, bottom row four greys: scaled to 8 it fills the lower half.
    const std::vector<uint8_t> top = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const std::vector<uint8_t> bottom = {10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 255, 40, 40, 40, 255};
    std::vector<uint8_t> pixels = top;
    pixels.insert(pixels.end(), bottom.begin(), bottom.end());
    const std::string src = folder.file("wide.png");
    testimages::writePng(src, 4, 2, pixels);
    const std::string dst = folder.file("small.png");

    // The 8.7 size is cut to 8. The factor is 8 / 4 = 2, so the 4 x 2 source becomes 8 x 4 in the
    // bottom half, and the top half stays all zeros.
    EXPECT_EQ(
        eval("calls = {}\n"
             "function resized(saved, moved) calls[#calls + 1] = {saved, moved} end\n"
             "return select('#', reSizeGivenFile(dir .. 'wide.png', dir .. 'small.png', 'resized', 8.7))"),
        (Results{"0"}));
    EXPECT_EQ(eval("return #calls"), (Results{"0"})) << "written when the renderer next runs";
    renderAndFinishSaves();
    // The function receives where the picture was saved, tmp.png in the writable folder, and where
    // it was moved, dst. tmp.png is gone after the move.
    EXPECT_EQ(eval("return #calls, calls[1][1], calls[1][2]"), (Results{"1", folder.file("tmp.png"), dst}));
    EXPECT_FALSE(std::filesystem::exists(folder.file("tmp.png")));
    EXPECT_EQ(cocos2d::Director::getInstance()->getTextureCache()->getTextureForKey(src), nullptr)
        << "the source leaves the texture cache";

    const testimages::PngImage image = testimages::readPng(dst);
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            Rgba expected{0, 0, 0, 0};
            // fromBottom rows 0 and 1 come from the bottom source row, and rows 2 and 3 from the
            // top row; x / 2 is used because each source pixel is two wide.
            if (y < 4) {
                const std::vector<uint8_t>& row = y < 2 ? bottom : top;
                const uint8_t* p = row.data() + (x / 2) * 4;
                expected = {p[0], p[1], p[2], p[3]};
            }
            EXPECT_EQ(image.fromBottom(x, y), expected) << x << "," << y;
        }
    }
}

// The factor again equals size over source width, here 2 / 2 = 1, so the three-row source
// overflows the 2 x 2 picture and its top row is cut.
TEST_F(ImageResizeThreadedTest, HigherPictureLosesItsTopAndEmptyDstOnlyWritesTmpPng) {
    // 2 x 3, rows top to bottom red, green, blue; at size 2 (scale 1) blue and green fill it.
    testimages::writePng(
        folder.file("tall.png"), 2, 3,
        {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255});
    EXPECT_EQ(eval("called = false; function resized() called = true end\n"
                   "reSizeGivenFile(dir .. 'tall.png', '', 'resized', 2)"),
              Results{});
    renderAndFinishSaves();
    EXPECT_EQ(eval("return called"), (Results{"false"}));
    const testimages::PngImage image = testimages::readPng(folder.file("tmp.png"));
    ASSERT_EQ(image.width, 2);
    EXPECT_EQ(image.fromBottom(0, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(image.fromBottom(1, 1), (Rgba{0, 255, 0, 255}));
    EXPECT_NE(cocos2d::Director::getInstance()->getTextureCache()->getTextureForKey(folder.file("tall.png")),
              nullptr)
        << "without dst the source stays cached";
}

TEST_F(ImageResizeThreadedTest, NothingHappensForBadSizesMissingSourcesOrTheWrongArgumentCount) {
    testimages::writePng(folder.file("one.png"), 1, 1, {1, 2, 3, 255});
    // None of these calls leaves anything to do after a full round: no tmp.png, no out.png and no
    // call. The calls cover a size of 0, 0.9, a negative size, a text, NaN or one too big for an
    // int, a missing or non-text source, and a missing size.
    EXPECT_EQ(eval("called = false; function resized() called = true end\n"
                   "reSizeGivenFile(dir .. 'one.png', dir .. 'out.png', 'resized', 0)\n"
                   "reSizeGivenFile(dir .. 'one.png', dir .. 'out.png', 'resized', 0.9)\n"
                   "reSizeGivenFile(dir .. 'one.png', dir .. 'out.png', 'resized', -5)\n"
                   "reSizeGivenFile(dir .. 'one.png', dir .. 'out.png', 'resized', 'big')\n"
                   "reSizeGivenFile(dir .. 'one.png', dir .. 'out.png', 'resized', 0/0)\n"
                   "reSizeGivenFile(dir .. 'one.png', dir .. 'out.png', 'resized', 2^40)\n"
                   "reSizeGivenFile(dir .. 'none.png', dir .. 'out.png', 'resized', 4)\n"
                   "reSizeGivenFile({}, dir .. 'out.png', 'resized', 4)\n"
                   "reSizeGivenFile(dir .. 'one.png', dir .. 'out.png', 'resized')"),
              Results{});
    renderAndFinishSaves();
    EXPECT_EQ(eval("return called"), (Results{"false"}));
    EXPECT_FALSE(std::filesystem::exists(folder.file("tmp.png")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.png")));
}

TEST_F(ImageResizeThreadedTest, FailingOrMissingFunctionIsLoggedOrSkippedAndTheFileStillMoves) {
    testimages::writePng(folder.file("one.png"), 1, 1, {1, 2, 3, 255});
    // broken raises a Lua error, noSuchFunction is not defined, and {} is not a name. The first is
    // logged with its error text, the other two skip the call, and in all three cases the file
    // still moves to its dst.
    EXPECT_EQ(eval("function broken() error('resize handler failed') end\n"
                   "reSizeGivenFile(dir .. 'one.png', dir .. 'a.png', 'broken', 1)\n"
                   "reSizeGivenFile(dir .. 'one.png', dir .. 'b.png', 'noSuchFunction', 1)\n"
                   "reSizeGivenFile(dir .. 'one.png', dir .. 'c.png', {}, 1)"),
              Results{});
    testing::internal::CaptureStdout();
    // Three resizes, one round each.
    finishResizes(3);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("call lua fun error:"), std::string::npos) << output;
    EXPECT_NE(output.find("resize handler failed"), std::string::npos) << output;
    for (const char* name : {"a.png", "b.png", "c.png"})
        EXPECT_TRUE(std::filesystem::exists(folder.file(name))) << name;
}

TEST_F(ImageResizeThreadedTest, ResizeThatIsNotWrittenOrMovedAnswersWithEmptyPathsAndLogsWhy) {
    testimages::writePng(folder.file("one.png"), 1, 1, {1, 2, 3, 255});
    // Every case must end with exactly one call whose two paths are empty strings, with no dst and
    // no tmp.png left, plus the given log line.
    const struct {
        const char* what;
        const char* dst; // under the folder
        int size;
        bool tmpInTheWay; // a folder named "tmp.png" where the picture is written
        std::string line;
    } cases[] = {
        {"dst in a missing folder", "missing/dir/out.png", 2, false,
         "FileUtils: could not rename " + folder.file("tmp.png") + " to " +
             folder.file("missing/dir/out.png") + ": "},
        {"tmp.png cannot be written", "out.png", 2, true,
         "RenderTexture: could not write " + folder.file("tmp.png") + ": "},
        {"a size no render texture takes", "out.png", 30000, false,
         "reSizeGivenFile: no render texture of 30000 x 30000 pixels can be made"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path tmp = std::filesystem::u8path(folder.file("tmp.png"));
        std::error_code ignored;
        std::filesystem::remove_all(tmp, ignored); // each case on its own
        if (c.tmpInTheWay) std::filesystem::create_directory(tmp);
        setString("dst", folder.file(c.dst));
        // eval's code is the same for all cases, so dst and size reach it as string globals, and
        // tonumber turns size back into a number.
        setString("size", std::to_string(c.size));
        testing::internal::CaptureStdout();
        EXPECT_EQ(eval("calls = {}\n"
                       "function resized(saved, moved) calls[#calls + 1] = {saved, moved} end\n"
                       "reSizeGivenFile(dir .. 'one.png', dst, 'resized', tonumber(size))"),
                  Results{});
        finishResizes(2);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(eval("return #calls, calls[1] and calls[1][1], calls[1] and calls[1][2]"),
                  (Results{"1", "", ""}))
            << "no file is reported";
        const size_t line = output.find(c.line);
        EXPECT_NE(line, std::string::npos) << output;
        // A line ending in ": " goes on to the system's reason, so the character after it must not
        // end the line. The render texture line ends without a space, so it is not checked.
        if (line != std::string::npos && c.line.back() == ' ') {
            EXPECT_NE(output[line + c.line.size()], '\n') << "the line says why: " << output;
        }
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(folder.file(c.dst))));
        // The folder put in the way is removed here; in the other cases tmp.png must already be
        // gone.
        if (c.tmpInTheWay) std::filesystem::remove(tmp);
        EXPECT_FALSE(std::filesystem::exists(tmp)) << "tmp.png is not left behind";
    }
}

TEST_F(ImageResizeThreadedTest, OverlappingResizesEachLandWithTheirOwnPicture) {
    // Three resizes asked for in one go share "tmp.png": each must still reach its own dst.
    testimages::writePng(folder.file("red.png"), 1, 1, {255, 0, 0, 255});
    testimages::writePng(folder.file("green.png"), 1, 1, {0, 255, 0, 255});
    testimages::writePng(folder.file("blue.png"), 1, 1, {0, 0, 255, 255});
    EXPECT_EQ(eval("order = {}\n"
                   "function resized(saved, moved) order[#order + 1] = moved:match('[^/]*$') end\n"
                   "for _, name in ipairs({'red', 'green', 'blue'}) do\n"
                   "    reSizeGivenFile(dir .. name .. '.png', dir .. name .. '_out.png', 'resized', 2)\n"
                   "    reSizeGivenFile(dir .. name .. '.png', dir .. name .. '_again.png', 'resized', 3)\n"
                   "end"),
              Results{});
    // Six resizes, each waiting for the one before, so six rounds.
    finishResizes(6);
    // The calls come in the order the resizes were asked for.
    EXPECT_EQ(
        eval("return table.concat(order, ' ')"),
        (Results{"red_out.png red_again.png green_out.png green_again.png blue_out.png blue_again.png"}));
    const std::pair<const char*, Rgba> expected[] = {
        {"red", {255, 0, 0, 255}}, {"green", {0, 255, 0, 255}}, {"blue", {0, 0, 255, 255}}};
    for (const auto& entry : expected) {
        const testimages::PngImage out =
            testimages::readPng(folder.file(std::string(entry.first) + "_out.png"));
        const testimages::PngImage again =
            testimages::readPng(folder.file(std::string(entry.first) + "_again.png"));
        EXPECT_EQ(out.width, 2) << entry.first;
        EXPECT_EQ(again.width, 3) << entry.first;
        // (1, 1) and (2, 2) are the top-right pixels of the 2 x 2 and 3 x 3 results, which the
        // scaled 1 x 1 sources cover. Each colour therefore shows that the dst got its own source,
        // not one written to tmp.png later.
        EXPECT_EQ(out.fromBottom(1, 1), entry.second) << entry.first;
        EXPECT_EQ(again.fromBottom(2, 2), entry.second) << entry.first;
    }
}

// ---- containEmoji

TEST_F(ImageGlobalsTest, ContainEmojiCases) {
    // Besides the code-point edges, a wrong argument count, a table, empty text or bytes that are
    // not UTF-8 all answer false rather than raising an error.
    const struct {
        const char* call;
        const char* result;
    } cases[] = {
        {"containEmoji('\xF0\x9F\x98\x80')", "true"},  // U+1F600
        {"containEmoji('\xE2\x98\x80')", "true"},      // U+2600
        {"containEmoji('\xC2\xA9')", "true"},          // U+00A9
        {"containEmoji('\xC2\xAE')", "true"},          // U+00AE
        {"containEmoji('\xF0\x9F\x9E\x80')", "false"}, // U+1F780, just above the range
        {"containEmoji('\xF0\x9F\x9D\xBF')", "true"},  // U+1F77F, its last
        {"containEmoji('\xF0\x9D\x80\x80')", "true"},  // U+1D000, its first
        {"containEmoji('\xF0\x9C\xBF\xBF')", "false"}, // U+1CFFF
        {"containEmoji('\xE2\x84\x80')", "true"},      // U+2100
        {"containEmoji('\xE2\x83\xBF')", "false"},     // U+20FF
        {"containEmoji('\xE2\x9F\xBF')", "true"},      // U+27FF
        {"containEmoji('\xE2\xA0\x80')", "false"},     // U+2800
        {"containEmoji('\xE2\xAC\x85')", "true"},      // U+2B05
        {"containEmoji('\xE2\xAC\x87')", "true"},      // U+2B07
        {"containEmoji('\xE2\xAC\x88')", "false"},     // U+2B08
        {"containEmoji('\xE2\xA4\xB4')", "true"},      // U+2934
        {"containEmoji('\xE2\xA4\xB6')", "false"},     // U+2936
        {"containEmoji('\xE3\x8A\x97')", "true"},      // U+3297
        {"containEmoji('\xE3\x8A\x96')", "false"},     // U+3296
        {"containEmoji('\xE3\x80\xBD')", "true"},      // U+303D
        {"containEmoji('\xE3\x80\xB0')", "true"},      // U+3030
        {"containEmoji('\xE2\xAD\x95')", "true"},      // U+2B55
        {"containEmoji('\xE2\xAC\x9B')", "true"},      // U+2B1B
        {"containEmoji('\xE2\xAC\x9C')", "true"},      // U+2B1C
        {"containEmoji('\xE2\xAD\x90')", "true"},      // U+2B50
        {"containEmoji('\xE2\xAD\x91')", "false"},     // U+2B51
        {"containEmoji('plain ASCII text')", "false"},
        {"containEmoji('\xE4\xB8\xAD\xE6\x96\x87')", "false"}, // Chinese
        {"containEmoji('name \xF0\x9F\x98\x80 after text')", "true"},
        {"containEmoji('')", "false"},
        {"containEmoji('\xFF\xFE')", "false"}, // not UTF-8
        {"containEmoji(2600)", "false"},       // a number is its text
        {"containEmoji({})", "false"},
        {"containEmoji()", "false"},
        {"containEmoji('\xF0\x9F\x98\x80', 'x')", "false"}, // two arguments
    };
    // Prefixing "return " makes eval hand back the call's single result as text.
    for (const auto& c : cases)
        EXPECT_EQ(eval(std::string("return ") + c.call), (Results{c.result})) << c.call;
}
