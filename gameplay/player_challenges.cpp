// The per-frame challenge hook. Placeholder until its owner fills it in.
#include "gameplay/player.hpp"

void Player::checkChallenges() {}
