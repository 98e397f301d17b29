// Snapped layers: art that moves is drawn once and copied on whole pixels, close to drawing it
// directly; no images are made while the scale changes; a big layer leaves the clip as it was;
// translucent images blend as SDL's encoded copy would.
#include "engine/render/draw.hpp"
#include "engine/render/row_blend.hpp"
#include "engine/render/sdl_backend.hpp"
#include "engine/render/snapped_art.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace sd;

namespace {

constexpr int kW = 120, kH = 90;
const Color kBackground = Color::hex(0x203040);

std::vector<Uint32> pixelsOf(SdlBackend& b) {
    std::vector<Uint32> px(size_t(kW) * kH);
    SDL_RenderReadPixels(b.sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4);
    return px;
}

// Two overlapping translucent discs: where they overlap the layer must blend as the frame would.
void art(Draw& d) {
    d.circle({-0.4f, 0}, 0.6f, Color::hex(0xFFFFFF, 0.7f));
    d.circle({0.4f, 0.1f}, 0.5f, Color::hex(0xFFC83D, 0.8f));
}

// One frame with the art centred on `at` (output pixels), 20 pixels to the unit.
std::vector<Uint32> frame(SdlBackend& b, Draw& d, Vec2 at, bool snapped) {
    b.beginFrame();
    b.fillRect({0, 0, float(kW), float(kH)}, kBackground);
    d.setTransform(Affine::translate(at) * Affine::scale({20, -20}));
    if (snapped) {
        Draw::CachedLayer layer = d.beginSnappedLayer(1, {0, 0}, {2.0f, 1.3f});
        if (layer.draw) art(d);
        d.endCachedLayer(layer);
    } else {
        art(d);
    }
    d.flush();
    std::vector<Uint32> px = pixelsOf(b);
    b.present();
    return px;
}

int channelDifference(Uint32 a, Uint32 b) {
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return most;
}

} // namespace

TEST(SnappedLayers, MovingArtIsDrawnOnceAndLandsOnTheNearestWholePixel) {
    auto b = SdlBackend::offscreen(kW, kH);
    ASSERT_TRUE(b);
    Draw d(*b);
    const std::vector<Uint32> still = frame(*b, d, {50, 40}, true);
    struct Case {
        Vec2 at;
        int dx, dy; // whole pixels from `still`
    } cases[] = {{{50.3f, 40.2f}, 0, 0}, {{50.7f, 40}, 1, 0}, {{49.6f, 40.5f}, 0, 1}, {{54.45f, 37.6f}, 4, -2}};
    for (const Case& c : cases) {
        const std::vector<Uint32> moved = frame(*b, d, c.at, true);
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                int sx = x - c.dx, sy = y - c.dy;
                bool inside = sx >= 0 && sy >= 0 && sx < kW && sy < kH;
                wrong += inside && moved[size_t(y) * kW + x] != still[size_t(sy) * kW + sx];
            }
        EXPECT_EQ(wrong, 0) << "at " << c.at.x << ", " << c.at.y;
    }
    EXPECT_EQ(b->stats().layerImagesCreated, 1) << "moving neither redraws nor resizes the image";

    // The copy shows what drawing the art on that whole pixel shows, but for rounding.
    auto direct = SdlBackend::offscreen(kW, kH);
    ASSERT_TRUE(direct);
    Draw dd(*direct);
    const std::vector<Uint32> drawn = frame(*direct, dd, {50, 40}, false);
    int most = 0;
    for (size_t i = 0; i < drawn.size(); ++i) most = std::max(most, channelDifference(drawn[i], still[i]));
    EXPECT_LE(most, 3);
    EXPECT_GT(std::count_if(drawn.begin(), drawn.end(), [&](Uint32 p) { return p != drawn.front(); }), 600)
        << "the art covers the middle";
}

