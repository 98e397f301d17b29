/*
 * Binds JSON keys to the fields of the game's tuning records, one AddMappings() per record type,
 * and tests whether a filled settings object holds all its nested parts. ServerObjectBase runs
 * each AddMappings() once per type, and the resulting table then drives filling, completing and
 * the missing-key check. The records form a tree: the root holds the upgrade and gameplay records,
 * which in turn hold the time, speed, earnings and arrows records. Every key here is declared as
 * not uploadable.
 */
#include "settings/project_game_settings.hpp"

namespace TXGameSettings::GameSettings {

void Time::AddMappings() {
    AddMapping<int32_t>("timeUpgradeMultiplier", &Time::timeUpgradeMultiplier, false);
    AddMapping<float>("timerInitial", &Time::timerInitial, false);
    AddMapping<bool>("timeUpgradeButton", &Time::timeUpgradeButton, false);
    AddMapping<int32_t>("timeButtonCap", &Time::timeButtonCap, false);
    // The field is an IntList, a shared pointer to an immutable vector, although the template
    // argument names the plain vector. The key "cost" recurs in three records without clashing,
    // since each type has its own table and reports print the full path, such as
    // "upgradeSettings.time.cost".
    AddMapping<std::vector<int32_t>>("cost", &Time::cost, false);
}

void Speeed::AddMappings() {
    AddMapping<int32_t>("speedUpgradeMultiplier", &Speeed::speedUpgradeMultiplier, false);
    AddMapping<float>("playerInitialSpeed", &Speeed::playerInitialSpeed, false);
    AddMapping<bool>("speedUpgradeButton", &Speeed::speedUpgradeButton, false);
    AddMapping<int32_t>("speedButtonCap", &Speeed::speedButtonCap, false);
    AddMapping<std::vector<int32_t>>("cost", &Speeed::cost, false);
}

void Earnings::AddMappings() {
    AddMapping<int32_t>("goldForBackflip", &Earnings::goldForBackflip, false);
    AddMapping<int32_t>("goldForCoin", &Earnings::goldForCoin, false);
    AddMapping<int32_t>("goldForMinuteOffline", &Earnings::goldForMinuteOffline, false);
    AddMapping<int32_t>("timeForOfflineScreen", &Earnings::timeForOfflineScreen, false);
    AddMapping<int32_t>("maxRewardTime", &Earnings::maxRewardTime, false);
    AddMapping<int32_t>("earningsUpgradeMultiplier", &Earnings::earningsUpgradeMultiplier, false);
    AddMapping<int32_t>("coinsUpgradeMultiplier", &Earnings::coinsUpgradeMultiplier, false);
    AddMapping<int32_t>("backflipUpgradeMultiplier", &Earnings::backflipUpgradeMultiplier, false);
    AddMapping<bool>("earningsUpgradeButton", &Earnings::earningsUpgradeButton, false);
    AddMapping<int32_t>("earningsButtonCap", &Earnings::earningsButtonCap, false);
    AddMapping<std::vector<int32_t>>("cost", &Earnings::cost, false);
}

void UpgradeSettings::AddMappings() {
    // Declaring a record field builds that record's table on the spot, so the mapping can point to
    // it for nested walks.
    AddMapping<Time>("time", &UpgradeSettings::time, false);
    AddMapping<Speeed>("speed", &UpgradeSettings::speed, false);
    AddMapping<Earnings>("earnings", &UpgradeSettings::earnings, false);
}

void UpgradeArrows::AddMappings() {
    AddMapping<int32_t>("upgradePrompt", &UpgradeArrows::upgradePrompt, false);
    AddMapping<bool>("upgradeButtonForced", &UpgradeArrows::upgradeButtonForced, false);
}

void GameplaySettings::AddMappings() {
    AddMapping<float>("backflipSpeedBoost", &GameplaySettings::backflipSpeedBoost, false);
    AddMapping<float>("perfectAngleSpeedBoost", &GameplaySettings::perfectAngleSpeedBoost, false);
    AddMapping<float>("backflipRotationSpeed", &GameplaySettings::backflipRotationSpeed, false);
    AddMapping<float>("waterRotationSpeed", &GameplaySettings::waterRotationSpeed, false);
    AddMapping<bool>("countdownTimer", &GameplaySettings::countdownTimer, false);
    AddMapping<bool>("extraHaptics", &GameplaySettings::extraHaptics, false);
    AddMapping<UpgradeArrows>("upgradeArrows", &GameplaySettings::upgradeArrows, false);
    AddMapping<bool>("perfectZoom", &GameplaySettings::perfectZoom, false);
    AddMapping<bool>("perfectAnimatedText", &GameplaySettings::perfectAnimatedText, false);
    AddMapping<bool>("perfectRocketTrail", &GameplaySettings::perfectRocketTrail, false);
    AddMapping<bool>("perfectWaterSplash", &GameplaySettings::perfectWaterSplash, false);
}

} // namespace TXGameSettings::GameSettings

void ProjectGameSettings::AddMappings() {
    // The base goes first so that its keys head the table; as the first declaration of a key wins,
    // a base key would also prevail over the same key declared below.
    GameSettings::AddMappings();
    AddMapping<int32_t>("playsForTripleCollect", &ProjectGameSettings::playsForTripleCollect, false);
    AddMapping<int32_t>("startsForFreeUpgrade", &ProjectGameSettings::startsForFreeUpgrade, false);
    AddMapping<TXGameSettings::GameSettings::UpgradeSettings>("upgradeSettings", &ProjectGameSettings::upgradeSettings, false);
    AddMapping<TXGameSettings::GameSettings::GameplaySettings>("gameplaySettings", &ProjectGameSettings::gameplaySettings, false);
}

// Checks presence only, not numbers or list lengths: an empty cost list passes, a null one does
// not.
bool ProjectGameSettings::complete() const {
    // These tests must come before the dereferences below, because reading through an empty
    // optional is undefined behaviour.
    if (!upgradeSettings || !gameplaySettings || !gameplaySettings->upgradeArrows) return false;
    const auto& u = *upgradeSettings;
    return u.time && u.time->cost && u.speed && u.speed->cost && u.earnings && u.earnings->cost;
}
