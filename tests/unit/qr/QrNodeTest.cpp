// The node's geometry: scale, content size, its one drawing child, and the symbol drawn upright and
// centred on the node's origin.
#include <climits>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "HostTools.h"
#include "2d/DrawNode.h"
#include "QrNode.h"
#include "QrTestSupport.h"
#include "renderer/FrameBuffer.h"

using namespace cocos2d;

using QrNodeTest = QrEngineTest;

// HELLO at level 0 fits version 1 (21 modules), so the drawing spans (21 + 2) * 5 = 115 units, and
// 230 / 115 gives the scale of 2. The content size keeps the requested 230.
TEST_F(QrNodeTest, VersionOneAtSize230IsScaledTwice) {
    QrNode* node = QrNode::create("HELLO", 230, 5, 0, 0, true, -1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getEncoder().getVersion(), 1);
    EXPECT_EQ(node->getDrawExtent(), 115);
    EXPECT_FLOAT_EQ(node->getQrScale(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
    EXPECT_EQ(node->getContentSize().width, 230.0f);
    EXPECT_EQ(node->getContentSize().height, 230.0f);
    ASSERT_EQ(node->getChildrenCount(), 1);
    Node* child = node->getChildByName(qrNodeChildName);
    ASSERT_NE(child, nullptr);
    EXPECT_NE(dynamic_cast<DrawNode*>(child), nullptr);
    EXPECT_EQ(std::string(qrNodeChildName), "_@@_qr_node_name_@@_");
    // Shifting by half the extent (-57.5, +57.5) and flipping the y axis with scaleY -1 centres
    // the drawing on the node's origin, with the symbol's row 0 at the top.
    EXPECT_FLOAT_EQ(child->getPositionX(), -57.5f);
    EXPECT_FLOAT_EQ(child->getPositionY(), 57.5f);
    EXPECT_FLOAT_EQ(child->getScaleY(), -1.0f);
}

TEST_F(QrNodeTest, SymbolIsDrawnUprightAndCentredOnTheOrigin) {
    QrNode* node = QrNode::create("UPRIGHT", 230, 5, 0, 0, true, -1);
    ASSERT_NE(node, nullptr);
    node->setPosition(160, 120); // the frame's centre
    scene->addChild(node);
    frames(1);
    const FrameBuffer& frame = *view->getFrameBuffer();
    const QrEncoder& symbol = node->getEncoder();
    const int n = symbol.getSymbolSize();
    // 10 pixels a module; the drawing's top-left corner at (160 - 115, 120 - 115) from the top.
    const int left = 45, top = 5;
    // Frame buffer rows run from the top, 4 bytes a pixel; the sum of red, green and blue is 0 for
    // a dark module and 765 for a light one.
    auto pixel = [&](int column, int row) {
        const uint8_t* p = frame.getData() + (static_cast<size_t>(row) * frame.getWidth() + column) * 4;
        return static_cast<int>(p[0]) + p[1] + p[2];
    };
    // Running from -1 to n covers the one-module light margin around the symbol as well as the
    // symbol itself.
    for (int x = -1; x <= n; ++x) {
        for (int y = -1; y <= n; ++y) {
            const bool dark = x >= 0 && y >= 0 && x < n && y < n && symbol.isDark(x, y);
            ASSERT_EQ(pixel(left + 10 * (x + 1) + 5, top + 10 * (y + 1) + 5), dark ? 0 : 3 * 255) << x << "," << y;
        }
    }
    // Finder patterns at the top left, top right and bottom left.
    EXPECT_TRUE(symbol.isDark(0, 0) && symbol.isDark(n - 1, 0) && symbol.isDark(0, n - 1));
    // Outside the drawing the clear colour stays.
    EXPECT_EQ(pixel(left - 1, 120), 0);
    scene->removeChild(node);
}

// 256 is not a multiple of the 115-unit extent, so the content size lands between 255 and 256, and
// the saved picture is 255 pixels square, which must still decode.
TEST_F(QrNodeTest, ContentJustBelowTheSizeRendersOnePixelSmaller) {
    SKIP_WITHOUT_HOST_TOOLS();
    QrNode* node = QrNode::create("HELLO", 256, 5, 0, 0, true, -1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getDrawExtent(), 115);
    EXPECT_LT(node->getContentSize().width, 256.0f);
    EXPECT_GT(node->getContentSize().width, 255.0f);
    std::string written;
    ASSERT_TRUE(node->saveQrToFile("size256.png", [&](const std::string& path) { written = path; }));
    ASSERT_TRUE(runFramesUntil([&] { return !written.empty(); }));
    PngPicture picture;
    ASSERT_TRUE(readPng(written, &picture));
    EXPECT_EQ(picture.width, 255);
    EXPECT_EQ(picture.height, 255);
    EXPECT_EQ(zbarDecode(written), "HELLO");
}

TEST_F(QrNodeTest, FailuresGiveNull) {
    // An empty text, 3000 bytes (beyond the 2953-byte limit at level L), and 100 bytes held to
    // version 1 without autoExtent each give null.
    EXPECT_EQ(QrNode::create("", 100, 5, 0, 0, true, -1), nullptr);
    EXPECT_EQ(QrNode::create(std::string(3000, 'a'), 100, 5, 0, 0, true, -1), nullptr);
    EXPECT_EQ(QrNode::create(std::string(100, 'a'), 100, 5, 0, 1, false, -1), nullptr);
    // Sizes of 0 or less, and a module size whose drawing extent would overflow.
    EXPECT_EQ(QrNode::create("A", 0, 5, 0, 0, true, -1), nullptr);
    EXPECT_EQ(QrNode::create("A", -10, 5, 0, 0, true, -1), nullptr);
    EXPECT_EQ(QrNode::create("A", 100, 0, 0, 0, true, -1), nullptr);
    EXPECT_EQ(QrNode::create("A", 100, -5, 0, 0, true, -1), nullptr);
    // With a module size of INT_MAX / 10, the 23-module extent of version 1 exceeds INT_MAX.
    EXPECT_EQ(QrNode::create("A", 100, INT_MAX / 10, 0, 0, true, -1), nullptr);
    // Out-of-range encoder arguments.
    EXPECT_EQ(QrNode::create("A", 100, 5, 4, 0, true, -1), nullptr);
    EXPECT_EQ(QrNode::create("A", 100, 5, 0, 41, true, -1), nullptr);
    EXPECT_EQ(QrNode::create("A", 100, 5, 0, 0, true, 8), nullptr);
}

TEST_F(QrNodeTest, TextEndsAtItsFirstNulByte) {
    // The string holds five bytes, but the node encodes only AB, the 2 bytes before the NUL, in
    // one segment.
    QrNode* node = QrNode::create(std::string("AB\0CD", 5), 100, 5, 0, 0, true, -1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getEncoder().getSegmentCount(), 1);
    EXPECT_EQ(node->getEncoder().getSegmentLength(0), 2);
}

// The save is accepted, but the write fails later: the callback runs exactly once with an empty
// path, and the two extra frames would show any second call.
TEST_F(QrNodeTest, SaveThatCannotBeWrittenIsAnsweredWithAnEmptyPath) {
    QrNode* node = QrNode::create("A", 100, 5, 0, 0, true, -1);
    ASSERT_NE(node, nullptr);
    int calls = 0;
    std::string answered = "(not called)";
    ASSERT_TRUE(node->saveQrToFile("missing/dir/x.png", [&](const std::string& path) {
        ++calls;
        answered = path;
    }));
    ASSERT_TRUE(runFramesUntil([&] { return calls > 0; }));
    frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answered, "");
    // No file is left behind.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(folder.file("missing/dir/x.png"))));
}

TEST_F(QrNodeTest, SaveThatTheEngineRefusesGivesFalse) {
    QrNode* node = QrNode::create("A", 100, 5, 0, 0, true, -1);
    ASSERT_NE(node, nullptr);
    bool called = false;
    // A .gif name and a 40000-pixel texture are refused at once with false, and the callback is
    // never called, not even after the frames that follow.
    EXPECT_FALSE(node->saveQrToFile("picture.gif", [&](const std::string&) { called = true; }));
    // Too large a texture for the engine.
    QrNode* huge = QrNode::create("A", 40000, 5, 0, 0, true, -1);
    ASSERT_NE(huge, nullptr);
    EXPECT_FALSE(huge->saveQrToFile("huge.png", [&](const std::string&) { called = true; }));
    frames(2);
    EXPECT_FALSE(called);
}
