// A windowed start under SDL's dummy drivers: the store is opened on a worker while the window
// opens, and the engine must end up with that very store, reading and writing the player's file.
#include "app/program.hpp"
#include "engine/core/core.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/prefs_store.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

Options windowed(const std::string& dataDir) {
    Options options;
    options.systemPlatform = false;
    options.dataDir = dataDir;
    options.scene = 0;
    options.logLevel = "error";
    return options;
}

TEST(ProgramStart, AWindowedStartPlaysOnTheSavedStoreAndWritesBackToIt) {
    ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
    TempDir dir("sd-program-start");
    {
        sd::PrefsStore seed(dir.path);
        seed.setInt("probe.saved", 41);
        ASSERT_TRUE(seed.flush());
    }
    auto platform = std::make_unique<sd::TestPlatform>();
    {
        Program program(windowed(dir.path));
        program.boot();
        ASSERT_NE(program.window(), nullptr) << "no window under the dummy driver";
        auto* store = program.engine().system<sd::PrefsStore>();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(sd::PrefsStore::current(), store);
        EXPECT_TRUE(store->persistent());
        EXPECT_EQ(store->getInt("probe.saved", 0), 41);
        store->setInt("probe.saved", 42);
        ASSERT_TRUE(program.windowStep());
    }
    sd::PrefsStore reopened(dir.path);
    EXPECT_EQ(reopened.getInt("probe.saved", 0), 42);
}

// The services' files are read on that worker too: a configuration that is not a JSON object
// still stops a windowed start with the one error a headless start gives.
TEST(ProgramStart, ADamagedServiceConfigurationStopsAWindowedStartAsAHeadlessOne) {
    ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
    TempDir assets("sd-program-assets");
    ScopedEnv assetsDir("SPLASHDOWN_ASSETS", assets.path.c_str());
    std::filesystem::create_directories(assets.path + "/config");
    for (const char* text : {"not json at all", "[1, 2]"}) {
        ASSERT_TRUE(writeFile(assets.path + "/config/services.json", text));
        for (bool headless : {false, true}) {
            TempDir dir("sd-program-start");
            auto platform = std::make_unique<sd::TestPlatform>();
            Options options = windowed(dir.path);
            options.headless = headless;
            Program program(options);
            try {
                program.boot();
                ADD_FAILURE() << text << (headless ? " headless" : " windowed") << ": the start went on";
            } catch (const StartupError& e) {
                EXPECT_NE(std::string(e.what()).find("is not a JSON object"), std::string::npos) << e.what();
            }
        }
    }
}

} // namespace
