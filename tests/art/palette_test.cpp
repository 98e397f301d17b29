// The palette as the one place the game's colours are tuned.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folders free to write colours by value: the palette itself, the engine's own defaults (it knows
// nothing of the game), the engine demo's stand-in art and the icon's backgrounds in app/, and
// what is not the game.
const std::set<std::string> kOwnColours = {"art", "engine", "app", "tests", "bench", "out"};

// A colour written in a game folder by its value is one the palette cannot retune.
TEST(Palette, NoGameFolderWritesAColourOfItsOwn) {
    const fs::path root(SPLASHDOWN_SOURCE_DIR);
    std::vector<std::string> found;
    for (const auto& folder : fs::directory_iterator(root)) {
        std::string name = folder.path().filename().string();
        if (!folder.is_directory() || name.starts_with('.') || name.starts_with("build") || kOwnColours.count(name))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
            std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".hpp") continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n)
                if (line.find("Color::hex(") != std::string::npos)
                    found.push_back(fs::relative(entry.path(), root).string() + ":" + std::to_string(n));
        }
    }
    EXPECT_TRUE(found.empty()) << "colours by value (name them in art/palette.hpp): " << ::testing::PrintToString(found);
}

} // namespace
