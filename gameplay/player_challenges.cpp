// The challenge hook: early in every frame the play's figure for the current challenge's kind
// becomes its progress, and the kinds that add up over plays keep their total in the store.
#include "gameplay/player.hpp"

#include "progression/challenge_system.hpp"
#include "progression/saved_keys.hpp"

#include <cmath>
#include <limits>

namespace {

// Whole part toward zero, kept inside 32 bits (a float past the range would be undefined).
int32_t wholePart(float value) {
    if (!(value == value)) return 0; // NaN
    double t = std::trunc(double(value));
    if (t >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (t <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(t);
}

} // namespace

void Player::checkChallenges() {
    ChallengeSystem* system = ChallengeSystem::instance.get();
    Challenge* challenge = system ? system->currentChallenge : nullptr;
    if (!challenge) return;
    if (gameEndedScreen && gameEndedScreen->activeInHierarchy()) return;
    int32_t fed = 0;
    switch (challenge->getChallengeType()) {
    case ChallengeType::REACH: fed = wholePart(maxHeigth); break;
    case ChallengeType::SPEED: fed = speed != 0 ? wholePart((speed + acc) / speed) : 0; break;
    case ChallengeType::TOTAL_ALTITUDE: fed = wholePart(totalHeigth); break;
    case ChallengeType::BACKFLIPS: fed = lastSpins; break;
    case ChallengeType::TOTAL_BACKFLIPS: fed = totalSpins; break;
    case ChallengeType::LATERAL_MOVEMENT: fed = wholePart(lateralMovement); break;
    case ChallengeType::LATERAL_MOVEMENT_UNDERWATER: fed = wholePart(lateralMovementUnderwater); break;
    case ChallengeType::HIT_DRONES: fed = dronesHit; break;
    case ChallengeType::PERFECT_DIVE: fed = totalPerfectDives; break;
    case ChallengeType::REACH_MILESTONE: return; // fed by nothing
    }
    challenge->setCurrentAmount(fed);
    if (const IntKey* total = runningTotalKey(challenge->getChallengeType())) total->set(fed);
}
