#include "engine/render/sdl_backend.hpp"

#include "engine/core/log.hpp"
#include "engine/core/shared_library.hpp"
#include "engine/render/font_library.hpp"
#include "engine/render/row_blend.hpp"
#include "engine/render/text_cache.hpp"

#include <SDL.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifndef __EMSCRIPTEN__
#include <SDL_image.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sd {

static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, uv) == offsetof(SDL_Vertex, tex_coord));
static_assert(sizeof(PixelRect) == sizeof(SDL_Rect) && sizeof(PixelPoint) == sizeof(SDL_Point));

namespace {

constexpr int kMaxGradientTexels = 16384;
// Spare layer targets and images of each kind kept, big and small (dots and shadow corners, of
// many sizes and colours, come and go by the dozen), and the frames one waits to be taken again.
constexpr size_t kMaxSpares = 8, kMaxSmallSpares = 64;
constexpr long kSmallPixels = 64 * 64;
constexpr long kMaxSparePixels = 256 * 1024; // 1 MB of big spares of each kind
constexpr uint64_t kSpareIdleFrames = 30;
// Images this small (particles' dots, in a few hundred sizes and colours that keep coming back)
// stay a minute unused: making one again costs several allocations, keeping all of them a play
// shows well under a megabyte.
constexpr long kStampPixels = 32 * 32;
constexpr uint64_t kStampIdleFrames = 60 * 60;
constexpr size_t kMaxSpareNodes = 64;
// Frames a big layer's image goes unchanged before it is run-length encoded: encoding makes a
// buffer the size of the image and is only repaid by the copies after it.
constexpr uint64_t kSettleFrames = 30;

// A big layer image lives in a buffer of its own with a sixteenth to spare, so the next image a
// pixel wider or taller (a sprite moving by fractions of a pixel flips between up to four sizes)
// takes the same buffer again: one spare serves them all where one per size was kept.
constexpr size_t kBufferHeader = 64; // the buffer's capacity, ahead of the pixels; keeps them aligned

size_t bufferCapacity(const SDL_Surface* s) {
    return (s->flags & SDL_PREALLOC) && s->userdata ? *static_cast<const size_t*>(s->userdata) : 0;
}

SDL_Surface* bufferedImage(int width, int height) {
    const size_t bytes = size_t(width) * size_t(height) * 4, capacity = bytes + bytes / 16;
    void* block = std::malloc(kBufferHeader + capacity);
    if (!block) return nullptr;
    *static_cast<size_t*>(block) = capacity;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(static_cast<Uint8*>(block) + kBufferHeader, width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        std::free(block);
        return nullptr;
    }
    s->userdata = block;
    return s;
}

// The same buffer shown as an image of another size; nothing of SDL's copies keeps the old one.
void resize(SDL_Surface* s, int width, int height) {
    s->w = width;
    s->h = height;
    s->pitch = width * 4;
    SDL_SetClipRect(s, nullptr);
}

size_t imageBytes(int width, int height) { return size_t(width) * size_t(height) * 4; }

void freeImage(SDL_Surface* s) {
    if (!s) return;
    void* block = bufferCapacity(s) ? s->userdata : nullptr;
    SDL_FreeSurface(s);
    std::free(block);
}

// std::lround for v in [0, 256] (NaN aside) without the library call, which the rasteriser's
// many small fills paid several times each. Exact: a float plus one half is exact in a double.
long roundShare(float v) { return v >= 0 ? long(double(v) + 0.5) : std::lround(v); }

Uint8 toByte(float v) { return Uint8(roundShare(clamp01(v) * 255.0f)); }

uint64_t hashGradient(const GradientStop* stops, int count, int height) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(&height, sizeof height);
    for (int i = 0; i < count; ++i) mix(&stops[i], sizeof(GradientStop));
    return h;
}

Color sampleGradient(const GradientStop* stops, int count, float t) {
    if (t <= stops[0].t) return stops[0].color;
    for (int i = 1; i < count; ++i)
        if (t <= stops[i].t) {
            float span = stops[i].t - stops[i - 1].t;
            float k = span > 0 ? (t - stops[i - 1].t) / span : 1.0f;
            return lerp(stops[i - 1].color, stops[i].color, k);
        }
    return stops[count - 1].color;
}

} // namespace

SdlDisplay::~SdlDisplay() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SdlBackend::SdlBackend(SDL_Renderer* renderer, std::shared_ptr<SdlDisplay> display, SDL_Surface* surface)
    : m_renderer(renderer), m_display(std::move(display)), m_surface(surface), m_fonts(FontLibrary::shared()),
      m_text(std::make_unique<TextCache>(m_fonts)) {
    m_fonts->openInBackground();
    m_frameImages.reserve(256);
    m_spareTargets.reserve(kMaxSpares + kMaxSmallSpares);
    m_spareSurfaces.reserve(kMaxSpares + kMaxSmallSpares);
    m_spareNodes.reserve(kMaxSpareNodes);
    m_layers.reserve(256);
    m_trimOrder.reserve(256);
}

std::unique_ptr<SdlBackend> SdlBackend::offscreen(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::error("offscreen renderer needs a positive size");
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::error(std::string("offscreen surface cannot be made: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        Log::error(std::string("offscreen renderer cannot be made: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<SdlBackend>(new SdlBackend(renderer, nullptr, surface));
}

std::unique_ptr<SdlBackend> SdlBackend::forDisplay(std::shared_ptr<SdlDisplay> display) {
    if (!display || !display->renderer) return nullptr;
    SDL_Renderer* renderer = display->renderer;
    auto backend = std::unique_ptr<SdlBackend>(new SdlBackend(renderer, std::move(display), nullptr));
#ifndef __EMSCRIPTEN__
    // SDL's software renderer on a window draws into the window's surface and presents by sending
    // all of it; the changed areas alone can be sent instead.
    SDL_RendererInfo info;
    if (backend->m_display->window && SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
        std::strcmp(info.name, "software") == 0) {
        backend->m_sendsParts = true;
        SDL_AddEventWatch(&SdlBackend::watchWindow, backend.get());
    }
#endif
    return backend;
}

int SdlBackend::watchWindow(void* backend, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT) return 0;
    auto* self = static_cast<SdlBackend*>(backend);
    switch (event->window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: self->m_windowLost = true; break;
    default: break;
    }
    return 0;
}

SdlBackend::~SdlBackend() {
    if (m_sendsParts) SDL_DelEventWatch(&SdlBackend::watchWindow, this);
    m_text.reset();
    for (auto& [k, t] : m_gradients) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : m_layers) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        freeImage(t.surface);
    }
    for (auto& [k, t] : m_solids) SDL_DestroyTexture(t.texture);
    for (CachedTexture& t : m_spareTargets) SDL_DestroyTexture(t.texture);
    for (CachedTexture& t : m_spareSurfaces) freeImage(t.surface);
    if (m_surface) {
        SDL_DestroyRenderer(m_renderer);
        SDL_FreeSurface(m_surface);
    }
}

Vec2 SdlBackend::outputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return {float(w), float(h)};
}

size_t SdlBackend::cachedTexts() const { return m_text->size(); }
size_t SdlBackend::textBytes() const { return m_text->bytes(); }

void SdlBackend::beginFrame() {
    ++m_frame;
    ++m_stats.frames;
    m_frameImages.clear();
    setClip(nullptr);
}

