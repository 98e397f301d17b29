// The world around the craft in the game level: the camera that follows it, the wave-tile
// chains along the water line, layered clouds that leapfrog the camera, and the coins, drones
// and airplanes that drift toward the craft and are recycled ahead of it. Coins stand in
// columns where leaps pass, drones where a strong leap reaches, airplanes higher up.
#include "art/emitters.hpp"
#include "art/world_art.hpp"
#include "gameplay/player.hpp"
#include "gameplay/world/camera_follow.hpp"
#include "gameplay/world/cloud_field.hpp"
#include "gameplay/world/parallax_x.hpp"
#include "gameplay/world/repeating_background.hpp"
#include "gameplay/world/spawnable_object.hpp"
#include "gameplay/world/warp_left.hpp"
#include "gameplay/world/warpable.hpp"
#include "gameplay/world/wave_tiles.hpp"
#include "levels/game_level.hpp"
#include "levels/level_common.hpp"
#include "presentation/impact_effects.hpp"

#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace lvl;

namespace {

// ---- sizes and bands (world units) ----
constexpr sd::Vec2 kCoinSize{0.9f, 0.9f};
constexpr sd::Vec2 kDroneSize{1.6f, 0.92f};
constexpr sd::Vec2 kAirplaneSize{5.2f, 2.0f};
constexpr float kCoinSpacing = 1.5f;
constexpr int kCoinsPerColumn = 3;
constexpr float kDroneMass = 0.05f; // a hit barely slows the craft
constexpr float kWaveHeight = 0.34f;
// Long tiles keep the chain short: a tile is one object that never goes away.
constexpr float kRightTileWidth = 31.2f; // the right tiles' copy distance: eight crests of 3.9
constexpr int kRightTileCrests = 8;
constexpr float kLeftTileWidth = 18.9f;  // WarpLeft's own copy distance
constexpr int kLeftTileCrests = 14;
// Copies made with the level: more than a long play's chain needs (a play of the autopilot
// reaches three or four tiles to the right, a minute held under water 23; the left chain
// rarely grows at all).
constexpr int kRightTileSpares = 24;
constexpr int kLeftTileSpares = 2;
constexpr float kCloudPanelWidth = 26.0f;
constexpr float kCloudLow = 10.0f, kCloudHigh = 150.0f;

// Coin columns: base altitude and x at the start. A leap through a column takes several coins.
struct Column {
    float x, y;
};
// Every object costs each frame, so the set is small and dense where plays spend their time.
constexpr std::array<Column, 7> kCoinColumns{{{3.0f, 8.5f},  {-9.0f, 12.0f}, {12.0f, 16.5f}, {-3.0f, 22.0f},
                                              {8.0f, 30.0f}, {-14.0f, 45.0f}, {15.0f, 90.0f}}};
constexpr std::array<sd::Vec2, 9> kDrones{{{6.0f, 15.0f}, {-12.0f, 20.0f}, {15.0f, 26.0f}, {-3.0f, 34.0f},
                                           {9.0f, 45.0f}, {-17.0f, 60.0f}, {2.0f, 85.0f},  {13.0f, 125.0f},
                                           {-8.0f, 205.0f}}};
// One airplane to a band, the bands far apart: each crossing of a band is a risk, not a wall.
constexpr std::array<sd::Vec2, 4> kAirplanes{{{14.0f, 140.0f}, {-10.0f, 210.0f}, {4.0f, 280.0f}, {-18.0f, 350.0f}}};

sd::SpriteRenderer* addArt(sd::SceneObject* o, sd::Vec2 size, int order, sd::DrawCallback art) {
    auto* sprite = o->addComponent<sd::SpriteRenderer>();
    sprite->shape = sd::SpriteShape::Custom;
    sprite->size = size;
    sprite->art = std::move(art);
    sprite->setSortingOrder(order);
    return sprite;
}

SpawnableObject* addDrift(sd::SceneObject* o, float minSpeed, float maxSpeed) {
    auto* s = o->addComponent<SpawnableObject>();
    s->minSpeedX = minSpeed;
    s->maxSpeedX = maxSpeed;
    return s;
}

// ---- coins, drones, airplanes ----

void buildCoins(GameLevel& level, sd::SceneObject* parent) {
    int index = 0;
    for (size_t c = 0; c < kCoinColumns.size(); ++c) {
        // One speed for the whole column keeps it upright as it drifts and recycles.
        float speed = 0.9f + 0.15f * float(c % 4);
        for (int i = 0; i < kCoinsPerColumn; ++i, ++index) {
            sd::Vec2 at{kCoinColumns[c].x, kCoinColumns[c].y + float(i) * kCoinSpacing};
            sd::SceneObject* coin = makeObject(level.scene, "Coin" + std::to_string(index), parent, at);
            float phase = float(index) * 0.13f;
            addArt(coin, kCoinSize, 4, [phase](sd::Draw& d, sd::Vec2 s) {
                drawCoin(d, {0, 0}, s.x * 0.5f, CoinFinish::Turning, phase);
            });
            auto* box = coin->addComponent<sd::BoxCollider2D>();
            box->setSize({kCoinSize.x * 0.85f, kCoinSize.y * 0.85f});
            box->setIsTrigger(true); // paid through the trigger (Player)
            addDrift(coin, speed, speed)->isColectible = true;
        }
    }
}

void buildDrones(GameLevel& level, sd::SceneObject* parent) {
    for (size_t i = 0; i < kDrones.size(); ++i) {
        sd::SceneObject* drone = makeObject(level.scene, "Drone" + std::to_string(i), parent, kDrones[i]);
        // Child 0: the burst when the craft hits it.
        sd::ParticleEmitter* burst = makeEmitter(level.scene, "Burst", drone, {0, 0}, art::kDroneBurst);
        burst->object().setActive(false); // shown when it bursts: idle until then
        float phase = float(i) * 0.37f;
        addArt(drone, kDroneSize, 5, [phase](sd::Draw& d, sd::Vec2 s) { worldart::drawDrone(d, s, phase); });
        auto* body = drone->addComponent<sd::Rigidbody2D>();
        body->setGravityScale(0);
        body->setMass(kDroneMass);
        body->setConstraints(sd::BodyConstraints::FreezeAll); // drifts by its transform only
        drone->addComponent<sd::BoxCollider2D>()->setSize({kDroneSize.x * 0.8f, kDroneSize.y * 0.7f});
        addDrift(drone, 1.0f, 2.0f)->isDestructible = true;
    }
}

void buildAirplanes(GameLevel& level, sd::SceneObject* parent) {
    for (size_t i = 0; i < kAirplanes.size(); ++i) {
        sd::SceneObject* plane = makeObject(level.scene, "airplane", parent, kAirplanes[i]);
        float phase = float(i) * 0.41f;
        addArt(plane, kAirplaneSize, 5, [phase](sd::Draw& d, sd::Vec2 s) { worldart::drawAirplane(d, s, phase); });
        plane->addComponent<sd::BoxCollider2D>()->setSize({kAirplaneSize.x * 0.86f, kAirplaneSize.y * 0.34f});
        addDrift(plane, 3.0f, 4.5f);
    }
}

// ---- wave tiles ----

// A tile template: hidden, its crests centred on it. Each copy continues the chain from itself.
template <class Chain>
Chain* makeTileTemplate(GameLevel& level, const char* name, float width, int crests) {
    sd::SceneObject* tile = makeObject(level.scene, name, nullptr, {0, level.player->waterHeigth});
    // The sprite's box is centred on the water line; the crests stand in its upper half.
    auto* sprite = addArt(tile, {width, 2 * kWaveHeight}, 7, [crests](sd::Draw& d, sd::Vec2 s) {
        worldart::drawWaveCrests(d, s.x, s.y * 0.5f, crests);
    });
    sprite->cached = true;
    Chain* chain = tile->addComponent<Chain>();
    chain->warpPrefab = tile;
    return chain;
}

sd::SceneObject* placeTile(GameLevel& level, const sd::SceneObject& prefab, float x) {
    sd::SceneObject* tile = level.scene.instantiate(prefab, nullptr);
    tile->transform().setPosition({x, level.player->waterHeigth, 0});
    tile->setActive(true);
    return tile;
}

void buildWaveTiles(GameLevel& level) {
    auto* right = makeTileTemplate<Warpable>(level, "WaveTileRight", kRightTileWidth, kRightTileCrests);
    right->offsetX = kRightTileWidth;
    // A tile copies itself while the craft is still within half a tile before it, so the chain
    // always reaches a whole tile ahead of the craft (more than the widest zoomed-out view).
    right->checkX = -kRightTileWidth * 0.5f;
    auto* left = makeTileTemplate<WarpLeft>(level, "WaveTileLeft", kLeftTileWidth, kLeftTileCrests);
    // Side by side at the start: the left tile ends where the right one begins.
    float rightStart = kRightTileWidth * 0.5f - 6.0f;
    sd::SceneObject* firstRight = placeTile(level, right->object(), rightStart);
    sd::SceneObject* firstLeft = placeTile(level, left->object(), rightStart - (kRightTileWidth + kLeftTileWidth) * 0.5f);
    right->object().setActive(false);
    left->object().setActive(false);
    level.reserves.push_back([&scene = level.scene, right, left, firstRight, firstLeft] {
        sd::SceneObject* holder = scene.createObject("WaveTileSpares");
        auto* rightSpares = holder->addComponent<WaveTileSpares>();
        auto* leftSpares = holder->addComponent<WaveTileSpares>();
        // Set before the spares are made, so they draw on the same spares in their turn.
        right->spares = rightSpares;
        left->spares = leftSpares;
        firstRight->getComponent<Warpable>()->spares = rightSpares;
        firstLeft->getComponent<WarpLeft>()->spares = leftSpares;
        rightSpares->fill(right->object(), kRightTileSpares);
        leftSpares->fill(left->object(), kLeftTileSpares);
    });
}

// ---- clouds ----

void buildCloudLayer(GameLevel& level, const char* name, float follow, int perPanel, sd::Vec2 cloudSize,
                     sd::Color tint, int order, uint32_t seed) {
    sd::SceneObject* layer = makeObject(level.scene, name, level.world);
    if (follow != 0) layer->addComponent<ParallaxX>()->follow = follow;
    const float height = kCloudHigh - kCloudLow;
    for (int panelIndex = 0; panelIndex < 2; ++panelIndex) {
        float x = (float(panelIndex) - 0.5f) * kCloudPanelWidth;
        sd::SceneObject* panel = makeObject(level.scene, std::string(name) + "Panel" + std::to_string(panelIndex),
                                            layer, {x, kCloudLow + height * 0.5f});
        auto* box = panel->addComponent<sd::BoxCollider2D>();
        box->setSize({kCloudPanelWidth, 1});
        box->setEnabled(false); // its width is all the panel needs; it touches nothing
        panel->addComponent<RepeatingBackground>();
        CloudField field = CloudField::scatter(seed, panelIndex, perPanel, {kCloudPanelWidth, height}, cloudSize, tint);
        addArt(panel, {kCloudPanelWidth, height + cloudSize.y * 2}, order,
               [field](sd::Draw& d, sd::Vec2) { field.draw(d); });
    }
}

void buildClouds(GameLevel& level) {
    buildCloudLayer(level, "FarClouds", 0.55f, 16, {4.2f, 1.6f}, kFarCloud.withAlpha(0.55f), -70, 11);
    buildCloudLayer(level, "NearClouds", 0.0f, 11, {6.5f, 2.4f}, kNearCloud.withAlpha(0.88f), -60, 29);
}

} // namespace

namespace {


void buildImpactEffects(GameLevel& level) {
    auto* effects = level.camera->object().addComponent<ImpactEffects>();
    effects->player = level.player;
    effects->debris = makeEmitter(level.scene, "CrashDebris", level.world, {0, 0}, art::kCrashDebris);
    effects->spray = makeEmitter(level.scene, "PerfectSpray", level.world, {0, 0}, art::kPerfectSpray);
    effects->foam = makeEmitter(level.scene, "PerfectFoam", level.world, {0, 0}, art::kPerfectFoam);
}

} // namespace

void buildGameWorld(GameLevel& level) {
    level.player->cam = level.camera;
    level.camera->object().addComponent<CameraFollow>()->player = level.playerObject;

    buildClouds(level);
    buildWaveTiles(level);
    // At the scene's root: they move every frame, and a root's world pose is its own.
    buildCoins(level, nullptr);
    buildDrones(level, nullptr);
    buildAirplanes(level, nullptr);
    buildImpactEffects(level);
}
