// Tricks and pickups: the backflip count and its pay, the backflip speed reward after the
// verdict, gold with the earnings factors, the flying coin, coins by trigger, drones and the
// airplane by contact, and the air tutorial's angle check.
#include "play_flow_fixture.hpp"

#include "gameplay/player_view.hpp"
#include "gameplay/world/spawnable_object.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Tricks : playtest::Play {
    Tricks() : playtest::Play() { h().step(3); }
    Tricks(HarnessOptions o) : playtest::Play(std::move(o)) { h().step(3); }

    // A pickup resting at the craft, drifting nowhere; it wakes now and meets the craft in the
    // next physics step.
    sd::SceneObject* pickup(const std::string& name, bool trigger, bool coin, bool drone, sd::Vec2 offset = {}) {
        sd::Vec3 at = p().transform().position();
        sd::SceneObject* o = h().engine().scene()->createObject(name);
        o->transform().setPosition({at.x + offset.x, at.y + offset.y, 0});
        auto* box = o->addComponent<sd::BoxCollider2D>();
        box->setSize({0.8f, 0.8f});
        box->setIsTrigger(trigger);
        o->addComponent<sd::SpriteRenderer>();
        auto* s = o->addComponent<SpawnableObject>();
        s->isColectible = coin;
        s->isDestructible = drone;
        s->minSpeedX = s->maxSpeedX = 0;
        return o;
    }
    // Holds the craft still in open water far from the level's own pickups.
    void park() { place({400, -20}, {}, 0); }
};

} // namespace

TEST(JudgementTricks, TwoBackflipsFromA45DegreeExitArePaidOnSeparateFramesWithRisingPitch) {
    Tricks t;
    Player& p = t.p();
    p.outAngle = 45;
    p.rb->setRotation(45);
    p.startBackflipMeasurement();
    // 670 degrees of turning over 60 frames: the count passes 360 and 720 (90 + 670 = 760).
    std::vector<int> paidAt;
    const float perFrame = 670.0f / 60.0f;
    for (int step = 1; step <= 60; ++step) {
        p.rb->setRotation(45.0f + perFrame * float(step));
        int before = p.currentSpins;
        p.stepBackflipMeasurement();
        if (p.currentSpins != before) paidAt.push_back(step);
    }
    ASSERT_EQ(paidAt.size(), 2u);
    EXPECT_EQ(paidAt[0], 25); // the first frame past 270 degrees of turning
    EXPECT_EQ(paidAt[1], 57); // the first frame past 630
    EXPECT_EQ(p.totalSpins, 2);
    EXPECT_EQ(p.lastSpins, 2);
    EXPECT_EQ(p.goldCollected, 20);
    t.h().step(1); // the sounds reach the mixer
    std::vector<float> played;
    for (auto& e : t.h().sounds().events())
        if (e.kind == sd::AudioEvent::Kind::Play && e.clip == "Backflip") played.push_back(e.pitch);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_NEAR(played[0], 1.0f, 1e-5f);
    EXPECT_NEAR(played[1], 1.1f, 1e-5f);
}

TEST(JudgementTricks, ACountThatJumpsSeveralTurnsAtOncePaysOneBackflip) {
    Tricks t;
    Player& p = t.p();
    p.outAngle = 80;
    p.rb->setRotation(80);
    p.startBackflipMeasurement();
    p.rb->setRotation(80 + 1000); // 160 + 1000 = 1160: three counts in one go
    p.stepBackflipMeasurement();
    EXPECT_EQ(p.currentSpins, 1);
    EXPECT_EQ(p.lastSpins, 3); // the count is taken whole: later frames find nothing new
    p.stepBackflipMeasurement();
    EXPECT_EQ(p.currentSpins, 1);
}

