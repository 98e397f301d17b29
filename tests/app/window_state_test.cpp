// The window's remembered place: kept whole between runs, a damaged file costs only the place.
#include "app/window_state.hpp"

#include "engine/core/log.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// folder is declared first because dir is built from its path. write() replaces the whole file, so
// no text of an earlier case is left over.
struct WindowStateTest : ::testing::Test {
    TempDir folder;
    const fs::path dir = folder.path;
    void write(const std::string& text) { std::ofstream(dir / window_state::kFile) << text; }
};
} // namespace

TEST_F(WindowStateTest, ThePlaceAndFullScreenComeBackAsTheyWereSaved) {
    sd::Window::Config fresh;
    sd::LogCapture log;
    window_state::load(dir.string(), fresh); // first run: no file, no complaint
    EXPECT_FALSE(fresh.place);
    EXPECT_TRUE(log.lines().empty());

    ASSERT_TRUE(window_state::save(dir.string(), {-40, 25, 600, 1000}, true));
    sd::Window::Config config;
    window_state::load(dir.string(), config);
    ASSERT_TRUE(config.place);
    EXPECT_EQ(config.place->x, -40); // left of the main display is a real place on two monitors
    EXPECT_EQ(config.place->y, 25);
    EXPECT_EQ(config.place->width, 600);
    EXPECT_EQ(config.place->height, 1000);
    EXPECT_TRUE(config.fullscreen);
    // After a successful save no temporary file may remain beside the real one.
    EXPECT_FALSE(fs::exists(dir / (std::string(window_state::kFile) + ".tmp")));
}

TEST_F(WindowStateTest, ADamagedFileGivesOneLineAndTheDefaultWindow) {
    // In turn: cut-off JSON, an array, a missing field, a zero width, a fraction, a string for a
    // number, a number for a flag, and a width beyond 32 bits. One bad field discards the good
    // ones too, so x and y are not used alone.
    const char* damaged[] = {
        "{\"x\":1",
        "[]",
        "{\"x\":1,\"y\":2,\"width\":300,\"height\":500}",
        "{\"x\":1,\"y\":2,\"width\":0,\"height\":500,\"fullscreen\":false}",
        "{\"x\":1.5,\"y\":2,\"width\":300,\"height\":500,\"fullscreen\":false}",
        "{\"x\":\"1\",\"y\":2,\"width\":300,\"height\":500,\"fullscreen\":false}",
        "{\"x\":1,\"y\":2,\"width\":300,\"height\":500,\"fullscreen\":1}",
        "{\"x\":1,\"y\":2,\"width\":99999999999,\"height\":500,\"fullscreen\":false}",
    };
    for (const char* text : damaged) {
        write(text);
        // A new config and a new capture for each text, so one case cannot hide or add to the
        // result of another.
        sd::Window::Config config;
        sd::LogCapture log;
        window_state::load(dir.string(), config);
        EXPECT_FALSE(config.place) << text;
        EXPECT_FALSE(config.fullscreen) << text;
        EXPECT_EQ(log.count("is damaged"), 1) << text;
    }
}

TEST_F(WindowStateTest, AFolderThatCannotBeWrittenIsReportedNotFatal) {
    sd::LogCapture log;
    // Not even the parent folder exists, so the save has nowhere to write; it returns false and
    // logs one line instead of throwing.
    EXPECT_FALSE(window_state::save((dir / "missing" / "deeper").string(), {0, 0, 540, 960}, false));
    EXPECT_EQ(log.count("cannot be kept"), 1);
}
