// One frame of the render loop (clear, visit, render) with 1,000 sprites and 1,000 filled rectangles
// into a 960 x 640 frame buffer, against its anchor in the same run: SDL2's own software renderer
// (SDL_CreateSoftwareRenderer over a 960 x 640 RGBA surface) drawing the same scene. The anchor does
// the same work: it clears the same surface, draws the same 1,000 rotated, scaled sprites from the
// same 32 x 32 texture with source-over blending (the quarter with opacity 160 through the texture's
// alpha modulation) and the same 1,000 rectangles with the same colours and alphas, in the same order.
// Counters: "ms_per_frame", "sdl_ms_per_frame" and "vs_sdl_software", the ratio of the two times.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "BenchTiming.h"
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
constexpr int kTextureSide = 32;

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

struct SpriteLayout {
    float x, y, degrees, scale;
    uint8_t opacity;
};
struct RectLayout {
    Vec2 origin, size;
    Color4F colour;
};

// The scene both renderers draw.
struct SceneLayout {
    std::vector<uint8_t> texels;
    std::vector<SpriteLayout> sprites;
    std::vector<RectLayout> rects;
};

SceneLayout makeLayout() {
    SceneLayout layout;
    // 32 x 32 texels: a lit disc with a soft, translucent edge on a transparent ground.
    layout.texels.resize(kTextureSide * kTextureSide * 4);
    for (int y = 0; y < kTextureSide; ++y) {
        for (int x = 0; x < kTextureSide; ++x) {
            const float dx = x - 15.5f, dy = y - 15.5f;
            const float d2 = dx * dx + dy * dy;
            uint8_t* p = &layout.texels[(y * kTextureSide + x) * 4];
            p[0] = static_cast<uint8_t>(x * 8);
            p[1] = static_cast<uint8_t>(y * 8);
            p[2] = 200;
            p[3] = d2 < 196 ? 255 : (d2 < 256 ? 128 : 0);
        }
    }
    Sequence random;
    for (int i = 0; i < kSprites; ++i) {
        SpriteLayout s;
        s.x = random.next(0, kWidth);
        s.y = random.next(0, kHeight);
        s.degrees = random.next(0, 360);
        s.scale = random.next(0.5f, 1.5f);
        s.opacity = i % 4 == 0 ? 160 : 255;
        layout.sprites.push_back(s);
    }
    for (int i = 0; i < kRectangles; ++i) {
        RectLayout r;
        r.origin = Vec2(random.next(-20, kWidth), random.next(-20, kHeight));
        r.size = Vec2(random.next(8, 40), random.next(8, 40));
        const float alpha = i % 3 == 0 ? 0.5f : 1.0f;
        const float red = random.next(0, 1), green = random.next(0, 1), blue = random.next(0, 1);
        r.colour = Color4F(red, green, blue, alpha);
        layout.rects.push_back(r);
    }
    return layout;
}

Scene* makeScene(const SceneLayout& layout, Texture2D* texture) {
    Scene* scene = Scene::create();
    scene->retain();
    for (const SpriteLayout& s : layout.sprites) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(s.x, s.y);
        sprite->setRotation(s.degrees);
        sprite->setScale(s.scale);
        if (s.opacity != 255) sprite->setOpacity(s.opacity);
        scene->addChild(sprite);
    }
    DrawNode* rectangles = DrawNode::create();
    for (const RectLayout& r : layout.rects)
        rectangles->drawSolidRect(r.origin, r.origin + r.size, r.colour);
    scene->addChild(rectangles);
    AutoreleasePool::getInstance()->clear();
    return scene;
}

uint8_t toByte(float v) {
    return v <= 0 ? 0 : v >= 1 ? 255 : static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// The anchor: SDL2's software renderer over a surface, the same scene in y-down pixels.
class SdlScene {
  public:
    explicit SdlScene(const SceneLayout& layout) : _layout(layout) {
        _surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        _renderer = _surface ? SDL_CreateSoftwareRenderer(_surface) : nullptr;
        _texels = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(layout.texels.data()), kTextureSide,
                                                     kTextureSide, 32, kTextureSide * 4, SDL_PIXELFORMAT_RGBA32);
        _texture = _renderer && _texels ? SDL_CreateTextureFromSurface(_renderer, _texels) : nullptr;
        if (_texture) SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_BLEND);
    }
    ~SdlScene() {
        if (_texture) SDL_DestroyTexture(_texture);
        if (_texels) SDL_FreeSurface(_texels);
        if (_renderer) SDL_DestroyRenderer(_renderer);
        if (_surface) SDL_FreeSurface(_surface);
    }
    bool ready() const { return _texture != nullptr; }
    void drawFrame() {
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
        SDL_RenderClear(_renderer);
        for (const SpriteLayout& s : _layout.sprites) {
            const float side = kTextureSide * s.scale;
            const SDL_FRect to{s.x - side / 2, kHeight - s.y - side / 2, side, side};
            SDL_SetTextureAlphaMod(_texture, s.opacity);
            SDL_RenderCopyExF(_renderer, _texture, nullptr, &to, s.degrees, nullptr, SDL_FLIP_NONE);
        }
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        for (const RectLayout& r : _layout.rects) {
            SDL_SetRenderDrawColor(_renderer, toByte(r.colour.r), toByte(r.colour.g), toByte(r.colour.b),
                                   toByte(r.colour.a));
            const SDL_FRect to{r.origin.x, kHeight - r.origin.y - r.size.y, r.size.x, r.size.y};
            SDL_RenderFillRectF(_renderer, &to);
        }
        SDL_RenderFlush(_renderer);
        benchmark::DoNotOptimize(_surface->pixels);
        benchmark::ClobberMemory();
    }

  private:
    const SceneLayout& _layout;
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _texels = nullptr;
    SDL_Texture* _texture = nullptr;
};

// The two renderers take turns frame by frame.
void BM_FrameLoopVsSdlSoftware(benchmark::State& state) {
    const SceneLayout layout = makeLayout();
    SdlScene sdl(layout);
    if (!sdl.ready()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    auto* texture = new Texture2D;
    texture->initWithData(layout.texels.data(), static_cast<ssize_t>(layout.texels.size()),
                          Texture2D::PixelFormat::RGBA8888, kTextureSide, kTextureSide,
                          Size(kTextureSide, kTextureSide));
    Scene* scene = makeScene(layout, texture);
    FrameBuffer frame(kWidth, kHeight);
    Renderer renderer;
    const PairTimes times = TimedPair(
        state,
        [&] {
            renderer.beginFrame(&frame, Color4B(0, 0, 0, 255));
            scene->visit(&renderer, AffineTransform::IDENTITY);
            renderer.render();
            renderer.endFrame();
            benchmark::DoNotOptimize(frame.getData());
            benchmark::ClobberMemory();
        },
        [&] { sdl.drawFrame(); });
    state.counters["ms_per_frame"] = times.oursNs / 1e6;
    state.counters["sdl_ms_per_frame"] = times.anchorNs / 1e6;
    state.counters["vs_sdl_software"] = times.ratio();
    scene->release();
    texture->release();
}
BENCHMARK(BM_FrameLoopVsSdlSoftware)->Unit(benchmark::kMillisecond);

} // namespace
