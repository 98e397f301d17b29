// Water-entry judgement, backflips, coins and drones. Placeholder until its owner fills it in:
// no entry crashes and tricks pay nothing.
#include "gameplay/player.hpp"

bool Player::checkAngle() { return false; }
void Player::checkRotation() {}
void Player::checkTutorialAngle() {}
void Player::showTrickFeedback(const std::string&, sd::UIText*, sd::Color) {}
void Player::AnimateCoin() {}
void Player::startBackflipMeasurement() {}
void Player::stepBackflipMeasurement() {}
void Player::onTriggerEnter(const sd::ContactReport&) {}
void Player::onCollisionEnter(const sd::ContactReport&) {}
