// The records' keys, value types, nesting, declaration orders and defaults.
#include "settings/project_game_settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace TXGameSettings::GameSettings;
using Keys = std::vector<std::pair<std::string, FieldKind>>;

namespace {
// Keeps the table's order, so comparing the result finds a missing, extra, retyped or moved key
// alike.
Keys keysOf(const MappingTable& table) {
    Keys out;
    for (const auto& m : table.mappings) out.emplace_back(m.key, m.kind);
    return out;
}
// Short names for the kinds, to keep the expected tables below readable.
constexpr auto I = FieldKind::Int, F = FieldKind::Float, B = FieldKind::Bool, L = FieldKind::IntList,
               R = FieldKind::Record;
} // namespace

TEST(SettingsSchema, EveryRecordDeclaresItsKeysAndTypesInOrder) {
    struct Case {
        const char* record;
        // A reference, not a copy: the tables must outlive the cases.
        const MappingTable& table;
        Keys keys;
    };
    // The record name only labels a failure. The type is spelt Speeed, while its key in
    // UpgradeSettings is "speed".
    const Case cases[] = {
        {"ProjectGameSettings", ServerObjectBase::mappingsOf<ProjectGameSettings>(),
         {{"playsForTripleCollect", I}, {"startsForFreeUpgrade", I}, {"upgradeSettings", R}, {"gameplaySettings", R}}},
        {"UpgradeSettings", ServerObjectBase::mappingsOf<UpgradeSettings>(), {{"time", R}, {"speed", R}, {"earnings", R}}},
        {"Time", ServerObjectBase::mappingsOf<Time>(),
         {{"timeUpgradeMultiplier", I}, {"timerInitial", F}, {"timeUpgradeButton", B}, {"timeButtonCap", I}, {"cost", L}}},
        {"Speeed", ServerObjectBase::mappingsOf<Speeed>(),
         {{"speedUpgradeMultiplier", I}, {"playerInitialSpeed", F}, {"speedUpgradeButton", B}, {"speedButtonCap", I}, {"cost", L}}},
        {"Earnings", ServerObjectBase::mappingsOf<Earnings>(),
         {{"goldForBackflip", I}, {"goldForCoin", I}, {"goldForMinuteOffline", I}, {"timeForOfflineScreen", I},
          {"maxRewardTime", I}, {"earningsUpgradeMultiplier", I}, {"coinsUpgradeMultiplier", I},
          {"backflipUpgradeMultiplier", I}, {"earningsUpgradeButton", B}, {"earningsButtonCap", I}, {"cost", L}}},
        {"GameplaySettings", ServerObjectBase::mappingsOf<GameplaySettings>(),
         {{"backflipSpeedBoost", F}, {"perfectAngleSpeedBoost", F}, {"backflipRotationSpeed", F}, {"waterRotationSpeed", F},
          {"countdownTimer", B}, {"extraHaptics", B}, {"upgradeArrows", R}, {"perfectZoom", B},
          {"perfectAnimatedText", B}, {"perfectRocketTrail", B}, {"perfectWaterSplash", B}}},
        {"UpgradeArrows", ServerObjectBase::mappingsOf<UpgradeArrows>(), {{"upgradePrompt", I}, {"upgradeButtonForced", B}}},
    };
    for (const auto& c : cases) {
        // Vectors compare element by element, so the order of declaration counts as well as the
        // names and kinds.
        EXPECT_EQ(keysOf(c.table), c.keys) << c.record;
        // None of these records may mark a key as uploadable.
        for (const auto& m : c.table.mappings) EXPECT_FALSE(m.uploadable) << c.record << "." << m.key;
    }
}

// Compares addresses, not contents: a nested key must lead to the very table that mappingsOf
// returns for its type, so an equal copy would fail.
TEST(SettingsSchema, NestedKeysPointAtTheRecordTypesTables) {
    const auto& root = ServerObjectBase::mappingsOf<ProjectGameSettings>();
    const auto& upgrades = *root.find("upgradeSettings")->nested;
    EXPECT_EQ(&upgrades, &ServerObjectBase::mappingsOf<UpgradeSettings>());
    EXPECT_EQ(upgrades.find("time")->nested, &ServerObjectBase::mappingsOf<Time>());
    EXPECT_EQ(upgrades.find("speed")->nested, &ServerObjectBase::mappingsOf<Speeed>());
    EXPECT_EQ(upgrades.find("earnings")->nested, &ServerObjectBase::mappingsOf<Earnings>());
    const auto& gameplay = *root.find("gameplaySettings")->nested;
    EXPECT_EQ(&gameplay, &ServerObjectBase::mappingsOf<GameplaySettings>());
    EXPECT_EQ(gameplay.find("upgradeArrows")->nested, &ServerObjectBase::mappingsOf<UpgradeArrows>());
}

