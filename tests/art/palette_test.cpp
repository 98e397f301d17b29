// The palette as the one place the game's colours are tuned.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folders free to write colours by value: the palette itself, the engine's own defaults (it knows
// nothing of the game), the engine demo's stand-in art and the icon's backgrounds in app/, and
// what is not the game.
const std::set<std::string> kOwnColours = {"art", "engine", "app", "tests", "bench", "out"};

// A colour by its value: a hex code, or numbers in braces after a colour's type (`Color{1, 0, 0,
// 1}`, `Color kRed{1, 0, 0, 1}`, `Color red = {1, ...}`) or after a further name in the same
// declaration (`Color a = ..., alarm{1, ...}`). `Color{}`, the engine's named colours and
// palette entries with `.withAlpha(...)` are not values.
bool writesAColour(const std::string& line) {
    static const std::regex byValue(R"(\bColor\b(\s+\w+\s*=?)?\s*\{\s*[-+.0-9])"
                                    R"(|\bColor\s+\w+\s*=[^;{]*,\s*\w+\s*=?\s*\{\s*[-+.0-9])");
    return line.find("Color::hex(") != std::string::npos || std::regex_search(line, byValue);
}

// The check itself, on lines planted with each way of writing a colour, and on the ways of
// using one that must stay allowed.
TEST(Palette, TheCheckCatchesEveryWayOfWritingAColour) {
    for (const char* line : {"inline constexpr sd::Color kRed = sd::Color::hex(0xFF0000);",
                             "setImageColor(place, sd::Color{1, 0, 0, 1});", "caption->setColor(Color{ 0.5f, 1, 0, 1 });",
                             "constexpr sd::Color kPureGreen{0, 1, 0, 1};", "const sd::Color base{1, 1, 0.9f, 1};",
                             "sd::Color tint = {.42f, 0.46f, 0.55f, 1};",
                             "sd::Color rest = sd::Color::white(), alarm{1, 0, 0, 1};"})
        EXPECT_TRUE(writesAColour(line)) << line;
    for (const char* line : {"sd::Color tint{};", "sd::Color c = art::kGold.withAlpha(0.5f);",
                             "static constexpr sd::Color kDimmed = art::kArrowDimmed;",
                             "d.circle({0, 0}, 12, sd::Color::white());", "image->setColor(kColours[i]);",
                             "sd::Color rest = sd::Color::white(), alarm = art::kTimerAlarm;",
                             "ui::button(p, id, {0, 1}, art::kPrimary, sd::Color::white(), {600, 140});"})
        EXPECT_FALSE(writesAColour(line)) << line;
}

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
                if (writesAColour(line)) found.push_back(fs::relative(entry.path(), root).string() + ":" + std::to_string(n));
        }
    }
    EXPECT_TRUE(found.empty()) << "colours by value (name them in art/palette.hpp): " << ::testing::PrintToString(found);
}

} // namespace
