#pragma once
// What the two levels' progression screens share: the challenge panels of the end screen and
// the title screen, and the small icons of the progression screens, drawn from code centred in
// the size they are given. The panels keep the text order the challenge system reads: the
// current panel's first text is the description, then its "Progress" element; the claim panel's
// first text is the description, its second the reward, and it holds the claim button.
#include "engine/core/core.hpp"
#include "engine/render/draw.hpp"

struct ChallengePanels {
    sd::SceneObject* current = nullptr; // newChallengeUI
    sd::SceneObject* claim = nullptr;   // challengeCompletedUI
};

// Both panels centred on `parent`, hidden until the challenge system fills one.
ChallengePanels buildChallengePanels(sd::Scene& scene, sd::SceneObject* parent);

void drawVideoBadge(sd::Draw& d, sd::Vec2 size);
void drawPlayTriangle(sd::Draw& d, sd::Vec2 size);
void drawDownArrow(sd::Draw& d, sd::Vec2 size, sd::Color color);
void drawSpeedIcon(sd::Draw& d, sd::Vec2 half);
void drawClockIcon(sd::Draw& d, sd::Vec2 half);
void drawEarningsIcon(sd::Draw& d, sd::Vec2 half);
void drawTargetIcon(sd::Draw& d, sd::Vec2 size);
void drawTickBadge(sd::Draw& d, sd::Vec2 size);
void drawCross(sd::Draw& d, sd::Vec2 size, sd::Color color);
