#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Eight pixels at a time where the processor runs AVX2, chosen while running.
#define RENDERER_EIGHT_AT_ONCE 1
#include <immintrin.h>
#endif

#include "renderer/FrameBuffer.h"
#include "renderer/RenderCommand.h"
#include "renderer/Texture2D.h"

namespace cocos2d {

namespace {

uint8_t toByte(float v) {
    if (!(v > 0)) {
        return 0; // NaN too
    }
    if (v >= 1) {
        return 255;
    }
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// (x + 127) / 255 for every x up to 255 * 255 + 255, without a divide.
inline uint32_t div255Round(uint32_t x) {
    return ((x + 128) * 257) >> 16;
}

inline uint32_t mul255(uint32_t a, uint32_t b) {
    return div255Round(a * b);
}

// Source-over of a straight-alpha colour onto a straight-alpha pixel.
inline void blend(uint8_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a == 255) {
        d[0] = static_cast<uint8_t>(r);
        d[1] = static_cast<uint8_t>(g);
        d[2] = static_cast<uint8_t>(b);
        d[3] = 255;
        return;
    }
    if (a == 0) {
        return;
    }
    const uint32_t da = d[3];
    if (da == 255) {
        const uint32_t ia = 255 - a;
        d[0] = static_cast<uint8_t>(div255Round(r * a + d[0] * ia));
        d[1] = static_cast<uint8_t>(div255Round(g * a + d[1] * ia));
        d[2] = static_cast<uint8_t>(div255Round(b * a + d[2] * ia));
        return;
    }
    // Both translucent: weights scaled by 255, result divided by the combined alpha.
    const uint32_t sw = a * 255;
    const uint32_t dw = da * (255 - a);
    const uint32_t total = sw + dw;
    d[0] = static_cast<uint8_t>((r * sw + d[0] * dw + total / 2) / total);
    d[1] = static_cast<uint8_t>((g * sw + d[1] * dw + total / 2) / total);
    d[2] = static_cast<uint8_t>((b * sw + d[2] * dw + total / 2) / total);
    d[3] = static_cast<uint8_t>((total + 127) / 255);
}

// Four bytes r g b a as one word, r lowest, on any host.
inline uint32_t loadPixel(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void storePixel(uint8_t* p, uint32_t pixel) {
    p[0] = static_cast<uint8_t>(pixel);
    p[1] = static_cast<uint8_t>(pixel >> 8);
    p[2] = static_cast<uint8_t>(pixel >> 16);
    p[3] = static_cast<uint8_t>(pixel >> 24);
}

// The bytes of a pixel word spread to 16-bit lanes of a 64-bit word, and back.
inline uint64_t spread(uint32_t pixel) {
    uint64_t x = pixel;
    x = (x | x << 16) & 0x0000FFFF0000FFFFull;
    return (x | x << 8) & 0x00FF00FF00FF00FFull;
}

inline uint32_t gather(uint64_t x) {
    x = (x | x >> 8) & 0x0000FFFF0000FFFFull;
    return static_cast<uint32_t>(x | x >> 16);
}

// The same pixel as blend() gives, with all channels at once.
inline void blendPixel(uint8_t* d, uint32_t source) {
    const uint32_t a = source >> 24;
    if (a == 255) {
        storePixel(d, source);
        return;
    }
    if (a == 0) {
        return;
    }
    const uint32_t destination = loadPixel(d);
    if (destination >> 24 != 255) {
        blend(d, source & 0xFF, source >> 8 & 0xFF, source >> 16 & 0xFF, a);
        return;
    }
    // Over an opaque pixel: (s a + d (255 - a) + 127) / 255 in each lane, the divide done as
    // (t + t / 256) / 256 with t = x + 128, exact for every x up to 255 * 255.
    uint64_t t = spread(source) * a + spread(destination) * (255 - a) + 0x0080008000800080ull;
    t = ((t + (t >> 8 & 0x00FF00FF00FF00FFull)) >> 8) & 0x00FF00FF00FF00FFull;
    storePixel(d, gather(t) | 0xFF000000u);
}

// Asks early for the pixels two rows below a span: a shape's next spans start about there, and a miss
// on a far row costs more than a span's work. Addresses only, never read, so rows past the frame are
// harmless to name.
inline void prefetchRowsBelow(const uint8_t* spanStart, size_t rowBytes, int width) {
#if defined(__GNUC__)
    // Its first, middle and last bytes, without a loop whose end a branch would guess: most spans
    // lie on three lines or fewer.
    const uintptr_t below = reinterpret_cast<uintptr_t>(spanStart) + 2 * rowBytes;
    const uintptr_t bytes = static_cast<uintptr_t>(width) * 4;
    __builtin_prefetch(reinterpret_cast<const void*>(below), 1);
    __builtin_prefetch(reinterpret_cast<const void*>(below + bytes / 2), 1);
    __builtin_prefetch(reinterpret_cast<const void*>(below + bytes), 1);
#else
    (void)spanStart, (void)rowBytes, (void)width;
#endif
}

#if defined(__SSE2__)
// (x + 127) / 255 in each 16-bit lane, as div255Round: (x + 128) * 257 >> 16.
inline __m128i div255RoundLanes(__m128i x) {
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Four pixels tinted as shade() does: mul255 of each byte by its tint lane (r g b a, twice).
inline __m128i tintFour(__m128i pixels, __m128i tintLanes) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = div255RoundLanes(_mm_mullo_epi16(_mm_unpacklo_epi8(pixels, zero), tintLanes));
    const __m128i high = div255RoundLanes(_mm_mullo_epi16(_mm_unpackhi_epi8(pixels, zero), tintLanes));
    return _mm_packus_epi16(low, high);
}

// The first `count` (1 to 4) of four source pixels blended as blendPixel blends each, without a
// branch on their alphas: over opaque pixels the four-at-once formula gives what blendPixel gives for
// every alpha, 0 and 255 too; else one by one. With fewer than four, the 16 bytes at d must lie in
// the target: the pixels past the count are written back as they were.
template <bool Whole> inline void blendFirst(uint8_t* d, __m128i source, int count) {
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(below, alphaMask), alphaMask)) == 0xFFFF) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi16(255);
        const auto blendTwo = [&](__m128i s, __m128i b) {
            const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
            return div255RoundLanes(
                _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(b, _mm_sub_epi16(full, a))));
        };
        const __m128i low = blendTwo(_mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(below, zero));
        const __m128i high = blendTwo(_mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(below, zero));
        __m128i blended = _mm_or_si128(_mm_packus_epi16(low, high), alphaMask);
        if (!Whole) {
            // Lanes below the count take the blend, the others keep the pixels below.
            const __m128i keep = _mm_cmpgt_epi32(_mm_set1_epi32(count), _mm_setr_epi32(0, 1, 2, 3));
            blended = _mm_or_si128(_mm_and_si128(keep, blended), _mm_andnot_si128(keep, below));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), blended);
        return;
    }
    alignas(16) uint32_t four[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(four), source);
    for (int k = 0; k < (Whole ? 4 : count); ++k) {
        blendPixel(d + k * 4, four[k]);
    }
}

