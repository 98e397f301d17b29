// A windowed start under SDL's dummy drivers: the store is opened on a worker while the window
// opens, and the engine must end up with that very store, reading and writing the player's file.
#include "app/program.hpp"
#include "engine/core/core.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/prefs_store.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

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

} // namespace
