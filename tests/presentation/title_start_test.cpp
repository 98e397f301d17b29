// The title: the start button hidden until the app-events SDK has started and then faded in,
// shown at once when the title comes back in the same run, activations on wake and resume, the
// first press recorded once, the button sound and the load of the game scene; the wallet.
#include "levels/title_level.hpp"
#include "presentation/start_button.hpp"
#include "presentation/title_screen.hpp"
#include "progression/gold_system.hpp"
#include "progression/saved_keys.hpp"
#include "services/analytics/analytics_pipeline.hpp"
#include "services/varosh.hpp"
#include "support/json_lines.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_tap.hpp"

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_recorder.hpp"
#include "engine/core/core.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/prefs_store.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/ui.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs the real title level against a test platform, an in-memory store and an analytics pipeline
// that writes to a file in a temporary folder. SetUp builds the engine, its systems and the
// pipeline, then installs the pipeline as the analytics service and registers the two scenes, so a
// test only has to load the title and run frames. Results are read back from the button's colour,
// the audio recorder, the store and the events file. A test that seeds the store does so before
// loading.
constexpr int kTitle = 0, kGame = 1;

class TitleScene : public ::testing::Test {
protected:
    // Declared before the engine and the pipeline, so the platform and the folder are destroyed
    // after them: members go in reverse order.
    sd::TestPlatform platform;
    TempDir folder;
    std::unique_ptr<sd::Engine> engine;
    std::unique_ptr<AnalyticsPipeline> pipeline;
    std::unique_ptr<sd::AudioRecorder> ear;
    std::string out;

    void SetUp() override {
        engine = std::make_unique<sd::Engine>();
        engine->addSystem<sd::PrefsStore>(sd::PrefsStore::MemoryOnly{});
        engine->addSystem<sd::TweenManager>();
        ear = std::make_unique<sd::AudioRecorder>(*engine->addSystem<sd::AudioSystem>());
        out = folder.path + "/events.jsonl";
        ServiceContext ctx;
        ctx.engine = engine.get();
        ctx.dataDir = folder.path;
        ctx.config = {{"analytics", {{"appEvents", {{"appId", "title-test"}}}}}};
        ctx.options.analyticsOut = out;
        pipeline = std::make_unique<AnalyticsPipeline>(ctx);
        // The empty deleter leaves ownership with `pipeline`. A shared_ptr with the default
        // deleter would delete the same object a second time.
        Varosh::Analytics.install(std::shared_ptr<AnalyticsService>(pipeline.get(), [](AnalyticsService*) {}));
        engine->registerScene(kTitle, "Title", [](sd::Scene& scene) { buildTitleLevel(scene); });
        engine->registerScene(kGame, "Game", [](sd::Scene& scene) { scene.createObject("GameStandIn"); });
    }
    void TearDown() override {
        // The recorder is built on the engine's audio system, so it has to go before the engine
        // does.
        ear.reset();
        engine.reset();
        pipeline.reset();
        Varosh::reset();
    }

    void loadTitle() {
        engine->loadSceneImmediately(kTitle);
        engine->frame();
    }
    float buttonAlpha() {
        // Searches inactive objects too, so the alpha can be read whether or not the button is
        // active. pressStart uses find instead and stops when that returns nothing.
        auto* o = engine->scene()->findIncludingInactive("StartButton");
        return o->getComponent<sd::UIImage>()->color().a;
    }
    void pressStart() {
        sd::SceneObject* start = engine->scene()->find("StartButton");
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(tapUi(*engine, *start));
    }
    // App events written so far, by name.
    std::vector<std::string> appEvents() {
        std::vector<std::string> names;
        // The file is read again on each call, so a count covers what has been written up to that
        // moment, across scene loads in the same test.
        for (auto& j : readJsonLines(out))
            if (j["kind"] == "app_event") names.push_back(j["event"]);
        return names;
    }
    int count(const std::string& name) {
        auto all = appEvents();
        return int(std::count(all.begin(), all.end(), name));
    }
};

TEST_F(TitleScene, FirstLaunchFadesTheButtonInOnceTheSdkHasStarted) {
    engine->loadSceneImmediately(kTitle);
    EXPECT_FLOAT_EQ(buttonAlpha(), 0) << "invisible from the moment it wakes";
    // After 31 frames the fade must be under way, and after 63 in all it must be finished. The
    // bounds are loose because the test fixes no exact curve.
    engine->runFrames(31);
    EXPECT_GT(buttonAlpha(), 0.1f);
    EXPECT_LT(buttonAlpha(), 0.99f);
    engine->runFrames(32);
    EXPECT_FLOAT_EQ(buttonAlpha(), 1);
    EXPECT_EQ(count("app_activated"), 1);
}

TEST_F(TitleScene, BackAtTheTitleTheButtonShowsAtOnceWithOneMoreActivation) {
    loadTitle();
    engine->runFrames(5);
    // loadScene takes effect in the next frame, which is also the first frame of the new title.
    // Full alpha there means no fade was started again.
    engine->loadScene(kTitle);
    engine->frame();
    EXPECT_FLOAT_EQ(buttonAlpha(), 1);
    EXPECT_EQ(count("app_activated"), 2);
}

TEST_F(TitleScene, ResumingReportsAnotherActivation) {
    loadTitle();
    engine->runFrames(3);
    engine->setAppPaused(true);
    engine->frame();
    EXPECT_EQ(count("app_activated"), 1) << "nothing on pause";
    engine->setAppPaused(false);
    engine->frame();
    EXPECT_EQ(count("app_activated"), 2);
}

TEST_F(TitleScene, FirstPressIsRecordedOnceAndEveryPressStartsTheGame) {
    // Both rounds share one engine and so one store. The second press finds startPressed already
    // 1, which is why the events file holds a single record at the end.
    for (int run = 0; run < 2; ++run) {
        loadTitle();
        engine->runFrames(65);
        // Forgets earlier sounds, so that lastPlay can only find the one from this round's press.
        ear->clear();
        pressStart();
        engine->frame();
        EXPECT_EQ(engine->scene()->buildIndex(), kGame) << "run " << run;
        ASSERT_NE(ear->lastPlay("ButtonPress"), nullptr);
        EXPECT_FLOAT_EQ(ear->lastPlay("ButtonPress")->pitch, 1);
        EXPECT_EQ(SavedKeys::startPressed.get(), 1);
    }
    EXPECT_EQ(count("startPressed"), 1) << "once per installation";
}

TEST_F(TitleScene, HoldsAWalletShowingTheStoredBalance) {
    // Stored before the load, because the wallet takes its balance from the store when its scene
    // starts.
    SavedKeys::GoldAmount.set(1234);
    loadTitle();
    ASSERT_TRUE(GoldSystem::instance);
    EXPECT_EQ(GoldSystem::instance->getGold(), 1234);
    EXPECT_EQ(GoldSystem::instance->goldText->text(), "1234");
}

} // namespace
