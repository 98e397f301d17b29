#pragma once
// Art of the world's objects, drawn from code in each sprite's own frame (world units, centred
// on the object, y up): drones with four rotors and a blinking light, side-view airplanes, wave
// crests for the wave tiles, layered clouds, the sea and sky of a play and the title's dawn (the
// coins are art/icons.hpp's turning coin).
// Animated art reads the frame clock, so it moves on scaled time like the objects themselves.
#include "engine/render/draw.hpp"

#include <cstdint>

namespace worldart {

// A quad-rotor drone filling `size` (side view, rotors on top); the light blinks red.
void drawDrone(sd::Draw& draw, sd::Vec2 size, float phase);
// A side-view airliner filling `size`, nose toward -x (the way it flies).
void drawAirplane(sd::Draw& draw, sd::Vec2 size, float phase);
// `crests` wave crests side by side across `width`, `height` tall, standing on y = 0.
void drawWaveCrests(sd::Draw& draw, float width, float height, int crests);
// A soft cloud about `size` large; `seed` picks its shape; `tint` sets colour and opacity.
void drawCloud(sd::Draw& draw, sd::Vec2 size, uint32_t seed, sd::Color tint);
// The local box a shape's outline stays inside (soft edges reach about a pixel further).
struct ArtBox {
    sd::Vec2 min, max;
};
// What drawCloud covers: its puffs rise above `size`.
ArtBox cloudBounds(sd::Vec2 size, uint32_t seed);

// ---- the sea and sky of a play (each fills `size`) ----
// The swell at the surface with its crest line and foam flecks, 0.55 deep below y = 0.
void drawWaterSurface(sd::Draw& draw, sd::Vec2 size);
// Light rays reaching down from the surface.
void drawLightRays(sd::Draw& draw, sd::Vec2 size);
// Life in the deep: specks drifting up through the dark and a few fish crossing far off, so a
// steep dive goes through water rather than an empty navy.
void drawDeepWater(sd::Draw& draw, sd::Vec2 size);
// The stars of the high sky.
void drawStars(sd::Draw& draw, sd::Vec2 size);
// A dashed line across `size`, the mark of an altitude.
void drawAltitudeLine(sd::Draw& draw, sd::Vec2 size, sd::Color color);

// ---- the title's dawn ----
// The low sun with its halo, radius about one.
void drawDawnSun(sd::Draw& draw);
// A dawn cloud `w` wide.
void drawDawnCloud(sd::Draw& draw, float w);
ArtBox dawnCloudBounds(float w);
// The sun's path on the water.
void drawSunPath(sd::Draw& draw);
// The wave band at the surface across `size`, standing on y = 0.
void drawDawnWaves(sd::Draw& draw, sd::Vec2 size);
// The dawn waves' crest line: two swells over the water line and its width. Below the lowest
// reach the band is solid water every frame.
constexpr float kDawnSwell = 0.07f, kDawnRipple = 0.04f, kDawnCrestWidth = 0.06f;
constexpr float kDawnWaveReach = kDawnSwell + kDawnRipple + kDawnCrestWidth * 0.5f;

} // namespace worldart
