#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "TestDir.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

using namespace cocos2d;

namespace {

// A w x h RGBA picture with a different colour in every pixel and a few translucent ones.
std::vector<unsigned char> pattern(int w, int h) {
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>(x * 40);
            p[1] = static_cast<unsigned char>(y * 40);
            p[2] = static_cast<unsigned char>(255 - x * 20);
            p[3] = static_cast<unsigned char>((x + y) % 3 == 0 ? 128 : 255);
        }
    }
    return pixels;
}

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(ImageTest, PngRoundTripKeepsEveryPixelAndAlpha) {
    TestDir folder;
    const std::vector<unsigned char> pixels = pattern(5, 3);
    Image* image = new Image;
    ASSERT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 5, 3, 8, false));
    const std::string path = folder.file("round.PNG");
    ASSERT_TRUE(image->saveToFile(path, false));
    image->release();

    Image* loaded = new Image;
    ASSERT_TRUE(loaded->initWithImageFile(path));
    EXPECT_EQ(loaded->getFileType(), Image::Format::PNG);
    EXPECT_EQ(loaded->getWidth(), 5);
    EXPECT_EQ(loaded->getHeight(), 3);
    EXPECT_TRUE(loaded->hasAlpha());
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
    ASSERT_EQ(loaded.getDataLen(), 4 * 4 * 3);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(loaded.getData()[i * 3], pixels[i * 4]);
        EXPECT_EQ(loaded.getData()[i * 3 + 2], pixels[i * 4 + 2]);
    }
}

TEST(ImageTest, JpegRoundTripIsCloseAndOpaque) {
    TestDir folder;
    // Flat colour blocks survive JPEG nearly unchanged.
    std::vector<unsigned char> pixels(16 * 16 * 4);
    for (int i = 0; i < 16 * 16; ++i) {
        const bool left = (i % 16) < 8;
        pixels[i * 4] = left ? 200 : 20;
        pixels[i * 4 + 1] = 60;
        pixels[i * 4 + 2] = left ? 30 : 220;
        pixels[i * 4 + 3] = 255;
    }
    Image image;
    ASSERT_TRUE(image.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 16, 16, 8));
    for (const char* name : {"a.jpg", "b.JPEG"}) {
        const std::string path = folder.file(name);
        ASSERT_TRUE(image.saveToFile(path, false)) << name;
        const std::vector<unsigned char> bytes = readFile(path);
        Image loaded;
        ASSERT_TRUE(loaded.initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size())));
        EXPECT_EQ(loaded.getFileType(), Image::Format::JPG);
        EXPECT_FALSE(loaded.hasAlpha());
        ASSERT_EQ(loaded.getDataLen(), 16 * 16 * 3);
        const unsigned char* left = loaded.getData() + (8 * 16 + 2) * 3;
        const unsigned char* right = loaded.getData() + (8 * 16 + 13) * 3;
        EXPECT_NEAR(left[0], 200, 6);
        EXPECT_NEAR(left[2], 30, 6);
        EXPECT_NEAR(right[0], 20, 6);
        EXPECT_NEAR(right[2], 220, 6);
    }
}

TEST(ImageTest, RefusesWhatItCannotReadOrWrite) {
    TestDir folder;
    Image image;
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
    EXPECT_EQ(image.getDataLen(), 0);

    // Raw data: too short, or not 8 bits a component.
    EXPECT_FALSE(image.initWithRawData(pixels.data(), 8 * 8 * 4 - 1, 8, 8, 8));
    EXPECT_FALSE(image.initWithRawData(pixels.data(), 8 * 8 * 4, 8, 8, 16));
    EXPECT_FALSE(image.initWithRawData(pixels.data(), 8 * 8 * 4, 0, 8, 8));

    // Unknown extension or unwritable place.
    EXPECT_FALSE(source.saveToFile(folder.file("picture.bmp")));
    EXPECT_FALSE(source.saveToFile(folder.file("no/such/folder/x.png")));
    EXPECT_FALSE(source.saveToFile(folder.file("no/such/folder/x.jpg")));
}

TEST(TextureTest, InitWithDataConvertsEachFormatToRgba) {
    struct Case {
        Texture2D::PixelFormat format;
        std::vector<uint8_t> pixel;
        Rgba expected;
    };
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
        EXPECT_EQ(texture->getPixelFormat(), c.format);
        texture->release();
    }
}

TEST(TextureTest, TakesTheBmpLoadersBufferAndRefusesShortData) {
    // The BMP loader's 196 x 196 RGBA pixels in a buffer one byte longer than the pixels.
    std::vector<uint8_t> pixels(153665, 0);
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
    EXPECT_FALSE(other->initWithData(pixels.data(), 153663, Texture2D::PixelFormat::RGBA8888, 196, 196,
                                     Size(196, 196)));
    EXPECT_FALSE(other->initWithData(pixels.data(), 16, Texture2D::PixelFormat::NONE, 2, 2, Size(2, 2)));
    EXPECT_FALSE(other->initWithData(nullptr, 16, Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
    EXPECT_FALSE(
        other->initWithData(pixels.data(), 16, Texture2D::PixelFormat::RGBA8888, -2, -2, Size(2, 2)));
    EXPECT_EQ(other->getPixelsWide(), 0);
    delete other;
    texture->release();
}
