#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "renderer/CustomCommand.h"
#include "renderer/FrameBuffer.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

using namespace cocos2d;

namespace {

const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};

AffineTransform translate(float x, float y) {
    AffineTransform t;
    t.tx = x;
    t.ty = y;
    return t;
}

AffineTransform rotateDegrees(float degrees) {
    const float r = degrees * 3.14159265f / 180.0f;
    AffineTransform t;
    t.a = std::cos(r);
    t.b = std::sin(r);
    t.c = -std::sin(r);
    t.d = std::cos(r);
    return t;
}

// Counts pixels exactly equal to colour; each bool match adds 1.
int countColour(const FrameBuffer& buffer, const Rgba& colour) {
    int count = 0;
    for (int row = 0; row < buffer.getHeight(); ++row) {
        for (int x = 0; x < buffer.getWidth(); ++x) {
            count += pixelAt(buffer, x, row) == colour;
        }
    }
    return count;
}

} // namespace

TEST(RendererTest, RectangleCoversExactlyItsPixelsFromTheBottomLeft) {
    FrameBuffer frame(8, 6);
    Renderer renderer;
    renderer.beginFrame(&frame, Color4B(0, 0, 0, 255));
    renderer.fillRect(Vec2(1, 0), Vec2(4, 2), AffineTransform::IDENTITY, Color4F::RED);
    renderer.endFrame();
    // The far corner is excluded: columns 1..3 and the two bottom rows give 6 pixels.
    EXPECT_EQ(countColour(frame, kRed), 3 * 2);
    for (int x = 1; x < 4; ++x) {
        EXPECT_EQ(pixelFromBottom(frame, x, 0), kRed);
        EXPECT_EQ(pixelFromBottom(frame, x, 1), kRed);
    }
    EXPECT_EQ(pixelFromBottom(frame, 0, 0), kBlack);
    EXPECT_EQ(pixelFromBottom(frame, 4, 0), kBlack);
    EXPECT_EQ(pixelFromBottom(frame, 1, 2), kBlack);
}

TEST(RendererTest, ShapesAreClippedToTheTargetAndBadCoordinatesDrawNothing) {
    FrameBuffer frame(10, 10);
    Renderer renderer;
    renderer.beginFrame(&frame, Color4B(0, 0, 0, 255));
    // Mostly outside on every side: only the target's pixels change.
    renderer.fillRect(Vec2(-1e9f, -1e9f), Vec2(1e9f, 5), AffineTransform::IDENTITY, Color4F::RED);
    // A rectangle reaching far past three edges still fills just the bottom 5 rows: 10 × 5 pixels.
    EXPECT_EQ(countColour(frame, kRed), 10 * 5);
    const Vec2 huge[3] = {Vec2(-1e30f, -1e30f), Vec2(1e30f, -1e30f), Vec2(0, 1e30f)};
    renderer.fillPolygon(huge, 3, AffineTransform::IDENTITY, Color4F::RED);
    // A triangle with coordinates of 1e30 covers the whole target, so those values are clipped
    // rather than lost.
    EXPECT_EQ(countColour(frame, kRed), 10 * 10);

    FrameBuffer other(10, 10);
    renderer.beginFrame(&other, Color4B(0, 0, 0, 255));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vec2 bad[4] = {Vec2(nan, 0), Vec2(5, 0), Vec2(5, 5), Vec2(0, inf)};
    renderer.fillPolygon(bad, 4, AffineTransform::IDENTITY, Color4F::RED);
    renderer.fillRect(Vec2(0, 0), Vec2(inf, 5), AffineTransform::IDENTITY, Color4F::RED);
    const Vec2 two[2] = {Vec2(0, 0), Vec2(5, 5)};
    renderer.fillPolygon(two, 2, AffineTransform::IDENTITY, Color4F::RED);
    // A polygon with a NaN or infinite vertex, a rectangle with an infinite corner and a two-point
    // polygon all leave the frame untouched.
    EXPECT_EQ(countColour(other, kRed), 0);
}

