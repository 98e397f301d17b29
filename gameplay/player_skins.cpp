// Skins of the craft. Placeholder until its owner fills it in.
#include "gameplay/player.hpp"

void Player::changeSkin(int) {}
void Player::SkinUnlockedEvent(int) {}
void Player::OpenSkins() {}
void Player::CloseSkins() {}
