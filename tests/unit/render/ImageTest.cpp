/*
 * Checks the Image codec and Texture2D's data intake. Pictures are built from raw RGBA, saved as
 * PNG or JPEG into a TestDir, read back from the file or from its bytes, and compared sample by
 * sample. Several tests patch bytes of a file just written (a JPEG frame header, a PNG IHDR and
 * its CRC, the IEND chunk) to reach decoder paths that Image's own saving never produces. The PNG
 * decoding table instead writes each kind of PNG through testimages::writeStoredPng. The texture
 * tests hand Texture2D byte buffers directly and read the converted RGBA back through pixelAt.
 */
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "FailingWrites.h"
#include "FileBytes.h"
#include "RenderTestSupport.h"
#include "TestDir.h"
#include "TestImages.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

using namespace cocos2d;

namespace {

// A w x h RGBA picture with a different colour in every pixel and a few translucent ones.
std::vector<unsigned char> pattern(int w, int h) {
    // Four bytes a pixel, row after row; the size_t cast keeps w * h * 4 from being computed in
    // int.
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
            // Components wrap modulo 256 through the cast, so at x = 7 red is 280 - 256 = 24.
            // Pixel (1, 2) gets red 40, green 80, blue 235 and, since (1 + 2) % 3 == 0, alpha 128.
            p[0] = static_cast<unsigned char>(x * 40);
            p[1] = static_cast<unsigned char>(y * 40);
            p[2] = static_cast<unsigned char>(255 - x * 20);
            p[3] = static_cast<unsigned char>((x + y) % 3 == 0 ? 128 : 255);
        }
    }
    return pixels;
}

std::vector<unsigned char> readFile(const std::string& path) {
    // Reads the whole file through FileBytes and copies it into the byte vector form that
    // initWithImageData is fed below.
    const std::string bytes = FileBytes(path);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

} // namespace

TEST(ImageTest, PngRoundTripKeepsEveryPixelAndAlpha) {
    TestDir folder;
    const std::vector<unsigned char> pixels = pattern(5, 3);
    // The uppercase extension in round.PNG still selects the PNG writer, as getFileType confirms
    // after loading.
    Image* image = new Image;
    ASSERT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 5, 3, 8, false));
    const std::string path = folder.file("round.PNG");
    // false keeps the alpha channel; the next test shows that the default writes RGB.
    ASSERT_TRUE(image->saveToFile(path, false));
    image->release();

    Image* loaded = new Image;
    ASSERT_TRUE(loaded->initWithImageFile(path));
    EXPECT_EQ(loaded->getFileType(), Image::Format::PNG);
    EXPECT_EQ(loaded->getWidth(), 5);
    EXPECT_EQ(loaded->getHeight(), 3);
    EXPECT_TRUE(loaded->hasAlpha());
    // The length equals the 5 * 3 * 4 = 60 source bytes, so the decoded data is RGBA with no
    // padding, and every byte, the 128 alphas included, must match.
    ASSERT_EQ(loaded->getDataLen(), static_cast<ssize_t>(pixels.size()));
    EXPECT_EQ(std::vector<unsigned char>(loaded->getData(), loaded->getData() + loaded->getDataLen()),
              pixels);
    loaded->release();
}

TEST(ImageTest, PngSavedAsRgbDropsAlpha) {
    TestDir folder;
    const std::vector<unsigned char> pixels = pattern(4, 4);
    Image image;
    ASSERT_TRUE(image.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 4, 4, 8));
    const std::string path = folder.file("rgb.png");
    ASSERT_TRUE(image.saveToFile(path)); // RGB by default
    Image loaded;
    ASSERT_TRUE(loaded.initWithImageFile(path));
    EXPECT_FALSE(loaded.hasAlpha());
    // Three bytes a pixel: 16 pixels give 48 bytes.
    ASSERT_EQ(loaded.getDataLen(), 4 * 4 * 3);
    // Each decoded pixel sits at i * 3 while its source sits at i * 4; red and blue equal the
    // source even where its alpha was 128, so dropping alpha leaves the colour unscaled.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(loaded.getData()[i * 3], pixels[i * 4]);
        EXPECT_EQ(loaded.getData()[i * 3 + 2], pixels[i * 4 + 2]);
    }
}