// Four texels as one vector, built in registers: a 16-byte load of four 4-byte stores would wait
// for the stores to retire.
inline __m128i gatherFour(const uint8_t* texels, const int32_t index[4]) {
    const auto at = [&](int k) {
        uint32_t texel;
        std::memcpy(&texel, texels + static_cast<size_t>(index[k]) * 4, 4);
        return _mm_cvtsi32_si128(static_cast<int>(texel));
    };
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(at(0), at(1)), _mm_unpacklo_epi32(at(2), at(3)));
}

// What picks the texels of a span four pixels at a time: u and v side by side are stepped by the
// same additions as one by one, truncated, clamped as 16-bit (column, row) pairs, then combined as
// row * stride + column by one multiply-add. Where u and v stay within 2^30 that is what clamping
// first and truncating gives.
struct TexelSteps {
    __m128d step;
    __m128i lowPairs, highPairs, strideLanes;
};

// The texel indices of the next four pixels, uv stepped past them.
inline __m128i texelIndicesOfFour(__m128d& uv, const TexelSteps& steps) {
    const __m128i first = _mm_cvttpd_epi32(uv);
    uv = _mm_add_pd(uv, steps.step);
    const __m128i second = _mm_cvttpd_epi32(uv);
    uv = _mm_add_pd(uv, steps.step);
    const __m128i third = _mm_cvttpd_epi32(uv);
    uv = _mm_add_pd(uv, steps.step);
    const __m128i fourth = _mm_cvttpd_epi32(uv);
    uv = _mm_add_pd(uv, steps.step);
    const __m128i columnsRows = _mm_min_epi16(
        _mm_max_epi16(_mm_packs_epi32(_mm_unpacklo_epi64(first, second), _mm_unpacklo_epi64(third, fourth)),
                      steps.lowPairs),
        steps.highPairs);
    return _mm_madd_epi16(columnsRows, steps.strideLanes);
}
#endif

