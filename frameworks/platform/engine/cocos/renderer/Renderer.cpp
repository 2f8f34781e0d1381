#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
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
    const uintptr_t below = reinterpret_cast<uintptr_t>(spanStart) + 2 * rowBytes;
    for (int offset = 0; offset < width * 4 + 64; offset += 64) {
        __builtin_prefetch(reinterpret_cast<const void*>(below + static_cast<uintptr_t>(offset)), 1);
    }
#else
    (void)spanStart, (void)rowBytes, (void)width;
#endif
}

#if defined(__SSE2__)
// Four texels (r g b a bytes), tinted first when asked (mul255 by the tint lanes), blended over four
// opaque pixels with blendPixel's formula: (s a + d (255 - a) + 128) * 257 >> 16 in 16-bit lanes,
// which is (x + 127) / 255 for every x up to 255 * 255 and gives s for a = 255 and d for a = 0; the
// result stays opaque. False, touching nothing, when a pixel below is not opaque.
inline bool blendFourOverOpaque(uint8_t* d, const uint32_t texels[4], bool tinted, __m128i tintLanes) {
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(below, alphaMask), alphaMask)) != 0xFFFF) {
        return false;
    }
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels));
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128), by257 = _mm_set1_epi16(257), full = _mm_set1_epi16(255);
    const auto blendTwo = [&](__m128i s, __m128i b) {
        if (tinted) {
            s = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(s, tintLanes), half), by257);
        }
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        const __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(b, _mm_sub_epi16(full, a))), half);
        return _mm_mulhi_epu16(t, by257);
    };
    const __m128i low = blendTwo(_mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(below, zero));
    const __m128i high = blendTwo(_mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(below, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(_mm_packus_epi16(low, high), alphaMask));
    return true;
}
#endif

void fillSpan(uint8_t* row, int x0, int x1, const uint8_t color[4]) {
    uint8_t* p = row + static_cast<size_t>(x0) * 4;
    if (color[3] == 255) {
        for (int x = x0; x < x1; ++x, p += 4) {
            std::memcpy(p, color, 4);
        }
        return;
    }
    const uint32_t source = loadPixel(color);
    int x = x0;
#if defined(__SSE2__)
    const uint32_t four[4] = {source, source, source, source};
    for (; x + 4 <= x1; x += 4, p += 16) {
        if (!blendFourOverOpaque(p, four, false, _mm_setzero_si128())) {
            for (int k = 0; k < 4; ++k) {
                blendPixel(p + k * 4, source);
            }
        }
    }
#endif
    for (; x < x1; ++x, p += 4) {
        blendPixel(p, source);
    }
}

