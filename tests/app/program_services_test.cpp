#include "support/play_harness.hpp"
#include "services/crash/crash_reporter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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
