// The world around the craft: drift and recycling, the wave-tile chains, the leapfrogging
// backgrounds, the camera, and what the game level places (pickups that can pay, dangers that
// can end a play, all drawn).
#include "play_flow_fixture.hpp"

#include "gameplay/world/camera_follow.hpp"
#include "gameplay/world/repeating_background.hpp"
#include "gameplay/world/spawnable_object.hpp"
#include "gameplay/world/warp_left.hpp"
#include "gameplay/world/warpable.hpp"
#include "gameplay/world/wave_tiles.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

struct World : playtest::Play {
    explicit World(HarnessOptions o = {}) : playtest::Play(std::move(o)) { h().step(2); }
    sd::Scene& scene() { return *h().engine().scene(); }
    float craftX() { return p().transform().position().x; }
    // Holds the craft in place for the whole step (the water branch would move it).
    void holdCraft(float x, float y = -20) {
        p().rb->setSimulated(false);
        p().rb->setPosition({x, y});
    }
    template <class T> std::vector<T*> all() {
        std::vector<T*> out;
        for (sd::Component* c : scene().orderedComponents())
            if (auto* t = dynamic_cast<T*>(c); t && t->alive()) out.push_back(t);
        return out;
    }
    // A bare tile of a chain under the world root, its template being itself.
    template <class Chain> Chain* tile(float x, float z = 0) {
        sd::SceneObject* o = scene().createObject("tile", scene().find("World"));
        o->transform().setPosition({x, 5.9f, z});
        o->addComponent<sd::SpriteRenderer>();
        Chain* c = o->addComponent<Chain>();
        c->warpPrefab = o;
        return c;
    }
    int tilesAt(float x) {
        int n = 0;
        for (auto* w : all<sd::SpriteRenderer>())
            if (w->object().name() == "tile" && std::fabs(w->transform().position().x - x) < 1e-3f) ++n;
        return n;
    }
};

} // namespace

TEST(WorldObjects, ObjectsDriftAlongTheirOwnNegativeX) {
    World w;
    w.holdCraft(0);
    sd::SceneObject* o = w.scene().createObject("thing");
    o->transform().setPosition({2, 30, 0});
    o->transform().setEulerZ(90); // its own x points up: it drifts down
    auto* s = o->addComponent<SpawnableObject>();
    s->minSpeedX = s->maxSpeedX = 1.5f;
    w.h().step(60); // it starts and drifts in the same frame: a second of drift
    EXPECT_NEAR(o->transform().position().x, 2, 1e-3f);
    EXPECT_NEAR(o->transform().position().y, 30 - 1.5f, 1e-3f);
}

TEST(WorldObjects, AnObjectFallenBehindReappearsAheadAtItsHeightWithANewSpeed) {
    World w;
    w.holdCraft(100);
    sd::SceneObject* o = w.scene().createObject("thing");
    o->transform().setPosition({100 - 20.5f, 33, 0.25f});
    auto* s = o->addComponent<SpawnableObject>();
    s->minSpeedX = 3;
    s->maxSpeedX = 4;
    w.h().step(1); // starts: draws a speed
    o->transform().setPosition({100 - 20.5f, 33, 0.25f});
    s->speedX = 100; // a speed outside the range shows the redraw
    w.h().step(1);
    sd::Vec3 p = o->transform().position();
    EXPECT_FLOAT_EQ(p.x, 120);
    EXPECT_FLOAT_EQ(p.y, 33);
    EXPECT_FLOAT_EQ(p.z, 0.25f);
    EXPECT_GE(s->speedX, 3);
    EXPECT_LE(s->speedX, 4);
}

TEST(WorldObjects, SpeedsAreDrawnFromTheSeededSourceWithinTheRange) {
    auto speeds = [](uint64_t seed) {
        HarnessOptions o;
        o.seed = seed;
        World w(o);
        std::vector<float> out;
        for (auto* s : w.all<SpawnableObject>()) {
            EXPECT_GE(s->speedX, s->minSpeedX);
            EXPECT_LE(s->speedX, s->maxSpeedX);
            out.push_back(s->speedX);
        }
        return out;
    };
    std::vector<float> first = speeds(1);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, speeds(1));
    EXPECT_NE(first, speeds(2));
}