TEST(RendererTest, ConcavePolygonLeavesItsNotchEmpty) {
    // A U shape: two 2-wide posts joined by a 2-high base, 8 x 6.
    FrameBuffer frame(8, 6);
    Renderer renderer;
    renderer.beginFrame(&frame, Color4B(0, 0, 0, 255));
    const Vec2 u[8] = {Vec2(0, 0), Vec2(8, 0), Vec2(8, 6), Vec2(6, 6),
                       Vec2(6, 2), Vec2(2, 2), Vec2(2, 6), Vec2(0, 6)};
    renderer.fillPolygon(u, 8, AffineTransform::IDENTITY, Color4F::RED);
    // Base 8 × 2 = 16 plus two posts of 2 × 4 = 16 gives 32 pixels.
    EXPECT_EQ(countColour(frame, kRed), 8 * 2 + 2 * 2 * 4);
    EXPECT_EQ(pixelFromBottom(frame, 3, 3), kBlack);
    EXPECT_EQ(pixelFromBottom(frame, 1, 5), kRed);
    EXPECT_EQ(pixelFromBottom(frame, 7, 5), kRed);
    EXPECT_EQ(pixelFromBottom(frame, 4, 1), kRed);
}

TEST(RendererTest, RotatedRectangleFollowsTheTransform) {
    // A 4 x 2 bar rotated by 90 degrees about the origin then moved to (5, 1): it stands 2 wide and
    // 4 high, covering x 3..5 and y 1..5.
    FrameBuffer frame(8, 8);
    Renderer renderer;
    renderer.beginFrame(&frame, Color4B(0, 0, 0, 255));
    // Rotating 90 degrees sends (u, v) to (−v, u), so the bar spans x −2..0 and y 0..4. The move
    // then shifts it to x 3..5 and y 1..5.
    renderer.fillRect(Vec2(0, 0), Vec2(4, 2), rotateDegrees(90).concat(translate(5, 1)), Color4F::RED);
    EXPECT_EQ(countColour(frame, kRed), 8);
    for (int y = 1; y < 5; ++y) {
        EXPECT_EQ(pixelFromBottom(frame, 3, y), kRed) << y;
        EXPECT_EQ(pixelFromBottom(frame, 4, y), kRed) << y;
    }
}

