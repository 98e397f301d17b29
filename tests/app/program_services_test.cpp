#include "support/play_harness.hpp"
#include "support/temp_dir.hpp"
#include "app/autopilot.hpp"
#include "gameplay/player.hpp"
#include "services/crash/crash_reporter.hpp"
#include "services/services_startup.hpp"
#include "services/varosh.hpp"
#include "settings/project_game_settings.hpp"
#include "settings/project_game_settings_interface.hpp"
#include "engine/ui/ui_text.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

TEST(ProgramServices, CrashReportingStartsWithTheProgramAndOutlivesSceneLoads) {
    PlayHarness h;
    auto* reporter = h.component<CrashReporter>("CrashReporting");
    ASSERT_NE(reporter, nullptr);
    // The folder check runs on its own thread: wait for its answer, frame by frame.
    for (int i = 0; i < 500 && !reporter->status(); ++i) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(reporter->status(), CrashFolderStatus::Writable);
    EXPECT_TRUE(std::filesystem::is_directory(h.dataDir() + "/crash"));

    h.engine().loadSceneImmediately(0);
    h.step();
    EXPECT_EQ(h.component<CrashReporter>("CrashReporting"), reporter);
}

// Without --log-level the console keeps to warnings, while every log file the program keeps in
// its data folder has the info lines too (support reads those after the fact).
TEST(ProgramServices, TheConsoleShowsWarningsAndTheLogFileKeepsInfoLines) {
    PlayHarness h;
    testing::internal::CaptureStderr();
    sd::Log::info("probe: an info line");
    sd::Log::warn("probe: a warning line");
    std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(console.find("an info line"), std::string::npos) << console;
    EXPECT_NE(console.find("a warning line"), std::string::npos) << console;

    std::string files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(h.dataDir()))
        if (entry.path().extension() == ".log") {
            std::ifstream in(entry.path());
            std::ostringstream text;
            text << in.rdbuf();
            files += text.str();
        }
    EXPECT_NE(files.find("probe: an info line"), std::string::npos);
    EXPECT_NE(files.find("probe: a warning line"), std::string::npos);
}

// The services start through the start-up object and the three components it calls back into,
// which live on one object for the whole run.
TEST(ProgramServices, TheServicesStartThroughTheStartupObjectAndItsInterfaces) {
    PlayHarness h;
    ServicesStartup* startup = ServicesStartup::instance();
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(&startup->scene(), &h.engine().persistentScene());
    ASSERT_NE(startup->gameSettingsInterface.get(), nullptr);
    ASSERT_NE(startup->serverInterface.get(), nullptr);
    ASSERT_NE(startup->uiInterface.get(), nullptr);
    EXPECT_EQ(ServicesRuntime::current(), startup->runtime);
    EXPECT_EQ(&Varosh::GameSettings.GetGameSettings(), startup->gameSettingsInterface->GetGameSettings().get())
        << "the services hand out the interface's object";
    EXPECT_NE(startup->uiInterface->GetCanvas(), nullptr) << "the level's canvas, for the services' popups";
    h.engine().loadSceneImmediately(0);
    h.step();
    EXPECT_EQ(ServicesStartup::instance(), startup) << "it outlives scene loads";
}

// An asset that is missing or unusable is one warning line, and the game plays a whole play on
// the built-in settings, or on the last server copy it kept (completed from those).
TEST(ProgramServices, AnUnusableSettingsAssetStillGivesAWholePlay) {
    struct Case {
        const char* name;
        const char* assetText; // null: no file at all
        const char* keptServerCopy;
        float timerSeconds;
    };
    const char* copy = R"({"objects":[{"objectType":"game","values":{"upgradeSettings":{"time":{"timerInitial":30000}}}}]})";
    for (Case c : {Case{"missing", nullptr, nullptr, 20}, Case{"not JSON", "{\"gameSettings\": ", copy, 30},
                   Case{"incomplete", R"({"gameSettings": {"playsForTripleCollect": 2}})", nullptr, 20}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string asset = dir.file("game_settings.json");
        if (c.assetText) std::ofstream(asset) << c.assetText;

        sd::LogCapture log;
        HarnessOptions o;
        o.offline = true;
        o.settingsFile = asset;
        o.seedDataDir = [&](const std::string& data) {
            if (c.keptServerCopy) std::ofstream(data + "/settings_server_copy.json") << c.keptServerCopy;
        };
        PlayHarness h(o);
        h.step(2);
        EXPECT_EQ(log.count(asset), 1) << "one line naming the file";
        auto& settings = dynamic_cast<ProjectGameSettings&>(Varosh::GameSettings.GetGameSettings());
        ASSERT_TRUE(settings.complete());
        Player* player = h.component<Player>();
        ASSERT_NE(player, nullptr);
        EXPECT_FLOAT_EQ(player->timerInitial, c.timerSeconds);
        EXPECT_FLOAT_EQ(player->speed, 7.5f);
        sd::SceneObject* card = h.engine().findIncludingInactive("UpgradeSPEED");
        sd::SceneObject* cost = card ? card->findDescendant("Cost") : nullptr;
        ASSERT_NE(cost, nullptr);
        EXPECT_EQ(cost->getComponent<sd::UIText>()->text(), "MAX") << "no prices are made up";

        autopilot::Autopilot& pilot = installAutopilot(h.engine());
        h.stepUntil([&] { return !pilot.plays().empty(); }, 60 * 90);
        ASSERT_EQ(pilot.plays().size(), 1u) << "the play never ended";
        EXPECT_GE(pilot.plays().front().graded, 1);
        EXPECT_EQ(h.events("submarine_game_over_stats").size(), 1u);
    }
}
