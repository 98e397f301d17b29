// The angle indicator: its colour always names the verdict the entry would get, it dims while
// the craft climbs or is under water, announces green once, and pulses on the way down.
#include "play_flow_fixture.hpp"

#include "gameplay/indicators/arrow_angle_logic.hpp"

#include <gtest/gtest.h>

namespace {

struct Arrow : playtest::Play {
    ArrowAngleLogic* arrow = nullptr;
    sd::SpriteRenderer* sprite = nullptr;
    Arrow() {
        h().step(3);
        arrow = h().component<ArrowAngleLogic>();
        sprite = arrow ? arrow->getComponent<sd::SpriteRenderer>() : nullptr;
        p().rb->setSimulated(false); // the cases place the craft themselves
    }
    // The craft at height y moving vertically at vy, pointing at `angle`; one indicator frame.
    sd::Color look(float angle, float y, float vy) {
        p().rb->setRotation(angle);
        p().rb->setPosition({0, y});
        p().rb->setVelocity({0, vy});
        arrow->update();
        return sprite->color();
    }
};

enum class Verdict { Perfect, Acceptable, Bad, Crash };

Verdict colourVerdict(sd::Color c) {
    if (c == ArrowAngleLogic::kGreen) return Verdict::Perfect;
    if (c == ArrowAngleLogic::kYellow) return Verdict::Acceptable;
    if (c == ArrowAngleLogic::kOrange) return Verdict::Bad;
    EXPECT_EQ(c, ArrowAngleLogic::kRed);
    return Verdict::Crash;
}

} // namespace

TEST(IndicatorsArrow, TheColourIsTheVerdictTheEntryGetsOverASweepOfAnglesAndHeights) {
    Arrow a;
    ASSERT_TRUE(a.arrow && a.sprite);
    Player& p = a.p();
    p.outAngle = 70;
    int counts[4] = {};
    for (float maxH : {0.0f, 50.0f, 100.0f, 150.0f, 199.0f, 320.0f}) {
        // Whole sweep in quarter degrees, and fine steps round each tolerance edge of the mirror.
        std::vector<float> angles;
        for (float a4 = 0; a4 < 360; a4 += 0.25f) angles.push_back(a4);
        p.maxHeigth = maxH;
        for (float edge : {p.perfectTolerance(), p.acceptableTolerance(), p.badAngleDiference})
            for (float e = -0.02f; e <= 0.02f; e += 0.0025f)
                for (float sign : {-1.0f, 1.0f}) angles.push_back(sd::wrapAngle(290.0f + sign * (edge + e)));
        for (float angle : angles) {
            p.maxHeigth = maxH;
            p.timerCurrent = 10;
            p.acc = 0.5f;
            Verdict shown = colourVerdict(a.look(angle, p.waterHeigth + 1, -1));
            int perfects = p.totalPerfectDives;
            bool crashed = p.checkAngle();
            Verdict judged = crashed ? Verdict::Crash
                             : p.totalPerfectDives > perfects ? Verdict::Perfect
                             : p.acc == 0 ? Verdict::Bad
                                          : Verdict::Acceptable;
            ASSERT_EQ(int(shown), int(judged)) << "angle " << angle << " maxH " << maxH;
            ++counts[int(judged)];
        }
    }
    for (int n : counts) EXPECT_GT(n, 0); // the sweep met every verdict
}

TEST(IndicatorsArrow, DimsWhileClimbingAboveFiftyAndHighInTheFlightAboveSeventy) {
    struct Case {
        float maxH, y, vy;
        bool dimmed;
    };
    const Case cases[] = {
        {50, 40, 5, false},   // up to 50 never dimmed, also while rising
        {50.5f, 40, 5, true}, // above 50 rising
        {70, 60, -1, false},  // at exactly 70 only rising dims
        {70, 60, 1, true},
        {71, 60, -1, true},   // above 70, falling but above 70 % of the top
        {71, 40, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxH << " " << c.y << " " << c.vy);
        Arrow a;
        a.p().maxHeigth = c.maxH;
        a.p().outAngle = 80;
        sd::Color colour = a.look(280, c.y, c.vy);
        EXPECT_EQ(colour.a, c.dimmed ? 0.4f : 1.0f);
        if (c.dimmed) {
            EXPECT_EQ(colour, ArrowAngleLogic::kDimmed);
        }
    }
    Arrow under;
    under.p().outAngle = 80;
    EXPECT_EQ(under.look(280, under.p().waterHeigth - 1, -1), ArrowAngleLogic::kDimmed);
}

TEST(IndicatorsArrow, GreenIsAnnouncedOnceUntilAnotherVerdictComesBetween) {
    Arrow a;
    Player& p = a.p();
    p.hapticsOn = true;
    p.outAngle = 80;
    auto& haptics = a.h().platform().haptics;
    auto lights = [&] { return haptics.count(sd::HapticKind::LightImpact); };
    float y = p.waterHeigth + 3;
    int base = lights();
    a.look(300, y, -1); // 20 off: yellow
    a.look(280, y, -1); // green: announced
    a.look(281, y, -1);
    EXPECT_EQ(lights(), base + 1);
    a.look(150, y, -1); // the crash range keeps the announcement
    EXPECT_EQ(a.sprite->color(), ArrowAngleLogic::kRed);
    a.look(280, y, -1);
    EXPECT_EQ(lights(), base + 1);
    a.look(300, y, -1); // yellow re-arms it
    a.look(280, y, -1);
    EXPECT_EQ(lights(), base + 2);
    a.look(330, y, -1); // orange re-arms it too
    a.look(280, y, -1);
    EXPECT_EQ(lights(), base + 3);
    p.hapticsOn = false;
    a.look(300, y, -1);
    a.look(280, y, -1);
    EXPECT_EQ(lights(), base + 3);
}

TEST(IndicatorsArrow, PulsesOnTheWayDownAndRestsUnderWater) {
    Arrow a;
    Player& p = a.p();
    p.maxHeigth = 30;
    p.outAngle = 80;
    p.autoSpinRightAngle = false;
    a.look(280, p.waterHeigth + 10, -2); // in the lower half of the flight, falling
    EXPECT_FALSE(a.arrow->canPulse);
    a.h().step(6); // the scale swings toward 2.5
    EXPECT_GT(a.arrow->transform().localScale().x, 1.5f);
    a.look(280, p.waterHeigth - 1, -2);
    EXPECT_TRUE(a.arrow->canPulse);
    EXPECT_EQ(a.arrow->transform().localScale(), (sd::Vec3{1, 1, 0}));
    a.h().step(6);
    EXPECT_EQ(a.arrow->transform().localScale(), (sd::Vec3{1, 1, 0})); // the tween was killed

    // Red on the way down, high above the lower half: the squashed red pulse.
    a.look(150, p.waterHeigth + 25, -2);
    EXPECT_FALSE(a.arrow->canPulse);
    a.h().step(6);
    sd::Vec3 s = a.arrow->transform().localScale();
    EXPECT_GT(s.x, s.y);
}
