#pragma once
// Helpers of the play tests: the real program headless through the play harness, a handle on
// the Player, and ways to put the craft where a case needs it.
#include "support/play_harness.hpp"
#include "support/store_read.hpp"

#include "gameplay/player.hpp"
#include "progression/saved_keys.hpp"

#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace playtest {

// A point of the canvas over no UI element (below the HUD, above the menu).
inline constexpr sd::Vec2 kOpenWater{540, 1100};

struct Play {
    sd::LogLevel logLevel = sd::Log::level(); // the program sets its own; other tests count lines
    std::unique_ptr<PlayHarness> harness;
    Player* player = nullptr;

    explicit Play(HarnessOptions options = {}) : harness(std::make_unique<PlayHarness>(std::move(options))) {
        player = harness->component<Player>();
    }
    ~Play() {
        harness.reset();
        sd::Log::setLevel(logLevel);
    }
    Play(const Play&) = delete;
    PlayHarness& h() { return *harness; }
    Player& p() { return *player; }

    // The craft at a place with a velocity; the body follows at once.
    void place(sd::Vec2 at, sd::Vec2 velocity = {}, float heading = -1) {
        p().rb->setPosition(at);
        p().rb->setVelocity(velocity);
        if (heading >= 0) p().rb->setRotation(heading);
    }
    // A flight from just above the water: the craft shoots up and the exit is seen next frame.
    void launch(float upSpeed, float heading = 80) {
        place({p().transform().position().x, p().waterHeigth + 0.3f}, {0, upSpeed}, heading);
    }
    // Back under water with a perfect entry (the mirror of the exit angle), deep enough to stay.
    void dive(float depth = -10) { place({p().transform().position().x, depth}, {}, 360.0f - p().outAngle); }
    bool stepUntil(const std::function<bool()>& condition, int frames) { return h().stepUntil(condition, frames); }
    std::string text(const sd::Ref<sd::UIText>& t) const { return t ? t->text() : std::string("<none>"); }
    int appEvents(const std::string& name) const {
        int n = 0;
        for (auto& e : harness->analytics())
            if (e.value("event", "") == name) ++n;
        return n;
    }
};

inline HarnessOptions withStore(std::function<void(sd::PrefsStore&)> seed, std::string scheme = "free") {
    HarnessOptions o;
    o.seedStore = std::move(seed);
    o.controlScheme = std::move(scheme);
    return o;
}

} // namespace playtest
