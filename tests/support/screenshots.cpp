/*
 * Draws the program's frame offscreen, reads its pixels back and reduces them to numbers a test
 * can compare. FramePicture holds the renderer, and its pixel reads draw the frame first, so they
 * match the engine's state at the call; canvasArea and lastChangedAreas only report on draws
 * already made. The pixel lists then go to brightness, difference or meanColour, which expect
 * 0xRRGGBB.
 */
#include "screenshots.hpp"

#include "play_harness.hpp"

#include "engine/render/render_system.hpp"
#include "engine/render/sdl_backend.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <set>

std::string screenshotPath(const PlayHarness& harness, const std::string& name) {
    const char* dir = std::getenv("SPLASHDOWN_SCREENSHOT_DIR");
    return (dir ? std::string(dir) : harness.dataDir()) + "/" + name;
}

size_t distinctColours(const std::string& pngPath) {
    SDL_Surface* s = IMG_Load(pngPath.c_str());
    if (!s) return 0;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return 0;
    std::set<uint32_t> seen;
    auto* px = static_cast<uint32_t*>(rgba->pixels);
    // One pixel in eight each way: a 540x960 picture gives 68 x 120 samples. The pitch counts
    // bytes, hence the division by 4.
    for (int y = 0; y < rgba->h; y += 8)
        for (int x = 0; x < rgba->w; x += 8) seen.insert(px[y * (rgba->pitch / 4) + x]);
    SDL_FreeSurface(rgba);
    return seen.size();
}

FramePicture::FramePicture(int width, int height) {
    // SDL takes hints from the environment, so this must be set before the backend is made.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    if (auto backend = sd::SdlBackend::offscreen(width, height))
        m_render = std::make_unique<sd::RenderSystem>(std::move(backend));
}

// Defined here because the unique_ptr needs the complete RenderSystem to delete it.
FramePicture::~FramePicture() = default;

std::vector<uint32_t> FramePicture::pixels(PlayHarness& harness, float x, float y, float w, float h) {
    if (!m_render) return {};
    m_render->drawFrame(harness.engine());
    const sd::Viewport& v = m_render->viewport();
    // Canvas y grows upwards and output y downwards, so the rectangle's top left is at y + h.
    sd::Vec2 a = v.canvasToOutput({x, y + h}), b = v.canvasToOutput({x + w, y});
    return outputPixels(harness, int(std::lround(a.x)), int(std::lround(a.y)), int(std::lround(b.x - a.x)),
                        int(std::lround(b.y - a.y)));
}

std::vector<uint32_t> FramePicture::outputPixels(PlayHarness& harness, int x, int y, int w, int h) {
    if (!m_render || w <= 0 || h <= 0) return {};
    m_render->drawFrame(harness.engine());
    SDL_Rect area{x, y, w, h};
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    auto* renderer = dynamic_cast<sd::SdlBackend&>(m_render->backend()).sdlRenderer();
    if (SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0) return {};
    // Drops the alpha byte: 0xFF102030 becomes 0x102030.
    for (uint32_t& p : px) p &= 0xFFFFFF;
    return px;
}

int FramePicture::lastChangedAreas() const { return m_render ? m_render->lastChangedAreas() : -1; }

FramePicture::Area FramePicture::canvasArea() const {
    if (!m_render) return {};
    const sd::Viewport& v = m_render->viewport();
    return {int(std::lround(v.x)), int(std::lround(v.y)), int(std::lround(v.w)), int(std::lround(v.h))};
}

float brightness(const std::vector<uint32_t>& px) {
    // Outside the 0 to 255 range, so a failed read can't pass for black.
    if (px.empty()) return -1;
    double sum = 0;
    for (uint32_t p : px) sum += ((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) / 3.0;
    return float(sum / double(px.size()));
}

PixelDifference difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    PixelDifference d;
    // A failed read or a size mismatch counts as wholly different, never as equal.
    if (a.size() != b.size() || a.empty()) return {255, 255};
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int most = 0;
        // 0x102030 against 0x102838 has channel gaps 0, 8 and 8, so this pixel counts 8.
        for (int shift : {16, 8, 0}) most = std::max(most, std::abs(int(a[i] >> shift & 255) - int(b[i] >> shift & 255)));
        d.most = std::max(d.most, most);
        sum += most;
    }
    d.mean = float(sum / double(a.size()));
    return d;
}

uint32_t meanColour(const std::vector<uint32_t>& px) {
    if (px.empty()) return 0;
    uint64_t r = 0, g = 0, b = 0;
    for (uint32_t p : px) {
        r += p >> 16 & 255;
        g += p >> 8 & 255;
        b += p & 255;
    }
    uint64_t n = px.size();
    return uint32_t((r / n) << 16 | (g / n) << 8 | (b / n));
}
