#include "engine/render/sdl_backend.hpp"

#include "engine/core/log.hpp"
#include "engine/render/font_library.hpp"
#include "engine/render/text_cache.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace sd {

static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, uv) == offsetof(SDL_Vertex, tex_coord));

namespace {

constexpr int kMaxGradientTexels = 16384;

Uint8 toByte(float v) { return Uint8(std::lround(clamp01(v) * 255.0f)); }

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
      m_text(std::make_unique<TextCache>(renderer, m_fonts)) {
    m_frameImages.reserve(256);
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
    return std::unique_ptr<SdlBackend>(new SdlBackend(renderer, std::move(display), nullptr));
}

SdlBackend::~SdlBackend() {
    m_text.reset();
    for (auto& [k, t] : m_gradients) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : m_layers) SDL_DestroyTexture(t.texture);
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

void SdlBackend::beginFrame(Color clear) {
    ++m_frame;
    ++m_stats.frames;
    m_frameImages.clear();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, toByte(clear.r), toByte(clear.g), toByte(clear.b), 255);
    SDL_RenderClear(m_renderer);
}

void SdlBackend::setClip(const RectF* clip) {
    if (!clip) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    SDL_Rect r{int(std::floor(clip->x)), int(std::floor(clip->y)), int(std::ceil(clip->w)), int(std::ceil(clip->h))};
    SDL_RenderSetClipRect(m_renderer, &r);
}

void SdlBackend::fillRect(const RectF& rect, Color color) {
    if (color.a <= 0) return;
    SDL_SetRenderDrawBlendMode(m_renderer, color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_renderer, toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a));
    SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderFillRectF(m_renderer, &r);
}

void SdlBackend::triangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount) {
    if (vertexCount <= 0) return;
    ++m_stats.batches;
    m_stats.triangles += (indices ? indexCount : vertexCount) / 3;
    SDL_RenderGeometry(m_renderer, nullptr, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount, indices,
                       indices ? indexCount : 0);
}

Image SdlBackend::handOut(SDL_Texture* texture, int width, int height) {
    m_frameImages.push_back(texture);
    return {uint32_t(m_frameImages.size()), width, height};
}

Image SdlBackend::textImage(const TextRequest& request) {
    long before = m_text->created();
    const TextCache::Entry* e = m_text->find(request, m_frame);
    m_stats.textImagesCreated += m_text->created() - before;
    m_stats.textImagesLive = long(m_text->size());
    if (!e) return {};
    return handOut(e->texture, e->width, e->height);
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
        it = m_gradients.emplace(key, CachedTexture{t, 1, height, 0}).first;
    }
    it->second.lastUsed = m_frame;
    return handOut(it->second.texture, 1, height);
}

void SdlBackend::blit(Image image, const RectF* source, const RectF& dest, float angleDegrees, bool flipX, bool flipY,
                      Color tint) {
    if (!image || image.id > m_frameImages.size() || tint.a <= 0) return;
    SDL_Texture* t = m_frameImages[image.id - 1];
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
    auto it = m_layers.find(key);
    if (it != m_layers.end() && (it->second.width != width || it->second.height != height)) {
        SDL_DestroyTexture(it->second.texture);
        m_layers.erase(it);
        it = m_layers.end();
    }
    if (it == m_layers.end()) {
        SDL_Texture* t = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!t) return {};
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        ++m_stats.layerImagesCreated;
        it = m_layers.emplace(key, CachedTexture{t, width, height, 0}).first;
        redraw = true;
    }
    it->second.lastUsed = m_frame;
    return handOut(it->second.texture, width, height);
}

void SdlBackend::beginLayer(Image layer) {
    if (!layer || layer.id > m_frameImages.size() || m_inLayer) return;
    if (SDL_SetRenderTarget(m_renderer, m_frameImages[layer.id - 1]) != 0) return;
    m_inLayer = true;
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
    SDL_RenderClear(m_renderer);
}

void SdlBackend::endLayer() {
    if (!m_inLayer) return;
    m_inLayer = false;
    SDL_SetRenderTarget(m_renderer, nullptr);
}

void SdlBackend::sweepCaches() {
    m_text->sweep(m_frame, kIdleFrames);
    m_stats.textImagesLive = long(m_text->size());
    for (auto* cache : {&m_gradients, &m_layers})
        for (auto it = cache->begin(); it != cache->end();) {
            if (m_frame - it->second.lastUsed > kIdleFrames) {
                SDL_DestroyTexture(it->second.texture);
                it = cache->erase(it);
            } else {
                ++it;
            }
        }
}

void SdlBackend::present() {
    endLayer();
    SDL_RenderPresent(m_renderer);
    // A sweep walks every entry; twice a second is plenty.
    if (m_frame % 30 == 0) sweepCaches();
}

bool SdlBackend::saveScreenshot(const std::string& path) {
    Vec2 size = outputSize();
    int w = int(size.x), h = int(size.y);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) {
        Log::error(std::string("screenshot failed: ") + SDL_GetError());
        return false;
    }
    bool ok = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
    if (ok) ok = IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok) Log::error("screenshot " + path + " cannot be written: " + IMG_GetError());
    SDL_FreeSurface(shot);
    return ok;
}

} // namespace sd
