// Pins the rasteriser's exact output: scenes drawn from a fixed table of hard parameters (fractional
// and negative positions, scales whose steps are inexact, rotations, flips, shears, texture rectangles
// partly outside the texture, every kind of texel and tint alpha, translucent and transparent
// targets, shapes clipped by the target) must give frames whose bytes hash to the recorded values.
// Polygons of every kind of boundary pin the rows' crossings. Crowded scenes pin the long spans too: many sprites of a disc with opaque, translucent and clear
// texels, rotated and scaled, under every opacity, over opaque and translucent frames, then
// rectangles; and a texture wider than 32767 texels.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "renderer/FrameBuffer.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

using namespace cocos2d;

namespace {

// Deterministic generator, so each scene draws the same shapes on every run; every recorded hash
// depends on its arithmetic.
class Sequence {
  public:
    explicit Sequence(uint32_t seed) : _state(seed) {}
    uint32_t next() {
        // Linear congruential step; uint32_t arithmetic wraps modulo 2^32, so the sequence is the
        // same on every platform.
        _state = _state * 1664525u + 1013904223u;
        // Drops the low 8 bits, which have the shortest period in such a generator, and returns a
        // 24-bit value.
        return _state >> 8;
    }
    // Tables repeat some entries, such as two zero angles and two white tints, so those values
    // come up more often.
    template <typename T, size_t N> T pick(const T (&values)[N]) { return values[next() % N]; }