void SdlBackend::setClip(const RectF* clip) {
    m_clipped = clip != nullptr;
    SDL_Rect r{0, 0, 0, 0};
    if (clip) {
        m_clip = *clip;
        m_clipBox = {int(std::floor(clip->x)), int(std::floor(clip->y)), int(std::ceil(clip->x + clip->w)), int(std::ceil(clip->y + clip->h))};
        r = {int(std::floor(clip->x)), int(std::floor(clip->y)), int(std::ceil(clip->w)), int(std::ceil(clip->h))};
    }
    if (m_inLayer && m_layerPadded) {
        // Held to the layer, as the edges of a target of its own size would hold it. SDL takes an
        // empty clip for none; one wholly outside the layer only reaches the room never read back.
        SDL_Rect box{0, 0, m_layer.width, m_layer.height}, both;
        if (r.w <= 0 || r.h <= 0) r = box;
        else if (SDL_IntersectRect(&r, &box, &both)) r = both;
        SDL_RenderSetClipRect(m_renderer, &r);
        return;
    }
    SDL_RenderSetClipRect(m_renderer, clip ? &r : nullptr);
}

SDL_Surface* SdlBackend::writable() {
    if (m_inLayer) return nullptr;
    SDL_Surface* s = targetSurface();
    if (!s || s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return nullptr;
    SDL_RenderFlush(m_renderer); // what SDL has queued lands first
    return s;
}

SdlBackend::PixelBox SdlBackend::targetBox(const SDL_Surface* s) const {
    PixelBox b{0, 0, s->w, s->h};
    if (m_clipped) {
        b.x0 = std::max(b.x0, m_clipBox.x0);
        b.y0 = std::max(b.y0, m_clipBox.y0);
        b.x1 = std::min(b.x1, m_clipBox.x1);
        b.y1 = std::min(b.y1, m_clipBox.y1);
    }
    return b;
}

namespace {
bool clipTo(const SdlBackend::PixelBox& box, int& x0, int& y0, int& x1, int& y1) {
    x0 = std::max(x0, box.x0);
    y0 = std::max(y0, box.y0);
    x1 = std::min(x1, box.x1);
    y1 = std::min(y1, box.y1);
    return x1 > x0 && y1 > y0;
}
uint32_t* rowOf(SDL_Surface* s, int y) { return reinterpret_cast<uint32_t*>(static_cast<Uint8*>(s->pixels) + y * s->pitch); }

// SDL copies each call's rectangles or points to floats on the stack when they are few and on
// the heap otherwise; a shape drawn into a layer sends hundreds, so they go in small batches.
// Each batch is a queued command, and SDL takes a new one from the heap whenever more are queued
// than ever before: the queue is run every few batches and at the end, which draws the same.
constexpr int kStackRects = 7, kStackPoints = 15, kQueuedBatches = 32;
void queueRects(SDL_Renderer* r, const PixelRect* rects, int count) {
    for (int i = 0, batch = 1; i < count; i += kStackRects, ++batch) {
        SDL_RenderFillRects(r, reinterpret_cast<const SDL_Rect*>(rects + i), std::min(kStackRects, count - i));
        if (batch % kQueuedBatches == 0) SDL_RenderFlush(r);
    }
    SDL_RenderFlush(r);
}
void queuePoints(SDL_Renderer* r, const PixelPoint* points, int count) {
    for (int i = 0, batch = 1; i < count; i += kStackPoints, ++batch) {
        SDL_RenderDrawPoints(r, reinterpret_cast<const SDL_Point*>(points + i), std::min(kStackPoints, count - i));
        if (batch % kQueuedBatches == 0) SDL_RenderFlush(r);
    }
    SDL_RenderFlush(r);
}
} // namespace

void SdlBackend::writeFill(SDL_Surface* s, int x0, int y0, int x1, int y1, uint32_t pixel) {
    if (!clipTo(targetBox(s), x0, y0, x1, y1)) return;
    fillBox(s, x0, y0, x1, y1, pixel);
}

// Every row stored afresh: a copy of the first row took about twice as long once the frame has
// left the cache (the sky and sea are a whole frame of such rows).
void SdlBackend::fillBox(SDL_Surface* s, int x0, int y0, int x1, int y1, uint32_t pixel) {
    for (int y = y0; y < y1; ++y) std::fill_n(rowOf(s, y) + x0, x1 - x0, pixel);
}

uint32_t SdlBackend::mapColor(const SDL_Surface* s, Color color) {
    return SDL_MapRGB(s->format, toByte(color.r), toByte(color.g), toByte(color.b));
}

// Source over destination at one opacity, two channels at a time; `src` as mapColor gives it.
SdlBackend::BlendColor SdlBackend::blendColor(const SDL_Surface* s, uint32_t src, float alpha) {
    uint32_t a = uint32_t(roundShare(clamp01(alpha) * 256.0f));
    return {(src & 0xFF00FFu) * a, (src & 0x00FF00u) * a, 256 - a, s->format->Amask};
}

// The same steps as BlendColor::over, one byte lane at a time: each of the three colour bytes
// is (source * a + destination * (256 - a)) >> 8, which stays within 16 bits, and the fourth is
// kept or cleared as the surface's alpha mask says. Four pixels go through one SSE2 register.
void SdlBackend::blendBox(SDL_Surface* s, int x0, int y0, int x1, int y1, const BlendColor& b) {
    if ((b.keep & 0xFFFFFFu) != 0 || SDL_BYTEORDER != SDL_LIL_ENDIAN) { // a layout the byte lanes do not fit
        for (int y = y0; y < y1; ++y) {
            uint32_t* p = rowOf(s, y) + x0;
            for (int x = x0; x < x1; ++x, ++p) *p = b.over(*p);
        }
        return;
    }
    const uint16_t add[4] = {uint16_t(b.srb & 0xFFFFu), uint16_t(b.sg >> 8), uint16_t(b.srb >> 16), 0};
    const uint16_t mul[4] = {uint16_t(b.ia), uint16_t(b.ia), uint16_t(b.ia), uint16_t((b.keep >> 24) == 0xFFu ? 256 : 0)};
    const bool partialAlpha = (b.keep >> 24) != 0 && (b.keep >> 24) != 0xFFu;
    const int n = x1 - x0;
#ifdef __SSE2__
    const __m128i vAdd = _mm_set_epi16(short(add[3]), short(add[2]), short(add[1]), short(add[0]), short(add[3]),
                                       short(add[2]), short(add[1]), short(add[0]));
    const __m128i vMul = _mm_set_epi16(short(mul[3]), short(mul[2]), short(mul[1]), short(mul[0]), short(mul[3]),
                                       short(mul[2]), short(mul[1]), short(mul[0]));
    const __m128i zero = _mm_setzero_si128();
#endif
    for (int y = y0; y < y1; ++y) {
        uint8_t* p = reinterpret_cast<uint8_t*>(rowOf(s, y) + x0);
        int i = 0;
#ifdef __SSE2__
        auto four = [&](__m128i d) {
            __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), vMul), vAdd), 8);
            __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), vMul), vAdd), 8);
            return _mm_packus_epi16(lo, hi);
        };
        if (!partialAlpha) {
            i = blendConstantEight(p, n, add, mul);
            for (; i + 4 <= n; i += 4) {
                __m128i* q = reinterpret_cast<__m128i*>(p + 4 * i);
                _mm_storeu_si128(q, four(_mm_loadu_si128(q)));
            }
            if (i < n) { // the last one to three pixels through a copy: most runs are short
                alignas(16) uint32_t tail[4] = {};
                uint32_t* rest = reinterpret_cast<uint32_t*>(p) + i;
                const int left = n - i; // 1 to 3, copied by hand: a copy of unknown length is a call
                tail[0] = rest[0];
                if (left > 1) tail[1] = rest[1];
                if (left > 2) tail[2] = rest[2];
                _mm_store_si128(reinterpret_cast<__m128i*>(tail), four(_mm_load_si128(reinterpret_cast<const __m128i*>(tail))));
                rest[0] = tail[0];
                if (left > 1) rest[1] = tail[1];
                if (left > 2) rest[2] = tail[2];
                continue;
            }
        }
