// The local settings asset: the shipped one is complete and sound; a damaged one is refused
// with a message naming the file and the fault.
#include "settings_fixture.hpp"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace settings_test;

// Walks the JSON along the mapping tables instead of a handwritten key list, so a newly mapped
// field is demanded of the asset without touching this test. A null counts as missing, just like
// an absent key.
TEST(SettingsAsset, TheShippedAssetHoldsEveryKeyOfEveryRecord) {
    json asset = shippedAssetJson();
    ASSERT_TRUE(asset.contains("gameSettings"));
    std::vector<std::string> missing;
    // Takes itself as a parameter because a lambda cannot name itself to recurse. ASSERT_TRUE
    // returns from the current call only, so a record that is no object ends that level while the
    // caller goes on with its next key.
    auto walk = [&missing](auto& self, const json& object, const MappingTable& table, const std::string& path) -> void {
        for (const auto& m : table.mappings) {
            if (!object.contains(m.key) || object[m.key].is_null()) {
                missing.push_back(path + m.key);
            } else if (m.kind == FieldKind::Record) {
                ASSERT_TRUE(object[m.key].is_object()) << path + m.key;
                self(self, object[m.key], *m.nested, path + m.key + ".");
            }
        }
    };
    walk(walk, asset["gameSettings"], ServerObjectBase::mappingsOf<ProjectGameSettings>(), "");
    EXPECT_EQ(missing, std::vector<std::string>{});

    auto loaded = ProjectGameSettingsScriptable::load(shippedSettingsPath());
    EXPECT_TRUE(loaded->gameSettings.complete());
}

TEST(SettingsAsset, TheShippedPricesClimbFromWithinReachOfTheFirstPlays) {
    auto asset = ProjectGameSettingsScriptable::load(shippedSettingsPath());
    const auto& u = *asset->gameSettings.upgradeSettings;
    struct Entry {
        const char* name;
        const IntList& cost;
        int32_t cap;
    };
    // Each entry refers to a list inside the loaded asset, which therefore has to stay alive
    // through the loop.
    for (const Entry& e : {Entry{"time", u.time->cost, u.time->timeButtonCap},
                           Entry{"speed", u.speed->cost, u.speed->speedButtonCap},
                           Entry{"earnings", u.earnings->cost, u.earnings->earningsButtonCap}}) {
        const auto& cost = *e.cost;
        // A price for every level below the cap, so "MAX" comes from the cap, not a short list.
        EXPECT_EQ(cost.size(), size_t(e.cap)) << e.name;
        // A first play pays some 150 to 250 gold: the first step takes one to three plays.
        EXPECT_GE(cost.front(), 100) << e.name;
        // At the low end of 150 gold a play, 450 is reached in exactly three plays.
        EXPECT_LE(cost.front(), 450) << e.name;
        // Strictly rising: two equal neighbouring prices fail as well. It starts at 1 because each
        // price is compared with the one before it.
        for (size_t i = 1; i < cost.size(); ++i) EXPECT_GT(cost[i], cost[i - 1]) << e.name << " level " << i;
    }
}

TEST(SettingsAsset, ADamagedAssetIsRefusedNamingTheFileAndTheFault) {
    TempDir dir;
    // Begins from a fresh copy of the shipped asset each time, so a case carries only the one
    // change its edit makes.
    auto edited = [](auto&& edit) {
        json asset = shippedAssetJson();
        edit(asset["gameSettings"]);
        return asset.dump();
    };
    struct Case {
        const char* name;
        std::optional<std::string> text; // nullopt: no file at all
        std::string fault;
    };
    // The last cases show how faults are addressed: keys by their dotted path below gameSettings,
    // and a list as a whole. Changing only element 3 of the speed prices to 1e12 is reported as
    // "upgradeSettings.speed.cost (got array)", without an index.
    const Case cases[] = {
        {"missing", std::nullopt, "cannot be read (No such file or directory)"},
        {"not-json", std::string("{\"gameSettings\": {"), "is not valid JSON"},
        {"array", std::string("[1, 2]"), "is not a JSON object"},
        {"beyond-a-double", std::string("{\"gameSettings\": {\"startsForFreeUpgrade\": 1e400}}"),
         "is not valid JSON ([json.exception.out_of_range.406] number overflow parsing '1e400')"},
        {"no-root", std::string("{\"settings\": {}}"), "has no \"gameSettings\" object"},
        {"no-cost", edited([](json& g) { g["upgradeSettings"]["time"].erase("cost"); }),
         "missing keys in gameSettings: upgradeSettings.time.cost"},
        {"null-record", edited([](json& g) { g["gameplaySettings"]["upgradeArrows"] = nullptr; }),
         "missing keys in gameSettings: gameplaySettings.upgradeArrows"},
        {"text-for-bool", edited([](json& g) { g["gameplaySettings"]["countdownTimer"] = "yes"; }),
         "unsuitable values in gameSettings: gameplaySettings.countdownTimer (got string)"},
        {"huge-price", edited([](json& g) { g["upgradeSettings"]["speed"]["cost"][3] = 1e12; }),
         "unsuitable values in gameSettings: upgradeSettings.speed.cost (got array)"},
    };
    for (const auto& c : cases) {
        std::string path = dir.file(std::string(c.name) + ".json");
        // The "missing" case writes nothing, so its path in the new directory leads to no file.
        if (c.text) writeFile(path, *c.text);
        try {
            ProjectGameSettingsScriptable::load(path);
            // Reached only when load() returns normally; without it an accepted asset would pass
            // unnoticed. It does not end the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const SettingsAssetError& e) {
            std::string message = e.what();
            // The full path must appear in quotes, not just the file's name.
            EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
            EXPECT_NE(message.find(c.fault), std::string::npos) << message;
        }
    }
}

// An empty option selects the default below the assets directory. A non-empty one is used as it
// stands and is not joined to that directory.
TEST(SettingsAsset, TheSettingsOptionNamesAnotherAsset) {
    EXPECT_EQ(ProjectGameSettingsScriptable::assetPath("/game/assets", ""), "/game/assets/settings/game_settings.json");
    EXPECT_EQ(ProjectGameSettingsScriptable::assetPath("/game/assets", "/tmp/tuning.json"), "/tmp/tuning.json");
}
