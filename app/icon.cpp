#include "app/icon.hpp"

#include "engine/core/log.hpp"
#include "engine/render/draw.hpp"
#include "engine/render/sdl_backend.hpp"
#include "art/skin_art.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

std::vector<uint32_t> drawOn(sd::SdlBackend& backend, int size, sd::Color background) {
    backend.beginFrame();
    backend.fillRect({0, 0, float(size), float(size)}, background);
    {
        sd::Draw draw(backend);
        float half = float(size) * 0.5f;
        // y up about the centre; the badge's drop shadow reaches 2% below it, so it is drawn a
        // little smaller than the square.
        draw.setTransform(sd::Affine::translate({half, half}) * sd::Affine::scale({1, -1}));
        float badge = float(size) * 0.96f;
        drawSkinPicture(0, draw, {badge, badge});
    }
    std::vector<uint32_t> pixels(size_t(size) * size_t(size));
    if (SDL_RenderReadPixels(backend.sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), size * 4) != 0)
        pixels.clear();
    return pixels;
}

// The renderer blends onto the colour below and leaves the target's alpha alone, so the art is
// drawn once on black and once on white: how far a pixel moved between the two is how much of
// the background shows through it, and the black drawing divided by its opacity is its colour.
uint32_t unblend(uint32_t onBlack, uint32_t onWhite) {
    std::array<int, 3> b{}, w{};
    for (int c = 0; c < 3; ++c) {
        b[size_t(c)] = int((onBlack >> (16 - 8 * c)) & 0xFF);
        w[size_t(c)] = int((onWhite >> (16 - 8 * c)) & 0xFF);
    }
    int through = 0;
    for (int c = 0; c < 3; ++c) through = std::max(through, w[size_t(c)] - b[size_t(c)]);
    int alpha = std::clamp(255 - through, 0, 255);
    if (alpha == 0) return 0;
    uint32_t out = uint32_t(alpha) << 24;
    for (int c = 0; c < 3; ++c)
        out |= uint32_t(std::min(255, (b[size_t(c)] * 255 + alpha / 2) / alpha)) << (16 - 8 * c);
    return out;
}


std::vector<uint32_t> drawIcon(int size, std::unique_ptr<sd::SdlBackend>* keep) {
    auto black = sd::SdlBackend::offscreen(size, size);
    auto white = sd::SdlBackend::offscreen(size, size);
    if (!black || !white) return {};
    std::vector<uint32_t> onBlack = drawOn(*black, size, sd::Color{0, 0, 0, 1});
    std::vector<uint32_t> onWhite = drawOn(*white, size, sd::Color{1, 1, 1, 1});
    if (onBlack.empty() || onWhite.empty()) {
        sd::Log::error(std::string("the icon cannot be read back: ") + SDL_GetError());
        return {};
    }
    for (size_t i = 0; i < onBlack.size(); ++i) onBlack[i] = unblend(onBlack[i], onWhite[i]);
    if (keep) *keep = std::move(black);
    return onBlack;
}

} // namespace

std::vector<uint32_t> iconPixels(int size) { return drawIcon(size, nullptr); }

bool writeIcon(int size, const std::string& path) {
    std::unique_ptr<sd::SdlBackend> black;
    std::vector<uint32_t> pixels = drawIcon(size, &black);
    if (pixels.empty()) return false;
    // Copied over the black drawing unblended, so the alpha lands in the picture as it is.
    SDL_Renderer* renderer = black->sdlRenderer();
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, size, size);
    bool copied = texture && SDL_UpdateTexture(texture, nullptr, pixels.data(), size * 4) == 0 &&
                  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE) == 0 &&
                  SDL_RenderCopy(renderer, texture, nullptr, nullptr) == 0;
    if (texture) SDL_DestroyTexture(texture);
    if (!copied) {
        sd::Log::error(std::string("the icon cannot be composed: ") + SDL_GetError());
        return false;
    }
    return black->saveScreenshot(path);
}