#endif
        if (partialAlpha) {
            for (; i < n; ++i) {
                uint32_t* px = reinterpret_cast<uint32_t*>(p) + i;
                *px = b.over(*px);
            }
            continue;
        }
        for (uint8_t* q = p + 4 * i; i < n; ++i, q += 4)
            for (int k = 0; k < 4; ++k) q[k] = uint8_t((add[k] + uint16_t(q[k] * mul[k])) >> 8);
    }
}

void SdlBackend::writeBlend(SDL_Surface* s, int x0, int y0, int x1, int y1, Color color) {
    if (!clipTo(targetBox(s), x0, y0, x1, y1)) return;
    blendBox(s, x0, y0, x1, y1, blendColor(s, mapColor(s, color), color.a));
}

void SdlBackend::fillRect(const RectF& rect, Color color) {
    if (color.a <= 0 || rect.w <= 0 || rect.h <= 0) return;
    if (SDL_Surface* s = writable()) {
        int x0 = int(std::lround(rect.x)), y0 = int(std::lround(rect.y));
        int x1 = int(std::lround(rect.x + rect.w)), y1 = int(std::lround(rect.y + rect.h));
        if (color.a >= 1) writeFill(s, x0, y0, x1, y1, SDL_MapRGB(s->format, toByte(color.r), toByte(color.g), toByte(color.b)));
        else writeBlend(s, x0, y0, x1, y1, color);
        return;
    }
    if (color.a < 1 && rect.w * rect.h >= 1024 && !m_inLayer) {
        translucentFill(rect, color);
        return;
    }
    SDL_SetRenderDrawBlendMode(m_renderer, color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_renderer, toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a));
    SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderFillRectF(m_renderer, &r);
}

// A blended fill runs about five times slower than copying an image without an alpha channel at
// a constant opacity, so big translucent areas (panels, the dimmed game) copy a solid image.
void SdlBackend::translucentFill(const RectF& rect, Color color) {
    Vec2 out = outputSize();
    float x0 = std::max(rect.x, 0.0f), y0 = std::max(rect.y, 0.0f);
    float x1 = std::min(rect.x + rect.w, out.x), y1 = std::min(rect.y + rect.h, out.y);
    if (m_clipped) {
        x0 = std::max(x0, m_clip.x);
        y0 = std::max(y0, m_clip.y);
        x1 = std::min(x1, m_clip.x + m_clip.w);
        y1 = std::min(y1, m_clip.y + m_clip.h);
    }
    int ix = int(std::lround(x0)), iy = int(std::lround(y0));
    int w = int(std::lround(x1)) - ix, h = int(std::lround(y1)) - iy;
    if (w <= 0 || h <= 0) return;
    uint32_t rgb = uint32_t(toByte(color.r)) << 16 | uint32_t(toByte(color.g)) << 8 | toByte(color.b);
    CachedTexture& solid = m_solids[rgb];
    if (solid.width < w || solid.height < h) {
        if (solid.texture) SDL_DestroyTexture(solid.texture);
        solid.width = std::max({solid.width, w, int(out.x)});
        solid.height = std::max({solid.height, h, int(out.y)});
        solid.texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, solid.width, solid.height);
        if (!solid.texture) {
            m_solids.erase(rgb);
            return;
        }
        std::vector<uint32_t> pixels(size_t(solid.width) * size_t(solid.height), 0xFF000000u | rgb);
        SDL_UpdateTexture(solid.texture, nullptr, pixels.data(), solid.width * 4);
        SDL_SetTextureBlendMode(solid.texture, SDL_BLENDMODE_BLEND);
    }
    solid.lastUsed = m_frame;
    SDL_SetTextureAlphaMod(solid.texture, toByte(color.a));
    SDL_Rect src{0, 0, w, h}, dst{ix, iy, w, h};
    SDL_RenderCopy(m_renderer, solid.texture, &src, &dst);
}

// The rasteriser hands over hundreds of one-row runs and single pixels per shape: the clip box
// and the colour are worked out once per call, not per piece.
void SdlBackend::writeRects(SDL_Surface* s, const PixelBox& box, const PixelRect* rects, int count, Color color,
                            uint32_t rgb) {
    const bool opaque = color.a >= 1;
    const BlendColor blend = opaque ? BlendColor{} : blendColor(s, rgb, color.a);
    // A shape's rows are short runs: their colour's lanes are set up once for all of them.
    const uint32_t keepAlpha = blend.keep >> 24;
    const bool lanes = (blend.keep & 0xFFFFFFu) == 0 && SDL_BYTEORDER == SDL_LIL_ENDIAN && (keepAlpha == 0 || keepAlpha == 0xFFu);
    if (!opaque && lanes) {
        const uint16_t add[4] = {uint16_t(blend.srb & 0xFFFFu), uint16_t(blend.sg >> 8), uint16_t(blend.srb >> 16), 0};
        const uint16_t mul[4] = {uint16_t(blend.ia), uint16_t(blend.ia), uint16_t(blend.ia),
                                 uint16_t(keepAlpha == 0xFFu ? 256 : 0)};
        const int clip[4] = {box.x0, box.y0, box.x1, box.y1};
        if (blendConstantRuns(static_cast<uint8_t*>(s->pixels), size_t(s->pitch), clip, rects, count, add, mul)) return;
    }
    for (int i = 0; i < count; ++i) {
        const PixelRect& r = rects[i];
        int x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
        if (!clipTo(box, x0, y0, x1, y1)) continue;
        if (opaque) fillBox(s, x0, y0, x1, y1, rgb);
        else blendBox(s, x0, y0, x1, y1, blend);
    }
}

void SdlBackend::writePoints(SDL_Surface* s, const PixelBox& box, const PixelPoint* pts, int count, Color color,
                             uint32_t rgb) {
    const BlendColor blend = blendColor(s, rgb, color.a);
    // Held apart from the surface: a pixel store might alias its fields, which would reload them.
    Uint8* const pixels = static_cast<Uint8*>(s->pixels);
    const size_t pitch = size_t(s->pitch);
    for (int i = 0; i < count; ++i) {
        int x = pts[i].x, y = pts[i].y;
        if (x < box.x0 || x >= box.x1 || y < box.y0 || y >= box.y1) continue;
        uint32_t* p = reinterpret_cast<uint32_t*>(pixels + size_t(y) * pitch) + x;
        *p = blend.over(*p);
    }
}

void SdlBackend::fillRects(const PixelRect* rects, int count, Color color) {
    if (count <= 0 || color.a <= 0) return;
    if (SDL_Surface* s = writable()) {
        writeRects(s, targetBox(s), rects, count, color, mapColor(s, color));
        return;
    }
    SDL_SetRenderDrawBlendMode(m_renderer, color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_renderer, toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a));
    queueRects(m_renderer, rects, count);
}

