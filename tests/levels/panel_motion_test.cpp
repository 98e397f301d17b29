// Popups come in: opened, each popup's card starts smaller than its size and stands at rest 0.2
// to 0.3 s later (time measured in frames of the real program), also while game time is stopped.
#include "support/screen_states.hpp"

#include "presentation/panel_intro.hpp"

#include "engine/ui/ui.hpp"

#include <gtest/gtest.h>

namespace {

// The popup's card: its first child that is not a full-canvas veil.
sd::SceneObject* cardOf(sd::SceneObject& popup) {
    for (sd::SceneObject* child : popup.children()) {
        auto* image = child->getComponent<sd::UIImage>();
        if (image && image->size.x < sd::kCanvasWidth && child->activeSelf()) return child;
    }
    return nullptr;
}

} // namespace

TEST(PanelMotion, EveryPopupComesInOverAQuarterSecond) {
    int popups = 0;
    for (const ScreenState& state : screenStates()) {
        for (const std::string& name : state.popups) {
            if (name.rfind("Varosh", 0) == 0) continue; // the services' own screens
            SCOPED_TRACE(state.name + " " + name);
            std::string error;
            auto h = openScreenState(state, "en", error);
            ASSERT_TRUE(h) << error;
            sd::SceneObject* popup = h->engine().find(name);
            ASSERT_NE(popup, nullptr);
            ASSERT_NE(popup->getComponent<PanelIntro>(), nullptr) << "nothing brings it in";
            sd::SceneObject* card = cardOf(*popup);
            ASSERT_NE(card, nullptr);
            float rest = card->transform().localScale().x;

            popup->setActive(false);
            h->step();
            sd::Time::setTimeScale(0); // it opens all the same while the game stands still
            popup->setActive(true);
            EXPECT_LT(card->transform().localScale().x, rest * 0.95f) << "it pops in at full size";
            int frames = 0;
            while (std::abs(card->transform().localScale().x - rest) > 1e-4f && frames < 120) {
                h->step();
                ++frames;
            }
            sd::Time::setTimeScale(1);
            float seconds = float(frames) * sd::Engine::kHeadlessFrame;
            EXPECT_GE(seconds, 0.2f - 1e-3f);
            EXPECT_LE(seconds, 0.3f + 1e-3f);
            ++popups;
        }
    }
    EXPECT_GE(popups, 6) << "the end screen, the skins, new-skin, offline, settings and no-connection popups";
}