  private:
    uint32_t _state;
};

// FNV-1a: each byte is xored in, then the value is multiplied with 64-bit wraparound. Both steps
// are invertible, so one changed byte anywhere always changes the result.
uint64_t fnv1a(const uint8_t* bytes, size_t size) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

// Ends the frame and hashes its bytes.
uint64_t endAndHash(Renderer& renderer, const FrameBuffer& frame) {
    // endFrame runs before hashing, so anything it does to the frame is part of the pinned bytes.
    renderer.endFrame();
    // width × height × 4 bytes, one RGBA quad per pixel; the size_t cast keeps the product out of
    // int arithmetic.
    return fnv1a(frame.getData(), static_cast<size_t>(frame.getWidth()) * frame.getHeight() * 4);
}

// Every scene's frame, drawn by draw(scene), against its recorded hash.
template <size_t N, typename Draw> void expectRecorded(const uint64_t (&recorded)[N], Draw draw) {
    // N comes from the recorded array, so adding a hash adds a scene.
    for (int scene = 0; scene < static_cast<int>(N); ++scene) {
        const uint64_t hash = draw(scene);
        // On a mismatch the message names the scene and prints the new hash in hex.
        EXPECT_EQ(hash, recorded[scene]) << "scene " << scene << std::hex << " hash 0x" << hash;
    }
}

// 7 x 5 texels with every alpha the blend treats apart: 0, 1, 128, 254, 255.
Texture2D* makeTexture() {
    // Row-major RGBA: texel i sits in row i / 7, column i % 7.
    std::vector<uint8_t> texels(7 * 5 * 4);
    const uint8_t alphas[] = {0, 1, 128, 254, 255, 255, 77};
    for (int i = 0; i < 7 * 5; ++i) {
        // Channels wrap modulo 256 through the cast. For example, texel 10 has red 370 − 256 = 114
        // and green 255 − 110 = 145.
        texels[i * 4] = static_cast<uint8_t>(i * 37);
        texels[i * 4 + 1] = static_cast<uint8_t>(255 - i * 11);
        texels[i * 4 + 2] = static_cast<uint8_t>(i * 101);
        // A row is 7 texels wide, so i % 7 is the column and each column keeps one alpha in every
        // row; for example, column 2 is 128 throughout.
        texels[i * 4 + 3] = alphas[i % 7];
    }
    auto* texture = new Texture2D;
    texture->initWithData(texels.data(), static_cast<ssize_t>(texels.size()), Texture2D::PixelFormat::RGBA8888, 7,
                          5, Size(7, 5));
    return texture;
}

// Rotation, then scale sx on the first axis and sy on the second, shear added to c, and a move by
// (tx, ty). For 90 degrees, sx 2, sy 1 and no shear: a ≈ 0, b = 2, c = −1, d ≈ 0.
AffineTransform transformOf(float degrees, float sx, float sy, float shear, float tx, float ty) {
    const float r = degrees * 3.14159265f / 180.0f;
    AffineTransform t;
    t.a = std::cos(r) * sx;
    t.b = std::sin(r) * sx;
    t.c = -std::sin(r) * sy + shear;
    t.d = std::cos(r) * sy;
    t.tx = tx;
    t.ty = ty;
    return t;
}

uint64_t drawScene(int scene, Texture2D* texture) {
    // Each scene has its own seed, so the scenes differ from each other yet repeat exactly.
    Sequence random(static_cast<uint32_t>(scene) * 7919u + 17u);
    const Color4B clears[] = {Color4B(0, 0, 0, 255), Color4B(10, 20, 30, 100), Color4B(0, 0, 0, 0),
                              Color4B(250, 240, 230, 255)};
    const float angles[] = {0, 0, 90, 180, 270, 17, -33.5f, 45, 359.9f};
    const float scales[] = {1, 1, 0.5f, 1.5f, 1.0f / 3, 2.75f, -1, -0.75f, 4};
    const float shears[] = {0, 0, 0, 0.3f, -0.6f};
    const float offsets[] = {0, 0.5f, 0.25f, 0.499f, 0.501f, 1.0f / 3};
    const Rect rects[] = {Rect(0, 0, 7, 5), Rect(0, 0, 7, 5), Rect(1, 1, 3, 2), Rect(0.5f, 0.25f, 5.5f, 4),
                          Rect(-2, -1, 10, 8), Rect(6, 4, 1, 1), Rect(2.7f, 0, 3.1f, 5)};
    const Color4B tints[] = {Color4B(255, 255, 255, 255), Color4B(255, 255, 255, 255),
                             Color4B(255, 255, 255, 128), Color4B(200, 100, 50, 255),
                             Color4B(10, 250, 128, 3),    Color4B(255, 0, 255, 254)};
    const float channels[] = {0, 0.2f, 0.5f, 1, 0.999f, 0.001f};
    const float alphas[] = {1, 1, 0.5f, 0.25f, 0.004f, 0.75f};

    // 64 × 48 target. Positions span −8..71 across and −8..55 up, plus a fraction, so shapes also
    // start past every edge.
    FrameBuffer frame(64, 48);
    Renderer renderer;
    // The ground is opaque black, translucent, fully clear or light opaque.
    renderer.beginFrame(&frame, random.pick(clears));
    // 14 draws: i = 2, 5, 8 and 11 are fills; the other ten are textured quads.
    for (int i = 0; i < 14; ++i) {
        const float x = static_cast<float>(random.next() % 80) - 8 + random.pick(offsets);
        const float y = static_cast<float>(random.next() % 64) - 8 + random.pick(offsets);
        if (i % 3 == 2) {
            const Color4F colour(random.pick(channels), random.pick(channels), random.pick(channels),
                                 random.pick(alphas));
            const AffineTransform t = transformOf(random.pick(angles), 1, 1, random.pick(shears), x, y);
            const Vec2 size(static_cast<float>(random.next() % 30) + random.pick(offsets),
                            static_cast<float>(random.next() % 30) + random.pick(offsets));
            // Among the fills, odd i (5, 11) gives rectangles and even i (2, 8) gives polygons.
            if (i % 2) {
                // fillRect takes two corners; t supplies rotation and shear at unit scale.
                renderer.fillRect(Vec2(0, 0), size, t, colour);
            } else {
                // The fourth point sits at a third of the height, between two points at full
                // height, so it dents the top edge inward.
                const Vec2 points[5] = {Vec2(0, 0), Vec2(size.x, 3), size, Vec2(size.x / 2, size.y / 3),
                                        Vec2(2, size.y)};
                renderer.fillPolygon(points, 5, t, colour);
            }
            continue;
        }
        // Scales include negatives, which mirror the quad, and 1/3, whose steps are inexact in
        // float.
        const AffineTransform t = transformOf(random.pick(angles), random.pick(scales), random.pick(scales),
                                              random.pick(shears), x, y);
        // The quad's size, from 1 to 40 plus a fraction, is independent of the texture rectangle,
        // so sampling stretches or shrinks.
        const float width = static_cast<float>(random.next() % 40 + 1) + random.pick(offsets);
        const float height = static_cast<float>(random.next() % 40 + 1) + random.pick(offsets);
        // Rectangles include fractional ones and ones reaching outside the 7 × 5 texture; tints
        // include alphas 3, 128 and 254.
        renderer.drawTexturedQuad(texture, random.pick(rects), width, height, t, random.pick(tints));
    }
    return endAndHash(renderer, frame);
}

TEST(RendererPinTest, FramesAreTheRecordedOnes) {
    // One hash per scene; the array's length sets the scene count at 32.
    const uint64_t recorded[] = {
        0xbdcc035a26553902ull, 0x3176a51461130ca4ull, 0x19be2a5e800ae0fbull, 0xe4e91e971dd168f1ull,
        0x86895985602a72a0ull, 0xcdd178720179f22aull, 0x9c5c6d97aa0e08d1ull, 0x96a950e913ea592full,
        0xf706382fe3ca3f99ull, 0x2a1589211100b81cull, 0x9266abd33ac248a7ull, 0x5bda645c3f22ff5bull,
        0xdc8bd4bb3df8c10aull, 0x413b53a43fb1088cull, 0xd26824243b38c83full, 0x59cff5f7fc2511full,
        0x3f2c79652cd1b933ull, 0x19dbe0050d2b67a8ull, 0x3511ff0d2973558aull, 0xc464e97c11ea38dcull,
        0x8672950669ee60f4ull, 0xca85737a19f448a0ull, 0x26d92fce4ab8fff8ull, 0x53edb86b73b75869ull,
        0x9608c405ae2c7bd4ull, 0xbad26eec92ddeccull, 0x528b4ea16002ab98ull, 0x28c2410f0b069c80ull,
        0xffb44d00937d01beull, 0x8cc4cbdef763acd6ull, 0x5822e36a6eb36b02ull, 0x33267d3d96da2233ull,
    };
    // One texture serves every scene and is released only after the last one.
    Texture2D* texture = makeTexture();
    expectRecorded(recorded, [&](int scene) { return drawScene(scene, texture); });
    texture->release();
}

} // namespace