// Every kind of PNG decodes to the samples it stores: 8 bits a component (16-bit samples by their high
// byte), grey as three equal components, palette indices as their colours, tRNS as alpha, no gamma
// conversion whatever gAMA says and no premultiplied alpha. Alpha (a channel or tRNS) gives RGBA,
// anything else RGB.
TEST(ImageTest, PngDecodesToTheStoredSamples) {
    using testimages::StoredPng;
    // rows holds the samples exactly as the PNG stores them, so sub-byte and 16-bit depths are
    // packed by hand in the table below.
    auto make = [](int w, int h, int type, int depth, std::vector<uint8_t> rows) {
        StoredPng png;
        png.width = w, png.height = h, png.colorType = type, png.bitDepth = depth, png.rows = std::move(rows);
        return png;
    };
    // Each helper takes the StoredPng by value and returns the altered copy through a comma
    // expression, so cases can be built inline in the table.
    auto withGamma = [](StoredPng png, double gamma) { return png.gamma = gamma, png; };
    auto withPalette = [](StoredPng png, std::vector<png_color> palette, std::vector<uint8_t> alpha) {
        return png.palette = std::move(palette), png.paletteAlpha = std::move(alpha), png;
    };
    auto withTransparent = [](StoredPng png, std::vector<uint16_t> colour) {
        return png.transparent = std::move(colour), png;
    };
    // 5 x 5 RGBA, every pixel different and some translucent: enough for each Adam7 pass.
    std::vector<uint8_t> many = pattern(5, 5);
    // Same pixels as the plain RGBA case but written interlaced, so both must decode to many.
    StoredPng interlaced = make(5, 5, PNG_COLOR_TYPE_RGBA, 8, many);
    interlaced.interlaced = true;
    const std::vector<png_color> palette = {{10, 20, 30}, {200, 100, 0}, {7, 8, 9}};
    struct Case {
        const char* name;
        StoredPng png;
        bool alpha;
        std::vector<uint8_t> pixels;
    };
    // Worked examples: grey 16 {0x92, 0x34} keeps the high byte 0x92 = 146; grey 2-bit 0x1B packs
    // samples 0, 1, 2, 3, scaled to 0, 85, 170, 255; palette 4-bit {0x21, 0x00} holds indices 2,
    // 1, 0, whose alphas are 255 for 2 (past the two tRNS entries), 128 for 1 and 0 for 0; grey 16
    // tRNS matches 0x1234 against the full sample, so only the first pixel turns transparent
    // although both reduce to 0x12.
    const Case cases[] = {
        {"grey 16", make(1, 1, PNG_COLOR_TYPE_GRAY, 16, {0x92, 0x34}), false, {146, 146, 146}},
        {"RGB 16",
         make(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x90, 0x12, 0x20, 0xFF, 0xF0, 0x80}),
         false,
         {144, 32, 240}},
        {"RGBA 16",
         make(1, 1, PNG_COLOR_TYPE_RGBA, 16, {0x90, 0x12, 0x20, 0xFF, 0xF0, 0x80, 0x80, 0x7F}),
         true,
         {144, 32, 240, 128}},
        {"RGB gAMA 1.0",
         withGamma(make(1, 1, PNG_COLOR_TYPE_RGB, 8, {144, 32, 240}), 1.0),
         false,
         {144, 32, 240}},
        {"RGBA gAMA 1.0",
         withGamma(make(1, 1, PNG_COLOR_TYPE_RGBA, 8, {144, 32, 240, 100}), 1.0),
         true,
         {144, 32, 240, 100}},
        {"grey+alpha 16",
         make(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x40, 0xFF, 0x81, 0x00}),
         true,
         {64, 64, 64, 129}},
        {"grey 16 tRNS",
         withTransparent(make(2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0x12, 0x35}), {0x1234}),
         true,
         {0x12, 0x12, 0x12, 0, 0x12, 0x12, 0x12, 255}},
        // Ordinary 8-bit pictures: no gAMA, or the one of sRGB.
        {"RGB gAMA 1/2.2",
         withGamma(make(1, 1, PNG_COLOR_TYPE_RGB, 8, {144, 32, 240}), 1 / 2.2),
         false,
         {144, 32, 240}},
        {"grey", make(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 200}), false, {0, 0, 0, 200, 200, 200}},
        {"grey 2-bit",
         make(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B}),
         false,
         {0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255}},
        {"grey tRNS",
         withTransparent(make(2, 1, PNG_COLOR_TYPE_GRAY, 8, {9, 10}), {9}),
         true,
         {9, 9, 9, 0, 10, 10, 10, 255}},
        {"grey+alpha",
         make(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {50, 128, 250, 0}),
         true,
         {50, 50, 50, 128, 250, 250, 250, 0}},
        {"palette",
         withPalette(make(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {2, 0, 1}), palette, {}),
         false,
         {7, 8, 9, 10, 20, 30, 200, 100, 0}},
        {"palette 4-bit tRNS",
         withPalette(make(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x21, 0x00}), palette, {0, 128}),
         true,
         {7, 8, 9, 255, 200, 100, 0, 128, 10, 20, 30, 0}},
        {"RGB", make(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 251, 252}), false, {1, 2, 3, 250, 251, 252}},
        {"RGB tRNS",
         withTransparent(make(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 1, 2, 4}), {1, 2, 3}),
         true,
         {1, 2, 3, 0, 1, 2, 4, 255}},
        {"RGBA", make(5, 5, PNG_COLOR_TYPE_RGBA, 8, many), true, many},
        {"RGBA interlaced", interlaced, true, many},
    };
    TestDir folder;
    for (const Case& c : cases) {
        // Tags every failure below with the case's name, since all cases share one loop.
        SCOPED_TRACE(c.name);
        // Every case rewrites the same stored.png, so each decode reads only the file its own case
        // just wrote.
        const std::string path = folder.file("stored.png");
        testimages::writeStoredPng(path, c.png);
        Image image;
        ASSERT_TRUE(image.initWithImageFile(path));
        EXPECT_EQ(image.getFileType(), Image::Format::PNG);
        EXPECT_EQ(image.getWidth(), c.png.width);
        EXPECT_EQ(image.getHeight(), c.png.height);
        EXPECT_EQ(image.hasAlpha(), c.alpha);
        // Even the translucent cases come back with colour samples unscaled by alpha.
        EXPECT_FALSE(image.isPremultipliedAlpha());
        EXPECT_EQ(std::vector<uint8_t>(image.getData(), image.getData() + image.getDataLen()), c.pixels);
    }
}