#if defined(RENDERER_EIGHT_AT_ONCE)
// Whether this processor and system run AVX2, asked once.
bool eightAtOnce() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

// div255Round in each 16-bit lane of a wide register.
__attribute__((target("avx2"))) inline __m256i div255RoundWide(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// blendFirst's formula over opaque pixels for 16-bit lanes of source and below.
__attribute__((target("avx2"))) inline __m256i blendWide(__m256i s, __m256i b) {
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    return div255RoundWide(
        _mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(b, _mm256_sub_epi16(_mm256_set1_epi16(255), a))));
}

// Eight pixels at a time: the texels of two fours picked as above, gathered, tinted and blended with
// the same integer formulas in twice as wide registers (each half of a register holds its own
// pixels, so the order stays). Blends `eights` groups of eight from d on; uv is stepped past them.
__attribute__((target("avx2"))) void blendEights(uint8_t* d, int eights, __m128d& uv, const TexelSteps& steps,
                                                 const uint8_t* texels, bool tinted, __m128i tintLanes) {
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i tint = _mm256_broadcastsi128_si256(tintLanes);
    for (int group = 0; group < eights; ++group, d += 32) {
        const __m128i low = texelIndicesOfFour(uv, steps);
        const __m128i high = texelIndicesOfFour(uv, steps);
        const __m256i index = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        __m256i source = _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), index, 4);
        if (tinted) {
            source = _mm256_packus_epi16(
                div255RoundWide(_mm256_mullo_epi16(_mm256_unpacklo_epi8(source, zero), tint)),
                div255RoundWide(_mm256_mullo_epi16(_mm256_unpackhi_epi8(source, zero), tint)));
        }
        const __m256i below = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(below, alphaMask), alphaMask)) != -1) {
            blendFirst<true>(d, _mm256_castsi256_si128(source), 4);
            blendFirst<true>(d + 16, _mm256_extracti128_si256(source, 1), 4);
            continue;
        }
        const __m256i lowPixels = blendWide(_mm256_unpacklo_epi8(source, zero), _mm256_unpacklo_epi8(below, zero));
        const __m256i highPixels = blendWide(_mm256_unpackhi_epi8(source, zero), _mm256_unpackhi_epi8(below, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                            _mm256_or_si256(_mm256_packus_epi16(lowPixels, highPixels), alphaMask));
    }
}
#endif

void fillSpan(uint8_t* row, int x0, int x1, const uint8_t color[4]) {
    uint8_t* p = row + static_cast<size_t>(x0) * 4;
    const uint32_t source = loadPixel(color);
    int x = x0;
    if (color[3] == 255) {
#if defined(__SSE2__)
        const __m128i four = _mm_set1_epi32(static_cast<int>(source));
        for (; x + 4 <= x1; x += 4, p += 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), four);
        }
#endif
        for (; x < x1; ++x, p += 4) {
            std::memcpy(p, color, 4);
        }
        return;
    }
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(source));
    for (; x + 4 <= x1; x += 4, p += 16) {
        blendFirst<true>(p, four, 4);
    }
#endif
    for (; x < x1; ++x, p += 4) {
        blendPixel(p, source);
    }
}

// First pixel whose centre lies at or right of v, clamped to [0, limit]: ceil(v - 0.5) with one
// truncation, where a baseline x86-64 build spends a dozen steps on std::ceil.
int firstCentreAtOrAfter(double v, int limit) {
    const double t = v - 0.5;
    // ceil(t) > 0 exactly when t > 0 (NaN is neither); from limit on, ceil(t) is at least limit.
    if (!(t > 0)) {
        return 0;
    }
    if (t >= limit) {
        return limit;
    }
    // 0 < t < limit: truncation is the floor; one more unless t is whole.
    const int whole = static_cast<int>(t);
    return whole + (static_cast<double>(whole) < t ? 1 : 0);
}

} // namespace

