#include "support/play_harness.hpp"
#include "services/crash/crash_reporter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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