TEST(ImageTest, JpegRoundTripIsCloseAndOpaque) {
    TestDir folder;
    // Flat colour blocks survive JPEG nearly unchanged.
    std::vector<unsigned char> pixels(16 * 16 * 4);
    // Columns 0 to 7 take one colour and 8 to 15 the other, so the edge falls on the boundary
    // between JPEG's 8-pixel blocks.
    for (int i = 0; i < 16 * 16; ++i) {
        const bool left = (i % 16) < 8;
        pixels[i * 4] = left ? 200 : 20;
        pixels[i * 4 + 1] = 60;
        pixels[i * 4 + 2] = left ? 30 : 220;
        pixels[i * 4 + 3] = 255;
    }
    Image image;
    ASSERT_TRUE(image.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 16, 16, 8));
    // Both a lowercase .jpg and an uppercase .JPEG name select the JPEG writer; false is passed,
    // yet the result has no alpha, since JPEG stores none.
    for (const char* name : {"a.jpg", "b.JPEG"}) {
        const std::string path = folder.file(name);
        ASSERT_TRUE(image.saveToFile(path, false)) << name;
        const std::vector<unsigned char> bytes = readFile(path);
        Image loaded;
        // Decodes from the bytes rather than the file, so the format must be recognised from the
        // content.
        ASSERT_TRUE(loaded.initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size())));
        EXPECT_EQ(loaded.getFileType(), Image::Format::JPG);
        EXPECT_FALSE(loaded.hasAlpha());
        ASSERT_EQ(loaded.getDataLen(), 16 * 16 * 3);
        // Pixels (2, 8) and (13, 8), three bytes each, lie well inside the left and right blocks;
        // a tolerance of 6 absorbs JPEG's loss.
        const unsigned char* left = loaded.getData() + (8 * 16 + 2) * 3;
        const unsigned char* right = loaded.getData() + (8 * 16 + 13) * 3;
        EXPECT_NEAR(left[0], 200, 6);
        EXPECT_NEAR(left[2], 30, 6);
        EXPECT_NEAR(right[0], 20, 6);
        EXPECT_NEAR(right[2], 220, 6);
    }
}