void Renderer::beginFrame(FrameBuffer* target, const Color4B& clearColor) {
    _targets.clear();
    _targets.push_back(target);
    if (target) {
        target->clear(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    }
}

void Renderer::addCommand(RenderCommand* command) {
    if (command) {
        _queue.push_back(command);
    }
}

void Renderer::render() {
    // The batch takes the queue; commands queued while it runs wait for the next render. The spare
    // vector keeps its capacity from frame to frame.
    std::vector<RenderCommand*> batch;
    batch.swap(_running);
    batch.swap(_queue);
    const bool ordered = std::all_of(batch.begin(), batch.end(),
                                     [](const RenderCommand* c) { return c->getGlobalOrder() == 0; });
    if (!ordered) {
        std::stable_sort(batch.begin(), batch.end(), [](const RenderCommand* l, const RenderCommand* r) {
            return l->getGlobalOrder() < r->getGlobalOrder();
        });
    }
    for (RenderCommand* command : batch) {
        command->execute(this);
    }
    batch.clear();
    if (_running.capacity() < batch.capacity()) {
        _running.swap(batch);
    }
}

void Renderer::endFrame() {
    _targets.clear();
}

void Renderer::pushTarget(FrameBuffer* target) {
    _targets.push_back(target);
}

void Renderer::popTarget() {
    if (!_targets.empty()) {
        _targets.pop_back();
    }
}

FrameBuffer* Renderer::getTarget() const {
    return _targets.empty() ? nullptr : _targets.back();
}

Renderer::DevicePoint Renderer::toDevice(const AffineTransform& t, const Vec2& p, int targetHeight) {
    const double x = static_cast<double>(t.a) * p.x + static_cast<double>(t.c) * p.y + t.tx;
    const double y = static_cast<double>(t.b) * p.x + static_cast<double>(t.d) * p.y + t.ty;
    return {x, targetHeight - y};
}

template <typename SpanFn>
void Renderer::rasterize(const DevicePoint* points, int count, int width, int height, SpanFn&& span) {
    if (count < 3 || width <= 0 || height <= 0) {
        return;
    }
    double minY = points[0].y, maxY = points[0].y;
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) {
            return;
        }
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    // Rows whose centre (row + 0.5) lies in [minY, maxY).
    const int firstRow = firstCentreAtOrAfter(minY, height);
    const int endRow = firstCentreAtOrAfter(maxY, height);
    if (firstRow >= endRow) {
        return;
    }
    _edges.clear();
    for (int i = 0; i < count; ++i) {
        const DevicePoint& p = points[i];
        const DevicePoint& q = points[(i + 1) % count];
        if (p.y == q.y) {
            continue;
        }
        const bool down = p.y < q.y;
        const DevicePoint& top = down ? p : q;
        const DevicePoint& bottom = down ? q : p;
        double slope = (bottom.x - top.x) / (bottom.y - top.y);
        if (!std::isfinite(slope)) {
            slope = 0; // a nearly flat edge spans no pixel centre worth the overflow
        }
        _edges.push_back({top.x, top.y, bottom.y, slope, down ? 1 : -1});
    }
    // Plain pointers and a count: the span's pixel stores through bytes would otherwise make the
    // compiler reload the vectors' insides for every edge.
    const Edge* const edges = _edges.data();
    const size_t edgeCount = _edges.size();
    // A boundary that goes down once and up once (every convex shape: a sprite's quad, a rectangle
    // under any transform) has on each row exactly one edge of each way: the rows' two crossings
    // come from the edges that way, walked down row by row, without a search or a sort. The
    // crossings and spans are those the general walk below finds.
    size_t turns = 0, firstDown = 0;
    for (size_t i = 0; i < edgeCount; ++i) {
        const size_t before = (i + edgeCount - 1) % edgeCount;
        if (edges[i].winding != edges[before].winding) {
            ++turns;
            if (edges[i].winding > 0) {
                firstDown = i;
            }
        }
    }
    if (turns == 2) {
        // The down edges follow each other from the top; the up edges end at the top, so the
        // topmost is the one before the first down edge, and they go down backwards.
        size_t down = firstDown, up = (firstDown + edgeCount - 1) % edgeCount;
        for (int row = firstRow; row < endRow; ++row) {
            const double yc = row + 0.5;
            while (yc >= edges[down].y1) {
                down = (down + 1) % edgeCount;
            }
            while (yc >= edges[up].y1) {
                up = (up + edgeCount - 1) % edgeCount;
            }
            const Edge& d = edges[down];
            const Edge& u = edges[up];
            const double a = d.x0 + (yc - d.y0) * d.slope;
            const double b = u.x0 + (yc - u.y0) * u.slope;
            const int x0 = firstCentreAtOrAfter(a < b ? a : b, width);
            const int x1 = firstCentreAtOrAfter(a < b ? b : a, width);
            if (x0 < x1) {
                span(row, x0, x1);
            }
        }
        return;
    }
    // Crossings are written in place, field by field: a crossing built aside and copied in would
    // wait on its own stores.
    _crossings.resize(edgeCount);
    const Edge* const edgesEnd = edges + edgeCount;
    Crossing* const crossings = _crossings.data();
    for (int row = firstRow; row < endRow; ++row) {
        const double yc = row + 0.5;
        size_t crossingCount = 0;
        for (const Edge* e = edges; e != edgesEnd; ++e) {
            if (yc >= e->y0 && yc < e->y1) {
                Crossing& c = crossings[crossingCount++];
                c.x = e->x0 + (yc - e->y0) * e->slope;
                c.winding = e->winding;
            }
        }
        // Few crossings a row: insertion sort, field by field.
        for (size_t i = 1; i < crossingCount; ++i) {
            const double x = crossings[i].x;
            const int w = crossings[i].winding;
            size_t j = i;
            while (j > 0 && crossings[j - 1].x > x) {
                crossings[j].x = crossings[j - 1].x;
                crossings[j].winding = crossings[j - 1].winding;
                --j;
            }
            crossings[j].x = x;
            crossings[j].winding = w;
        }
        int winding = 0;
        double start = 0;
        for (size_t i = 0; i < crossingCount; ++i) {
            const Crossing& c = crossings[i];
            const int before = winding;
            winding += c.winding;
            if (before == 0 && winding != 0) {
                start = c.x;
            } else if (before != 0 && winding == 0) {
                const int x0 = firstCentreAtOrAfter(start, width);
                const int x1 = firstCentreAtOrAfter(c.x, width);
                if (x0 < x1) {
                    span(row, x0, x1);
                }
            }
        }
    }
}

