#pragma once
// ProjectGameSettings: the game's settings object, the services' GameSettings extended with the
// game's tuning records. Built once, from the local settings asset or a server answer, and never
// changed after; an update replaces the whole object. Every object the services hand to the game
// carries all nested records and the three cost lists.
#include "settings/game_settings.hpp"
#include "settings/tx_game_settings.hpp"

class ProjectGameSettings : public GameSettings {
public:
    int32_t playsForTripleCollect = 2;
    int32_t startsForFreeUpgrade = 2;
    std::optional<TXGameSettings::GameSettings::UpgradeSettings> upgradeSettings;
    std::optional<TXGameSettings::GameSettings::GameplaySettings> gameplaySettings;

    // True when every nested record and cost list is present (what the game's readers assume).
    bool complete() const;

protected:
    void AddMappings() override;
};