TEST(JudgementTricks, DamagedTotalsAtTheTopOfTheRangeStayThereAndARunawayTurnCountIsBounded) {
    Tricks t;
    Player& p = t.p();
    p.totalSpins = std::numeric_limits<int32_t>::max();
    p.outAngle = 80;
    p.rb->setRotation(80);
    p.startBackflipMeasurement();
    p.rb->setRotation(80 + 400);
    p.stepBackflipMeasurement();
    EXPECT_EQ(p.totalSpins, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(p.currentSpins, 1);
    // A turn count far beyond any flight (a runaway rotation speed from the settings) neither
    // overflows the count nor sums boosts for ever.
    p.rotatedAmount = 1e15f;
    p.acc = 0;
    p.checkRotation();
    EXPECT_TRUE(std::isfinite(p.acc));
    EXPECT_GT(p.acc, 0.0f);
}

TEST(JudgementTricks, GoldFollowsTheEarningsFactorsTruncated) {
    struct Case {
        bool coin;
        float factor;
        int pay;
    };
    for (Case c : {Case{false, 0.5f, 15}, Case{true, 2.0f, 30}, Case{true, 0.33f, 13}, Case{false, 0, 10}}) {
        SCOPED_TRACE(testing::Message() << (c.coin ? "coin " : "backflip ") << c.factor);
        Tricks t;
        Player& p = t.p();
        p.goldForBackflip = p.goldForCoin = 10;
        t.park();
        if (c.coin) {
            p.coinsUpgrade = c.factor;
            t.pickup("coin", true, true, false);
            t.h().step(2);
        } else {
            p.backflipUpgrade = c.factor;
            p.outAngle = 90;
            p.rb->setRotation(90);
            p.startBackflipMeasurement();
            p.rb->setRotation(300);
            p.stepBackflipMeasurement();
        }
        EXPECT_EQ(p.goldCollected, c.pay);
    }
}

TEST(JudgementTricks, ABadEntryAfterThreeBackflipsKeepsTheGoldAndTheSpinReward) {
    struct Case {
        float boost, ratio, acc;
    };
    for (Case c : {Case{2.0f, 0.1f, 2.22f}, Case{0.95f, 0.1f, 1.0545f}}) {
        SCOPED_TRACE(c.boost);
        Tricks t;
        Player& p = t.p();
        p.backflipSpeedBoost = c.boost;
        p.multipleSpinsDecreaseRatio = c.ratio;
        p.speedUpgrade = 0;
        p.firstDive = false;
        p.goldCollected = 0;
        p.acc = 4;
        p.maxHeigth = 150; // tolerances P 3.75 and K 7.5: 20 degrees off is a bad entry
        // Leaves at 80 and turns 940 degrees: 160 + 940 = 1100 counts three backflips, and it
        // comes down at 300, 20 degrees off the mirror of 80.
        t.place({400, p.waterHeigth + 0.3f}, {0, 12}, 80);
        ASSERT_TRUE(t.stepUntil([&] { return p.outOutWater; }, 30));
        for (int i = 0; i < 20; ++i) {
            p.rb->setRotation(p.rb->rotation() + 47);
            t.h().step(1);
        }
        ASSERT_TRUE(t.stepUntil([&] { return !p.outOutWater; }, 400));
        EXPECT_EQ(p.currentSpins, 3);
        EXPECT_EQ(p.goldCollected, 30);
        EXPECT_FALSE(p.gameEnded);
        EXPECT_NEAR(p.acc, c.acc - p.waterDesaceleration, 1e-5f);
        EXPECT_EQ(t.text(p.diveText), "Bad Dive");
        EXPECT_EQ(t.text(p.backflipText), "Backflip x3");
        EXPECT_EQ(t.h().sounds().plays("SmallClaps"), 1);
    }
}

TEST(JudgementTricks, ApplauseGrowsWithTheBackflipsOfAFlight) {
    struct Case {
        int spins;
        const char* claps;
    };
    for (Case c : {Case{1, nullptr}, Case{2, "SmallClaps"}, Case{4, "SmallClaps"}, Case{5, "MediumClaps"},
                   Case{7, "MediumClaps"}, Case{8, "BigClaps"}}) {
        SCOPED_TRACE(c.spins);
        Tricks t;
        t.p().rotatedAmount = 360.0f * float(c.spins) + 10;
        t.p().checkRotation();
        t.h().step(1);
        int total = 0;
        for (const char* name : {"SmallClaps", "MediumClaps", "BigClaps"}) {
            int n = t.h().sounds().plays(name);
            total += n;
            if (c.claps && std::string(name) == c.claps) {
                EXPECT_EQ(n, 1);
            }
        }
        EXPECT_EQ(total, c.claps ? 1 : 0);
    }
}

TEST(JudgementTricks, TwoQuickCoinsPayAtOnceAndEachIconShowsTheRunningTotal) {
    Tricks t;
    Player& p = t.p();
    t.park();
    sd::UIText* shown = pview::textIn(p.collectedGoldUI.get());
    ASSERT_TRUE(shown);
    t.pickup("coin", true, true, false);
    t.h().step(2);
    EXPECT_EQ(p.goldCollected, 10);
    t.pickup("coin", true, true, false);
    t.h().step(2);
    EXPECT_EQ(p.goldCollected, 20);
    EXPECT_EQ(shown->text(), "0"); // the display waits for the icons
    EXPECT_EQ(t.h().sounds().plays("Coin"), 2);
    // The first icon lands 0.8 s after its coin, when both coins are already credited.
    ASSERT_TRUE(t.stepUntil([&] { return shown->text() != "0"; }, 60));
    EXPECT_EQ(shown->text(), "20");
    EXPECT_FLOAT_EQ(p.acc, 0.0f); // coins give no speed
    t.h().step(60);
    int icons = 0;
    for (sd::SceneObject* o : p.gameUI->children())
        if (o->alive() && o->activeSelf() && o->name() == p.backflipCoin->name() && o != p.backflipCoin.get()) ++icons;
    EXPECT_EQ(icons, 0);
}

TEST(JudgementTricks, ACoinTouchedWithoutItsTriggerVanishesUnpaid) {
    Tricks t;
    Player& p = t.p();
    t.park();
    sd::Ref<sd::SceneObject> coin = t.pickup("coin", false, true, false, {0, 0.9f});
    EXPECT_TRUE(t.stepUntil([&] { return !coin; }, 30));
    EXPECT_EQ(p.goldCollected, 0);
}

TEST(JudgementTricks, ADroneIsHitOnceGivesSpeedThenFadesAway) {
    Tricks t;
    Player& p = t.p();
    t.park();
    p.acc = 0;
    sd::SceneObject* drone = t.pickup("drone", false, false, true, {0, 0.7f});
    sd::Ref<sd::SceneObject> ref(drone);
    sd::ParticleEmitter* burst = t.h().engine().scene()->createObject("burst", drone)->addComponent<sd::ParticleEmitter>();
    burst->settings.playOnAwake = false;
    auto* spawn = drone->getComponent<SpawnableObject>();
    ASSERT_TRUE(t.stepUntil([&] { return p.dronesHit > 0; }, 30));
    EXPECT_EQ(p.dronesHit, 1);
    EXPECT_GE(p.acc, p.destructionBonus - 0.01f); // minus the underwater decay of a few frames
    EXPECT_EQ(p.goldCollected, 0);
    EXPECT_EQ(t.text(p.destructionText), "Drone x1");
    EXPECT_FALSE(spawn->isAlive);
    EXPECT_TRUE(burst->isPlaying());
    EXPECT_FALSE(drone->getComponent<sd::BoxCollider2D>()->enabled());
    t.park();
    t.h().step(30);
    EXPECT_EQ(p.dronesHit, 1);
    ASSERT_TRUE(ref);
    EXPECT_LT(drone->getComponent<sd::SpriteRenderer>()->color().a, 1.0f);
    t.h().step(70);
    EXPECT_FALSE(ref);
}

TEST(JudgementTricks, TouchingTheAirplaneEndsThePlay) {
    Tricks t;
    Player& p = t.p();
    t.park();
    sd::SceneObject* plane = t.h().engine().scene()->createObject("airplane");
    plane->transform().setPosition(p.transform().position() + sd::Vec3{0, 0.6f, 0});
    plane->addComponent<sd::BoxCollider2D>()->setSize({2, 0.6f});
    EXPECT_TRUE(t.stepUntil([&] { return p.gameEnded; }, 30));
}

TEST(JudgementTricks, TheAirTutorialEndsOnlyWithinThePerfectFloor) {
    for (float d : {1.9f, 2.1f}) {
        SCOPED_TRACE(d);
        Tricks t;
        Player& p = t.p();
        p.needShowTutorialAir = true;
        sd::Time::setTimeScale(0);
        p.rb->setRotation(280);
        p.outAngle = 80 + d;
        int dives = p.currentDives;
        p.checkTutorialAngle();
        EXPECT_EQ(p.currentDives, dives + 1);
        bool done = d <= p.perfectAngleDiferenceEnd;
        EXPECT_EQ(p.needShowTutorialAir, !done);
        EXPECT_EQ(sd::Time::timeScale(), done ? 1.0f : 0.0f);
        EXPECT_EQ(t.appEvents("tutorialSpinToPerfectAngle"), done ? 1 : 0);
        sd::Time::setTimeScale(1);
    }
}

TEST(JudgementTricks, FlyingCoinsAreTheLevelsCopiesEachFirstFlightDrawnAboveTheHud) {
    Tricks t;
    Player& p = t.p();
    t.park();
    sd::Scene& scene = *t.h().engine().scene();
    // Something the play adds to the HUD after the level was built.
    sd::SceneObject* later = scene.createObject("LaterInPlay", p.gameUI.get());
    size_t objects = scene.objectCount();
    auto flying = [&] {
        std::vector<sd::SceneObject*> out;
        for (sd::SceneObject* o : p.gameUI->children())
            if (o->alive() && o->activeSelf() && o->name() == p.backflipCoin->name() && o != p.backflipCoin.get())
                out.push_back(o);
        return out;
    };
    p.AnimateCoin();
    p.AnimateCoin();
    auto two = flying();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(scene.objectCount(), objects) << "both from the reserve";
    const auto& children = p.gameUI->children();
    EXPECT_EQ(children.back(), two.back()) << "the newest flight draws above everything";
    auto at = [&](sd::SceneObject* o) { return std::find(children.begin(), children.end(), o) - children.begin(); };
    EXPECT_GT(at(two.front()), at(later));
    t.h().step(60);
    EXPECT_TRUE(flying().empty()) << "landed coins wait hidden";
    // Eight at once: more than the reserve, the rest are made then and pooled too.
    for (int i = 0; i < 8; ++i) p.AnimateCoin();
    EXPECT_EQ(flying().size(), 8u);
    size_t grown = scene.objectCount();
    EXPECT_GT(grown, objects);
    t.h().step(60);
    for (int i = 0; i < 8; ++i) p.AnimateCoin();
    EXPECT_EQ(scene.objectCount(), grown);
}
