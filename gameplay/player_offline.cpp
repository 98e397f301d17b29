// The offline-earnings check. Placeholder until its owner fills it in.
#include "gameplay/player.hpp"

void Player::checkLastOpenTime() {}
