// The tree keeps its layers: no #include runs up a layer or across to a sibling, every library
// links only down, threads start only in engine/platform, and the engine names no product. The
// table is the build's own (SPLASHDOWN_LAYERS in CMakeLists.txt, written out with the link graph
// at configure time).
#include "layer_check.hpp"
#include "support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;
using layers::LayerTable;
using layers::Sources;
using layers::UpwardRead;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// The upward reads the game's design needs: the progression screens act on the one player of the
// play, which sits above them, and the player plays its own sounds.
const std::vector<UpwardRead> kUpwardReads = {
    {"progression/upgrade_system.cpp", "gameplay/player.hpp", "a bought time upgrade resets the player's timer"},
    {"progression/skins_system.cpp", "gameplay/player.hpp", "the chosen skin is put on the player, who closes the skins"},
    {"progression/new_skin_caption.cpp", "gameplay/player.hpp", "the new-skin screen names the skin the player just unlocked"},
    {"progression/skin_in_use_mark.cpp", "gameplay/player.hpp", "the skins screen marks the skin the player wears"},
    {"gameplay/player_view.cpp", "presentation/sound_mananger.hpp", "the player's dives, flips, coins and hits play their sounds"},
    {"gameplay/end_of_play.cpp", "presentation/sound_mananger.hpp", "the end of a play sounds the claps or the crash"},
};

// Reads only the table's folders, and keys each file by its path from the root with forward
// slashes, the form folderOf compares and the includes use. A nested folder is visited again
// through its parent, which only rewrites the same entries.
Sources readTree(const fs::path& root, const LayerTable& table) {
    Sources sources;
    for (const auto& [folder, rank] : table.rank) {
        // The directory iterator would throw on a folder that does not exist.
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".hpp" || ext == ".h"))
                sources[fs::relative(entry.path(), root).generic_string()] = readFile(entry.path().string());
        }
    }
    return sources;
}

// The size checks come before the real one because an empty table or an empty tree would give no
// faults and pass without having tested anything.
TEST(Layers, TheTreeKeepsTheBuildsTable) {
    LayerTable table = layers::parseTable(readFile(LAYERS_TABLE));
    ASSERT_GT(table.rank.size(), 10u) << "the build wrote no layer table at " << LAYERS_TABLE;
    ASSERT_FALSE(table.links.empty());
    // check() notices a folder without a library only when an include crosses its border, so the
    // table is tested directly here.
    for (const auto& [folder, rank] : table.rank)
        EXPECT_TRUE(table.module.count(folder)) << folder << " is in the table but no library builds it";
    Sources sources = readTree(LAYERS_SOURCE_DIR, table);
    ASSERT_GT(sources.size(), 100u);
    std::vector<std::string> faults = layers::check(sources, table, kUpwardReads);
    // Joined into one message so that a failing run shows every fault at once.
    std::string all;
    for (const auto& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

// The program hands the engine its names (app/app_identity.hpp), so the engine reads as any game's.
TEST(Layers, TheEngineNamesNoProduct) {
    LayerTable table = layers::parseTable(readFile(LAYERS_TABLE));
    for (const auto& [path, text] : readTree(LAYERS_SOURCE_DIR, table)) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (path.rfind("engine/", 0) != 0) continue;
        std::string lower = text;
        // The cast matters because std::tolower is undefined for negative values, which a plain
        // char can hold for bytes outside ASCII.
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(lower.find("splashdown"), std::string::npos) << path;
    }
}

// A small tree: base under two siblings, left and right, under top.
const char* kFixtureTable = R"(layer 0 base
layer 1 left right
layer 2 top
module base_lib base
module left_lib left
module right_lib right
module top_lib top
link left_lib base_lib
link right_lib base_lib
link top_lib left_lib
link top_lib right_lib
)";

// Returns a fresh map on each call, so a case can add or replace files without touching the next
// one. The files are only text to the checker, and an included header need not be in the map: its
// path alone gives its folder.
Sources fixtureTree() {
    return {
        {"base/base.hpp", "#pragma once\n#include <string>\n"},
        {"base/base.cpp", "#include \"base/base.hpp\"\n"},
        {"left/left.hpp", "#pragma once\n#include \"base/base.hpp\"\n"},
        {"right/right.hpp", "#pragma once\n#include \"base/base.hpp\"\n"},
        {"top/top.cpp", "#include \"left/left.hpp\"\n#include \"right/right.hpp\"\n"},
        {"tools/tool.cpp", "#include \"top/top.cpp\"\n"}, // outside the layers: not checked
    };
}

// The baseline for the cases below: since the plain fixture gives no fault, whatever a case
// reports comes from what it added.
TEST(Layers, AFixtureTreeThatKeepsItsTablePasses) {
    EXPECT_THAT(layers::check(fixtureTree(), layers::parseTable(kFixtureTable), {}), ElementsAre());
}