// A small file may declare a huge picture: one above 4096 x 4096 pixels in all is refused from its
// header, before any decoding, with a log line that gives its size, while a long thin one within the
// sides still decodes.
TEST(ImageTest, RefusesPicturesDeclaringMoreThanTheLimitBeforeDecoding) {
    TestDir folder;
    // A 1 x 1 picture saved in both formats gives small valid files whose declared size is then
    // patched.
    const std::vector<unsigned char> pixels = pattern(1, 1);
    Image source;
    ASSERT_TRUE(source.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 1, 1, 8));
    ASSERT_TRUE(source.saveToFile(folder.file("one.jpg")));
    ASSERT_TRUE(source.saveToFile(folder.file("one.png"), false));
    const std::vector<unsigned char> jpeg = readFile(folder.file("one.jpg"));
    const std::vector<unsigned char> png = readFile(folder.file("one.png"));
    // Writes v big-endian into two bytes, the order both formats use for their sizes.
    auto put16 = [](std::vector<unsigned char>& bytes, size_t at, unsigned v) {
        bytes[at] = static_cast<unsigned char>(v >> 8);
        bytes[at + 1] = static_cast<unsigned char>(v);
    };
    // The JPEG's frame header holds rows, then columns; the PNG's IHDR width, then height.
    size_t sof = 2;
    while (sof + 1 < jpeg.size() && !(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC0)) ++sof;
    // The scan starts past the two-byte start marker and stops at the frame marker FF C0; height
    // then sits at offsets 5 and 6 after it and width at 7 and 8, so bytes up to sof + 8 must
    // exist.
    ASSERT_LT(sof + 9, jpeg.size());
    struct Case {
        unsigned width, height;
        bool decodes;
    };
    // 4096 x 8192 and 4097 x 4096 exceed 4096 * 4096 = 16777216 pixels in all, the second by just
    // 4096. 16384 x 1 decodes, while 1 x 16385, only 16385 pixels, is still refused, so a single
    // side is bounded too.
    for (const Case& c : {Case{4096, 8192, false}, Case{4097, 4096, false}, Case{16384, 1, true}, Case{1, 16385, false}}) {
        std::vector<unsigned char> declared = jpeg;
        put16(declared, sof + 5, c.height);
        put16(declared, sof + 7, c.width);
        const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        Image image;
        // The refusal is logged on stdout, captured here so the expected text can be searched for.
        testing::internal::CaptureStdout();
        EXPECT_EQ(image.initWithImageData(declared.data(), static_cast<ssize_t>(declared.size())), c.decodes)
            << size;
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(output.find("refused a picture of " + size + " pixels") != std::string::npos, !c.decodes)
            << size << ": " << output;
        if (c.decodes) {
            // A picture that is let through is decoded at its declared size, not at the one pixel
            // the source held.
            EXPECT_EQ(image.getWidth() * image.getHeight(), static_cast<int>(c.width * c.height));
        }
    }
    std::vector<unsigned char> declared = png;
    // IHDR's width and height are 32-bit big-endian at offsets 16 and 20, after the 8-byte
    // signature and the chunk's length and type; writing 0 then 4097 and 0 then 4096 declares 4097
    // x 4096.
    put16(declared, 16, 0), put16(declared, 18, 4097), put16(declared, 20, 0), put16(declared, 22, 4096);
    // The chunk's CRC covers its type and 13 data bytes, 17 bytes from offset 12. It is rewritten
    // big-endian at offsets 29 to 32, so the header is not refused as damaged and only the size
    // check can refuse it.
    const uLong crc = crc32(0, declared.data() + 12, 17);
    for (int i = 0; i < 4; ++i) declared[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    Image image;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(image.initWithImageData(declared.data(), static_cast<ssize_t>(declared.size())));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("refused a picture of 4097 x 4096 pixels"), std::string::npos) << output;
}

