// Popups come in and go out: opened, each popup's card starts smaller than its size and its dim
// clear, and both stand at rest 0.2 to 0.3 s later; hidden, it is gone at once for the game and the pointer while its
// picture leaves over 0.2 to 0.3 s (time measured in frames of the real program), also while
// game time is stopped.
#include "support/screen_states.hpp"

#include "presentation/panel_intro.hpp"

#include "support/screenshots.hpp"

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

// The popup's dim, when it has its own (the end screen's is faded in by the game).
sd::UIImage* veilOf(sd::SceneObject& popup) {
    for (sd::SceneObject* child : popup.children()) {
        auto* image = child->getComponent<sd::UIImage>();
        if (image && image->size.x >= sd::kCanvasWidth && image->size.y >= sd::kCanvasHeight && image->color().a > 0 &&
            popup.name() != "GameEndedScreen")
            return image;
    }
    return nullptr;
}

bool under(const sd::SceneObject& o, const sd::SceneObject& popup) {
    for (const sd::SceneObject* p = &o; p; p = p->parent())
        if (p == &popup) return true;
    return false;
}

float lightness(FramePicture& picture, PlayHarness& h, const sd::Rect& r) {
    return brightness(picture.pixels(h, r.x, r.y, r.w, r.h));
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
            sd::UIImage* veil = veilOf(*popup);
            float veilRest = veil ? veil->color().a : 0;

            popup->setActive(false);
            h->step();
            sd::Time::setTimeScale(0); // it opens all the same while the game stands still
            popup->setActive(true);
            EXPECT_LT(card->transform().localScale().x, rest * 0.95f) << "it pops in at full size";
            if (veil) {
                EXPECT_LT(veil->color().a, veilRest * 0.5f) << "its dim pops in";
            }
            // The way in counts from the first frame it grows: one may wait a moment unseen first
            // (the end screen lets a crash's impact show), but all stands at rest within 0.5 s.
            const float opened = card->transform().localScale().x;
            int frames = 0, total = 0;
            while (std::abs(card->transform().localScale().x - rest) > 1e-4f && total < 120) {
                h->step();
                ++total;
                if (frames > 0 || card->transform().localScale().x != opened) ++frames;
            }
            sd::Time::setTimeScale(1);
            EXPECT_LE(float(total) * sd::Engine::kHeadlessFrame, 0.5f + 1e-3f);
            if (veil) {
                EXPECT_FLOAT_EQ(veil->color().a, veilRest) << "its dim does not come back whole";
            }
            float seconds = float(frames) * sd::Engine::kHeadlessFrame;
            EXPECT_GE(seconds, 0.2f - 1e-3f);
            EXPECT_LE(seconds, 0.3f + 1e-3f);
            ++popups;
        }
    }
    EXPECT_GE(popups, 6) << "the end screen, the skins, new-skin, offline, settings and no-connection popups";
}

TEST(PanelMotion, EveryPopupGoesOutWhileTheGameSeesItGone) {
    FramePicture picture;
    ASSERT_TRUE(picture.ready()) << "no offscreen renderer";
    int popups = 0;
    for (const ScreenState& state : screenStates()) {
        for (const std::string& name : state.popups) {
            if (name.rfind("Varosh", 0) == 0) continue;
            SCOPED_TRACE(state.name + " " + name);
            std::string error;
            auto h = openScreenState(state, "en", error);
            ASSERT_TRUE(h) << error;
            sd::SceneObject* popup = h->engine().find(name);
            ASSERT_NE(popup, nullptr);
            sd::SceneObject* card = cardOf(*popup);
            ASSERT_NE(card, nullptr);
            sd::Rect r = *sd::uiScreenRect(*card);
            // The middle of the card: what shrinks last, so it reads the fade.
            sd::Rect middle{r.x + r.w * 0.3f, r.y + r.h * 0.3f, r.w * 0.4f, r.h * 0.4f};
            sd::Vec2 centre = r.centre();
            float shown = lightness(picture, *h, middle);

            sd::Time::setTimeScale(0); // it leaves all the same while the game stands still
            popup->setActive(false);
            EXPECT_FALSE(popup->activeInHierarchy());
            sd::UIElement* hit = sd::UIRaycast::hit(h->engine(), centre);
            EXPECT_TRUE(!hit || !under(hit->object(), *popup)) << "it still takes the pointer";
            EXPECT_NEAR(lightness(picture, *h, middle), shown, 2.0f) << "it vanished at once";
            auto* leave = popup->getComponent<sd::Afterimage>();
            ASSERT_NE(leave, nullptr) << "nothing takes it out";
            std::vector<float> way;
            while (leave->leaving() && way.size() < 120) {
                h->step();
                way.push_back(lightness(picture, *h, middle));
            }
            int frames = int(way.size());
            float halfway = way[way.size() / 2], gone = way.back();
            sd::Time::setTimeScale(1);
            float seconds = float(frames) * sd::Engine::kHeadlessFrame;
            EXPECT_GE(seconds, 0.2f - 1e-3f);
            EXPECT_LE(seconds, 0.3f + 1e-3f);
            // The card is lighter than the game beneath: on the way, it is neither.
            EXPECT_GT(std::abs(shown - gone), 10.0f);
            EXPECT_GT(std::abs(halfway - gone), 3.0f) << "gone before its time";
            EXPECT_GT(std::abs(halfway - shown), 3.0f) << "it stands still, then vanishes";
            ++popups;
        }
    }
    EXPECT_GE(popups, 6);
}
