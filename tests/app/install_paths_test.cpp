// Where the program looks for its assets and writes its log: an installed prefix anywhere, the
// source tree only from inside the build folder, the state folder of the desktop conventions.
// Where it keeps the saves and finds a chosen font folder: the names it hands the platform.
#include "app/install_paths.hpp"
#include "app/program.hpp"
#include "engine/render/font_library.hpp"
#include "support/play_harness.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using namespace install_paths;

namespace {

// Makes the smallest folder these tests use as assets: a config/services.json holding an empty
// object, which is enough for findAssets to accept it.
void makeAssets(const fs::path& dir) {
    fs::create_directories(dir / "config");
    std::ofstream(dir / "config" / "services.json") << "{}";
}

// Lays out an installed prefix, a source tree, a build folder and a moved program without assets,
// all in a temporary folder. The member order matters: root is initialised from folder, so folder
// must be declared first.
struct InstallPathsTest : ::testing::Test {
    TempDir folder;
    const fs::path root = folder.path;
    // Unsets the variable for each test, so a value in the developer's own environment can't
    // decide where assets are found.
    ScopedEnv noOverride{"SPLASHDOWN_ASSETS", nullptr};
    void SetUp() override {
        makeAssets(root / "prefix" / "share" / "splashdown" / "assets");
        fs::create_directories(root / "prefix" / "bin");
        makeAssets(root / "source" / "assets");
        fs::create_directories(root / "build" / "tests");
        fs::create_directories(root / "elsewhere" / "bin");
    }
};

} // namespace

TEST_F(InstallPathsTest, AssetsAreFoundBesideTheProgramOrFromTheBuildFolderOnly) {
    struct Case {
        const char* exeDir;
        const char* want; // empty: none found
    } cases[] = {
        {"prefix/bin", "prefix/share/splashdown/assets"},
        {"build", "source/assets"},
        {"build/tests", "source/assets"},
        {"elsewhere/bin", ""}, // a moved program without its share folder never reaches the source tree
    };
    for (const auto& c : cases) {
        std::string error;
        auto found = findAssets(root / c.exeDir, root / "build", root / "source" / "assets", error);
        // Tests the first character, so an empty string means that nothing should be found.
        if (*c.want) {
            ASSERT_TRUE(found) << c.exeDir << ": " << error;
            // Both sides are normalised because the found path may contain parent steps or links
            // and still name the same folder.
            EXPECT_EQ(fs::weakly_canonical(*found), fs::weakly_canonical(root / c.want)) << c.exeDir;
        } else {
            EXPECT_FALSE(found) << c.exeDir << " found " << found->string();
            EXPECT_NE(error.find("assets are missing"), std::string::npos) << error;
            // The path is fixed because only the last case, elsewhere/bin, expects nothing. The
            // message must name the share folder beside that program's bin.
            EXPECT_NE(error.find((root / "elsewhere" / "share").string()), std::string::npos) << error;
        }
    }
}

TEST_F(InstallPathsTest, TheAssetsVariableWinsAndIsCheckedForAssets) {
    std::string error;
    {
        ScopedEnv env("SPLASHDOWN_ASSETS", (root / "source" / "assets").c_str());
        // The program folder is prefix/bin, which has assets of its own, so this result shows that
        // the variable takes precedence.
        auto found = findAssets(root / "prefix" / "bin", root / "build", {}, error);
        ASSERT_TRUE(found) << error;
        EXPECT_EQ(*found, root / "source" / "assets");
    }
    // This folder exists but holds only bin. The search must fail and name the variable, not fall
    // back to the prefix's assets.
    ScopedEnv env("SPLASHDOWN_ASSETS", (root / "elsewhere").c_str());
    EXPECT_FALSE(findAssets(root / "prefix" / "bin", root / "build", {}, error));
    EXPECT_NE(error.find("SPLASHDOWN_ASSETS"), std::string::npos) << error;
}

TEST_F(InstallPathsTest, TheLogGoesToTheStateFolderUnlessTheDataFolderWasChosen) {
    // Moves the home folder into the temporary one, so the default state path is never made in the
    // real home.
    ScopedEnv home("HOME", (root / "home").c_str());
    {
        ScopedEnv state("XDG_STATE_HOME", nullptr);
        // The first argument is the data folder as chosen by the user, empty when none was; the
        // second is the folder in use. The call also creates the state folder, as the next check
        // shows.
        EXPECT_EQ(logFile("", root / "data"), root / "home" / ".local" / "state" / "splashdown" / "splashdown.log");
        EXPECT_TRUE(fs::is_directory(root / "home" / ".local" / "state" / "splashdown"));
    }
    {
        ScopedEnv state("XDG_STATE_HOME", (root / "xstate").c_str());
        EXPECT_EQ(logFile("", root / "data"), root / "xstate" / "splashdown" / "splashdown.log");
        EXPECT_EQ(logFile("chosen", root / "chosen"), root / "chosen" / "splashdown.log");
    }
    {
        ScopedEnv state("XDG_STATE_HOME", "relative/state"); // the convention ignores relative paths
        EXPECT_EQ(stateDir(), root / "home" / ".local" / "state" / "splashdown");
    }
    // A state folder that cannot be made: the log stays with the data.
    std::ofstream(root / "blocker") << "a file where a folder should be";
    // The variable names a regular file, so no folder can be created below it.
    ScopedEnv state("XDG_STATE_HOME", (root / "blocker").c_str());
    EXPECT_EQ(logFile("", root / "data"), root / "data" / "splashdown.log");
}

TEST_F(InstallPathsTest, SavesStayInThePreferencesFolderTheyHaveAlwaysBeenIn) {
    ScopedEnv data("XDG_DATA_HOME", (root / "xdata").c_str());
    // The trailing empty element makes the wanted path end in a separator. Path comparison counts
    // that, so the resolved folder must end in one too.
    EXPECT_EQ(fs::path(resolveDataDir("")), root / "xdata" / "splashdown" / "splashdown" / "");
    EXPECT_TRUE(fs::is_directory(root / "xdata" / "splashdown" / "splashdown"));
}

TEST_F(InstallPathsTest, TheFontFolderVariableReachesTheFonts) {
    // Must be set before the harness is built, since nothing else here hands the folder to the
    // font library.
    ScopedEnv fonts("SPLASHDOWN_FONT_DIR", (root / "fonts").c_str());
    PlayHarness game;
    EXPECT_EQ(sd::FontLibrary::fontPath(true), (root / "fonts" / "DejaVuSans-Bold.ttf").string());
    // The font folder is static state that outlives the harness, so it is emptied again; the
    // regular font then comes from the system folder.
    sd::FontLibrary::setFontFolder("");
    EXPECT_EQ(sd::FontLibrary::fontPath(false), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}
