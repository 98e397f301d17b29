// The app-events SDK and the game-analytics start as the game calls them: what lands in the
// out file under which kind, and when the initialisation completes.
#include "engine/core/core.hpp"
#include "services/analytics/analytics_pipeline.hpp"
#include "services/app_events/app_events.hpp"
#include "services/app_events/game_analytics_sdk.hpp"
#include "support/json_lines.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Asks for initialisation from start() and notes the frame of the request and of the completion.
// The first frame counts as 1, so a 0 means it has not happened yet.
struct InitProbe : sd::Behaviour<InitProbe> {
    uint64_t initFrame = 0, completedFrame = 0;
    bool initialisedInCompletion = false;
    void start() override {
        initFrame = sd::Time::frameCount();
        // The completion writes through this, so the probe must still be alive on the later frame;
        // its scene belongs to the fixture's engine, which outlives the test body.
        AppEvents::init([this] {
            completedFrame = sd::Time::frameCount();
            // Read inside the completion, to show that the state is already set when the callback
            // runs and not just afterwards.
            initialisedInCompletion = AppEvents::isInitialized();
            if (initialisedInCompletion) AppEvents::activateApp();
        });
    }
};

struct AppEventsTest : ::testing::Test {
    // Declared before ctx, which keeps a pointer to it, and so destroyed after it.
    sd::Engine engine;
    TempDir folder;
    const fs::path dir = folder.path;
    ServiceContext ctx;

    void SetUp() override {
        ctx.engine = &engine;
        ctx.dataDir = dir.string();
        ctx.options.analyticsOut = (dir / "events.jsonl").string();
        // The doubled braces make appEvents an object with one key; a single pair would give an
        // array of two strings.
        ctx.config["analytics"] = {{"appEvents", {{"appId", "test-app"}}}};
    }

    // The returned probe is owned by the scene. The builder writes to a local by reference, so it
    // may run only during this call: scene 0 must not be loaded again later.
    InitProbe* startScene() {
        InitProbe* probe = nullptr;
        engine.registerScene(0, "title", [&](sd::Scene& s) { probe = s.createObject("title")->addComponent<InitProbe>(); });
        engine.loadSceneImmediately(0);
        return probe;
    }
    std::vector<json> outLines() const { return readJsonLines(ctx.options.analyticsOut); }
};

} // namespace

TEST_F(AppEventsTest, InitialisationCompletesOnALaterFrame) {
    AnalyticsPipeline pipeline(ctx);
    InitProbe* probe = startScene();
    // The probe's start() runs in this frame, not while the scene loads, hence initFrame 1.
    engine.frame();
    ASSERT_EQ(probe->initFrame, 1u);
    EXPECT_EQ(probe->completedFrame, 0u) << "not within the frame that asked";
    EXPECT_FALSE(AppEvents::isInitialized());
    engine.frame();
    EXPECT_EQ(probe->completedFrame, 2u);
    EXPECT_TRUE(probe->initialisedInCompletion);
    EXPECT_TRUE(AppEvents::isInitialized());
    auto lines = outLines();
    ASSERT_EQ(lines.size(), 1u);
    // This one line comes from activateApp() in the completion; the initialisation itself writes
    // none.
    EXPECT_EQ(lines[0]["event"], "app_activated");
    EXPECT_EQ(lines[0]["kind"], "app_event");
}

TEST_F(AppEventsTest, EventsGoIntoTheSameQueueUnderTheirOwnKinds) {
    AnalyticsPipeline pipeline(ctx);
    pipeline.sendEvent("settings_pressed", {});
    AppEvents::logAppEvent("startPressed");
    AppEvents::logAppEvent("Score", 57.5);
    GameAnalyticsSdk::initialize();
    GameAnalyticsSdk::initialize(); // the game scene starts it on every load: once is recorded
    ASSERT_TRUE(pipeline.flush());

    auto lines = outLines();
    // Five calls, four lines: the second initialize() adds nothing.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1]["event"], "startPressed");
    EXPECT_EQ(lines[1]["kind"], "app_event");
    EXPECT_EQ(lines[1]["params"], json::array());
    // The number given to logAppEvent becomes a single parameter named "value"; without one the
    // list is empty, as in the line before.
    EXPECT_EQ(lines[2]["params"], json::parse(R"([["value",57.5]])"));
    EXPECT_EQ(lines[3]["kind"], "game_analytics");
    EXPECT_EQ(lines[3]["event"], "initialize");
    EXPECT_TRUE(GameAnalyticsSdk::isInitialized());
    auto queued = pipeline.store().oldest(10);
    ASSERT_EQ(queued.size(), 4u);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<std::string>{queued[0].kind, queued[1].kind, queued[2].kind, queued[3].kind}),
              (std::vector<std::string>{"analytics", "app_event", "app_event", "game_analytics"}));
}

TEST_F(AppEventsTest, WithoutAnApplicationIdTheCompletionStillComesButReportsFailure) {
    ctx.config["analytics"].erase("appEvents");
    sd::LogCapture log;
    AnalyticsPipeline pipeline(ctx);
    InitProbe* probe = startScene();
    // The same two frames as in the successful case: a failure is reported on the later frame too,
    // not at once.
    engine.runFrames(2);
    EXPECT_EQ(probe->completedFrame, 2u);
    EXPECT_FALSE(probe->initialisedInCompletion);
    EXPECT_EQ(log.count("no application id"), 1);
    // The probe activates the app only when initialised, so a failed start leaves no event behind.
    EXPECT_TRUE(outLines().empty());
}

TEST_F(AppEventsTest, InitialisationEndsWithThePipelineItReportsTo) {
    {
        AnalyticsPipeline pipeline(ctx);
        startScene();
        engine.runFrames(2);
        GameAnalyticsSdk::initialize();
        ASSERT_TRUE(AppEvents::isInitialized());
        ASSERT_TRUE(GameAnalyticsSdk::isInitialized());
    }
    // Both states are reached without an object, so if they outlasted the pipeline the next test
    // in this process would begin already initialised.
    EXPECT_FALSE(AppEvents::isInitialized());
    EXPECT_FALSE(GameAnalyticsSdk::isInitialized());
    AppEvents::logAppEvent("after_shutdown"); // nowhere to go: quietly nothing
}
