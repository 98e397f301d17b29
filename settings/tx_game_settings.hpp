#pragma once
// The nested tuning records of the game's settings object. Each field's default is the value the
// record holds before a server object fills it; each record declares its server keys, spelled
// like its fields, in the order listed here (GameplaySettings declares upgradeArrows among its
// bools although the field comes last). The game reads the fields and never writes them.
#include "settings/server_object.hpp"

namespace TXGameSettings::GameSettings {

class Time : public ServerObjectBase {
public:
    int32_t timeUpgradeMultiplier = 3;
    float timerInitial = 20000.0f; // milliseconds
    bool timeUpgradeButton = true;
    int32_t timeButtonCap = 24;
    IntList cost;

protected:
    void AddMappings() override;
};

// Spelled so by the game's documents.
class Speeed : public ServerObjectBase {
public:
    int32_t speedUpgradeMultiplier = 15;
    float playerInitialSpeed = 7.5f;
    bool speedUpgradeButton = true;
    int32_t speedButtonCap = 24;
    IntList cost;

protected:
    void AddMappings() override;
};

class Earnings : public ServerObjectBase {
public:
    int32_t goldForBackflip = 10;
    int32_t goldForCoin = 10;
    int32_t goldForMinuteOffline = 2;
    int32_t timeForOfflineScreen = 15; // minutes
    int32_t maxRewardTime = 120;       // minutes
    int32_t earningsUpgradeMultiplier = 100;
    int32_t coinsUpgradeMultiplier = 100;
    int32_t backflipUpgradeMultiplier = 100;
    bool earningsUpgradeButton = true;
    int32_t earningsButtonCap = 24;
    IntList cost;

protected:
    void AddMappings() override;
};

class UpgradeSettings : public ServerObjectBase {
public:
    std::optional<Time> time;
    std::optional<Speeed> speed;
    std::optional<Earnings> earnings;

protected:
    void AddMappings() override;
};

class UpgradeArrows : public ServerObjectBase {
public:
    int32_t upgradePrompt = 3;
    bool upgradeButtonForced = false;

protected:
    void AddMappings() override;
};

class GameplaySettings : public ServerObjectBase {
public:
    float backflipSpeedBoost = 0.95f;
    float perfectAngleSpeedBoost = 1.15f;
    float backflipRotationSpeed = 7.0f;
    float waterRotationSpeed = 7.0f;
    bool countdownTimer = true;
    bool extraHaptics = true;
    bool perfectZoom = false;
    bool perfectAnimatedText = false;
    bool perfectRocketTrail = false;
    bool perfectWaterSplash = false;
    std::optional<UpgradeArrows> upgradeArrows;

protected:
    void AddMappings() override;
};

} // namespace TXGameSettings::GameSettings