TEST(WorldObjects, WaveTilesGrowAChainToTheRight) {
    World w;
    w.holdCraft(0);
    Warpable* t0 = w.tile<Warpable>(-4.0f, 0.5f);
    w.h().step(2);
    EXPECT_TRUE(t0->canInstantiate); // the craft is not more than 4 past it
    w.holdCraft(0.01f);
    w.h().step(1);
    EXPECT_FALSE(t0->canInstantiate);
    ASSERT_EQ(w.tilesAt(-0.1f), 1);
    auto copies = w.all<Warpable>();
    Warpable* t1 = nullptr;
    for (auto* c : copies)
        if (std::fabs(c->transform().position().x + 0.1f) < 1e-3f) t1 = c;
    ASSERT_TRUE(t1);
    EXPECT_NEAR(t1->transform().position().z, 0.49f, 1e-5f);
    EXPECT_EQ(t1->transform().eulerZ(), 0.0f);
    // The copy continues the chain 3.9 further on once the craft is past it; t0 makes no more.
    w.holdCraft(4.0f);
    w.h().step(3);
    EXPECT_EQ(w.tilesAt(-0.1f), 1);
    EXPECT_EQ(w.tilesAt(3.8f), 1);
    EXPECT_EQ(w.tilesAt(-4.0f), 1);
}

TEST(WorldObjects, AChainTakesItsSparesBeforeMakingCopies) {
    World w;
    w.holdCraft(0);
    Warpable* t0 = w.tile<Warpable>(-4.0f, 0.5f);
    auto* spares = w.scene().createObject("spares")->addComponent<WaveTileSpares>();
    t0->spares = spares;
    spares->fill(t0->object(), 1);
    ASSERT_EQ(spares->left(), 1u);
    ASSERT_EQ(w.tilesAt(-4.0f), 2) << "the spare waits, hidden, where its template is";
    size_t objects = w.scene().objectCount();
    w.holdCraft(0.01f);
    w.h().step(1);
    EXPECT_EQ(w.scene().objectCount(), objects) << "the copy is the spare";
    EXPECT_EQ(spares->left(), 0u);
    EXPECT_EQ(w.tilesAt(-4.0f), 1);
    ASSERT_EQ(w.tilesAt(-0.1f), 1);
    for (auto* c : w.all<Warpable>())
        if (std::fabs(c->transform().position().x + 0.1f) < 1e-3f) {
            EXPECT_TRUE(c->object().activeInHierarchy());
            EXPECT_NEAR(c->transform().position().z, 0.49f, 1e-5f);
        }
    // Spent: the spare, now a tile of the chain, makes its copy anew.
    w.holdCraft(4.0f);
    w.h().step(3);
    EXPECT_EQ(w.tilesAt(3.8f), 1);
    EXPECT_EQ(w.scene().objectCount(), objects + 1);
}

TEST(WorldObjects, WaveTilesGrowAChainToTheLeftDrawnBehind) {
    World w;
    w.holdCraft(0);
    WarpLeft* t0 = w.tile<WarpLeft>(1.0f);
    w.h().step(2);
    EXPECT_FALSE(t0->canInstantiate);
    ASSERT_EQ(w.tilesAt(1.0f - 18.9f), 1);
    for (auto* s : w.all<sd::SpriteRenderer>())
        if (s->object().name() == "tile" && s->transform().position().x < 0) {
            EXPECT_EQ(s->sortingOrder(), -2);
            EXPECT_NEAR(s->transform().position().z, 0.01f, 1e-6f);
        }
    w.h().step(5);
    EXPECT_EQ(w.tilesAt(1.0f - 2 * 18.9f), 0); // the copy is behind the craft: the chain rests
}

TEST(WorldObjects, ABackgroundAFullWidthBehindTheCameraLeapsTwoWidths) {
    World w;
    w.holdCraft(50);
    w.h().step(1); // the camera is on the craft
    sd::SceneObject* panel = w.scene().createObject("panel");
    auto* box = panel->addComponent<sd::BoxCollider2D>();
    box->setSize({30, 2});
    box->setEnabled(false);
    panel->transform().setPosition({50 - 29.0f, 12, 3});
    auto* bg = panel->addComponent<RepeatingBackground>();
    EXPECT_FLOAT_EQ(bg->groundHorizontalLength, 30);
    w.h().step(2);
    EXPECT_FLOAT_EQ(panel->transform().position().x, 21); // 29 behind: stays
    panel->transform().setPosition({50 - 31.0f, 12, 3});
    w.h().step(1);
    EXPECT_FLOAT_EQ(panel->transform().position().x, 50 - 31.0f + 60);
    EXPECT_FLOAT_EQ(panel->transform().position().y, 12);
    EXPECT_FLOAT_EQ(panel->transform().position().z, 0);
}