// Only the pixels must be whole: a PNG whose end chunk is missing, cut or damaged still decodes.
TEST(ImageTest, PngWithADamagedEndStillDecodes) {
    TestDir folder;
    const std::vector<unsigned char> pixels = pattern(8, 8);
    Image source;
    ASSERT_TRUE(source.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 8, 8, 8));
    ASSERT_TRUE(source.saveToFile(folder.file("whole.png"), false));
    const std::vector<unsigned char> whole = readFile(folder.file("whole.png"));
    std::vector<unsigned char> badChecksum = whole;
    // Flipping one bit of the last byte breaks the IEND CRC, the file's final four bytes.
    badChecksum.back() ^= 1;
    // IEND is the last 12 bytes (length, type and CRC with no data), so dropping 12 removes it
    // whole and dropping 3 cuts into its CRC.
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"no IEND", {whole.begin(), whole.end() - 12}},
        {"IEND cut", {whole.begin(), whole.end() - 3}},
        {"IEND checksum", badChecksum},
    };
    for (const auto& c : cases) {
        Image image;
        ASSERT_TRUE(image.initWithImageData(c.bytes.data(), static_cast<ssize_t>(c.bytes.size()))) << c.name;
        // Each damaged file still yields exactly the 8 x 8 source pixels.
        EXPECT_EQ(std::vector<unsigned char>(image.getData(), image.getData() + image.getDataLen()), pixels)
            << c.name;
    }
}

TEST(ImageTest, RefusesWhatItCannotReadOrWrite) {
    TestDir folder;
    Image image;
    // sizeof counts the terminating zero too, so 21 bytes are passed.
    const unsigned char garbage[] = "not a picture at all";
    EXPECT_FALSE(image.initWithImageData(garbage, sizeof garbage));
    EXPECT_FALSE(image.initWithImageData(nullptr, 0));
    EXPECT_FALSE(image.initWithImageFile(folder.file("missing.png")));

    // A PNG cut in half, and a JPEG header with nothing after it.
    const std::vector<unsigned char> pixels = pattern(8, 8);
    Image source;
    ASSERT_TRUE(source.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 8, 8, 8));
    ASSERT_TRUE(source.saveToFile(folder.file("whole.png"), false));
    const std::vector<unsigned char> whole = readFile(folder.file("whole.png"));
    EXPECT_FALSE(image.initWithImageData(whole.data(), static_cast<ssize_t>(whole.size() / 2)));
    const unsigned char jpegStart[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'};
    EXPECT_FALSE(image.initWithImageData(jpegStart, sizeof jpegStart));
    // After these failed decodes the image holds no data.
    EXPECT_EQ(image.getDataLen(), 0);

    // Raw data: too short, or not 8 bits a component.
    EXPECT_FALSE(image.initWithRawData(pixels.data(), 8 * 8 * 4 - 1, 8, 8, 8));
    // 16 bits a component is refused even with enough bytes; the next line refuses a zero width.
    EXPECT_FALSE(image.initWithRawData(pixels.data(), 8 * 8 * 4, 8, 8, 16));
    EXPECT_FALSE(image.initWithRawData(pixels.data(), 8 * 8 * 4, 0, 8, 8));

    // Unknown extension or unwritable place.
    EXPECT_FALSE(source.saveToFile(folder.file("picture.bmp")));
    // Saving does not create missing folders, for either writer.
    EXPECT_FALSE(source.saveToFile(folder.file("no/such/folder/x.png")));
    EXPECT_FALSE(source.saveToFile(folder.file("no/such/folder/x.jpg")));
}

#ifndef _WIN32
// A save that fails part-way (past a file-size limit here, as on a full disk) says why and leaves the
// earlier picture of that name byte for byte, PNG and JPEG alike.
TEST(ImageTest, ASaveThatFailsPartWayLeavesTheEarlierPicture) {
    TestDir folder;
    const std::vector<unsigned char> small = pattern(8, 8);
    Image earlier;
    ASSERT_TRUE(earlier.initWithRawData(small.data(), static_cast<ssize_t>(small.size()), 8, 8, 8));
    // Noise: neither format can make it small.
    std::vector<unsigned char> noise(256 * 256 * 4);
    // A fixed seed gives the same noise on every run; each byte takes bits 23 to 30 of the next
    // state.
    unsigned state = 12345;
    for (unsigned char& byte : noise)
        byte = static_cast<unsigned char>((state = state * 1103515245u + 12345u) >> 23);
    Image large;
    ASSERT_TRUE(large.initWithRawData(noise.data(), static_cast<ssize_t>(noise.size()), 256, 256, 8));
    for (const char* name : {"invite.png", "shot.jpg"}) {
        const std::string path = folder.file(name);
        // The small picture is saved first so there is an earlier file to keep.
        ASSERT_TRUE(earlier.saveToFile(path, false));
        const std::string before = FileBytes(path);
        // 262144 bytes of noise cannot fit under a 16384-byte limit, so the write stops part-way.
        // The lambda returns 1 if the save claims success, 0 if it fails with errno EFBIG and 2
        // for any other failure, and only 0 passes.
        const int result = RunWithFileSizeLimit(16384, [&] {
            if (large.saveToFile(path, false)) return 1;
            return errno == EFBIG ? 0 : 2;
        });
        EXPECT_EQ(result, 0) << name;
        // The file must still exist and hold the earlier bytes exactly.
        EXPECT_TRUE(std::filesystem::exists(path) && FileBytes(path) == before) << name << " changed";
    }
    // No temporary file may remain in the folder after either failed save.
    EXPECT_EQ(TemporaryFilesLeft(folder.path()), std::vector<std::string>());
}
#endif