// A zoom changes the scale every frame: the art is drawn directly then, and an image is made
// only once a scale holds for a second frame (the first scale ever makes its image at once);
// everything drawn in one frame is drawn alike, and a scale come back finds its image.
TEST(SnappedLayers, ArtIsDrawnDirectlyWhileTheScaleChanges) {
    auto b = SdlBackend::offscreen(kW, kH);
    ASSERT_TRUE(b);
    Draw d(*b);
    SnappedArt images;
    struct Step {
        float scale;
        long layersAfter;
        int drawnAfter; // art callbacks so far, two pieces of art a frame
    } steps[] = {{20, 1, 1}, {20, 1, 1}, {21, 1, 3}, {22, 1, 5}, {22, 2, 6}, {22, 2, 6}, {20, 2, 8}, {20, 2, 8}};
    int drawn = 0;
    for (const Step& s : steps) {
        b->beginFrame();
        for (float x : {30.0f, 80.0f}) {
            d.setTransform(Affine::translate({x, 40}) * Affine::scale({s.scale, -s.scale}));
            images.draw(d, 9, {0, 0}, {2.0f, 1.3f}, [&](Draw& a) {
                ++drawn;
                art(a);
            });
        }
        d.flush();
        b->present();
        EXPECT_EQ(b->stats().layerImagesCreated, s.layersAfter) << "scale " << s.scale;
        EXPECT_EQ(drawn, s.drawnAfter) << "scale " << s.scale;
    }
}

// A big layer is drawn on a target with room to spare, which clears the clip while it is drawn;
// the copy of it and what follows must be held to the clip again.
TEST(SnappedLayers, ABigLayerLeavesTheClipAsItWas) {
    auto b = SdlBackend::offscreen(kW, kH);
    ASSERT_TRUE(b);
    b->beginFrame();
    b->fillRect({0, 0, float(kW), float(kH)}, Color::hex(0x000000));
    const RectF clip{10, 10, 30, 20};
    b->setClip(&clip);
    bool redraw = false;
    Image layer = b->layerImage(3, 80, 70, redraw);
    ASSERT_TRUE(layer && redraw);
    b->beginLayer(layer);
    b->fillRect({0, 0, 80, 70}, Color::hex(0xFF0000));
    b->endLayer(1.0f);
    b->blit(layer, nullptr, {0, 0, 80, 70}, 0, false, false, Color::white());
    b->fillRect({0, 0, float(kW), float(kH)}, Color::hex(0x00FF00, 0.5f));
    const std::vector<Uint32> px = pixelsOf(*b);
    int outside = 0, inside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Uint32 p = px[size_t(y) * kW + x] & 0xFFFFFFu;
            if (x >= 10 && x < 40 && y >= 10 && y < 30) inside += (p >> 16) > 0x60 && ((p >> 8) & 255) > 0x60;
            else outside += p != 0;
        }
    EXPECT_EQ(inside, 30 * 20) << "the layer and the fill over it, inside the clip";
    EXPECT_EQ(outside, 0);
}

// Translucent layers are copied by blendRow and never encoded, mostly opaque ones by SDL's copy
// of their encoded form: both must give the same pixels, for every alpha, on every background.
TEST(SnappedLayers, RowBlendMatchesTheEncodedCopy) {
    constexpr int w = 257, h = 24; // not a multiple of four: the tail goes pixel by pixel
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_TRUE(image && target);
    std::vector<Uint32> background(size_t(w) * h);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Every alpha along a row, with runs of clear and opaque pixels between.
            Uint32 a = y % 3 == 0 ? Uint32(x) & 255 : y % 3 == 1 ? (x / 8 % 2 ? 255u : 0u) : seed >> 24;
            static_cast<Uint32*>(image->pixels)[y * image->pitch / 4 + x] = a << 24 | (seed & 0xFFFFFFu);
            background[size_t(y) * w + x] = 0xFF000000u | (seed * 2654435761u >> 8);
        }
    auto reset = [&] {
        for (int y = 0; y < h; ++y)
            std::copy_n(background.data() + size_t(y) * w, w, static_cast<Uint32*>(target->pixels) + y * target->pitch / 4);
    };
    reset();
    for (int y = 0; y < h; ++y)
        blendRow(static_cast<const Uint32*>(image->pixels) + y * image->pitch / 4,
                 static_cast<Uint32*>(target->pixels) + y * target->pitch / 4, w);
    std::vector<Uint32> blended(static_cast<Uint32*>(target->pixels), static_cast<Uint32*>(target->pixels) + w * h);
    reset();
    SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceRLE(image, 1);
    SDL_Rect at{0, 0, w, h};
    ASSERT_EQ(SDL_BlitSurface(image, nullptr, target, &at), 0);
    int wrong = 0;
    for (int i = 0; i < w * h; ++i) wrong += (blended[size_t(i)] & 0xFFFFFFu) != (static_cast<Uint32*>(target->pixels)[i] & 0xFFFFFFu);
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(image);
    SDL_FreeSurface(target);
}