TEST(WorldObjects, TheCameraSitsOnTheCraftTenUnitsInFront) {
    World w;
    w.holdCraft(-37.5f, 123.25f);
    w.p().transform().setPosition({-37.5f, 123.25f, 4});
    w.h().step(1);
    sd::Vec3 cam = w.p().cam->transform().position();
    EXPECT_FLOAT_EQ(cam.x, -37.5f);
    EXPECT_FLOAT_EQ(cam.y, 123.25f);
    EXPECT_FLOAT_EQ(cam.z, -10);
}

TEST(WorldObjects, TheLevelPlacesPayingCoinsHittableDronesAndAirplanesUpTheSky) {
    World w;
    int coins = 0, drones = 0, planes = 0;
    float highestCoin = 0, highestDrone = 0, highestPlane = 0, lowestPlane = 1e9f;
    for (auto* s : w.all<SpawnableObject>()) {
        sd::SceneObject& o = s->object();
        auto* box = o.getComponent<sd::BoxCollider2D>();
        ASSERT_TRUE(box) << o.name();
        EXPECT_TRUE(o.getComponent<sd::SpriteRenderer>()) << o.name();
        float y = o.transform().position().y;
        if (s->isColectible) {
            ++coins;
            EXPECT_TRUE(box->isTrigger()); // paid only through the trigger
            highestCoin = std::max(highestCoin, y);
        } else if (s->isDestructible) {
            ++drones;
            EXPECT_FALSE(box->isTrigger());
            ASSERT_TRUE(o.child(0));
            EXPECT_TRUE(o.child(0)->getComponent<sd::ParticleEmitter>());
            highestDrone = std::max(highestDrone, y);
        } else if (o.name() == "airplane") {
            ++planes;
            EXPECT_FALSE(box->isTrigger());
            highestPlane = std::max(highestPlane, y);
            lowestPlane = std::min(lowestPlane, y);
        }
    }
    EXPECT_GE(coins, 20);
    EXPECT_GE(drones, 8);
    EXPECT_GE(planes, 4);
    EXPECT_GT(highestCoin, 90);
    EXPECT_GT(highestDrone, 200);
    EXPECT_GT(highestPlane, 200);
    EXPECT_GT(lowestPlane, 30); // no airplane where a first leap goes
    EXPECT_TRUE(w.p().cam);
    EXPECT_EQ(w.all<CameraFollow>().size(), 1u);
    EXPECT_GE(w.all<RepeatingBackground>().size(), 2u);
}

TEST(WorldObjects, ALeapThroughALevelDroneKeepsItsSpeedAndGainsTheBoost) {
    World w;
    Player& p = w.p();
    SpawnableObject* drone = nullptr;
    for (auto* s : w.all<SpawnableObject>())
        if (s->isDestructible) drone = s;
    ASSERT_TRUE(drone);
    // The craft climbing fast, far from the rest of the level; the drone just above it.
    w.place({400, 30}, {0, 15}, 90);
    drone->minSpeedX = drone->maxSpeedX = drone->speedX = 0;
    drone->transform().setPosition({400, 31.4f, 0});
    float acc = p.acc;
    ASSERT_TRUE(w.stepUntil([&] { return p.dronesHit == 1; }, 30));
    w.h().step(1);
    EXPECT_GT(p.rb->velocity().y, 15 * 0.85f - 1); // a drone is no wall: the leap goes on
    EXPECT_FLOAT_EQ(p.acc, acc + p.destructionBonus);
    EXPECT_FALSE(drone->isAlive);
}

TEST(WorldObjects, TheWaveBandKeepsCoveringTheViewAsTheCraftTravels) {
    World w;
    auto covered = [&](float x) {
        for (auto* s : w.all<sd::SpriteRenderer>()) {
            const std::string& name = s->object().name();
            if ((name != "WaveTileRight" && name != "WaveTileLeft") || !s->object().activeInHierarchy()) continue;
            float cx = s->transform().position().x;
            if (x >= cx - s->size.x * 0.5f - 1e-3f && x <= cx + s->size.x * 0.5f + 1e-3f) return true;
        }
        return false;
    };
    for (float x : {0.0f, 40.0f, 400.0f, -60.0f}) {
        SCOPED_TRACE(x);
        // Travel there at 48 units a second, then look across the widest (zoomed-out) view.
        float from = w.craftX();
        int frames = int(std::fabs(x - from) / 0.8f) + 1;
        for (int i = 1; i <= frames; ++i) {
            w.holdCraft(from + (x - from) * float(i) / float(frames));
            w.h().step(1);
        }
        for (float dx = -8.5f; dx <= 8.5f; dx += 0.5f) EXPECT_TRUE(covered(x + dx)) << dx;
    }
}
