// Pictures of the world and the indicators, drawn by the real renderer offscreen while the
// autopilot plays: a perfect entry with its feedback, a flight among coins and drones, the timing
// ring grading a fall. SPLASHDOWN_SCREENSHOT_DIR keeps them for a person to look at.
#include "play_flow_fixture.hpp"

#include "app/autopilot.hpp"
#include "gameplay/indicators/timming_bar.hpp"
#include "gameplay/world/spawnable_object.hpp"

#include "engine/render/render_system.hpp"
#include "engine/render/sdl_backend.hpp"

#include <SDL_image.h>
#include "support/screenshots.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {


struct Screens : playtest::Play {
    sd::RenderSystem* render = nullptr;
    Screens() {
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        auto backend = sd::SdlBackend::offscreen(540, 960);
        if (backend) render = h().engine().addSystem<sd::RenderSystem>(std::move(backend));
    }
    void shot(const std::string& name) {
        std::string path = screenshotPath(h(), name);
        ASSERT_TRUE(render->saveScreenshot(path));
        EXPECT_GT(distinctColours(path), 20u) << path;
    }
};

} // namespace

TEST(WorldScreens, APerfectEntryWithItsFeedback) {
    Screens s;
    ASSERT_TRUE(s.render);
    installAutopilot(s.h().engine());
    Player& p = s.p();
    ASSERT_TRUE(s.stepUntil([&] { return p.totalPerfectDives > 0; }, 60 * 10));
    s.h().step(8);
    EXPECT_GT(p.diveText->color().a, 0.5f);
    s.shot("world_perfect_entry.png");
}

TEST(WorldScreens, AFlightAmongCoinsAndDrones) {
    Screens s;
    ASSERT_TRUE(s.render);
    installAutopilot(s.h().engine());
    Player& p = s.p();
    // Wait for a climbing flight, then bring a drone, an airplane and a coin column alongside.
    ASSERT_TRUE(s.stepUntil([&] { return p.currentDives >= 1 && p.altitude() > p.waterHeigth + 4; }, 60 * 10));
    sd::Vec3 c = p.transform().position();
    int coins = 0, drones = 0;
    for (sd::Component* comp : s.h().engine().scene()->orderedComponents()) {
        auto* spawn = dynamic_cast<SpawnableObject*>(comp);
        if (!spawn || !spawn->isAlive) continue;
        sd::Transform& t = spawn->transform();
        if (spawn->isColectible && coins < 3) {
            t.setPosition({c.x + 2.2f, c.y + 2.5f + 1.5f * float(coins++), 0});
        } else if (spawn->isDestructible && drones < 2) {
            t.setPosition({c.x - 2.5f + 5.5f * float(drones), c.y + 6.5f - 3.0f * float(drones), 0});
            ++drones;
        } else if (spawn->object().name() == "airplane" && !spawn->isColectible && !spawn->isDestructible) {
            t.setPosition({c.x + 9.0f, c.y + 11.0f, 0}); // off to the side, drifting in
        }
    }
    s.h().step(2);
    s.shot("world_flight.png");
}

TEST(WorldScreens, TheTimingRingGradingAFall) {
    Screens s;
    ASSERT_TRUE(s.render);
    installAutopilot(s.h().engine());
    auto* bar = s.h().component<TimmingBar>();
    ASSERT_TRUE(bar && bar->congratzText);
    sd::UIText* grade = bar->congratzText->getComponentInChildren<sd::UIText>(true);
    ASSERT_TRUE(grade);
    ASSERT_TRUE(s.stepUntil([&] { return bar->congratzText->activeSelf() && !grade->text().empty(); }, 60 * 10));
    s.h().step(6);
    s.shot("world_timing_grade.png");
}
