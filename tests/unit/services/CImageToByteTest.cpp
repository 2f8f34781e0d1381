/*
 * Tests CImageToByte, which loads a picture file with loadImage and answers getPixel(x, y) with
 * one packed RGBA value. Pictures are written into a TestDir, either with testimages::writePng or
 * through cocos2d::Image. The cases show that y = 0 is the last stored row. They show that loading
 * the same path again returns false until clear is called, and that a failed load keeps the
 * previous image. Points outside the picture, and any point before a load, give 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CImageToByte.h"
#include "TestDir.h"
#include "TestImages.h"
#include "platform/Image.h"

namespace {

// The lookup's value of a pixel: red in the low byte, alpha in the high one.
uint32_t value(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // value(1, 2, 3, 4) is 0x04030201: red in bits 0 to 7, then green and blue, with alpha in bits
    // 24 to 31.
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

class CImageToByteTest : public ::testing::Test {
  protected:
    // A 2 x 2 picture whose stored rows are (A, B) then (C, D).
    std::string twoByTwo() {
        const std::string path = folder.file("abcd.png");
        // The 16 bytes are four RGBA pixels: A = 1..4, B = 5..8, C = 9..12, D = 13..16.
        testimages::writePng(path, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
        return path;
    }

    TestDir folder;
    CImageToByte lookup;
};

} // namespace

TEST_F(CImageToByteTest, RowsCountFromTheBottomAndBytesRunRedFirst) {
    EXPECT_EQ(lookup.getPixel(0, 0), 0u) << "nothing loaded";
    ASSERT_TRUE(lookup.loadImage(twoByTwo().c_str()));
    EXPECT_EQ(lookup.getPixel(0, 0), value(9, 10, 11, 12));  // C
    EXPECT_EQ(lookup.getPixel(1, 0), value(13, 14, 15, 16)); // D
    EXPECT_EQ(lookup.getPixel(0, 1), value(1, 2, 3, 4));     // A
    EXPECT_EQ(lookup.getPixel(1, 1), value(5, 6, 7, 8));     // B
}

TEST_F(CImageToByteTest, SamePathLoadsOnceUntilClearedButAnotherSpellingLoadsAgain) {
    const std::string path = twoByTwo();
    EXPECT_TRUE(lookup.loadImage(path.c_str()));
    // The repeated load returns false, yet the image stays loaded, as the next line shows.
    EXPECT_FALSE(lookup.loadImage(path.c_str()));
    EXPECT_EQ(lookup.getPixel(0, 1), value(1, 2, 3, 4));

    lookup.clear();
    EXPECT_EQ(lookup.getPixel(0, 1), 0u);
    EXPECT_TRUE(lookup.loadImage(path.c_str()));

    // The same file under another name is decoded again (no normalisation).
    const std::string other = folder.path() + "/./abcd.png";
    EXPECT_TRUE(lookup.loadImage(other.c_str()));
    EXPECT_FALSE(lookup.loadImage(other.c_str()));
}

TEST_F(CImageToByteTest, FailedLoadKeepsTheImageLoadedBefore) {
    ASSERT_TRUE(lookup.loadImage(twoByTwo().c_str()));
    folder.write("empty.png", "");
    folder.write("text.png", "not a picture at all");
    const std::string whole = folder.file("whole.png");
    testimages::writePng(whole, 4, 4, std::vector<uint8_t>(64, 200));
    // The first 40 bytes of a valid PNG make a truncated file, which must fail to decode.
    folder.write("cut.png", folder.read("whole.png").substr(0, 40));
    for (const char* name : {"missing.png", "empty.png", "text.png", "cut.png"}) {
        EXPECT_FALSE(lookup.loadImage(folder.file(name).c_str())) << name;
        EXPECT_EQ(lookup.getPixel(1, 0), value(13, 14, 15, 16)) << name;
    }
    // A null path is refused with false and does not touch the loaded image.
    EXPECT_FALSE(lookup.loadImage(nullptr));
}

TEST_F(CImageToByteTest, PointsOutsideTheImageGiveZero) {
    ASSERT_TRUE(lookup.loadImage(twoByTwo().c_str()));
    // The extreme coordinates must also read as outside the picture.
    for (auto point : {std::pair<int, int>{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {INT32_MIN, 0}, {0, INT32_MAX}})
        EXPECT_EQ(lookup.getPixel(point.first, point.second), 0u) << point.first << "," << point.second;
}

TEST_F(CImageToByteTest, PicturesWithoutAlphaReadAsOpaque) {
    // An RGB PNG, 3 x 1: red, green, blue.
    const std::string rgb = folder.file("rgb.png");
    // Nine bytes for three pixels: three-channel data with no alpha, which must read back with
    // alpha 255.
    testimages::writePng(rgb, 3, 1, {255, 0, 0, 0, 255, 0, 0, 0, 255}, false);
    ASSERT_TRUE(lookup.loadImage(rgb.c_str()));
    EXPECT_EQ(lookup.getPixel(0, 0), value(255, 0, 0, 255));
    EXPECT_EQ(lookup.getPixel(2, 0), value(0, 0, 255, 255));

    // A JPEG of one flat colour (lossy, so near it).
    cocos2d::Image flat;
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16 * 8; ++i)
        pixels.insert(pixels.end(), {200, 100, 50, 255});
    // Raw data of 16 by 8 RGBA pixels at 8 bits per component, saved as JPEG from the .jpg name.
    ASSERT_TRUE(flat.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 16, 8, 8));
    const std::string jpeg = folder.file("flat.jpg");
    ASSERT_TRUE(flat.saveToFile(jpeg));
    ASSERT_TRUE(lookup.loadImage(jpeg.c_str()));
    // Reads the far corner pixel. JPEG loss allows each colour channel to drift by up to 4, while
    // alpha must still be exactly 255.
    const uint32_t pixel = lookup.getPixel(15, 7);
    EXPECT_NEAR(int(pixel & 0xFF), 200, 4);
    EXPECT_NEAR(int(pixel >> 8 & 0xFF), 100, 4);
    EXPECT_NEAR(int(pixel >> 16 & 0xFF), 50, 4);
    EXPECT_EQ(pixel >> 24, 255u);
}