// Non-premultiplied source-over. In the half-over-half case the output alpha is 0.5 + 0.5 × 0.5 =
// 0.75 ≈ 191. Red weighs 0.5 / 0.75 → 170 and blue 0.25 / 0.75 → 85. The tolerance of 1 covers
// rounding each way of halves such as 127.5.
TEST(RendererTest, HalfAlphaRectangleBlendsSourceOver) {
    struct Case {
        Color4B background;
        Color4F colour;
        Rgba expected;
    };
    const Case cases[] = {
        // Over opaque white: half of each.
        {Color4B(255, 255, 255, 255), Color4F(1, 0, 0, 0.5f), {255, 127, 127, 255}},
        // Over opaque blue.
        {Color4B(0, 0, 255, 255), Color4F(0, 1, 0, 0.5f), {0, 128, 127, 255}},
        // Over nothing: the colour itself with its alpha.
        {Color4B(0, 0, 0, 0), Color4F(1, 0, 0, 0.5f), {255, 0, 0, 128}},
        // Half over half: alpha 0.75, colour weighted 2 : 1 toward the source.
        {Color4B(0, 0, 255, 128), Color4F(1, 0, 0, 0.5f), {170, 0, 85, 192}},
        // Opaque replaces, transparent keeps.
        {Color4B(9, 9, 9, 9), Color4F(0, 0, 1, 1), {0, 0, 255, 255}},
        {Color4B(9, 9, 9, 9), Color4F(0, 0, 1, 0), {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        FrameBuffer frame(4, 4);
        Renderer renderer;
        renderer.beginFrame(&frame, c.background);
        renderer.fillRect(Vec2(0, 0), Vec2(2, 2), AffineTransform::IDENTITY, c.colour);
        EXPECT_TRUE(near(pixelFromBottom(frame, 0, 0), c.expected, 1)) << pixelFromBottom(frame, 0, 0)[0];
        const Rgba untouched{c.background.r, c.background.g, c.background.b, c.background.a};
        // Pixel (3, 3) lies outside the 2 × 2 rectangle, so it must keep the ground exactly.
        EXPECT_EQ(pixelFromBottom(frame, 3, 3), untouched);
    }
}

TEST(RendererTest, TexturedQuadScalesWithNearestSamplingAndTint) {
    // 2 x 2 texture, top row red green, bottom row blue white.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Texture2D* texture = new Texture2D;
    ASSERT_TRUE(
        texture->initWithData(texels, sizeof texels, Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
    FrameBuffer frame(4, 4);
    Renderer renderer;
    renderer.beginFrame(&frame, Color4B(0, 0, 0, 255));
    renderer.drawTexturedQuad(texture, Rect(0, 0, 2, 2), 4, 4, AffineTransform::IDENTITY,
                              Color4B(255, 255, 255, 255));
    // The texture's first stored row appears at the frame's top row, and each texel fills a 2 × 2
    // block.
    EXPECT_EQ(pixelAt(frame, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(frame, 1, 1), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(frame, 2, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(frame, 3, 1), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(frame, 0, 3), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(frame, 3, 3), (Rgba{255, 255, 255, 255}));

    // A sub-rectangle (the white texel) tinted half-transparent yellow over black.
    renderer.beginFrame(&frame, Color4B(0, 0, 0, 255));
    // Rect(1, 1, 1, 1) picks the second stored row and second column, which is the white texel.
    renderer.drawTexturedQuad(texture, Rect(1, 1, 1, 1), 4, 4, AffineTransform::IDENTITY,
                              Color4B(255, 255, 0, 128));
    // White times the yellow tint, at alpha about 0.5 over black, gives about half red and green;
    // the opaque ground keeps alpha 255.
    EXPECT_TRUE(near(pixelAt(frame, 2, 2), Rgba{128, 128, 0, 255}, 1));
    texture->release();
}

TEST(RendererTest, CommandsRunInGlobalOrderThenQueueOrderIntoPushedTargets) {
    Renderer renderer;
    std::vector<int> order;
    CustomCommand first, second, late, early;
    first.init(0);
    second.init(0);
    // Global order sorts ascending. first and second tie at 0 and run in the order they were
    // added, even though late and early were queued around them.
    late.init(std::numeric_limits<float>::max());
    early.init(-1);
    first.func = [&] { order.push_back(1); };
    second.func = [&] { order.push_back(2); };
    late.func = [&] { order.push_back(3); };
    early.func = [&] { order.push_back(0); };
    renderer.addCommand(&late);
    renderer.addCommand(&first);
    renderer.addCommand(&early);
    renderer.addCommand(&second);
    renderer.render();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    renderer.render();
    // Nothing ran a second time, so render empties the queue.
    EXPECT_EQ(order.size(), 4u);

    FrameBuffer frame(2, 2), offscreen(2, 2);
    renderer.beginFrame(&frame, Color4B(0, 0, 0, 255));
    EXPECT_EQ(renderer.getTarget(), &frame);
    // pushTarget redirects drawing and popTarget restores the previous target; endFrame leaves no
    // target.
    renderer.pushTarget(&offscreen);
    renderer.fillRect(Vec2(0, 0), Vec2(2, 2), AffineTransform::IDENTITY, Color4F::RED);
    renderer.popTarget();
    EXPECT_EQ(renderer.getTarget(), &frame);
    EXPECT_EQ(countColour(offscreen, kRed), 4);
    EXPECT_EQ(countColour(frame, kRed), 0);
    renderer.endFrame();
    EXPECT_EQ(renderer.getTarget(), nullptr);
}

TEST(RendererTest, ReadPixelsGivesRowsBottomUpAndZeroOutside) {
    FrameBuffer frame(3, 2);
    Renderer renderer;
    renderer.beginFrame(&frame, Color4B(0, 0, 255, 255));
    renderer.fillRect(Vec2(0, 0), Vec2(3, 1), AffineTransform::IDENTITY, Color4F::RED); // bottom row
    std::vector<uint8_t> out(3 * 2 * 4);
    frame.readPixels(0, 0, 3, 2, out.data());
    // First row read is the bottom one.
    EXPECT_EQ((Rgba{out[0], out[1], out[2], out[3]}), kRed);
    // Bytes 12..15 start the second row read, which is the frame's top row.
    EXPECT_EQ((Rgba{out[12], out[13], out[14], out[15]}), (Rgba{0, 0, 255, 255}));

    // A 2 x 2 area hanging over the right and top edges.
    std::vector<uint8_t> edge(2 * 2 * 4, 0xAB);
    frame.readPixels(2, 1, 2, 2, edge.data());
    // Only (2, 1) lies inside the frame. The 0xAB fill shows that the three outside pixels are
    // written with zeros, not left as they were.
    EXPECT_EQ((Rgba{edge[0], edge[1], edge[2], edge[3]}), (Rgba{0, 0, 255, 255}));
    for (size_t i = 4; i < edge.size(); ++i) {
        EXPECT_EQ(edge[i], 0) << i;
    }
}
