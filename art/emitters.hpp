#pragma once
// The particle effects of the game, one settings struct each: how many, how fast, how long, how
// big and in which colours. A level object takes a preset and applies it to its emitter; to
// retune an effect, change its preset here. Where an effect is started (a crash, a perfect entry)
// stays with the code that starts it.
#include "art/palette.hpp"

#include "engine/render/particle_emitter.hpp"

namespace art {

// An emitter's settings (see sd::ParticleSettings for their units) and the order it is drawn in.
struct EmitterLook {
    sd::ParticleSettings particles;
    int sortingOrder = 0;

    void applyTo(sd::ParticleEmitter& emitter) const;
};

// ---- the craft ----
// Fireworks round the craft when it passes the record.
inline constexpr EmitterLook kRecordFireworks{.particles = {
    .duration = 0.6f, .looping = false, .playOnAwake = false, .burst = 90, .emissionRate = 0,
    .lifetimeMin = 0.6f, .lifetimeMax = 1.3f, .speedMin = 3, .speedMax = 8, .sizeMin = 0.12f, .sizeMax = 0.22f,
    .gravity = 3, .spread = 360, .startColor = kGold, .endColor = kFestive.withAlpha(0)}, .sortingOrder = 20};
// The trail behind the craft in the air.
inline constexpr EmitterLook kAirTrail{.particles = {
    .emissionRate = 40, .lifetimeMin = 0.4f, .lifetimeMax = 0.7f, .speedMin = 0.2f, .speedMax = 0.6f,
    .sizeMin = 0.16f, .sizeMax = 0.24f, .endSizeFactor = 0.3f, .direction = 180, .spread = 12,
    .startColor = kWhite.withAlpha(0.7f), .endColor = kWhite.withAlpha(0)}, .sortingOrder = -1};
// The wake under water: bubbles that rise.
inline constexpr EmitterLook kWake{.particles = {
    .emissionRate = 22, .lifetimeMin = 0.8f, .lifetimeMax = 1.6f, .speedMin = 0.4f, .speedMax = 1.2f,
    .sizeMin = 0.06f, .sizeMax = 0.16f, .gravity = -1.2f, .direction = 180, .spread = 50,
    .startColor = kWaveCrest.withAlpha(0.65f), .endColor = kWhite.withAlpha(0)}, .sortingOrder = -1};
// The splash when the craft leaves or enters the water.
inline constexpr EmitterLook kWaterSplash{.particles = {
    .duration = 0.2f, .looping = false, .playOnAwake = false, .burst = 40, .emissionRate = 0,
    .lifetimeMin = 0.4f, .lifetimeMax = 0.9f, .speedMin = 2, .speedMax = 6, .sizeMin = 0.1f, .sizeMax = 0.22f,
    .gravity = 9, .direction = 90, .spread = 70, .startColor = kWhite.withAlpha(0.9f),
    .endColor = kWaveCrest.withAlpha(0)}, .sortingOrder = 12};

// ---- a perfect entry and the timing ring ----
// The big splash of a perfect entry, emitted in one burst.
inline constexpr EmitterLook kPerfectSplash{.particles = {
    .looping = false, .playOnAwake = false, .emissionRate = 0, .lifetimeMin = 0.5f, .lifetimeMax = 1.2f,
    .speedMin = 3, .speedMax = 11, .sizeMin = 0.1f, .sizeMax = 0.28f, .gravity = 12, .direction = 90, .spread = 120,
    .startColor = kWhite.withAlpha(0.95f), .endColor = kWaveCrest.withAlpha(0), .maxParticles = 400},
    .sortingOrder = 11};
// The ordinary perfect trail: glowing gold sparks while it is shown.
inline constexpr EmitterLook kPerfectTrail{.particles = {
    .looping = true, .lifetimeMin = 0.5f, .lifetimeMax = 0.9f, .speedMin = 0.3f, .speedMax = 1.0f,
    .sizeMin = 0.12f, .sizeMax = 0.26f, .endSizeFactor = 0.2f, .direction = 180, .spread = 25,
    .startColor = kGold, .endColor = kEmber.withAlpha(0)}, .sortingOrder = 11};
// The rocket trail: flame and smoke for a few seconds.
inline constexpr EmitterLook kRocketTrail{.particles = {
    .looping = false, .emissionRate = 70, .lifetimeMin = 0.3f, .lifetimeMax = 0.7f, .speedMin = 1.5f,
    .speedMax = 3.5f, .sizeMin = 0.2f, .sizeMax = 0.38f, .endSizeFactor = 1.8f, .direction = 180, .spread = 18,
    .startColor = kFlame, .endColor = kSmoke.withAlpha(0)}, .sortingOrder = 11};
// Sparks round the craft when the timing ring grades a dive.
inline constexpr EmitterLook kTimingSparks{.particles = {
    .looping = false, .playOnAwake = false, .emissionRate = 0, .lifetimeMin = 0.4f, .lifetimeMax = 0.8f,
    .speedMin = 4, .speedMax = 8, .sizeMin = 0.14f, .sizeMax = 0.3f, .spread = 360,
    .startColor = kGradeInsane, .endColor = kGold.withAlpha(0)}, .sortingOrder = 11};

// ---- the world ----
// A drone's burst when the craft hits it.
inline constexpr EmitterLook kDroneBurst{.particles = {
    .duration = 0.3f, .looping = false, .playOnAwake = false, .burst = 36, .emissionRate = 0,
    .lifetimeMin = 0.4f, .lifetimeMax = 0.9f, .speedMin = 2, .speedMax = 6, .sizeMin = 0.08f, .sizeMax = 0.2f,
    .drag = 2, .spread = 360, .startColor = kDroneSpark, .endColor = kDroneSoot.withAlpha(0)},
    .sortingOrder = 6};

// One burst thrown up where the craft meets something, on unscaled time: the end of a play may
// slow time down.
constexpr EmitterLook impactBurst(int count, float speedMin, float speedMax, float spread, sd::Color from,
                                  sd::Color to) {
    return {.particles = {.duration = 0.1f, .looping = false, .playOnAwake = false, .burst = count,
                          .emissionRate = 0, .lifetimeMin = 0.5f, .lifetimeMax = 1.1f, .speedMin = speedMin,
                          .speedMax = speedMax, .sizeMin = 0.12f, .sizeMax = 0.3f, .endSizeFactor = 0.4f,
                          .gravity = 9, .direction = 90, .spread = spread, .startColor = from, .endColor = to,
                          .unscaledTime = true},
            .sortingOrder = 14};
}
inline constexpr EmitterLook kCrashDebris = impactBurst(70, 3, 9, 360, kGold, kBad.withAlpha(0));
// A perfect entry's tall crown of spray and its ring of foam.
inline constexpr EmitterLook kPerfectSpray = impactBurst(120, 5, 12, 40, kWhite, kWaveCrest.withAlpha(0));
inline constexpr EmitterLook kPerfectFoam = [] {
    EmitterLook foam = impactBurst(60, 2, 5, 170, kWhite.withAlpha(0.9f), kWhite.withAlpha(0));
    foam.particles.gravity = 4;
    foam.particles.sizeMax = 0.4f;
    return foam;
}();

// ---- the engine demo ----
inline constexpr EmitterLook kDemoBubbles{.particles = {
    .emissionRate = 14, .lifetimeMin = 2.5f, .lifetimeMax = 3.5f, .speedMin = 0.8f, .speedMax = 1.4f,
    .sizeMin = 0.08f, .sizeMax = 0.2f, .spread = 20, .shapeRadius = 4, .startColor = kWhite.withAlpha(0.55f),
    .endColor = kWaveCrest.withAlpha(0)}, .sortingOrder = -40};
inline constexpr EmitterLook kDemoSplash{.particles = {
    .playOnAwake = false, .emissionRate = 0, .lifetimeMin = 0.6f, .lifetimeMax = 1.0f, .speedMin = 2, .speedMax = 5,
    .sizeMin = 0.08f, .sizeMax = 0.18f, .gravity = 9, .spread = 70, .startColor = kWhite,
    .endColor = kWaveCrest.withAlpha(0.2f)}, .sortingOrder = 12};

} // namespace art
