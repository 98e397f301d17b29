// Coins in play: one image of the face for all of them, the shine drawn on each.
#include "art/icons.hpp"
#include "art/palette.hpp"

#include "engine/core/core.hpp"
#include "engine/render/draw.hpp"
#include "engine/render/sdl_backend.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kW = 120, kH = 60;

Uint32 pixelAt(sd::SdlBackend& b, int x, int y) {
    std::vector<Uint32> px(size_t(kW) * kH);
    SDL_RenderReadPixels(b.sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4);
    return px[size_t(y) * kW + size_t(x)];
}

bool near(Uint32 px, sd::Color c, int tolerance) {
    auto close = [&](int shift, float v) { return std::abs(int(px >> shift & 255) - int(v * 255.0f + 0.5f)) <= tolerance; };
    return close(16, c.r) && close(8, c.g) && close(0, c.b);
}

} // namespace

// Coins drifting by fractions of a pixel, each with its own shine, over several frames: one face
// image serves them all, and each still shows its gold face and rim where it stands.
TEST(TurningCoins, ShareOneImageOfTheirFaceWhereverTheyStand) {
    sd::Engine engine; // the shine's clock
    auto b = sd::SdlBackend::offscreen(kW, kH);
    ASSERT_TRUE(b);
    sd::Draw d(*b);
    for (int frame = 0; frame < 4; ++frame) {
        b->beginFrame();
        b->fillRect({0, 0, float(kW), float(kH)}, sd::Color::black());
        const float xs[] = {30.0f + 0.37f * float(frame), 90.0f - 0.21f * float(frame)};
        for (int i = 0; i < 2; ++i) {
            d.setTransform(sd::Affine::translate({xs[i], 30}));
            art::drawCoin(d, {0, 0}, 20, art::CoinFinish::Turning, 0.4f * float(i));
        }
        d.flush();
        for (float x : xs) {
            EXPECT_TRUE(near(pixelAt(*b, int(x) - 6, 30), art::kGold, 12)) << "face of the coin at " << x;
            EXPECT_TRUE(near(pixelAt(*b, int(x) - 18, 30), art::kGoldRim, 12)) << "rim of the coin at " << x;
        }
        b->present();
    }
    EXPECT_EQ(b->stats().layerImagesCreated, 1);
}
