// The timing bar and the circle bar: the grades at their exact fills, a run from lining up on
// the way down to the moment the craft stops falling, the celebration, and falls that never
// line up.
#include "play_flow_fixture.hpp"

#include "gameplay/indicators/circle_bar.hpp"
#include "gameplay/indicators/timming_bar.hpp"

#include <gtest/gtest.h>

namespace {

struct Timing : playtest::Play {
    TimmingBar* bar = nullptr;
    sd::UIImage* image = nullptr;
    sd::UIText* grade = nullptr;
    Timing() {
        h().step(3);
        bar = h().component<TimmingBar>();
        image = bar ? bar->getComponent<sd::UIImage>() : nullptr;
        grade = bar && bar->congratzText ? bar->congratzText->getComponentInChildren<sd::UIText>(true) : nullptr;
    }
    // High in the sky, falling, lined up with its mirror to within `off` degrees.
    void fall(float off, float y = 100) {
        p().outAngle = 80;
        place({400, y}, {0, -0.1f}, 280 + off); // far from the level's drones and airplanes
    }
    bool graded() const { return bar->congratzText->activeSelf(); }
};

} // namespace

TEST(IndicatorsTiming, GradesAtTheirExactFills) {
    Timing t;
    ASSERT_TRUE(t.bar && t.image && t.grade);
    struct Case {
        float fill;
        const char* grade;
    };
    const Case cases[] = {{0, "INSANE!"},      {0.05f, "INSANE!"}, {0.0501f, "PERFECT!"}, {0.1f, "PERFECT!"},
                          {0.15f, "GREAT!"},   {0.1501f, "GOOD!"}, {0.2f, "GOOD!"},       {0.3f, "OK!"},
                          {0.3001f, "MEH!"},   {1, "MEH!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        t.image->setFillAmount(c.fill);
        EXPECT_EQ(t.bar->isGreat(), c.fill <= t.bar->greatPercent);
        t.bar->stopTween();
        EXPECT_EQ(t.grade->text(), c.grade);
        int index = t.bar->gradeOf(c.fill);
        EXPECT_EQ(t.grade->color(), t.bar->colors[size_t(index)].withAlpha(1));
    }
}

TEST(IndicatorsTiming, ARunDrainsFromLiningUpUntilTheFallStopsAndIsGradedByItsLength) {
    struct Case {
        int frames;
        const char* grade;
    };
    // The fill drains in 2.01 s: 1 - frames / 120.6.
    for (Case c : {Case{60, "MEH!"}, Case{90, "OK!"}, Case{100, "GOOD!"}, Case{105, "GREAT!"}, Case{112, "PERFECT!"},
                   Case{118, "INSANE!"}, Case{200, "INSANE!"}}) {
        SCOPED_TRACE(c.frames);
        Timing t;
        t.fall(0.5f);
        t.h().step(1);
        ASSERT_TRUE(t.bar->isGoingDown);
        EXPECT_FALSE(t.graded());
        t.h().step(c.frames - 1);
        EXPECT_NEAR(t.bar->getCurrentFill(), std::max(0.0f, 1.0f - float(c.frames - 1) / 120.6f), 0.01f);
        t.p().rb->setVelocity({0, 1}); // the fall stops
        t.h().step(1);
        EXPECT_FALSE(t.bar->isGoingDown);
        EXPECT_TRUE(t.graded());
        EXPECT_EQ(t.grade->text(), c.grade);
    }
}

TEST(IndicatorsTiming, TheBestGradesAreCelebrated) {
    Timing t;
    sd::SceneObject* ring = t.bar->parent.get();
    ASSERT_TRUE(ring);
    float rest = ring->transform().localScale().x;
    t.fall(0.5f);
    t.h().step(110);
    t.p().rb->setVelocity({0, 20}); // and it keeps climbing for a while
    t.h().step(1);
    ASSERT_EQ(t.grade->text(), "PERFECT!");
    EXPECT_EQ(t.bar->getCurrentFill(), 1.0f); // the bar refills and fades out
    t.h().step(12);
    EXPECT_GT(ring->transform().localScale().x, rest * 1.2f);
    t.h().step(60);
    EXPECT_NEAR(ring->transform().localScale().x, rest, 1e-4f);
    EXPECT_LT(t.image->color().a, 0.05f);

    Timing plain;
    plain.fall(0.5f);
    plain.h().step(90);
    plain.p().rb->setVelocity({0, 1});
    plain.h().step(13);
    ASSERT_EQ(plain.grade->text(), "OK!");
    EXPECT_NEAR(plain.bar->parent->transform().localScale().x, rest, 1e-4f);
    EXPECT_EQ(plain.image->color().a, 1.0f);
}

TEST(IndicatorsTiming, AFallThatNeverLinesUpLeavesTheBarIdle) {
    Timing t;
    t.fall(25); // far outside the timing tolerance
    t.h().step(60);
    EXPECT_FALSE(t.bar->isGoingDown);
    t.p().rb->setVelocity({0, 3});
    t.h().step(2);
    EXPECT_FALSE(t.graded());
}

TEST(IndicatorsTiming, TheCircleBarIsOpaqueOnlyWhileTheCraftFalls) {
    Timing t;
    auto* circle = t.h().component<CircleBar>();
    ASSERT_TRUE(circle);
    auto* image = circle->getComponent<sd::UIImage>();
    sd::Color tint = image->color();
    t.fall(0);
    t.h().step(2);
    EXPECT_EQ(image->color().a, 1.0f);
    t.p().rb->setVelocity({0, 4});
    t.h().step(1);
    EXPECT_FLOAT_EQ(image->color().a, 0.1f);
    EXPECT_EQ(image->color().r, tint.r);
    EXPECT_EQ(image->color().b, tint.b);
}