namespace {

// side x side texels: a lit disc with a translucent rim on a clear ground, as sprites often are.
Texture2D* makeDisc(int side) {
    std::vector<uint8_t> texels(static_cast<size_t>(side) * side * 4);
    // The centre is the middle of the texel grid, e.g. 15.5 for side 32. inner and outer are
    // squared radii of about 0.44 and 0.5 of the side.
    const float centre = (side - 1) / 2.0f, inner = side * side * 0.19f, outer = side * side * 0.25f;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float dx = x - centre, dy = y - centre, d2 = dx * dx + dy * dy;
            uint8_t* p = &texels[(static_cast<size_t>(y) * side + x) * 4];
            // Red and green ramp with column and row and stay below 255 because x and y are below
            // side.
            p[0] = static_cast<uint8_t>(x * 255 / side);
            p[1] = static_cast<uint8_t>(y * 255 / side);
            p[2] = static_cast<uint8_t>(x ^ y);
            // Opaque inside the inner circle, alpha 40 + x in the ring, clear outside. The ring
            // alpha is at most 84 for side 45, so it fits a byte.
            p[3] = d2 < inner ? 255 : (d2 < outer ? static_cast<uint8_t>(40 + x) : 0);
        }
    }
    auto* texture = new Texture2D;
    texture->initWithData(texels.data(), static_cast<ssize_t>(texels.size()), Texture2D::PixelFormat::RGBA8888,
                          side, side, Size(static_cast<float>(side), static_cast<float>(side)));
    return texture;
}

