// One frame of the render loop (clear, visit, render) with 1,000 sprites and 1,000 solid rectangles
// into a 960 x 640 frame buffer, against its anchor in the same loop: clearing the same frame buffer
// with memset and copying it out with memcpy, the least a frame costs. Counters: "fps" (frames a
// second of the render loop), "anchor_fps", and "vs_memset_memcpy", the ratio of the two times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "2d/DrawNode.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/AutoreleasePool.h"
#include "renderer/FrameBuffer.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

using namespace cocos2d;

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kSprites = 1000;
constexpr int kRectangles = 1000;

// A repeatable pseudo-random sequence, so every run draws the same scene.
class Sequence {
  public:
    float next(float low, float high) {
        _state = _state * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(_state >> 8) / static_cast<float>(1u << 24);
    }

  private:
    unsigned _state = 12345;
};

// 32 x 32 texels: a lit disc with a soft, translucent edge on a transparent ground.
Texture2D* makeTexture() {
    std::vector<uint8_t> texels(32 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const float dx = x - 15.5f, dy = y - 15.5f;
            const float d2 = dx * dx + dy * dy;
            uint8_t* p = &texels[(y * 32 + x) * 4];
            p[0] = static_cast<uint8_t>(x * 8);
            p[1] = static_cast<uint8_t>(y * 8);
            p[2] = 200;
            p[3] = d2 < 196 ? 255 : (d2 < 256 ? 128 : 0);
        }
    }
    auto* texture = new Texture2D;
    texture->initWithData(texels.data(), static_cast<ssize_t>(texels.size()),
                          Texture2D::PixelFormat::RGBA8888, 32, 32, Size(32, 32));
    return texture;
}

Scene* makeScene(Texture2D* texture) {
    Sequence random;
    Scene* scene = Scene::create();
    scene->retain();
    for (int i = 0; i < kSprites; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(random.next(0, kWidth), random.next(0, kHeight));
        sprite->setRotation(random.next(0, 360));
        sprite->setScale(random.next(0.5f, 1.5f));
        if (i % 4 == 0) {
            sprite->setOpacity(160);
        }
        scene->addChild(sprite);
    }
    DrawNode* rectangles = DrawNode::create();
    for (int i = 0; i < kRectangles; ++i) {
        const Vec2 origin(random.next(-20, kWidth), random.next(-20, kHeight));
        const Vec2 size(random.next(8, 40), random.next(8, 40));
        const float alpha = i % 3 == 0 ? 0.5f : 1.0f;
        rectangles->drawSolidRect(origin, origin + size,
                                  Color4F(random.next(0, 1), random.next(0, 1), random.next(0, 1), alpha));
    }
    scene->addChild(rectangles);
    AutoreleasePool::getInstance()->clear();
    return scene;
}

void BM_FrameLoopVsMemsetMemcpy(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Texture2D* texture = makeTexture();
    Scene* scene = makeScene(texture);
    FrameBuffer frame(kWidth, kHeight);
    std::vector<uint8_t> copy(static_cast<size_t>(kWidth) * kHeight * 4);
    Renderer renderer;
    Clock::duration ours{}, anchor{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        renderer.beginFrame(&frame, Color4B(0, 0, 0, 255));
        scene->visit(&renderer, AffineTransform::IDENTITY);
        renderer.render();
        renderer.endFrame();
        benchmark::DoNotOptimize(frame.getData());
        const auto t1 = Clock::now();
        std::memset(frame.getData(), 0, copy.size());
        std::memcpy(copy.data(), frame.getData(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        ours += t1 - t0;
        anchor += t2 - t1;
    }
    const double iterations = static_cast<double>(state.iterations());
    const double oursSeconds = std::chrono::duration<double>(ours).count();
    const double anchorSeconds = std::chrono::duration<double>(anchor).count();
    state.counters["fps"] = iterations / oursSeconds;
    state.counters["anchor_fps"] = iterations / anchorSeconds;
    state.counters["vs_memset_memcpy"] = oursSeconds / anchorSeconds;
    scene->release();
    texture->release();
}

BENCHMARK(BM_FrameLoopVsMemsetMemcpy)->Unit(benchmark::kMillisecond);

} // namespace
