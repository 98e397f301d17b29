#pragma once
// The challenge rotation the game ships: one record per order 0 to N - 1, each kind with targets
// and rewards that grow per level. Both scenes set up their ChallengeSystem with this list, so
// the title screen and the game speak of the same challenge. REACH_MILESTONE receives no progress
// and would never complete with a positive target, so it is not part of the rotation.
#include "progression/challenge.hpp"

#include <vector>

// One record: its kind, its place in the rotation, and the target and reward of each level.
Challenge challengeRecord(ChallengeType type, int32_t order, std::vector<int32_t> targets,
                          std::vector<int32_t> rewards);

std::vector<Challenge> shippedChallengeRecords();