void SdlBackend::points(const PixelPoint* pts, int count, Color color) {
    if (count <= 0 || color.a <= 0) return;
    if (SDL_Surface* s = writable()) {
        writePoints(s, targetBox(s), pts, count, color, mapColor(s, color));
        return;
    }
    SDL_SetRenderDrawBlendMode(m_renderer, color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_renderer, toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a));
    queuePoints(m_renderer, pts, count);
}

// The same pieces as the calls of the default, written in one go: the surface, the clip box and
// the mapped colour are looked up once per shape instead of once per opacity.
void SdlBackend::fillShape(const ShapePieces& shape, Color color) {
    SDL_Surface* s = color.a > 0 ? writable() : nullptr;
    if (!s) {
        RenderBackend::fillShape(shape, color);
        return;
    }
    const PixelBox box = targetBox(s);
    const uint32_t rgb = mapColor(s, color);
    if (shape.solidCount > 0) writeRects(s, box, shape.solid, shape.solidCount, color, rgb);
    for (int i = 0; i < shape.faintCount; ++i) {
        const Color c = color.withAlpha(color.a * shape.faint[i].coverage);
        if (c.a > 0) writeRects(s, box, &shape.faint[i].rect, 1, c, rgb);
    }
    for (int level = 0; level < ShapePieces::kLevels; ++level) {
        const Color c = color.withAlpha(ShapePieces::softAlpha(color.a, level));
        if (shape.softCount[level] > 0 && c.a > 0) writePoints(s, box, shape.soft[level], shape.softCount[level], c, rgb);
    }
}

void SdlBackend::triangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount) {
    if (vertexCount <= 0) return;
    ++m_stats.batches;
    m_stats.triangles += (indices ? indexCount : vertexCount) / 3;
    bool opaque = true;
    for (int i = 0; i < vertexCount && opaque; ++i) opaque = vertices[i].a == 255;
    SDL_SetRenderDrawBlendMode(m_renderer, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(m_renderer, nullptr, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount, indices,
                       indices ? indexCount : 0);
}

Image SdlBackend::handOut(SDL_Texture** texture, SDL_Surface** surface, int width, int height, SDL_Surface** stretched,
                         CachedTexture* layer, uint64_t* stretchedUsed) {
    m_frameImages.push_back({texture, surface, stretched, stretchedUsed, layer});
    return {uint32_t(m_frameImages.size()), width, height};
}

Image SdlBackend::textImage(const TextRequest& request) {
    long before = m_text->created();
    TextCache::Entry* e = m_text->find(request, m_frame);
    m_stats.textImagesCreated += m_text->created() - before;
    m_stats.textImagesLive = long(m_text->size());
    if (!e) return {};
    return handOut(&e->texture, &e->surface, e->width, e->height, &e->stretched, nullptr, &e->stretchedUsed);
}

bool SdlBackend::measureText(const TextRequest& request, int& width, int& height) {
    return m_text->measure(request, m_frame, width, height);
}

Image SdlBackend::gradientImage(const GradientStop* stops, int count, int height) {
    if (count <= 0 || height <= 0) return {};
    height = std::min(height, kMaxGradientTexels);
    uint64_t key = hashGradient(stops, count, height);
    auto it = m_gradients.find(key);
    if (it == m_gradients.end()) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return {};
        bool opaque = true;
        auto* row = static_cast<Uint8*>(s->pixels);
        for (int y = 0; y < height; ++y) {
            Color c = sampleGradient(stops, count, (float(y) + 0.5f) / float(height));
            opaque = opaque && c.a >= 1;
            *reinterpret_cast<Uint32*>(row + y * s->pitch) = SDL_MapRGBA(s->format, toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
        }
        SDL_Texture* t = SDL_CreateTextureFromSurface(m_renderer, s);
        SDL_FreeSurface(s);
        if (!t) return {};
        SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        ++m_stats.gradientImagesCreated;
        it = m_gradients.emplace(key, CachedTexture{t, nullptr, 1, height, 0}).first;
    }
    it->second.lastUsed = m_frame;
    return handOut(&it->second.texture, nullptr, 1, height);
}

bool SdlBackend::fillGradientRows(const RectF& dest, float top, int height, const GradientStop* stops, int count,
                                  bool upsideDown) {
    if (count <= 0 || height <= 0) return true;
    uint64_t key = hashGradient(stops, count, height);
    auto it = m_gradientRows.find(key);
    if (it == m_gradientRows.end()) {
        RowTable table;
        table.rows.resize(size_t(height));
        for (int y = 0; y < height; ++y) {
            Color c = sampleGradient(stops, count, (float(y) + 0.5f) / float(height));
            table.opaque = table.opaque && c.a >= 1;
            table.rows[size_t(y)] = uint32_t(toByte(c.a)) << 24 | uint32_t(toByte(c.r)) << 16 | uint32_t(toByte(c.g)) << 8 | toByte(c.b);
        }
        ++m_stats.gradientImagesCreated;
        it = m_gradientRows.emplace(key, std::move(table)).first;
    }
    RowTable& t = it->second;
    t.lastUsed = m_frame;
    if (!t.opaque) return !upsideDown && height <= kMaxGradientTexels && blendGradientRows(dest, top, t);
    // Runs of rows of one colour, each one plain fill.
    SDL_Surface* direct = writable();
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    int x = int(std::lround(dest.x)), w = int(std::lround(dest.x + dest.w)) - x;
    int y0 = int(std::lround(dest.y)), y1 = int(std::lround(dest.y + dest.h));
    if (w <= 0 || y1 <= y0) return true;
    int base = int(std::lround(top));
    auto rowColour = [&](int y) {
        int i = std::clamp(y - base, 0, height - 1);
        return t.rows[size_t(upsideDown ? height - 1 - i : i)];
    };
    int runStart = y0;
    uint32_t runColour = rowColour(y0);
    for (int y = y0 + 1; y <= y1; ++y) {
        uint32_t c = y < y1 ? rowColour(y) : ~runColour;
        if (c == runColour) continue;
        if (direct) {
            writeFill(direct, x, runStart, x + w, y, SDL_MapRGB(direct->format, Uint8(runColour >> 16), Uint8(runColour >> 8), Uint8(runColour)));
        } else {
            SDL_SetRenderDrawColor(m_renderer, Uint8(runColour >> 16), Uint8(runColour >> 8), Uint8(runColour), 255);
            SDL_Rect r{x, runStart, w, y - runStart};
            SDL_RenderFillRect(m_renderer, &r);
        }
        runStart = y;
        runColour = c;
    }
    return true;
}

// A translucent gradient copied as its 1-texel-wide image would be: SDL's scaled, blended copy
// works through a general loop per pixel, several times the cost of the rest of the frame's
// shade. Each row is one colour, blended here with the same integer steps as that copy (colour
// times alpha / 255 plus the destination times (255 - alpha) / 255), so the pixels are the same.
// False where that copy would take another path: a layer, an odd pixel format, a rectangle
// reaching past the surface.
bool SdlBackend::blendGradientRows(const RectF& dest, float top, const RowTable& t) {
    SDL_Surface* s = writable();
    if (!s || SDL_BYTEORDER != SDL_LIL_ENDIAN) return false;
    const SDL_PixelFormat* f = s->format;
    if (f->Rmask != 0xFF0000u || f->Gmask != 0xFF00u || f->Bmask != 0xFFu || (f->Amask != 0 && f->Amask != 0xFF000000u))
        return false;
    int x0 = int(std::lround(dest.x)), x1 = int(std::lround(dest.x + dest.w));
    int y0 = int(std::lround(dest.y)), y1 = int(std::lround(dest.y + dest.h));
    if (x1 <= x0 || y1 <= y0) return true;
    if (x0 < 0 || y0 < 0 || x1 > s->w || y1 > s->h) return false;
    PixelBox box = targetBox(s);
    if (!clipTo(box, x0, y0, x1, y1)) return true;
    const bool keepAlpha = f->Amask != 0;
    const int base = int(std::lround(top)), height = int(t.rows.size());
    // v / 255 for v <= 255 * 255, in 16 bits so that the loop runs on vectors.
    auto div255 = [](uint16_t v) { return uint16_t((v + 1 + (v >> 8)) >> 8); };
    for (int y = y0; y < y1; ++y) {
        uint32_t texel = t.rows[size_t(std::clamp(y - base, 0, height - 1))];
        uint16_t a = uint16_t(texel >> 24), r = (texel >> 16) & 255, g = (texel >> 8) & 255, b = texel & 255;
        if (a < 255) {
            r = uint16_t(r * a / 255);
            g = uint16_t(g * a / 255);
            b = uint16_t(b * a / 255);
        }
        // Bytes in memory order (blue first); the fourth is alpha, or zero where the surface has none.
        const uint16_t keep = uint16_t(255 - a), keepA = keepAlpha ? keep : 0, addA = keepAlpha ? a : 0;
        uint8_t* p = reinterpret_cast<uint8_t*>(rowOf(s, y) + x0);
        for (int n = x1 - x0; n > 0; --n, p += 4) {
            p[0] = uint8_t(b + div255(uint16_t(keep * p[0])));
            p[1] = uint8_t(g + div255(uint16_t(keep * p[1])));
            p[2] = uint8_t(r + div255(uint16_t(keep * p[2])));
            p[3] = uint8_t(addA + div255(uint16_t(keepA * p[3])));
        }
    }
    return true;
}

SDL_Surface* SdlBackend::targetSurface() const {
    if (m_surface) return m_surface;
    return m_display && m_display->window ? SDL_GetWindowSurface(m_display->window) : nullptr;
}

namespace {
// A layer's image blended on as SDL's copy of its run-length encoded form blends it, pixel for
// pixel: alpha 0 leaves the pixel, 255 replaces it, and between, each channel moves by
// (source - destination) * alpha >> 8, two at a time, and the result is opaque. That copy needs
// the encoded form made first, a buffer the size of the image, each time the image changes.
// False where it would take another path (a pixel format other than 32-bit RGB, a surface that
// must be locked, a colour or alpha modulation).
bool blendAsEncoded(SDL_Surface* image, SDL_Surface* target, const SDL_Rect& at, const SDL_Rect& clip) {
    const SDL_PixelFormat* f = target->format;
    if (image->format->format != SDL_PIXELFORMAT_ARGB8888 || f->BytesPerPixel != 4 || SDL_MUSTLOCK(target) ||
        f->Rmask != 0xFF0000u || f->Gmask != 0xFF00u || f->Bmask != 0xFFu || (f->Amask != 0 && f->Amask != 0xFF000000u))
        return false;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    Uint8 alphaMod = 0, r = 0, g = 0, b = 0;
    SDL_GetSurfaceBlendMode(image, &mode);
    SDL_GetSurfaceAlphaMod(image, &alphaMod);
    SDL_GetSurfaceColorMod(image, &r, &g, &b);
    if (mode != SDL_BLENDMODE_BLEND || alphaMod != 255 || (r & g & b) != 255) return false;
    SDL_Rect bounds{0, 0, target->w, target->h}, visible, box;
    if (!SDL_IntersectRect(&clip, &bounds, &visible) || !SDL_IntersectRect(&at, &visible, &box)) return true;
    for (int y = box.y; y < box.y + box.h; ++y) {
        const Uint32* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(image->pixels) + (y - at.y) * image->pitch) + (box.x - at.x);
        Uint32* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + y * target->pitch) + box.x;
        blendRow(src, dst, box.w);
    }
    return true;
}
} // namespace

