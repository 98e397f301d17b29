#pragma once
// What the two levels' progression screens share: the challenge panels of the end screen and
// the title screen (their icons are art/icons.hpp's). The panels keep the text order the challenge system reads: the
// current panel's first text is the description, then its "Progress" element; the claim panel's
// first text is the description, its second the reward, and it holds the claim button.
#include "engine/core/core.hpp"

struct ChallengePanels {
    sd::SceneObject* current = nullptr; // newChallengeUI
    sd::SceneObject* claim = nullptr;   // challengeCompletedUI
};

// Both panels centred on `parent`, hidden until the challenge system fills one.
ChallengePanels buildChallengePanels(sd::Scene& scene, sd::SceneObject* parent);
