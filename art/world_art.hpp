#pragma once
// Art of the world's objects, drawn from code in each sprite's own frame (world units, centred
// on the object, y up): drones with four rotors and a blinking light, side-view airplanes, wave
// crests for the wave tiles and layered clouds (the coins are art/icons.hpp's turning coin).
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
// A soft cloud filling `size`; `seed` picks its shape; `tint` sets colour and opacity.
void drawCloud(sd::Draw& draw, sd::Vec2 size, uint32_t seed, sd::Color tint);

} // namespace worldart