void Renderer::fillPolygon(const Vec2* points, int count, const AffineTransform& transform,
                           const Color4F& color) {
    FrameBuffer* target = getTarget();
    if (!target || !points || count < 3) {
        return;
    }
    const uint8_t rgba[4] = {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
    if (rgba[3] == 0) {
        return;
    }
    const int height = target->getHeight();
    _devicePoints.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        _devicePoints[i] = toDevice(transform, points[i], height);
    }
    uint8_t* pixels = target->getData();
    const size_t rowBytes = static_cast<size_t>(target->getWidth()) * 4;
    rasterize(_devicePoints.data(), count, target->getWidth(), height,
              [&](int row, int x0, int x1) { fillSpan(pixels + row * rowBytes, x0, x1, rgba); });
}

void Renderer::fillRect(const Vec2& origin, const Vec2& destination, const AffineTransform& transform,
                        const Color4F& color) {
    if (transform.b != 0 || transform.c != 0) {
        const Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination,
                                 Vec2(origin.x, destination.y)};
        fillPolygon(corners, 4, transform, color);
        return;
    }
    // Axis-aligned: whole spans without edge walking.
    FrameBuffer* target = getTarget();
    if (!target) {
        return;
    }
    const uint8_t rgba[4] = {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
    if (rgba[3] == 0) {
        return;
    }
    const int width = target->getWidth();
    const int height = target->getHeight();
    const DevicePoint p = toDevice(transform, origin, height);
    const DevicePoint q = toDevice(transform, destination, height);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y)) {
        return;
    }
    const int x0 = firstCentreAtOrAfter(std::min(p.x, q.x), width);
    const int x1 = firstCentreAtOrAfter(std::max(p.x, q.x), width);
    const int y0 = firstCentreAtOrAfter(std::min(p.y, q.y), height);
    const int y1 = firstCentreAtOrAfter(std::max(p.y, q.y), height);
    uint8_t* pixels = target->getData();
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int row = y0; row < y1 && x0 < x1; ++row) {
        fillSpan(pixels + row * rowBytes, x0, x1, rgba);
    }
}

