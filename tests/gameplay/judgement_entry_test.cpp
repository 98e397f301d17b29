// Water-entry judgement: the crash range, the last dive, the verdict table across heights with
// its effects, the perfect-entry switches and trails, and the repeated judgement after a crash.
#include "play_flow_fixture.hpp"

#include "engine/tween/tweens.hpp"

#include <gtest/gtest.h>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Judge : playtest::Play {
    Judge() { h().step(3); }
    // The craft at `angle`, having left the water at `out`, with a play that climbed to `maxH`.
    void prepare(float angle, float out, float maxH) {
        p().rb->setRotation(angle);
        p().outAngle = out;
        p().maxHeigth = maxH;
        p().timerCurrent = 10;
    }
    int endEvents(const std::string& status) {
        int n = 0;
        for (auto& e : h().events("submarine_game_over_stats"))
            if (e.dump().find("\"" + status + "\"") != std::string::npos) ++n;
        return n;
    }
};

// The mirrored angle of `angle` minus `d`: an exit angle that puts the entry difference at d.
float exitFor(float angle, float d) { return sd::wrapAngle(360.0f - angle) - d; }

} // namespace

TEST(JudgementEntry, CrashRangeIncludesBothEndsAndNothingOutside) {
    struct Case {
        float angle;
        bool crash;
    };
    for (Case c : {Case{90.0f, true}, Case{220.0f, true}, Case{150.0f, true}, Case{89.9f, false},
                   Case{220.1f, false}}) {
        SCOPED_TRACE(c.angle);
        Judge j;
        // An exit that mirrors the angle exactly: outside the range the entry is perfect.
        j.prepare(c.angle, exitFor(c.angle, 0), 0);
        EXPECT_EQ(j.p().checkAngle(), c.crash);
        EXPECT_EQ(j.p().gameEnded, c.crash);
        EXPECT_EQ(j.p().totalPerfectDives, c.crash ? 0 : 1);
        EXPECT_EQ(j.p().currentDives, 1);
    }
}

TEST(JudgementEntry, LastDiveEndsByTimeWhateverTheAngle) {
    for (float angle : {150.0f, 0.0f}) { // in the crash range; far beyond the bad limit
        SCOPED_TRACE(angle);
        Judge j;
        j.prepare(angle, 80, 0);
        j.p().timerCurrent = 0;
        j.p().acc = 3;
        EXPECT_FALSE(j.p().checkAngle());
        EXPECT_TRUE(j.p().gameEnded);
        ASSERT_EQ(j.endEvents("complete"), 1) << j.h().events("submarine_game_over_stats").back().dump();
        EXPECT_EQ(j.endEvents("fail"), 0);
        EXPECT_EQ(j.p().totalPerfectDives, 0);
    }
}

TEST(JudgementEntry, VerdictsFollowTheShrinkingTolerances) {
    enum class V { Perfect, Acceptable, Bad, Crash };
    struct Case {
        float maxH, d;
        V verdict;
    };
    // P and K at 0: 15 and 30; at 100: 7.5 and 15; at 199 and above: the floors 2 and 5.
    const Case cases[] = {
        {0, 0, V::Perfect},      {0, 14.9f, V::Perfect},       {0, 15.1f, V::Acceptable},
        {0, 29.9f, V::Acceptable}, {0, 30.1f, V::Crash},       {100, 7.4f, V::Perfect},
        {100, 7.6f, V::Acceptable}, {100, 14.9f, V::Acceptable}, {100, 15.1f, V::Bad},
        {100, 29.9f, V::Bad},    {100, 30.1f, V::Crash},       {199, 1.9f, V::Perfect},
        {199, 2.1f, V::Acceptable}, {250, 4.9f, V::Acceptable}, {250, 5.1f, V::Bad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "maxH " << c.maxH << " d " << c.d);
        Judge j;
        float angle = 290;
        j.prepare(angle, exitFor(angle, c.d), c.maxH);
        j.p().acc = 0.5f;
        bool crashed = j.p().checkAngle();
        Player& p = j.p();
        switch (c.verdict) {
        case V::Perfect:
            EXPECT_FALSE(crashed);
            EXPECT_EQ(p.totalPerfectDives, 1);
            EXPECT_FLOAT_EQ(p.acc, 0.5f + p.perfectAngleSpeedBoost);
            break;
        case V::Acceptable:
            EXPECT_FALSE(crashed);
            EXPECT_EQ(p.totalPerfectDives, 0);
            EXPECT_FLOAT_EQ(p.acc, 0.5f + p.okAngleSpeedBoost);
            break;
        case V::Bad:
            EXPECT_FALSE(crashed);
            EXPECT_EQ(p.acc, 0.0f);
            EXPECT_EQ(j.text(p.diveText), "Bad Dive");
            EXPECT_EQ(p.diveText->color().r, 1.0f);
            EXPECT_EQ(p.diveText->color().g, 0.0f);
            break;
        case V::Crash:
            EXPECT_TRUE(crashed);
            EXPECT_TRUE(p.gameEnded);
            EXPECT_EQ(j.endEvents("fail"), 1);
            break;
        }
    }
}