// The software renderer draws into this surface itself; what it has queued goes first.
bool SdlBackend::copyStraight(SDL_Surface* image, const RectF& dest, bool layer) {
    SDL_Surface* target = targetSurface();
    if (!target) return false;
    SDL_RenderFlush(m_renderer);
    SDL_Rect clip{0, 0, target->w, target->h};
    if (m_clipped)
        clip = {int(std::floor(m_clip.x)), int(std::floor(m_clip.y)), int(std::ceil(m_clip.w)), int(std::ceil(m_clip.h))};
    SDL_Rect at{int(std::lround(dest.x)), int(std::lround(dest.y)), image->w, image->h};
    if (!SDL_HasSurfaceRLE(image)) {
        if (blendAsEncoded(image, target, at, clip)) return true;
        // A new text's image is left unencoded (it may be gone next frame): where it cannot be
        // blended as its encoded copy would be, it is encoded after all.
        if (!layer) SDL_SetSurfaceRLE(image, 1);
    }
    SDL_SetClipRect(target, &clip);
    SDL_BlitSurface(image, nullptr, target, &at);
    SDL_SetClipRect(target, nullptr);
    return true;
}

// A text shown a little larger or smaller than its image (its size in pixels is whole, its size
// on screen is not). The renderer's copy resamples the image into a fresh surface of the shown
// size every frame, then blends that on; the resampled surface is kept here instead, made by the
// same resampling, and blended on the same way, so the pixels are the same. A clip cuts the kept
// surface's copy exactly, so a changed area over part of a text copies only that part (the
// renderer's clipped copy would resample differently). Only where the text lies wholly on the
// output; elsewhere the renderer copies.
bool SdlBackend::copyStretched(SDL_Surface* image, SDL_Surface*& stretched, uint64_t* used, const RectF& dest) {
#if SDL_VERSION_ATLEAST(2, 0, 16)
    SDL_Surface* target = targetSurface();
    if (!target || image->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    SDL_Rect at{int(dest.x), int(dest.y), int(dest.w), int(dest.h)}; // as the renderer truncates
    if (at.w <= 0 || at.h <= 0 || (at.w == image->w && at.h == image->h)) return false;
    SDL_Rect clip{0, 0, target->w, target->h};
    if (m_clipped)
        clip = {int(std::floor(m_clip.x)), int(std::floor(m_clip.y)), int(std::ceil(m_clip.w)), int(std::ceil(m_clip.h))};
    if (at.x < 0 || at.y < 0 || at.x + at.w > target->w || at.y + at.h > target->h) return false;
    // A text popping in is shown at a new size each frame: the resampled copy keeps a buffer
    // with a quarter to spare (its room in userdata) and takes each size that fits in it. Twice
    // the first size, as it was, held about a megabyte of buffers while an end screen's texts
    // popped in together.
    const size_t bytes = size_t(at.w) * size_t(at.h) * 4;
    if (stretched && bytes > reinterpret_cast<uintptr_t>(stretched->userdata)) {
        SDL_FreeSurface(stretched);
        stretched = nullptr;
    }
    const bool fresh = !stretched || stretched->w != at.w || stretched->h != at.h;
    if (!stretched) {
        const int rows = at.h + (at.h + 3) / 4;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, at.w, rows, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return false;
        s->userdata = reinterpret_cast<void*>(uintptr_t(size_t(at.w) * size_t(rows) * 4));
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        stretched = s;
    }
    if (fresh) {
        resize(stretched, at.w, at.h);
        if (SDL_SoftStretchLinear(image, nullptr, stretched, nullptr) != 0) {
            SDL_FreeSurface(stretched);
            stretched = nullptr;
            return false;
        }
    }
    if (used) *used = m_frame;
    SDL_RenderFlush(m_renderer);
    SDL_SetClipRect(target, &clip);
    SDL_BlitSurface(stretched, nullptr, target, &at);
    SDL_SetClipRect(target, nullptr);
    return true;
#else
    (void)image;
    (void)stretched;
    (void)used;
    (void)dest;
    return false;
#endif
}

bool SdlBackend::clipsResampledTexts(const RectF& box) const {
#if SDL_VERSION_ATLEAST(2, 0, 16)
    const SDL_Surface* target = m_inLayer ? nullptr : targetSurface();
    return target && box.x >= 0 && box.y >= 0 && box.x + box.w <= float(target->w) && box.y + box.h <= float(target->h);
#else
    (void)box;
    return false;
#endif
}

void SdlBackend::blit(Image image, const RectF* source, const RectF& dest, float angleDegrees, bool flipX, bool flipY,
                      Color tint) {
    if (!image || image.id > m_frameImages.size() || tint.a <= 0) return;
    FrameImage& f = m_frameImages[image.id - 1];
    SDL_Surface* surface = f.surface ? *f.surface : nullptr;
    bool plain = !source && std::fabs(angleDegrees) < 0.01f && !flipX && !flipY && tint == Color::white();
    // A layer that has stayed the same for a while is encoded for SDL's faster copy of it.
    if (f.layer && f.layer->encode && surface && m_frame - f.layer->finished >= kSettleFrames &&
        long(surface->w) * surface->h >= kSmallPixels && !SDL_HasSurfaceRLE(surface)) {
        // Encoding keeps a borrowed buffer beside the encoded form: a plain copy is encoded and
        // the buffer goes back to the spares.
        if (bufferCapacity(surface)) {
            if (SDL_Surface* plain = SDL_DuplicateSurface(surface)) {
                SDL_SetSurfaceBlendMode(plain, SDL_BLENDMODE_BLEND);
                spareSurface(surface);
                *f.surface = surface = plain;
            }
        }
        if (!bufferCapacity(surface)) SDL_SetSurfaceRLE(surface, 1);
    }
    if (plain && surface && !m_inLayer && std::fabs(dest.w - float(surface->w)) < 0.5f &&
        std::fabs(dest.h - float(surface->h)) < 0.5f && copyStraight(surface, dest, f.layer != nullptr))
        return;
    if (plain && surface && f.stretched && !m_inLayer && copyStretched(surface, *f.stretched, f.stretchedUsed, dest)) return;
    SDL_Texture* t = *f.texture;
    if (!t && surface) {
        t = f.stretched ? m_text->textureOf(m_renderer, surface) : SDL_CreateTextureFromSurface(m_renderer, surface);
        if (!t) return;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        *f.texture = t;
    }
    if (!t) return;
    SDL_SetTextureColorMod(t, toByte(tint.r), toByte(tint.g), toByte(tint.b));
    SDL_SetTextureAlphaMod(t, toByte(tint.a));
    SDL_Rect src;
    if (source) src = {int(std::floor(source->x)), int(std::floor(source->y)), int(std::lround(source->w)), int(std::lround(source->h))};
    SDL_FRect dst{dest.x, dest.y, dest.w, dest.h};
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // The plain copy is far cheaper on the software renderer than the rotating one.
    if (std::fabs(angleDegrees) < 0.01f && flip == 0) SDL_RenderCopyF(m_renderer, t, source ? &src : nullptr, &dst);
    else SDL_RenderCopyExF(m_renderer, t, source ? &src : nullptr, &dst, angleDegrees, nullptr, SDL_RendererFlip(flip));
}

Image SdlBackend::layerImage(uint64_t key, int width, int height, bool& redraw) {
    redraw = false;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return {};
    // Entries are rebuilt in place, never erased mid-frame: images handed out earlier in this
    // frame point into them.
    // Particles ask for dozens of small layers a frame: the entry found last in the key's slot
    // spares a walk of the table for the next frames.
    RecentLayer& recent = recentLayer(key);
    if (recent.entry && recent.key == key && recent.entry->width == width && recent.entry->height == height &&
        (recent.entry->texture || recent.entry->surface))
        return handOutLayer(*recent.entry);
    auto it = m_layers.find(key);
    if (it == m_layers.end()) {
        if (m_spareNodes.empty()) {
            it = m_layers.emplace(key, CachedTexture{}).first;
        } else {
            auto node = std::move(m_spareNodes.back());
            m_spareNodes.pop_back();
            node.key() = key;
            node.mapped() = {};
            it = m_layers.insert(std::move(node)).position;
        }
    }
    CachedTexture& e = it->second;
    if ((!e.texture && !e.surface) || e.width != width || e.height != height) {
        spareTarget(e.texture);
        spareSurface(e.surface);
        m_layerBytes -= imageBytes(e.width, e.height);
        e = {};
        e.texture = takeTarget(width, height);
        if (!e.texture) {
            if (recent.entry == &e) recent = {};
            m_layers.erase(it);
            return {};
        }
        e.width = width;
        e.height = height;
        m_layerBytes += imageBytes(width, height);
        ++m_stats.layerImagesCreated;
        redraw = true;
    }
    e.lastUsed = m_frame;
    recent = {key, &e};
    if (redraw && m_layerBytes > kLayerBudget) trimLayers();
    return handOutLayer(e);
}

// A layer asked for again in the same frame (the dots of particles, dozens a frame) gets the id it
// was handed then, so the frame's table of images grows by the layers drawn, not by the copies.
Image SdlBackend::handOutLayer(CachedTexture& e) {
    e.lastUsed = m_frame;
    if (e.handedFrame == m_frame && e.handedId != 0) return {e.handedId, e.width, e.height};
    Image img = handOut(&e.texture, &e.surface, e.width, e.height, nullptr, &e);
    e.handedId = img.id;
    e.handedFrame = m_frame;
    return img;
}

size_t SdlBackend::spareBytes() const {
    size_t bytes = 0;
    for (const CachedTexture& e : m_spareTargets) bytes += imageBytes(e.width, e.height);
    for (const CachedTexture& e : m_spareSurfaces) bytes += imageBytes(e.width, e.height);
    return bytes;
}

SdlBackend::LayerMap::iterator SdlBackend::dropLayer(LayerMap::iterator it) {
    if (RecentLayer& recent = recentLayer(it->first); recent.entry == &it->second) recent = {};
    spareTarget(it->second.texture);
    spareSurface(it->second.surface);
    m_layerBytes -= imageBytes(it->second.width, it->second.height);
    it->second = {};
    auto next = std::next(it);
    if (m_spareNodes.size() < kMaxSpareNodes) m_spareNodes.push_back(m_layers.extract(it));
    else m_layers.erase(it);
    return next;
}

// Images handed out this frame point into their entries, so only older ones may go; the one
// before is kept too, so art drawn every other frame is not made anew each time.
void SdlBackend::trimLayers() {
    if (m_trimmedFrame == m_frame) return;
    m_trimOrder.clear();
    for (const auto& [key, e] : m_layers)
        if (e.lastUsed + 1 < m_frame) m_trimOrder.emplace_back(e.lastUsed, key);
    std::sort(m_trimOrder.begin(), m_trimOrder.end());
    for (const auto& [lastUsed, key] : m_trimOrder) {
        if (m_layerBytes <= kLayerBudget) return;
        dropLayer(m_layers.find(key));
    }
    m_trimmedFrame = m_frame; // what is left was drawn just now
}

SDL_Texture* SdlBackend::takeTarget(int width, int height) {
    // Big layers are drawn on a target with a little room to spare, which serves the sizes a
    // pixel or two larger or smaller as well; drawing is clipped to the layer and only the
    // layer's pixels are read back.
    const bool big = long(width) * height >= kSmallPixels;
    const long pixels = long(width) * height;
    CachedTexture* pick = nullptr;
    for (CachedTexture& spare : m_spareTargets) {
        if (spare.width == width && spare.height == height) {
            pick = &spare;
            break;
        }
        const long room = long(spare.width) * spare.height;
        if (big && spare.width >= width && spare.height >= height && room * 8 <= pixels * 9 &&
            (!pick || room < long(pick->width) * pick->height))
            pick = &spare;
    }
    if (pick) {
        SDL_Texture* t = pick->texture;
        *pick = m_spareTargets.back();
        m_spareTargets.pop_back();
        return t;
    }
    if (big) {
        width += std::max(2, width / 32);
        height += std::max(2, height / 32);
    }
    SDL_Texture* t = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

SDL_Surface* SdlBackend::takeSurface(int width, int height) {
    const bool big = long(width) * height >= kSmallPixels;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // Big: the tightest buffer it fits in, unless that is more than twice its size.
    auto fits = [&](const CachedTexture& spare) {
        size_t capacity = bufferCapacity(spare.surface);
        return capacity >= bytes && capacity <= 2 * bytes;
    };
    CachedTexture* pick = nullptr;
    for (CachedTexture& spare : m_spareSurfaces) {
        if (spare.width == width && spare.height == height) {
            pick = &spare;
            break;
        }
        if (big && fits(spare) && (!pick || bufferCapacity(spare.surface) < bufferCapacity(pick->surface))) pick = &spare;
    }
    if (pick) {
        SDL_Surface* s = pick->surface;
        *pick = m_spareSurfaces.back();
        m_spareSurfaces.pop_back();
        if (s->w != width || s->h != height) resize(s, width, height);
        return s;
    }
    SDL_Surface* s = big ? bufferedImage(width, height) : SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    return s;
}

namespace {
// With no room left the smallest goes, the one coming in included: small images (dots, corners)
// come and go by the dozen and are cheap to make again; a big one is a fresh mapping each time.
// Big ones are held to a number and to a sum of pixels (art growing in hands on a few images
// per frame for a while), though one is always kept, whatever its size.
// True when the one coming in is to be kept.
template <class Spares, class Free>
bool makeRoom(Spares& spares, int width, int height, Free free) {
    auto pixels = [](const auto& e) { return long(e.width) * long(e.height); };
    const long incoming = long(width) * long(height);
    const bool small = incoming < kSmallPixels;
    auto sameKind = [&](const auto& e) { return (pixels(e) < kSmallPixels) == small; };
    for (;;) {
        size_t count = 0;
        long held = 0;
        auto smallest = spares.end();
        for (auto it = spares.begin(); it != spares.end(); ++it) {
            if (!sameKind(*it)) continue;
            ++count;
            held += pixels(*it);
            if (smallest == spares.end() || pixels(*it) < pixels(*smallest)) smallest = it;
        }
        const bool full = count >= (small ? kMaxSmallSpares : kMaxSpares) ||
                          (!small && held > 0 && held + incoming > kMaxSparePixels);
        if (!full) return true;
        if (pixels(*smallest) >= incoming) return false;
        free(*smallest);
        spares.erase(smallest);
    }
}
} // namespace

// Only drawing targets: a texture made from an image for a rotated copy is of no use as one.
void SdlBackend::spareTarget(SDL_Texture* texture) {
    if (!texture) return;
    int access = 0, w = 0, h = 0;
    if (SDL_QueryTexture(texture, nullptr, &access, &w, &h) != 0 || access != SDL_TEXTUREACCESS_TARGET) {
        SDL_DestroyTexture(texture);
        return;
    }
    if (!makeRoom(m_spareTargets, w, h, [](CachedTexture& e) { SDL_DestroyTexture(e.texture); })) {
        SDL_DestroyTexture(texture);
        return;
    }
    m_spareTargets.push_back({texture, nullptr, w, h, m_frame});
}

// An encoded image has handed its pixels over to the encoded form; getting them back costs as
// much as a new one.
void SdlBackend::spareSurface(SDL_Surface* surface) {
    if (!surface) return;
    if (SDL_HasSurfaceRLE(surface)) {
        freeImage(surface);
        return;
    }
    if (!makeRoom(m_spareSurfaces, surface->w, surface->h, [](CachedTexture& e) { freeImage(e.surface); })) {
        freeImage(surface);
        return;
    }
    m_spareSurfaces.push_back({nullptr, surface, surface->w, surface->h, m_frame});
}

void SdlBackend::sweepSpares(std::vector<CachedTexture>& spares, uint64_t idleFrames) {
    for (auto it = spares.begin(); it != spares.end();) {
        if (m_frame - it->lastUsed < idleFrames) {
            ++it;
            continue;
        }
        if (it->texture) SDL_DestroyTexture(it->texture);
        freeImage(it->surface);
        it = spares.erase(it);
    }
}

void SdlBackend::beginLayer(Image layer) {
    if (!layer || layer.id > m_frameImages.size() || m_inLayer) return;
    SDL_Texture* target = *m_frameImages[layer.id - 1].texture;
    if (SDL_SetRenderTarget(m_renderer, target) != 0) return;
    m_outputClip = m_clip;
    m_outputClipped = m_clipped;
    m_inLayer = true;
    m_layer = layer;
    int w = 0, h = 0;
    SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
    m_layerPadded = w != layer.width || h != layer.height;
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
    SDL_RenderClear(m_renderer);
    if (m_layerPadded) setClip(nullptr);
}

namespace {
// Divides the coverage out of colours blended onto a transparent target and scales the alpha.
// Counts the pixels left translucent.
long finishPixels(Uint32* px, int count, Uint32 scale) {
    long translucent = 0;
    for (Uint32* end = px + count; px != end; ++px) {
        Uint32 a = *px >> 24;
        if (a == 0) continue;
        if (a < 255) {
            auto channel = [a](Uint32 v) { return std::min<Uint32>(255, (v * 255 + a / 2) / a); };
            *px = (a << 24) | (channel((*px >> 16) & 255) << 16) | (channel((*px >> 8) & 255) << 8) | channel(*px & 255);
        }
        if (scale < 256) *px = (*px & 0xFFFFFFu) | ((a * scale) >> 8) << 24;
        translucent += (*px >> 24) - 1u < 254u;
    }
    return translucent;
}
} // namespace

// Blending onto a transparent target leaves colours multiplied by their coverage, which would
// darken every soft edge a second time when the layer is blended onto the frame. Layers are made
// once, so dividing it out here (and applying the layer's opacity) costs nothing per frame.
void SdlBackend::finishLayer(float opacity) {
    FrameImage& f = m_frameImages[m_layer.id - 1];
    SDL_Texture* t = *f.texture;
    int w = m_layer.width, h = m_layer.height;
    Uint32 scale = Uint32(std::lround(clamp01(opacity) * 256.0f));
    SDL_Surface* s = f.surface ? takeSurface(w, h) : nullptr;
    const SDL_Rect layerBox{0, 0, w, h}; // the target may be larger
    if (!s && m_layerPadded) { // a copy of the target would show its spare room: no image this time
        m_retiredTarget = t;
        *f.texture = nullptr;
        return;
    }
    if (!s) {
        std::vector<Uint32> pixels(size_t(w) * size_t(h));
        if (SDL_RenderReadPixels(m_renderer, &layerBox, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0) return;
        finishPixels(pixels.data(), w * h, scale);
        SDL_UpdateTexture(t, &layerBox, pixels.data(), w * 4);
        return;
    }
    if (SDL_RenderReadPixels(m_renderer, &layerBox, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0) {
        spareSurface(s);
        return;
    }
    long translucent = 0;
    for (int y = 0; y < h; ++y)
        translucent += finishPixels(reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch), w, scale);
    // The finished image, for the straight copies of later frames. The drawing target goes: a
    // copy that needs a texture makes one from this image when it comes.
    spareSurface(*f.surface);
    *f.surface = s;
    if (f.layer) {
        f.layer->finished = m_frame;
        // SDL's copy of an encoded image is quick over opaque runs and slow over translucent
        // pixels, which blendRow blends about twice as fast.
        f.layer->encode = translucent * 4 < long(w) * h;
    }
    m_retiredTarget = t;
    *f.texture = nullptr;
}

void SdlBackend::endLayer(float opacity) {
    if (!m_inLayer) return;
    m_inLayer = false;
    finishLayer(opacity);
    SDL_SetRenderTarget(m_renderer, nullptr);
    // A padded layer's clip replaced the output's: the fills and copies after it keep to that one.
    setClip(m_outputClipped ? &m_outputClip : nullptr);
    spareTarget(m_retiredTarget);
    m_retiredTarget = nullptr;
}

namespace {
// Textures not drawn for kIdleFrames go.
template <typename Map>
void dropIdleTextures(Map& map, uint64_t frame) {
    for (auto it = map.begin(); it != map.end();) {
        if (frame - it->second.lastUsed > SdlBackend::kIdleFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}
} // namespace

void SdlBackend::sweepCaches() {
    m_text->sweep(m_frame, kIdleFrames);
    m_stats.textImagesLive = long(m_text->size());
    for (auto it = m_gradientRows.begin(); it != m_gradientRows.end();)
        it = m_frame - it->second.lastUsed > kIdleFrames ? m_gradientRows.erase(it) : std::next(it);
    dropIdleTextures(m_solids, m_frame);
    sweepSpares(m_spareTargets, kSpareIdleFrames);
    sweepSpares(m_spareSurfaces, kSpareIdleFrames);
    dropIdleTextures(m_gradients, m_frame);
    // What idle layers held goes to the spares, for the new layers of the next frames.
    m_recentLayers.fill({});
    for (auto it = m_layers.begin(); it != m_layers.end();) {
        const bool stamp = long(it->second.width) * it->second.height <= kStampPixels;
        it = m_frame - it->second.lastUsed <= (stamp ? kStampIdleFrames : kIdleFrames) ? std::next(it) : dropLayer(it);
    }
#if defined(__GLIBC__)
    // Text and layer images of every size come and go, leaving freed pages all over the heap that
    // the allocator keeps resident. Handed back after each sweep (the title's partial presents
    // included), not every fourth: a few tenths of a millisecond twice a second, and about
    // 0.5 MB less resident in play.
    malloc_trim(0);
#endif
}

void SdlBackend::present() {
    endLayer(1.0f);
    SDL_RenderPresent(m_renderer);
    m_windowLost = false;
    // A sweep walks every entry; twice a second is plenty.
    if (m_frame % 30 == 0) sweepCaches();
}

// What the software renderer's present does (its queue drawn, the window surface sent), for the
// changed areas only.
void SdlBackend::presentChanged(const PixelRect* changed, int count) {
    SDL_Window* window = m_display ? m_display->window : nullptr;
    if (!m_sendsParts || m_windowLost || !window) {
        present();
        return;
    }
    endLayer(1.0f);
    SDL_RenderFlush(m_renderer);
    static_assert(sizeof(PixelRect) == sizeof(SDL_Rect) && offsetof(PixelRect, w) == offsetof(SDL_Rect, w));
    if (count > 0 && SDL_UpdateWindowSurfaceRects(window, reinterpret_cast<const SDL_Rect*>(changed), count) != 0)
        SDL_UpdateWindowSurface(window);
    if (m_frame % 30 == 0) sweepCaches();
}

namespace {
using PngWriter = int (*)(SDL_Surface*, const char*);
// The PNG writer comes with the image codecs, which only a screenshot needs.
PngWriter pngWriter() {
#ifdef __EMSCRIPTEN__
    Log::warn("no screenshot can be written in the browser (the browser takes its own)");
    return nullptr;
#else
    static SharedLibrary library("no screenshot can be written", {"libSDL2_image-2.0.so.0", "libSDL2_image.so"});
    static decltype(&::IMG_SavePNG) savePng = nullptr;
    return library.load([](SharedLibrary& l) { return l.bind(savePng, "IMG_SavePNG"); }) ? savePng : nullptr;
#endif
}
} // namespace

namespace {
bool holds(const SDL_Surface* s, const PixelRect& a) {
    return s && a.w > 0 && a.h > 0 && a.x >= 0 && a.y >= 0 && a.x + a.w <= s->w && a.y + a.h <= s->h;
}
} // namespace

bool SdlBackend::keepPixels(const PixelRect& a, std::vector<uint32_t>& out) {
    SDL_Surface* s = writable();
    if (!holds(s, a)) return false;
    out.resize(size_t(a.w) * size_t(a.h));
    for (int y = 0; y < a.h; ++y) std::memcpy(out.data() + size_t(y) * size_t(a.w), rowOf(s, a.y + y) + a.x, size_t(a.w) * 4);
    return true;
}

bool SdlBackend::putPixels(const PixelRect& a, const std::vector<uint32_t>& in) {
    SDL_Surface* s = writable();
    if (!holds(s, a) || in.size() != size_t(a.w) * size_t(a.h)) return false;
    for (int y = 0; y < a.h; ++y) std::memcpy(rowOf(s, a.y + y) + a.x, in.data() + size_t(y) * size_t(a.w), size_t(a.w) * 4);
    return true;
}

bool SdlBackend::saveScreenshot(const std::string& path) {
    auto savePng = pngWriter();
    if (!savePng) return false;
    Vec2 size = outputSize();
    int w = int(size.x), h = int(size.y);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) {
        Log::error(std::string("screenshot failed: ") + SDL_GetError());
        return false;
    }
    bool ok = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
    if (ok) ok = savePng(shot, path.c_str()) == 0;
    if (!ok) Log::error("screenshot " + path + " cannot be written: " + SDL_GetError());
    SDL_FreeSurface(shot);
    return ok;
}

} // namespace sd