// These values matter beyond construction: when a server sends a plain value of the wrong type,
// the default takes its place. A change here therefore changes what such an answer yields.
TEST(SettingsSchema, ConstructorDefaults) {
    ProjectGameSettings root;
    EXPECT_EQ(root.playsForTripleCollect, 2);
    EXPECT_EQ(root.startsForFreeUpgrade, 2);
    // Nested records start out as null, so a newly built object is not complete until something
    // fills them in.
    EXPECT_FALSE(root.upgradeSettings);
    EXPECT_FALSE(root.gameplaySettings);
    EXPECT_FALSE(root.complete());

    Time t;
    EXPECT_EQ(t.timeUpgradeMultiplier, 3);
    EXPECT_FLOAT_EQ(t.timerInitial, 20000.0f);
    EXPECT_TRUE(t.timeUpgradeButton);
    EXPECT_EQ(t.timeButtonCap, 24);
    // The cost list starts as null, which is not the same as an empty list.
    EXPECT_FALSE(t.cost);

    Speeed s;
    EXPECT_EQ(s.speedUpgradeMultiplier, 15);
    EXPECT_FLOAT_EQ(s.playerInitialSpeed, 7.5f);
    EXPECT_TRUE(s.speedUpgradeButton);
    EXPECT_EQ(s.speedButtonCap, 24);
    EXPECT_FALSE(s.cost);

    Earnings e;
    // Compared as one list, so a failure prints all nine numbers. They pair up by position:
    // goldForMinuteOffline is third and 2, maxRewardTime fifth and 120.
    EXPECT_EQ(std::vector<int32_t>({e.goldForBackflip, e.goldForCoin, e.goldForMinuteOffline, e.timeForOfflineScreen,
                                    e.maxRewardTime, e.earningsUpgradeMultiplier, e.coinsUpgradeMultiplier,
                                    e.backflipUpgradeMultiplier, e.earningsButtonCap}),
              std::vector<int32_t>({10, 10, 2, 15, 120, 100, 100, 100, 24}));
    EXPECT_TRUE(e.earningsUpgradeButton);
    EXPECT_FALSE(e.cost);

    GameplaySettings g;
    EXPECT_FLOAT_EQ(g.backflipSpeedBoost, 0.95f);
    EXPECT_FLOAT_EQ(g.perfectAngleSpeedBoost, 1.15f);
    EXPECT_FLOAT_EQ(g.backflipRotationSpeed, 7.0f);
    EXPECT_FLOAT_EQ(g.waterRotationSpeed, 7.0f);
    EXPECT_TRUE(g.countdownTimer);
    EXPECT_TRUE(g.extraHaptics);
    // All four must be false; a failure here does not tell which one was true.
    EXPECT_FALSE(g.perfectZoom || g.perfectAnimatedText || g.perfectRocketTrail || g.perfectWaterSplash);
    EXPECT_FALSE(g.upgradeArrows);

    UpgradeArrows a;
    EXPECT_EQ(a.upgradePrompt, 3);
    EXPECT_FALSE(a.upgradeButtonForced);
}

// This is the order in memory, not the order of the keys: upgradeArrows comes last here, but
// stands between extraHaptics and perfectZoom in the mapping table.
TEST(SettingsSchema, GameplaySettingsDeclaresItsFieldsFloatsThenBoolsThenTheArrows) {
    GameplaySettings g;
    // The distance in bytes from the start of the object to the field.
    auto at = [&g](const void* field) { return static_cast<const char*>(field) - reinterpret_cast<const char*>(&g); };
    // Listed in the expected order, so the offsets must rise from each entry to the next.
    std::vector<std::ptrdiff_t> offsets = {
        at(&g.backflipSpeedBoost), at(&g.perfectAngleSpeedBoost), at(&g.backflipRotationSpeed),
        at(&g.waterRotationSpeed), at(&g.countdownTimer), at(&g.extraHaptics), at(&g.perfectZoom),
        at(&g.perfectAnimatedText), at(&g.perfectRocketTrail), at(&g.perfectWaterSplash), at(&g.upgradeArrows)};
    // Looks for the first neighbours where the left offset is not smaller than the right; reaching
    // the end means the offsets rise strictly. With 8, 16, 12 it would stop at 16.
    EXPECT_EQ(std::adjacent_find(offsets.begin(), offsets.end(), std::greater_equal<>()), offsets.end());
}
