// Pictures of a play (the Ready state and the craft in the air), drawn by the real renderer
// offscreen. SPLASHDOWN_SCREENSHOT_DIR keeps them for a person to look at.
#include "play_flow_fixture.hpp"

#include "engine/render/render_system.hpp"
#include "engine/render/sdl_backend.hpp"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

std::string shotPath(PlayHarness& h, const std::string& name) {
    const char* dir = std::getenv("SPLASHDOWN_SCREENSHOT_DIR");
    return (dir ? std::string(dir) : h.dataDir()) + "/" + name;
}

// Distinct colours on a coarse grid: a blank or single-colour frame has one or two.
size_t coloursIn(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return 0;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    std::set<uint32_t> seen;
    auto* px = static_cast<uint32_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; y += 8)
        for (int x = 0; x < rgba->w; x += 8) seen.insert(px[y * (rgba->pitch / 4) + x]);
    SDL_FreeSurface(rgba);
    return seen.size();
}

} // namespace

TEST(PlayFlowScreens, ReadyStateAndFlightAreDrawn) {
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    playtest::Play play;
    PlayHarness& h = play.h();
    auto backend = sd::SdlBackend::offscreen(540, 960);
    ASSERT_TRUE(backend);
    auto* render = h.engine().addSystem<sd::RenderSystem>(std::move(backend));
    h.step(40); // the ground prompt shows from the 21st frame
    Player* p = play.player;
    ASSERT_TRUE(p);
    std::string ready = shotPath(h, "play_ready.png");
    ASSERT_TRUE(render->saveScreenshot(ready));
    EXPECT_GT(coloursIn(ready), 20u);

    // Turn the nose up and leap out of the water.
    h.hold();
    ASSERT_TRUE(h.stepUntil([&] { return p->craftAngle() > 60 && p->craftAngle() < 90; }, 60));
    h.release();
    ASSERT_TRUE(h.stepUntil([&] { return p->outOutWater && p->altitude() > p->waterHeigth + 2; }, 300));
    std::string air = shotPath(h, "play_air.png");
    ASSERT_TRUE(render->saveScreenshot(air));
    EXPECT_GT(coloursIn(air), 20u);
}