// A texture too wide for 16-bit texel columns: 40000 x 2, its alpha in stripes.
Texture2D* makeWide() {
    const int width = 40000;
    std::vector<uint8_t> texels(static_cast<size_t>(width) * 2 * 4);
    for (size_t i = 0; i < texels.size() / 4; ++i) {
        // Red is i's low byte and green its next byte, so neighbouring columns have different
        // colours.
        texels[i * 4] = static_cast<uint8_t>(i);
        texels[i * 4 + 1] = static_cast<uint8_t>(i >> 8);
        texels[i * 4 + 2] = static_cast<uint8_t>(i * 7);
        // Alpha comes in runs of five: texels 0–4 opaque, 5–9 clear, 10–14 at 99, then repeat. i
        // runs over both rows, so row 1 continues the pattern from texel 40000.
        texels[i * 4 + 3] = (i / 5) % 3 == 0 ? 255 : ((i / 5) % 3 == 1 ? 0 : 99);
    }
    auto* texture = new Texture2D;
    texture->initWithData(texels.data(), static_cast<ssize_t>(texels.size()), Texture2D::PixelFormat::RGBA8888,
                          width, 2, Size(static_cast<float>(width), 2));
    return texture;
}

uint64_t drawCrowd(int scene, Texture2D* disc, Texture2D* wide) {
    // Each crowd scene has its own seed.
    Sequence random(static_cast<uint32_t>(scene) * 104729u + 3u);
    const Color4B clears[] = {Color4B(0, 0, 0, 255), Color4B(30, 60, 90, 255), Color4B(10, 20, 30, 100),
                              Color4B(0, 0, 0, 0)};
    const Color4B tints[] = {Color4B(255, 255, 255, 255), Color4B(255, 255, 255, 255),
                             Color4B(255, 255, 255, 160), Color4B(255, 255, 255, 1),
                             Color4B(90, 200, 255, 255),  Color4B(255, 128, 0, 77)};
    const float offsets[] = {0, 0.5f, 0.25f, 1.0f / 3, 0.75f, 0.125f};
    const int width = 240, height = 160;
    FrameBuffer frame(width, height);
    Renderer renderer;
    // The ground cycles by scene % 4 while the disc alternates by scene % 2. So scenes 1 and 5
    // both pair the blue ground with the 45-texel disc but differ in their draws.
    renderer.beginFrame(&frame, clears[scene % 4]);
    // The quad is drawn at the texture's own size, so its scale comes from t alone.
    const float side = static_cast<float>(disc->getPixelsWide());
    for (int i = 0; i < 120; ++i) {
        // Centres range 20 past each edge: −20..259 across and −20..179 up.
        const float x = static_cast<float>(random.next() % (width + 40)) - 20 + random.pick(offsets);
        const float y = static_cast<float>(random.next() % (height + 40)) - 20 + random.pick(offsets);
        // Every fifth sprite turns by a multiple of 90 degrees; the rest take any angle in
        // hundredths of a degree.
        const float degrees = i % 5 == 0 ? 90.0f * static_cast<float>(random.next() % 4)
                                         : static_cast<float>(random.next() % 36000) / 100.0f;
        // Scale runs from 0.25 up to 0.25 + 999/300 ≈ 3.58.
        const float scale = 0.25f + static_cast<float>(random.next() % 1000) / 300.0f;
        AffineTransform t = transformOf(degrees, scale, scale, 0, x, y);
        // Under the mapping (a·u + c·v + tx, b·u + d·v + ty), (a + c, b + d) × side / 2 is where
        // the sprite's middle lands before the move. Subtracting it puts that middle at (x, y).
        t.tx -= (t.a + t.c) * side / 2; // the sprite's centre at (x, y)
        t.ty -= (t.b + t.d) * side / 2;
        renderer.drawTexturedQuad(disc, Rect(0, 0, side, side), side, side, t, random.pick(tints));
    }
    for (int i = 0; i < 6; ++i) {
        const AffineTransform t = transformOf(static_cast<float>(random.next() % 360), 1, 1, 0,
                                              static_cast<float>(random.next() % width),
                                              static_cast<float>(random.next() % height));
        // from is at most 38999, so the 1000-texel span ends inside the 40000-texel width. Any
        // start past 31767 samples columns beyond 32767.
        const float from = static_cast<float>(random.next() % 39000);
        // 1000 × 2 texels are drawn into 300 × 12 points, so columns are skipped and rows
        // repeated.
        renderer.drawTexturedQuad(wide, Rect(from, 0, 1000, 2), 300, 12, t, random.pick(tints));
    }
    // 0.996 is an alpha just short of 1.
    const float alphas[] = {1, 1, 0.5f, 0.2f, 0.996f};
    for (int i = 0; i < 40; ++i) {
        const float x = static_cast<float>(random.next() % (width + 20)) - 20 + random.pick(offsets);
        const float y = static_cast<float>(random.next() % (height + 20)) - 20 + random.pick(offsets);
        const Vec2 size(static_cast<float>(random.next() % 40 + 1), static_cast<float>(random.next() % 40 + 1));
        const Color4F colour(static_cast<float>(random.next() % 256) / 255.0f,
                             static_cast<float>(random.next() % 256) / 255.0f,
                             static_cast<float>(random.next() % 256) / 255.0f, random.pick(alphas));
        // Identity transform, so these rectangles stay axis-aligned and may start up to 20 points
        // past the left and bottom edges.
        renderer.fillRect(Vec2(x, y), Vec2(x, y) + size, AffineTransform::IDENTITY, colour);
    }
    return endAndHash(renderer, frame);
}

