// The wallet: clamping, saturation, storing with a flush, the single live instance, reloads and a
// damaged stored balance.
#include "progression/gold_system.hpp"
#include "progression/saved_keys.hpp"
#include "support/temp_dir.hpp"

#include "engine/core/core.hpp"
#include "engine/platform/prefs_store.hpp"
#include "engine/ui/ui_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

namespace {

// A scene with one wallet and its text, over a store on disk (so flushes can be seen).
struct WalletScene : ::testing::Test {
    TempDir folder;
    sd::Engine engine;
    sd::PrefsStore* store = nullptr;
    int walletsPerScene = 1;

    void SetUp() override {
        store = engine.addSystem<sd::PrefsStore>(folder.path);
        engine.registerScene(0, "wallet", [this](sd::Scene& scene) {
            for (int i = 0; i < walletsPerScene; ++i) {
                auto* o = scene.createObject("Gold" + std::to_string(i));
                auto* text = o->addComponent<sd::UIText>();
                text->setText("unset");
                o->addComponent<GoldSystem>()->goldText = text;
            }
        });
    }
    void load() {
        engine.loadSceneImmediately(0);
        engine.frame();
    }
    GoldSystem& wallet() { return *GoldSystem::instance; }
    std::string shown() { return wallet().goldText->text(); }
};

TEST_F(WalletScene, StartsAtZeroWithNoStoredBalance) {
    load();
    ASSERT_TRUE(GoldSystem::instance);
    EXPECT_EQ(wallet().getGold(), 0);
    EXPECT_EQ(shown(), "0");
}

TEST_F(WalletScene, ChangesClampSaturateStoreAndShowPlainDigits) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        int32_t start, change, expected;
    } cases[] = {
        {30, -50, 0},          // a purchase beyond the balance leaves 0
        {1234, 0, 1234},       // no change still stores
        {1234, 66, 1300},
        {5, -5, 0},
        {kMax - 5, 10, kMax},  // saturates instead of wrapping to a negative balance
        {kMax, kMax, kMax},
        {10, kMin, 0},
        {1000000, 234567, 1234567}, // no grouping separator
    };
    for (const auto& c : cases) {
        SavedKeys::GoldAmount.set(c.start);
        load();
        wallet().changeGold(c.change);
        EXPECT_EQ(wallet().getGold(), c.expected) << c.start << " + " << c.change;
        EXPECT_EQ(SavedKeys::GoldAmount.get(), c.expected);
        EXPECT_EQ(shown(), std::to_string(c.expected));
        EXPECT_FALSE(store->hasPendingChanges()) << "every change is flushed";
    }
}

TEST_F(WalletScene, ZeroChangeStillStoresFlushesAndRefreshes) {
    SavedKeys::GoldAmount.set(77);
    load();
    store->deleteKey("GoldAmount"); // as after a store reset during start-up
    wallet().goldText->setText("stale");
    wallet().changeGold(0);
    EXPECT_TRUE(store->hasKey("GoldAmount"));
    EXPECT_EQ(SavedKeys::GoldAmount.get(), 77);
    EXPECT_FALSE(store->hasPendingChanges());
    EXPECT_EQ(shown(), "77");
}

TEST_F(WalletScene, SecondWalletDestroysItsOwnObjectAndLeavesTheBalance) {
    walletsPerScene = 2;
    SavedKeys::GoldAmount.set(40);
    load();
    EXPECT_EQ(engine.scene()->find("Gold0"), &GoldSystem::instance->object());
    EXPECT_EQ(engine.scene()->find("Gold1"), nullptr);
    wallet().changeGold(2);
    EXPECT_EQ(SavedKeys::GoldAmount.get(), 42);
}

TEST_F(WalletScene, ReloadedWalletReadsWhatWasCreditedJustBefore) {
    load();
    wallet().changeGold(120);
    engine.loadScene(0);
    wallet().changeGold(-20); // still the old scene's wallet until the load runs
    engine.frame();
    EXPECT_EQ(wallet().getGold(), 100);
    EXPECT_EQ(shown(), "100");

    // And from disk: a new store over the same folder sees the flushed balance.
    sd::PrefsStore reopened(folder.path);
    EXPECT_EQ(reopened.getInt("GoldAmount", -1), 100);
}

TEST_F(WalletScene, NegativeStoredBalanceReadsAsZeroWithOneLine) {
    SavedKeys::GoldAmount.set(-500);
    sd::LogCapture log;
    load();
    EXPECT_EQ(wallet().getGold(), 0);
    EXPECT_EQ(shown(), "0");
    EXPECT_EQ(log.count("GoldAmount"), 1);
    wallet().changeGold(10);
    EXPECT_EQ(SavedKeys::GoldAmount.get(), 10);
}

} // namespace
