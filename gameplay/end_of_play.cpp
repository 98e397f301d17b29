// End of a play and its rewards. Placeholder until its owner fills it in: a play that ends
// simply stops where it is.
#include "gameplay/player.hpp"

void Player::timesUp() { gameEnded = true; canCount = false; }
void Player::die() { gameEnded = true; canCount = false; }
void Player::EndGameStatsEvent(const std::string&) {}
void Player::EndOfGameCollectedCoins() {}
void Player::LoadInterstitial() {}
void Player::LoadRewardedVideo() {}
void Player::LoadRewardedVideoTriple() {}
void Player::VideoFinished(AdsManager::VideoResult) {}
void Player::VideoFinishedTriple(AdsManager::VideoResult) {}
void Player::EndOfGameCollectedToGoldCoins() {}
void Player::EndOfGameDOUBLECollectedToGoldCoins() {}
void Player::EndOfGameTRIPLECollectedToGoldCoins() {}
void Player::LoadBanner() {}
void Player::ReturnCamera() {}