TEST(RendererPinTest, CrowdedFramesAreTheRecordedOnes) {
    const uint64_t recorded[] = {
        0xbe7d51faa9167005ull, 0x3d7dc4a6413d038ull, 0xf597404b764e76e0ull, 0x423b96a385c90a03ull,
        0xa28a37af68355084ull, 0xcf1f9e72fdb91f70ull, 0xd27273745c44f6fcull, 0x1d7491fe0cbe08f6ull,
    };
    // An even and an odd side, so the disc's centre falls between texels (15.5) or on one (22).
    Texture2D* discs[] = {makeDisc(32), makeDisc(45)};
    Texture2D* wide = makeWide();
    // scene % 2 picks the disc; the wide texture is drawn in every scene.
    expectRecorded(recorded, [&](int scene) { return drawCrowd(scene, discs[scene % 2], wide); });
    for (Texture2D* texture : discs) {
        texture->release();
    }
    wide->release();
}

} // namespace

namespace {

// Filled polygons of every kind of boundary: convex, concave but going down once and up once, with
// level edges inside a side, self-crossing, with a hole made by winding twice, under rotations and
// shears, at fractional places, partly outside the frame.
uint64_t drawPolygons(int scene) {
    // Each polygon scene has its own seed.
    Sequence random(static_cast<uint32_t>(scene) * 31337u + 5u);
    // In order: rectangle; convex quad; a notch cut from the right side; an L with a level edge
    // partway up a side; a bow-tie; a five-point star; a square traced twice; a shape with two
    // valleys along its bottom; a sliver 0.5 wide and 40 tall; and a sliver 70 wide and 0.2 tall.
    const std::vector<std::vector<Vec2>> shapes = {
        {Vec2(0, 0), Vec2(30, 0), Vec2(30, 20), Vec2(0, 20)},
        {Vec2(0, 0), Vec2(25, 4), Vec2(31, 27), Vec2(3, 19)},
        {Vec2(0, 0), Vec2(40, 0), Vec2(20, 10), Vec2(40, 30), Vec2(0, 30)},
        {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(20, 10), Vec2(20, 25), Vec2(0, 25)},
        {Vec2(0, 0), Vec2(30, 30), Vec2(30, 0), Vec2(0, 30)},
        {Vec2(15, 0), Vec2(20, 30), Vec2(0, 11), Vec2(30, 11), Vec2(10, 30)},
        {Vec2(0, 0), Vec2(20, 0), Vec2(20, 20), Vec2(0, 20), Vec2(0, 0), Vec2(20, 0), Vec2(20, 20), Vec2(0, 20)},
        {Vec2(0, 10), Vec2(10, 0), Vec2(20, 10), Vec2(30, 0), Vec2(40, 10), Vec2(20, 30)},
        {Vec2(0, 0), Vec2(0.25f, 40), Vec2(0.5f, 0)},
        {Vec2(0, 0), Vec2(35, 0.2f), Vec2(70, 0)},
    };
    const float angles[] = {0, 90, 180, 270, 17, -33.5f, 45, 359.9f};
    const float offsets[] = {0, 0.5f, 0.25f, 1.0f / 3, 0.75f};
    const float shears[] = {0, 0, 0.3f, -0.6f};
    const float alphas[] = {1, 0.5f, 0.25f};
    FrameBuffer frame(96, 64);
    Renderer renderer;
    // Odd scenes draw over a translucent ground, even ones over opaque black.
    renderer.beginFrame(&frame, scene % 2 ? Color4B(10, 20, 30, 100) : Color4B(0, 0, 0, 255));
    // 24 polygons per scene, each with a shape, place, scale, turn and colour from the sequence.
    for (int i = 0; i < 24; ++i) {
        const std::vector<Vec2>& shape = shapes[random.next() % shapes.size()];
        // On a 96 × 64 target, x spans −20..89 and y −20..59, plus a fraction.
        const float x = static_cast<float>(random.next() % 110) - 20 + random.pick(offsets);
        const float y = static_cast<float>(random.next() % 80) - 20 + random.pick(offsets);
        // Uniform scale from 0.5 to 2.48.
        const float scale = 0.5f + static_cast<float>(random.next() % 100) / 50.0f;
        const AffineTransform t = transformOf(random.pick(angles), scale, scale, random.pick(shears), x, y);
        const Color4F colour(static_cast<float>(random.next() % 256) / 255.0f,
                             static_cast<float>(random.next() % 256) / 255.0f,
                             static_cast<float>(random.next() % 256) / 255.0f, random.pick(alphas));
        // The vertex count comes from the shape itself, from 3 to 8.
        renderer.fillPolygon(shape.data(), static_cast<int>(shape.size()), t, colour);
    }
    return endAndHash(renderer, frame);
}

TEST(RendererPinTest, PolygonFramesAreTheRecordedOnes) {
    const uint64_t recorded[] = {
        0xdd0532a57ef65130ull, 0x401d4fd820990492ull, 0xace11dbe77dbc41dull, 0x135b612ba96f015eull,
        0xd504bdb103f19126ull, 0xe1ca2be8db7160a3ull, 0x80e5840b2ffdff22ull, 0xe4a76b896a000fe5ull,
        0xe9929161a39f7786ull, 0xc80a552ffc82a65dull, 0xa095f42634eab24eull, 0x89fbbd3cf01c8892ull,
    };
    // drawPolygons already takes only the scene, so it is passed directly.
    expectRecorded(recorded, drawPolygons);
}

} // namespace