TEST(TextureTest, InitWithDataConvertsEachFormatToRgba) {
    struct Case {
        Texture2D::PixelFormat format;
        std::vector<uint8_t> pixel;
        Rgba expected;
    };
    // Each 1 x 1 texel comes out as RGBA: BGRA swaps red and blue, RGB888 gains alpha 255, AI88
    // spreads its first byte over the colours and keeps its second as alpha, A8 becomes white with
    // that alpha, and I8 becomes opaque grey.
    const Case cases[] = {
        {Texture2D::PixelFormat::RGBA8888, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {Texture2D::PixelFormat::BGRA8888, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {Texture2D::PixelFormat::RGB888, {1, 2, 3}, {1, 2, 3, 255}},
        {Texture2D::PixelFormat::AI88, {7, 9}, {7, 7, 7, 9}},
        {Texture2D::PixelFormat::A8, {9}, {255, 255, 255, 9}},
        {Texture2D::PixelFormat::I8, {7}, {7, 7, 7, 255}},
    };
    for (const Case& c : cases) {
        Texture2D* texture = new Texture2D;
        ASSERT_TRUE(texture->initWithData(c.pixel.data(), static_cast<ssize_t>(c.pixel.size()), c.format, 1,
                                          1, Size(1, 1)));
        EXPECT_EQ(pixelAt(texture->getPixels(), 0, 0), c.expected);
        // The texture still reports the format it was given, not RGBA.
        EXPECT_EQ(texture->getPixelFormat(), c.format);
        texture->release();
    }
}

TEST(TextureTest, TakesTheBmpLoadersBufferAndRefusesShortData) {
    // The BMP loader's 196 x 196 RGBA pixels in a buffer one byte longer than the pixels.
    std::vector<uint8_t> pixels(153665, 0);
    // The pixels need 196 * 196 * 4 = 153664 bytes; the vector holds one more, and exactly 153664
    // is passed.
    pixels[0] = 10;
    pixels[3] = 255;
    Texture2D* texture = new Texture2D;
    ASSERT_TRUE(texture->initWithData(pixels.data(), 153664, Texture2D::PixelFormat::RGBA8888, 196, 196,
                                      Size(196, 196)));
    EXPECT_EQ(texture->getPixelsWide(), 196);
    EXPECT_EQ(texture->getPixelsHigh(), 196);
    EXPECT_TRUE(texture->getContentSize() == Size(196, 196));
    EXPECT_EQ(pixelAt(texture->getPixels(), 0, 0), (Rgba{10, 0, 0, 255}));

    Texture2D* other = new Texture2D;
    // 153663 bytes is one short, so it is refused; so are format NONE, null data and negative
    // sizes.
    EXPECT_FALSE(other->initWithData(pixels.data(), 153663, Texture2D::PixelFormat::RGBA8888, 196, 196,
                                     Size(196, 196)));
    EXPECT_FALSE(other->initWithData(pixels.data(), 16, Texture2D::PixelFormat::NONE, 2, 2, Size(2, 2)));
    EXPECT_FALSE(other->initWithData(nullptr, 16, Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
    EXPECT_FALSE(
        other->initWithData(pixels.data(), 16, Texture2D::PixelFormat::RGBA8888, -2, -2, Size(2, 2)));
    // After only failed initialisations the texture has no width.
    EXPECT_EQ(other->getPixelsWide(), 0);
    delete other;
    texture->release();
}