TEST(JudgementEntry, PerfectWithEveryEffectOffShowsThePlainTextSplashAndTrail) {
    Judge j;
    Player& p = j.p();
    p.speedUpgrade = 0.2f;
    j.prepare(280, 80, 0);
    ASSERT_FALSE(p.checkAngle());
    EXPECT_FLOAT_EQ(p.acc, 1.15f + 1.15f * 0.2f);
    EXPECT_EQ(j.text(p.diveText), "Perfect dive\xE2\x86\x93");
    EXPECT_TRUE(p.waterSplash->isPlaying());
    ASSERT_TRUE(p.perfectParticles->object().activeSelf());
    EXPECT_FLOAT_EQ(p.perfectParticles->settings.emissionRate, p.speed + p.acc);
    EXPECT_FALSE(p.newPerfectParticles->object().activeSelf());
    EXPECT_FALSE(p.perfectText->object().activeSelf());
    float restingSize = p.cam->orthographicSize();
    j.h().step(20);
    EXPECT_EQ(p.cam->orthographicSize(), restingSize);

    // The next entry, whatever its verdict, stops the trail.
    j.prepare(300, 10, 0); // far beyond the bad limit
    EXPECT_TRUE(p.checkAngle());
    EXPECT_FALSE(p.perfectParticles->object().activeSelf());
}

TEST(JudgementEntry, PerfectWithEveryEffectOnZoomsAnimatesBurstsAndLightsTheRocket) {
    Judge j;
    Player& p = j.p();
    p.perfectZoom = p.perfectAnimatedText = p.perfectRocketTrail = p.perfectWaterSplash = true;
    j.prepare(280, 80, 0);
    ASSERT_FALSE(p.checkAngle());
    float factor = (p.speed + p.acc) / p.speed;
    EXPECT_TRUE(p.perfectText->object().activeSelf());
    EXPECT_EQ(p.perfectText->playCount(), 1);
    EXPECT_EQ(p.perfectText->currentState(), 0);
    EXPECT_EQ(p.perfectPlayerSplash->particleCount(), 200);
    EXPECT_TRUE(p.newPerfectParticles->object().activeSelf());
    EXPECT_FLOAT_EQ(p.newPerfectParticles->settings.duration, factor * 0.5f + 3.0f);
    EXPECT_FALSE(p.perfectParticles->object().activeSelf());
    EXPECT_NE(j.text(p.diveText), "Perfect dive\xE2\x86\x93");
    j.h().step(13); // 0.2 s and a frame
    EXPECT_NEAR(p.cam->orthographicSize(), factor + 10.0f, 1e-4f);

    // An acceptable entry zooms back to 8.5 over 0.3 s and hides the rocket trail.
    j.prepare(280, 60, 0);
    ASSERT_FALSE(p.checkAngle());
    EXPECT_FALSE(p.newPerfectParticles->object().activeSelf());
    j.h().step(19);
    EXPECT_NEAR(p.cam->orthographicSize(), 8.5f, 1e-4f);
}

TEST(JudgementEntry, FeedbackFadesInHoldsAndFadesOutButStaysShown) {
    Judge j;
    Player& p = j.p();
    p.showTrickFeedback("Backflip x2", p.backflipText.get(), sd::Color::white());
    EXPECT_TRUE(p.backflipText->object().activeSelf());
    EXPECT_EQ(p.backflipText->color().a, 0.0f);
    j.h().step(13);
    EXPECT_FLOAT_EQ(p.backflipText->color().a, 1.0f);
    j.h().step(54); // still inside the 1 s hold
    EXPECT_FLOAT_EQ(p.backflipText->color().a, 1.0f);
    j.h().step(20);
    EXPECT_FLOAT_EQ(p.backflipText->color().a, 0.0f);
    EXPECT_TRUE(p.backflipText->object().activeSelf());
    EXPECT_EQ(j.text(p.backflipText), "Backflip x2");
}

TEST(JudgementEntry, ACrashedEntryIsJudgedAgainWhileTheCraftStaysUnderWater) {
    Judge j;
    Player& p = j.p();
    p.firstDive = false;
    // Out of the water at 80, then nose-up at 150 when it falls back in.
    j.launch(9, 80);
    ASSERT_TRUE(j.stepUntil([&] { return p.outOutWater && p.rb->velocity().y < 0; }, 200));
    p.rb->setRotation(150);
    ASSERT_TRUE(j.stepUntil([&] { return p.gameEnded; }, 200));
    int dives = p.currentDives;
    EXPECT_TRUE(p.outOutWater);
    // Held deep, so the push the end of the play gives cannot lift it out between frames.
    j.place({p.transform().position().x, p.waterHeigth - 4});
    j.h().step(3);
    ASSERT_LE(p.altitude(), p.waterHeigth);
    EXPECT_EQ(p.currentDives, dives + 3);
    EXPECT_TRUE(p.outOutWater);
    EXPECT_EQ(j.endEvents("fail"), 1);
}
