#pragma once
// Flourishes drawn over the canvas on a good moment: the gold rays behind a perfect's words and
// the end screen's confetti. Both read the unscaled clock, so a slowed play does not slow them.
#include "engine/render/draw.hpp"

namespace art {

// A turning burst of gold rays filling `size`, as strong as `alpha` (the words' own).
void drawRays(sd::Draw& draw, sd::Vec2 size, float alpha);
// Paper bits falling over `size`.
void drawConfetti(sd::Draw& draw, sd::Vec2 size);

} // namespace art
