// Pictures of a play (the Ready state and the craft in the air), drawn by the real renderer
// offscreen. SPLASHDOWN_SCREENSHOT_DIR keeps them for a person to look at.
#include "play_flow_fixture.hpp"

#include "engine/render/render_system.hpp"
#include "engine/render/sdl_backend.hpp"

#include <SDL_image.h>
#include "support/screenshots.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {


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
    std::string ready = screenshotPath(h, "play_ready.png");
    ASSERT_TRUE(render->saveScreenshot(ready));
    EXPECT_GT(distinctColours(ready), 20u);

    // Turn the nose up and leap out of the water.
    h.hold();
    ASSERT_TRUE(h.stepUntil([&] { return p->craftAngle() > 60 && p->craftAngle() < 90; }, 60));
    h.release();
    ASSERT_TRUE(h.stepUntil([&] { return p->outOutWater && p->altitude() > p->waterHeigth + 2; }, 300));
    std::string air = screenshotPath(h, "play_air.png");
    ASSERT_TRUE(render->saveScreenshot(air));
    EXPECT_GT(distinctColours(air), 20u);
}