// First pixel whose centre lies at or right of v, clamped to [0, limit].
int firstCentreAtOrAfter(double v, int limit) {
    const double c = std::ceil(v - 0.5);
    if (!(c > 0)) {
        return 0;
    }
    return c >= limit ? limit : static_cast<int>(c);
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
    for (int row = firstRow; row < endRow; ++row) {
        const double yc = row + 0.5;
        _crossings.clear();
        for (const Edge& e : _edges) {
            if (yc >= e.y0 && yc < e.y1) {
                _crossings.push_back({e.x0 + (yc - e.y0) * e.slope, e.winding});
            }
        }
        // Few crossings a row: insertion sort.
        for (size_t i = 1; i < _crossings.size(); ++i) {
            const Crossing c = _crossings[i];
            size_t j = i;
            while (j > 0 && _crossings[j - 1].x > c.x) {
                _crossings[j] = _crossings[j - 1];
                --j;
            }
            _crossings[j] = c;
        }
        int winding = 0;
        double start = 0;
        for (const Crossing& c : _crossings) {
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
        rasterize(device, 4, target->getWidth(), targetHeight, [&](int row, int x0, int x1) {
            // Locals, not captures: the pixel stores through bytes would otherwise make the compiler
            // reload every captured value for every pixel.
            const double stepU = ux, stepV = vx, minU = lowU, maxU = highU, minV = lowV, maxV = highV;
            const uint8_t* const source = texels;
            const size_t stride = static_cast<size_t>(sourceWidth);
            const uint32_t tr = tint.r, tg = tint.g, tb = tint.b, ta = tint.a;
            const double X = x0 + 0.5, Y = row + 0.5;
            double u = uo + ux * X + uy * Y;
            double v = vo + vx * X + vy * Y;
            uint8_t* d = pixels + row * rowBytes + static_cast<size_t>(x0) * 4;
            const auto texelAt = [&](double atU, double atV) {
                const int iu = static_cast<int>(std::min(std::max(atU, minU), maxU));
                const int iv = static_cast<int>(std::min(std::max(atV, minV), maxV));
                return loadPixel(source + (static_cast<size_t>(iv) * stride + static_cast<size_t>(iu)) * 4);
            };
            const auto shade = [&](uint32_t texel) {
                return tinted ? mul255(texel & 0xFF, tr) | mul255(texel >> 8 & 0xFF, tg) << 8 |
                                    mul255(texel >> 16 & 0xFF, tb) << 16 | mul255(texel >> 24, ta) << 24
                              : texel;
            };
            int x = x0;
            prefetchRowsBelow(d, rowBytes, x1 - x0);
#if defined(__SSE2__)
            // Four pixels at a time: the texels picked one by one exactly as below, then shaded and
            // blended together when all four pixels below are opaque.
            const __m128i tintLanes = _mm_setr_epi16(static_cast<short>(tr), static_cast<short>(tg),
                                                     static_cast<short>(tb), static_cast<short>(ta),
                                                     static_cast<short>(tr), static_cast<short>(tg),
                                                     static_cast<short>(tb), static_cast<short>(ta));
            // Texel indices of four pixels at once while the texture's sides fit 16 bits: the same
            // clamps and truncations, then row * stride + column as one multiply-add.
            const bool pairIndices = stride <= 32767 && maxV <= 32767;
            const __m128d lowU2 = _mm_set1_pd(minU), highU2 = _mm_set1_pd(maxU);
            const __m128d lowV2 = _mm_set1_pd(minV), highV2 = _mm_set1_pd(maxV);
            const __m128i strideLanes = _mm_set1_epi32(static_cast<int>(stride << 16 | 1));
            for (; x + 4 <= x1; x += 4, d += 16) {
                uint32_t texels4[4];
                if (pairIndices) {
                    alignas(16) double us[4], vs[4];
                    for (int k = 0; k < 4; ++k, u += stepU, v += stepV) {
                        us[k] = u;
                        vs[k] = v;
                    }
                    const auto clamp = [](__m128d value, __m128d low, __m128d high) {
                        return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(value, low), high));
                    };
                    const __m128i iu = _mm_unpacklo_epi64(clamp(_mm_load_pd(us), lowU2, highU2),
                                                          clamp(_mm_load_pd(us + 2), lowU2, highU2));
                    const __m128i iv = _mm_unpacklo_epi64(clamp(_mm_load_pd(vs), lowV2, highV2),
                                                          clamp(_mm_load_pd(vs + 2), lowV2, highV2));
                    // Each 32-bit lane as the 16-bit pair (column, row), times (1, stride), summed.
                    alignas(16) int32_t index[4];
                    _mm_store_si128(reinterpret_cast<__m128i*>(index),
                                    _mm_madd_epi16(_mm_or_si128(iu, _mm_slli_epi32(iv, 16)), strideLanes));
                    for (int k = 0; k < 4; ++k) {
                        texels4[k] = loadPixel(source + static_cast<size_t>(index[k]) * 4);
                    }
                } else {
                    for (int k = 0; k < 4; ++k, u += stepU, v += stepV) {
                        texels4[k] = texelAt(u, v);
                    }
                }
                if (!blendFourOverOpaque(d, texels4, tinted, tintLanes)) {
                    for (int k = 0; k < 4; ++k) {
                        blendPixel(d + k * 4, shade(texels4[k]));
                    }
                }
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