void Renderer::drawTexturedQuad(const Texture2D* texture, const Rect& textureRect, float width, float height,
                                const AffineTransform& transform, const Color4B& tint) {
    FrameBuffer* target = getTarget();
    if (!target || !texture || tint.a == 0 || !(width > 0) || !(height > 0) ||
        !(textureRect.size.width > 0) || !(textureRect.size.height > 0)) {
        return;
    }
    const FrameBuffer& source = texture->getPixels();
    const int sourceWidth = source.getWidth();
    const int sourceHeight = source.getHeight();
    // The texels the rectangle covers, clamped to the texture; samples outside clamp to its edge.
    const int u0 = std::max(0, static_cast<int>(std::floor(std::max(0.0f, textureRect.getMinX()))));
    const int v0 = std::max(0, static_cast<int>(std::floor(std::max(0.0f, textureRect.getMinY()))));
    const int u1 = static_cast<int>(std::min<double>(sourceWidth, std::ceil(textureRect.getMaxX())));
    const int v1 = static_cast<int>(std::min<double>(sourceHeight, std::ceil(textureRect.getMaxY())));
    if (u0 >= u1 || v0 >= v1) {
        return;
    }

    const int targetHeight = target->getHeight();
    // Device = M * local + o, with y flipped to rows.
    const double ma = transform.a, mc = transform.c, mb = -static_cast<double>(transform.b),
                 md = -static_cast<double>(transform.d);
    const double ox = transform.tx, oy = targetHeight - static_cast<double>(transform.ty);
    const double det = ma * md - mc * mb;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) {
        return;
    }
    // Texel coordinates as affine functions of the device position: u = uo + ux X + uy Y, same for v.
    const double su = textureRect.size.width / width;
    const double sv = textureRect.size.height / height;
    const double lxX = md / det, lxY = -mc / det, lx0 = (-md * ox + mc * oy) / det;
    const double lyX = -mb / det, lyY = ma / det, ly0 = (mb * ox - ma * oy) / det;
    const double ux = su * lxX, uy = su * lxY, uo = textureRect.origin.x + su * lx0;
    const double vx = -sv * lyX, vy = -sv * lyY, vo = textureRect.origin.y + sv * height - sv * ly0;

    const Vec2 corners[4] = {Vec2(0, 0), Vec2(width, 0), Vec2(width, height), Vec2(0, height)};
    DevicePoint device[4];
    for (int i = 0; i < 4; ++i) {
        device[i] = toDevice(transform, corners[i], targetHeight);
    }
    const uint8_t* texels = source.getData();
    uint8_t* pixels = target->getData();
    const size_t rowBytes = static_cast<size_t>(target->getWidth()) * 4;
    const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    // Nearest texel: below the covered texels clamps to the first, at or past the end to the last. As
    // doubles, max then min then truncation give exactly that, without a branch a pixel.
    const double lowU = u0, highU = u1 - 1, lowV = v0, highV = v1 - 1;
    const auto spanLoop = [&](auto tinted) {
        // Copies that the pixel stores through bytes cannot be thought to change, so that they stay
        // in registers across pixels and spans.
        const double stepU = ux, stepV = vx, startU = uo, startV = vo, rowU = uy, rowV = vy;
        const double minU = lowU, maxU = highU, minV = lowV, maxV = highV;
        const uint8_t* const sourceTexels = texels;
        uint8_t* const targetPixels = pixels;
        const size_t stride = static_cast<size_t>(sourceWidth);
        const int targetWidth = target->getWidth();
        const uint32_t tr = tint.r, tg = tint.g, tb = tint.b, ta = tint.a;
        const auto texelAt = [=](double atU, double atV) {
            const int iu = static_cast<int>(std::min(std::max(atU, minU), maxU));
            const int iv = static_cast<int>(std::min(std::max(atV, minV), maxV));
            return loadPixel(sourceTexels + (static_cast<size_t>(iv) * stride + static_cast<size_t>(iu)) * 4);
        };
        const auto shade = [=](uint32_t texel) {
            return tinted ? mul255(texel & 0xFF, tr) | mul255(texel >> 8 & 0xFF, tg) << 8 |
                                mul255(texel >> 16 & 0xFF, tb) << 16 | mul255(texel >> 24, ta) << 24
                          : texel;
        };
#if defined(__SSE2__)
        const __m128i tintLanes = _mm_setr_epi16(static_cast<short>(tr), static_cast<short>(tg),
                                                 static_cast<short>(tb), static_cast<short>(ta),
                                                 static_cast<short>(tr), static_cast<short>(tg),
                                                 static_cast<short>(tb), static_cast<short>(ta));
        // Texel indices four pixels at a time while the texture's sides fit 16 bits.
        const bool pairIndices = stride <= 32767 && maxV <= 32767;
        const TexelSteps steps = {_mm_setr_pd(stepU, stepV),
                                  _mm_set1_epi32(static_cast<int>(lowV) << 16 | static_cast<int>(lowU)),
                                  _mm_set1_epi32(static_cast<int>(highV) << 16 | static_cast<int>(highU)),
                                  _mm_set1_epi32(static_cast<int>(stride << 16 | 1))};
#if defined(RENDERER_EIGHT_AT_ONCE)
        const bool eights = eightAtOnce();
#endif
        const auto small = [](double value) { return std::fabs(value) < 1073741824.0; };
#endif
        rasterize(device, 4, targetWidth, targetHeight, [&](int row, int x0, int x1) {
            const double X = x0 + 0.5, Y = row + 0.5;
            double u = startU + stepU * X + rowU * Y;
            double v = startV + stepV * X + rowV * Y;
            uint8_t* d = targetPixels + row * rowBytes + static_cast<size_t>(x0) * 4;
            int x = x0;
            prefetchRowsBelow(d, rowBytes, x1 - x0);
#if defined(__SSE2__)
            const double spanPixels = x1 - x0;
            if (pairIndices && small(u) && small(v) && small(u + stepU * spanPixels) && small(v + stepV * spanPixels)) {
                __m128d uv = _mm_setr_pd(u, v);
                // The shaded texels of the next four pixels.
                const auto nextFour = [&] {
                    alignas(16) int32_t index[4];
                    _mm_store_si128(reinterpret_cast<__m128i*>(index), texelIndicesOfFour(uv, steps));
                    const __m128i four = gatherFour(sourceTexels, index);
                    return tinted ? tintFour(four, tintLanes) : four;
                };
#if defined(RENDERER_EIGHT_AT_ONCE)
                if (eights && x1 - x >= 8) {
                    const int count = (x1 - x) / 8;
                    blendEights(d, count, uv, steps, sourceTexels, tinted, tintLanes);
                    x += 8 * count;
                    d += 32 * static_cast<size_t>(count);
                }
#endif
                for (; x + 4 <= x1; x += 4, d += 16) {
                    blendFirst<true>(d, nextFour(), 4);
                }
                // The last pixels as four when four fit the row; the extra ones are left as they are.
                if (x < x1 && x + 4 <= targetWidth) {
                    blendFirst<false>(d, nextFour(), x1 - x);
                    return;
                }
                u = _mm_cvtsd_f64(uv);
                v = _mm_cvtsd_f64(_mm_unpackhi_pd(uv, uv));
            }
            for (; x + 4 <= x1; x += 4, d += 16) {
                alignas(16) uint32_t four[4];
                for (int k = 0; k < 4; ++k, u += stepU, v += stepV) {
                    four[k] = texelAt(u, v);
                }
                const __m128i texels4 = _mm_load_si128(reinterpret_cast<const __m128i*>(four));
                blendFirst<true>(d, tinted ? tintFour(texels4, tintLanes) : texels4, 4);
            }
#endif
            for (; x < x1; ++x, u += stepU, v += stepV, d += 4) {
                blendPixel(d, shade(texelAt(u, v)));
            }
        });
    };
    if (plain) {
        spanLoop(std::false_type());
    } else {
        spanLoop(std::true_type());
    }
}

} // namespace cocos2d
