// The log file stays bounded: a full file becomes the one old file and a fresh one starts, at
// attach (an earlier run's full log) and while writing; nothing but the oldest lines is lost.
#include "engine/core/log.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace sd;

namespace {

struct LogFileTest : ::testing::Test {
    TempDir folder;
    const fs::path dir = folder.path;
    fs::path path = dir / "game.log";
    LogLevel saved = Log::level();
    void SetUp() override {
        Log::setLevel(LogLevel::Info);
        Log::setStderr(false);
    }
    void TearDown() override {
        Log::attachFile("");
        Log::setStderr(true);
        Log::setLevel(saved);
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(LogFileTest, AFullFileBecomesTheOneOldFileAndTheNewestLinesAreKept) {
    Log::attachFile(path.string(), 200);
    for (int i = 0; i < 100; ++i) Log::info("line " + std::to_string(i) + " of the run");
    EXPECT_LE(fs::file_size(path), 200u);
    EXPECT_LE(fs::file_size(path.string() + ".1"), 200u + 40);
    EXPECT_FALSE(fs::exists(path.string() + ".2"));
    std::string newest = read(path) + read(path.string() + ".1");
    EXPECT_NE(newest.find("line 99 of"), std::string::npos);
    EXPECT_NE(read(path.string() + ".1").find("[info] line"), std::string::npos);
    EXPECT_EQ(newest.find("line 0 of"), std::string::npos) << "the oldest lines go";
}

TEST_F(LogFileTest, AnEarlierRunsFullLogIsSetAsideAtAttachAndASmallOneIsAppendedTo) {
    std::ofstream(path) << std::string(300, 'x') << "\n";
    Log::attachFile(path.string(), 200);
    Log::info("fresh");
    EXPECT_EQ(read(path), "[info] fresh\n");
    EXPECT_EQ(read(path.string() + ".1").size(), 301u);

    Log::attachFile(path.string(), 200);
    Log::info("again");
    EXPECT_EQ(read(path), "[info] fresh\n[info] again\n");
}

} // namespace

// A line is wanted when the console or the file would take it, each by its own level.
TEST_F(LogFileTest, ALineIsWantedWhenTheConsoleOrTheFileTakesIt) {
    struct Case {
        LogLevel console, file, line;
        bool wanted;
    } cases[] = {{LogLevel::Warning, LogLevel::Info, LogLevel::Debug, false},
                 {LogLevel::Warning, LogLevel::Info, LogLevel::Info, true},
                 {LogLevel::Debug, LogLevel::Info, LogLevel::Debug, true},
                 {LogLevel::Error, LogLevel::Error, LogLevel::Warning, false},
                 {LogLevel::Error, LogLevel::Error, LogLevel::Error, true}};
    for (const Case& c : cases) {
        Log::setLevel(c.console);
        Log::setFileLevel(c.file);
        EXPECT_EQ(Log::wanted(c.line), c.wanted) << int(c.console) << " " << int(c.file) << " " << int(c.line);
    }
    Log::setFileLevel(LogLevel::Info);
}
