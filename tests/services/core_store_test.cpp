// The services' own store: play counts and the player id across restarts, damage and atomic writes.
#include "engine/core/log.hpp"
#include "services/core/play_stats.hpp"
#include "services/core/services_store.hpp"
#include "services/server/server_manager.hpp"
#include "support/services_test_doubles.hpp"
#include "settings/game_settings.hpp"
#include "settings/server_object_factory.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {
struct StoreTest : ::testing::Test {
    TempDir dir;
    std::string storePath() const { return dir.file(ServicesStore::kFileName); }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // store opens it.
    void writeStore(const std::string& text) { std::ofstream(storePath(), std::ios::binary) << text; }
    // Each call opens a new store on the folder, which stands for a restart. The null last
    // argument means there is no game record to register.
    std::unique_ptr<ServerManager> server(const std::string& folder) {
        return std::make_unique<ServerManager>(nlohmann::json::object(), std::make_shared<ServicesStore>(folder), nullptr);
    }
    // Registrations are static and would otherwise carry over into the next test.
    void TearDown() override { ServerObjectFactory::clear(); }
};

// A type of its own, so dynamic_cast can tell the game's record from the one the services
// register.
struct ProbeRecord : GameSettings {
    void AddMappings() override {}
};
} // namespace

TEST_F(StoreTest, RecordedPlaysSurviveARestart) {
    {
        PlayStats stats(std::make_shared<ServicesStore>(dir.path));
        stats.RecordANewPlay();
        stats.RecordANewPlay();
        stats.RecordANewPlay();
    }
    PlayStats again(std::make_shared<ServicesStore>(dir.path));
    EXPECT_EQ(again.playsRecorded(), 3);
}

TEST_F(StoreTest, WritesLeaveOneCompleteFileAndNoTemporary) {
    ServicesStore store(dir.path);
    store.setInt("plays_recorded", 7);
    store.setString("player_id", "x");
    // Checked while the store is still open: each set has to finish its write, not leave it for
    // the destructor.
    EXPECT_FALSE(std::filesystem::exists(storePath() + ".tmp"));
    std::ifstream in(storePath());
    nlohmann::json saved = nlohmann::json::parse(in);
    EXPECT_EQ(saved["plays_recorded"], 7);
    EXPECT_EQ(saved["player_id"], "x");
}

TEST_F(StoreTest, ADamagedStoreIsMovedAsideWithOneLineAndTheServicesStartFromEmpty) {
    // Cut off in the middle of a key. The count of 4 before the cut is readable, yet nothing is
    // salvaged and it reads as 0.
    writeStore("{\"plays_recorded\": 4, \"player_");
    sd::LogCapture log;
    ServicesStore store(dir.path);
    EXPECT_EQ(store.getInt("plays_recorded", 0), 0);
    EXPECT_EQ(log.count("is damaged"), 1);
    int aside = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir.path))
        if (entry.path().filename().string().rfind("services_store.json.damaged-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);
    store.setInt("plays_recorded", 1);
    // A second store reads the value back, so saving works again after the damaged file was moved.
    EXPECT_EQ(ServicesStore(dir.path).getInt("plays_recorded", 0), 1);
}

TEST_F(StoreTest, ADeeplyNestedStoreIsDamageAndSavingAfterwardsWorks) {
    const int levels = 100000;
    // Well-formed JSON, but nested deeply enough that code recursing once per level could run out
    // of stack; it has to be refused as damage instead.
    writeStore("{\"plays_recorded\": 4, \"x\": " + std::string(levels, '[') + std::string(levels, ']') + "}");
    for (int round = 0; round < 2; ++round) {
        sd::LogCapture log;
        ServicesStore store(dir.path);
        // Round 0 meets the nested file, reads 0 and logs one line. It then saves 5, which round 1
        // reads without any line.
        EXPECT_EQ(store.getInt("plays_recorded", 0), round == 0 ? 0 : 5);
        EXPECT_EQ(log.lines().size(), round == 0 ? 1u : 0u);
        if (round == 0) {
            EXPECT_NE(log.lines()[0].find(storePath()), std::string::npos) << log.lines()[0];
        }
        store.setInt("plays_recorded", 5);
    }
}

TEST_F(StoreTest, AWrongOrNegativeCountReadsAsZero) {
    writeStore(R"({"plays_recorded": "many"})");
    EXPECT_EQ(PlayStats(std::make_shared<ServicesStore>(dir.path)).playsRecorded(), 0);
    writeStore(R"({"plays_recorded": -5})");
    EXPECT_EQ(PlayStats(std::make_shared<ServicesStore>(dir.path)).playsRecorded(), 0);
}

TEST_F(StoreTest, ThePlayerIdIsMadeOnceAndKeptAcrossRestarts) {
    std::string id = server(dir.path)->getPlayerID();
    EXPECT_TRUE(ServerManager::isPlayerId(id)) << id;
    // The first server is gone by now, so the id can only come from the file.
    EXPECT_EQ(server(dir.path)->getPlayerID(), id);
    TempDir otherInstall;
    EXPECT_NE(server(otherInstall.path)->getPlayerID(), id);
}

TEST_F(StoreTest, AMalformedStoredPlayerIdIsReplacedWithALine) {
    // The doubled backslash leaves an escape in the JSON, so the file parses and the id holds a
    // real line break. That reaches the check of the id, not the handling of a damaged store.
    writeStore("{\"player_id\": \"abc\\nBcc: someone\"}");
    sd::LogCapture log;
    std::string id = server(dir.path)->getPlayerID();
    EXPECT_TRUE(ServerManager::isPlayerId(id));
    EXPECT_EQ(log.count("player id is malformed"), 1);
    // The replacement was saved too: the next start reads it and does not make another.
    EXPECT_EQ(server(dir.path)->getPlayerID(), id);
}

TEST_F(StoreTest, TheGameRegistersItsRecordBeforeTheServicesRegisterTheirOwn) {
    std::vector<std::string> order;
    ServerManager withGame(nlohmann::json::object(), std::make_shared<ServicesStore>(dir.path), [&] {
        // Noted inside the callback: "free" shows the services had not registered yet, and a
        // single entry shows the callback ran once.
        order.push_back(ServerObjectFactory::isRegistered("game") ? "taken" : "free");
        ServerObjectFactory::RegisterType<ProbeRecord>("game");
    });
    EXPECT_EQ(order, std::vector<std::string>{"free"});
    // Looked up after the constructor has finished, so the services' own registration did not
    // replace the game's.
    EXPECT_NE(dynamic_cast<ProbeRecord*>(ServerObjectFactory::create("game").get()), nullptr);

    ServerObjectFactory::clear();
    // The manager is destroyed at once, but its registration stays in the static factory. With no
    // callback, "game" now gives a GameSettings that is not a ProbeRecord.
    server(dir.path);
    auto bare = ServerObjectFactory::create("game");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(dynamic_cast<ProbeRecord*>(bare.get()), nullptr);
    EXPECT_NE(dynamic_cast<GameSettings*>(bare.get()), nullptr);
}
