// What the screens tell a player, in the real level: how long they were away, which skin is in
// use and which one was unlocked, why a video button does nothing; and how the world answers a
// crash and a perfect entry.
#include "support/screen_states.hpp"

#include "gameplay/player.hpp"
#include "progression/offline_earnings_screen.hpp"

#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"

#include <gtest/gtest.h>

namespace {

// A state that fails to open is reported here but still returned as null, so each test asserts on
// the result before using it. The state's name must exist, since the lookup's result is
// dereferenced straight away.
std::unique_ptr<PlayHarness> open(const char* state, const char* lang = "en") {
    std::string error;
    auto h = openScreenState(*findScreenState(state), lang, error);
    EXPECT_TRUE(h) << error;
    return h;
}

// A missing text component gives a marker, so the comparison fails with a readable value instead
// of dereferencing null.
std::string textOf(PlayHarness& h, const char* name) {
    auto* t = h.component<sd::UIText>(name);
    return t ? t->text() : "<none>";
}

} // namespace

TEST(ScreenDetails, TheOfflinePopupSaysHowLongThePlayerWasAway) {
    auto h = open("offline_earnings", "fr");
    ASSERT_TRUE(h);
    EXPECT_EQ(textOf(*h, "Subtitle"), "Absent pendant 3 h 15 min : ton engin a gagné de l'or");
    // Minutes are rounded down: 59 s is 0 min and 3540 s is 59 min. The hours part appears from
    // 3600 s on, even with 0 minutes left over, and a negative span reads as 0.
    const struct {
        int64_t seconds;
        const char* line;
    } cases[] = {{59, "Absent pendant 0 min : ton engin a gagné de l'or"},
                 {59 * 60, "Absent pendant 59 min : ton engin a gagné de l'or"},
                 {3600, "Absent pendant 1 h 0 min : ton engin a gagné de l'or"},
                 {-5, "Absent pendant 0 min : ton engin a gagné de l'or"}}; // a clock set back
    for (const auto& c : cases) EXPECT_EQ(OfflineEarningsScreen::awayLine(c.seconds), c.line) << c.seconds;
}

TEST(ScreenDetails, TheSkinInUseWearsItsMarkInsteadOfASelectButton) {
    auto h = open("skins");
    ASSERT_TRUE(h);
    sd::SceneObject* used = h->find("Skin0");
    sd::SceneObject* other = h->find("Skin1");
    ASSERT_TRUE(used && other);
    EXPECT_TRUE(used->findChild("InUse")->activeSelf());
    EXPECT_FALSE(used->findChild("Select")->activeSelf());
    EXPECT_FALSE(other->findChild("InUse")->activeSelf());
    ASSERT_TRUE(other->findChild("Select")->activeSelf());
    // The skin is changed on the player, not through the popup's button, so the marks have to
    // follow the player's state while the popup stays open.
    h->component<Player>()->changeSkin(1);
    h->step();
    EXPECT_FALSE(used->findChild("InUse")->activeSelf()) << "the mark follows the skin in use";
    EXPECT_TRUE(other->findChild("InUse")->activeSelf());
}

TEST(ScreenDetails, TheNewSkinScreenNamesTheSkin) {
    auto h = open("new_skin", "de");
    ASSERT_TRUE(h);
    EXPECT_EQ(textOf(*h, "NewSkinName"), "Jetski");
}

TEST(ScreenDetails, ADeadVideoButtonSaysWhyAndALiveOneDoesNot) {
    auto dead = open("end_no_video");
    ASSERT_TRUE(dead);
    // The notice object exists in both states, so the test looks at whether it is active, not
    // whether it is found.
    sd::SceneObject* why = dead->find("DoubleRestartButtonUnavailable");
    ASSERT_NE(why, nullptr);
    EXPECT_TRUE(why->activeInHierarchy());
    auto live = open("end_x2");
    ASSERT_TRUE(live);
    EXPECT_FALSE(live->find("DoubleRestartButtonUnavailable")->activeInHierarchy());
    EXPECT_FALSE(live->find("TripleRestartButtonUnavailable")->activeInHierarchy()) << "x3 is not on offer";
}

TEST(ScreenDetails, ACrashBurstsAndShakesTheCameraThenItSettles) {
    auto h = open("flight_low");
    ASSERT_TRUE(h);
    Player* p = h->component<Player>();
    auto* cam = sd::Camera::main();
    auto* debris = h->component<sd::ParticleEmitter>("CrashDebris");
    ASSERT_TRUE(p && cam && debris);
    EXPECT_EQ(debris->particleCount(), 0);
    p->die();
    float off = 0;
    // The largest distance over ten frames is kept, because a shake can pass near the centre in
    // any single frame. Only x and y are compared, so the camera's distance in depth does not
    // count.
    for (int i = 0; i < 10; ++i) {
        h->step();
        sd::Vec3 c = cam->transform().position(), at = p->transform().position();
        off = std::max(off, std::hypot(c.x - at.x, c.y - at.y));
    }
    EXPECT_GT(debris->particleCount(), 20);
    EXPECT_GT(off, 0.05f) << "the camera shook";
    h->step(60);
    sd::Vec3 c = cam->transform().position(), at = p->transform().position();
    EXPECT_LT(std::hypot(c.x - at.x, c.y - at.y), 1e-3f) << "and came back to the craft";
}

TEST(ScreenDetails, APerfectEntrySpraysAndFlashesForAMoment) {
    auto h = open("flight_low");
    ASSERT_TRUE(h);
    Player* p = h->component<Player>();
    auto* flash = h->component<sd::UIImage>("PerfectFlash");
    auto* spray = h->component<sd::ParticleEmitter>("PerfectSpray");
    ASSERT_TRUE(p && flash && spray);
    // Perfect dives may already be counted when the state opens, so the wait is for a rise above
    // this number, not for a nonzero one.
    int32_t before = p->totalPerfectDives;
    ASSERT_TRUE(h->stepUntil([&] { return p->totalPerfectDives > before; }, 20 * 60));
    h->step();
    EXPECT_GT(flash->color().a, 0.3f);
    EXPECT_GT(spray->particleCount(), 50);
    // With the frame stepped above, the flash has 13 frames to fall from over 0.3 to under 0.01.
    h->step(12);
    EXPECT_LT(flash->color().a, 0.01f) << "a flash, not a veil";
}