TEST(Layers, EveryWayOfBreakingTheTableIsReported) {
    struct Case {
        const char* name;
        // Keyed by path: "base/base.cpp" replaces the fixture's file, while "left/left.cpp" is
        // new.
        Sources extra;         // files added to (or replacing files of) the fixture tree
        // Has to end in a newline for each line it adds, in the table's own format.
        std::string table;     // lines added to the fixture table
        // An entry excuses both the include and the link between the same folders, which is why
        // the case with base_lib -> top_lib passes.
        std::vector<UpwardRead> reads;
        const char* fault;     // "" when the case must pass
    };
    // The spare folder shows the link check alone: top (layer 2) may include spare (layer 1), but
    // from top_lib the links lead only to left_lib, right_lib and base_lib. The case two layers
    // down is its opposite, as top_lib gets to base_lib through left_lib or right_lib.
    const std::vector<Case> cases = {
        {"an include up a layer", {{"base/base.cpp", "#include \"left/left.hpp\"\n"}}, "", {},
         "base/base.cpp:1: includes left/left.hpp: base (layer 0) may not include left (layer 1, above it)"},
        {"an include across to a sibling", {{"left/left.cpp", "\n#include \"right/right.hpp\"\n"}}, "", {},
         "left/left.cpp:2: includes right/right.hpp: left (layer 1) may not include right (layer 1, a sibling)"},
        {"an upward read listed by name, with the link it needs",
         {{"base/base.cpp", "#include \"top/top.hpp\"\n"}}, "link base_lib top_lib\n",
         {{"base/base.cpp", "top/top.hpp", "why"}}, ""},
        {"a listed upward read that no longer occurs", {}, "", {{"base/base.cpp", "top/top.hpp", "why"}},
         "listed upward read base/base.cpp -> top/top.hpp no longer occurs"},
        {"a listed read that runs down", {{"top/top.cpp", "#include \"base/base.hpp\"\n"}}, "",
         {{"top/top.cpp", "base/base.hpp", "why"}}, "top/top.cpp:1: is listed as an upward read of base/base.hpp but is none"},
        {"a link up a layer", {}, "link base_lib left_lib\n", {},
         "link base_lib -> left_lib: base (layer 0) may not include left (layer 1, above it)"},
        {"a link across to a sibling", {}, "link left_lib right_lib\n", {},
         "link left_lib -> right_lib: left (layer 1) may not include right (layer 1, a sibling)"},
        {"an include two layers down, linked through the layer between",
         {{"top/more.cpp", "#include \"base/base.hpp\"\n"}}, "", {}, ""},
        {"an include of a folder its library does not reach",
         {{"top/more.cpp", "#include \"spare/spare.hpp\"\n"}}, "layer 1 spare\nmodule spare_lib spare\n", {},
         "top/more.cpp:1: includes spare/spare.hpp, but top_lib does not link spare_lib"},
        {"an include in angle brackets up a layer",
         {{"base/base.cpp", "#include <vector>\n#include <top/top.hpp>\n"}}, "", {},
         "base/base.cpp:2: includes top/top.hpp: base (layer 0) may not include top (layer 2, above it)"},
        {"an include of a folder in no layer", {{"top/more.cpp", "#include \"tools/tool.hpp\"\n"}}, "", {},
         "top/more.cpp:1: includes tools/tool.hpp, which is in no layer"},
        {"a thread started outside engine/platform",
         {{"left/left.cpp", "auto t = std::thread([] {});\n"}}, "", {},
         "left/left.cpp:1: starts a thread with std::thread"},
        {"a task started outside engine/platform",
         {{"left/left.cpp", "\n\nauto f = std::async(std::launch::async, [] {});\n"}}, "", {},
         "left/left.cpp:3: starts a thread with std::async"},
        {"threads named in a comment or by their id type",
         {{"left/left.cpp", "// never a std::thread here\nstd::thread::id owner;\n"}}, "", {}, ""},
        {"a thread started in the platform's own folder",
         {{"engine/platform/worker.cpp", "std::thread t;\n"}}, "layer 0 engine/platform\nmodule platform engine/platform\n",
         {}, ""},
    };
    for (const Case& c : cases) {
        Sources tree = fixtureTree();
        for (const auto& [path, text] : c.extra) tree[path] = text;
        // The fixture table ends in a newline, so the added lines start on a line of their own.
        std::vector<std::string> faults = layers::check(tree, layers::parseTable(kFixtureTable + c.table), c.reads);
        if (std::string(c.fault).empty()) {
            EXPECT_THAT(faults, ElementsAre()) << c.name;
        } else {
            // ElementsAre with one matcher asks for exactly one fault, so a case also fails when
            // its breach is reported twice. An include from base up to left must not also complain
            // that base_lib does not link left_lib. HasSubstr leaves the tail of the message free.
            EXPECT_THAT(faults, ElementsAre(HasSubstr(c.fault))) << c.name;
        }
    }
}

// The first table has a good line before one of an unknown kind, so a single bad line is enough to
// refuse the whole text. The second has a known kind but lacks the library linked to.
TEST(Layers, ATableLineOfAnotherShapeIsRefused) {
    EXPECT_THROW(layers::parseTable("layer 0 base\nlibrary base_lib base\n"), std::runtime_error);
    EXPECT_THROW(layers::parseTable("link only_one\n"), std::runtime_error);
}

} // namespace
