// docs/architecture.md is the newcomer's map from a behaviour to its file. These checks keep the
// map true as code moves: every path it names exists, every class its table names is declared in
// the file given, and every component and service in the tree has a row.
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {


// The game's source folders; tests, benchmarks and build output are not part of the map.
const std::vector<std::string> kSourceRoots = {"engine", "art", "settings", "ads", "services",
                                               "gameplay", "progression", "presentation",
                                               "levels", "app"};

// Backticked tokens that read as paths: a slash or a source or document extension, no spaces.
std::vector<std::string> pathsNamed(const std::string& doc) {
    static const std::regex tick("`([^`\\s]+)`");
    static const std::regex pathLike(R"(^[\w.\-/]+(/|\.(hpp|cpp|md|json|sh|cmake|txt|mjs|js|html))$|^[\w.\-]+/[\w.\-/]*$)");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), tick); it != std::sregex_iterator(); ++it) {
        std::string token = (*it)[1];
        if (token.find("://") != std::string::npos || token.front() == '-' || token.front() == '/') continue;
        if (std::regex_match(token, pathLike)) out.push_back(token);
    }
    return out;
}

// Rows of the map: | `ClassName` | `path/to/file` | ...
std::map<std::string, std::string> mapRows(const std::string& doc) {
    static const std::regex row(R"(^\|\s*`(\w+)`\s*\|\s*`([^`]+)`)");
    std::map<std::string, std::string> out;
    std::istringstream lines(doc);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, row)) out[m[1]] = m[2];
    }
    return out;
}

// Components (whatever derives, at any depth, from the engine's Behaviour, Component or
// EngineSystem), the services (the facade's back ends, named ...Service, and what implements
// them) and the facade itself.
std::set<std::string> componentsAndServices(const fs::path& root) {
    static const std::regex definition(
        R"((?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*((?:(?:public|protected|private)\s+)?[\w:]+(?:<[^<>{};]*>)?(?:\s*,\s*(?:(?:public|protected|private)\s+)?[\w:]+(?:<[^<>{};]*>)?)*)\s*\{)");
    static const std::regex base(R"((?:(?:public|protected|private)\s+)?(?:\w+::)*(\w+)(?:<[^<>{};]*>)?)");
    static const std::regex service(R"((?:^|\n)(?:class|struct)\s+(\w+Service|Varosh)\b[^;]*?\{)");
    std::map<std::string, std::vector<std::string>> bases;
    std::set<std::string> out;
    for (const auto& dir : kSourceRoots) {
        if (!fs::exists(root / dir)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
            const auto ext = e.path().extension();
            if (!e.is_regular_file() || (ext != ".hpp" && ext != ".cpp")) continue;
            const std::string text = readFile(e.path().string());
            for (auto it = std::sregex_iterator(text.begin(), text.end(), definition); it != std::sregex_iterator(); ++it) {
                const std::string list = (*it)[2];
                for (auto b = std::sregex_iterator(list.begin(), list.end(), base); b != std::sregex_iterator(); ++b)
                    bases[(*it)[1]].push_back((*b)[1]);
            }
            for (auto it = std::sregex_iterator(text.begin(), text.end(), service); it != std::sregex_iterator(); ++it)
                out.insert((*it)[1]);
        }
    }
    const std::set<std::string> roots = {"Behaviour", "Component", "EngineSystem"};
    std::map<std::string, bool> memo;
    auto counts = [&](auto&& self, const std::string& cls, int depth) -> bool {
        if (roots.count(cls) || (cls.size() > 7 && cls.ends_with("Service"))) return true;
        if (depth > 16 || !bases.count(cls)) return false;
        if (auto m = memo.find(cls); m != memo.end()) return m->second;
        bool yes = false;
        for (const auto& b : bases[cls]) yes = yes || self(self, b, depth + 1);
        return memo[cls] = yes;
    };
    for (const auto& [cls, _] : bases)
        if (counts(counts, cls, 0)) out.insert(cls);
    return out;
}

struct Findings {
    std::vector<std::string> missingPaths;     // named in the doc, not in the tree
    std::vector<std::string> wrongRows;        // class not declared in the file its row gives
    std::vector<std::string> unmapped;         // in the tree, no row in the doc
};

Findings check(const fs::path& root, const std::string& doc) {
    Findings f;
    for (const auto& p : pathsNamed(doc))
        if (!fs::exists(root / p)) f.missingPaths.push_back(p);
    const auto rows = mapRows(doc);
    for (const auto& [cls, file] : rows) {
        const std::regex decl("(class|struct)\\s+" + cls + "\\b[^;]*\\{");
        if (!fs::is_regular_file(root / file) || !std::regex_search(readFile((root / file).string()), decl))
            f.wrongRows.push_back(cls + " -> " + file);
    }
    for (const auto& cls : componentsAndServices(root))
        if (!rows.count(cls)) f.unmapped.push_back(cls);
    return f;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += "\n  " + x;
    return s;
}

void writeUnder(const fs::path& root, const std::string& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    ASSERT_TRUE(writeFile((root / rel).string(), text));
}

}  // namespace

TEST(ArchitectureDoc, NamesOnlyPathsThatExistAndMapsEveryComponentAndService) {
    const fs::path root = SPLASHDOWN_SOURCE_DIR;
    const fs::path docPath = root / "docs/architecture.md";
    ASSERT_TRUE(fs::exists(docPath)) << docPath;
    const std::string doc = readFile(docPath.string());
    const Findings f = check(root, doc);
    EXPECT_TRUE(f.missingPaths.empty()) << "paths named in docs/architecture.md that do not exist:" << joined(f.missingPaths);
    EXPECT_TRUE(f.wrongRows.empty()) << "rows whose file does not declare the class:" << joined(f.wrongRows);
    EXPECT_TRUE(f.unmapped.empty()) << "components and services with no row in docs/architecture.md:" << joined(f.unmapped);
    EXPECT_GT(mapRows(doc).size(), 0u);
}

// The checker on a small tree with one fault of each kind, so a check that passes on the real
// doc is known to be able to fail.
TEST(ArchitectureDoc, CheckerFindsStalePathsWrongRowsAndUnmappedClasses) {
    TempDir t("arch-doc");
    const fs::path root = t.path;
    writeUnder(root, "gameplay/player.hpp", "class Player : public sd::Behaviour {\n};\n");
    writeUnder(root, "gameplay/crate.cpp", "struct Crate final : public Behaviour { int x; };\n");
    writeUnder(root, "services/varosh.hpp", "class Varosh {\n};\nclass AdService;\n");
    writeUnder(root, "services/ads/ad_service.hpp", "class AdService {\n};\n");
    writeUnder(root, "services/ads/house_ads.hpp", "class HouseAds final : public AdService, private Quiet {\n};\n");
    writeUnder(root, "presentation/toggle_base.hpp",
               "class ToggleBase : public sd::Behaviour<ToggleBase> {};\nclass SoundToggle : public ToggleBase {};\nclass Plain : public Other {};\n");
    const std::string doc =
        "See `gameplay/` and `gameplay/gone.cpp`, and `--flag`, `https://x/y`.\n"
        "| class | file |\n|---|---|\n"
        "| `Player` | `gameplay/player.hpp` |\n"
        "| `Varosh` | `services/ads/ad_service.hpp` |\n"
        "| `AdService` | `services/ads/ad_service.hpp` |\n"
        "| `ToggleBase` | `presentation/toggle_base.hpp` |\n";
    const Findings f = check(root, doc);
    EXPECT_EQ(f.missingPaths, (std::vector<std::string>{"gameplay/gone.cpp"}));
    EXPECT_EQ(f.wrongRows, (std::vector<std::string>{"Varosh -> services/ads/ad_service.hpp"}));
    EXPECT_EQ(f.unmapped, (std::vector<std::string>{"Crate", "HouseAds", "SoundToggle"}));
}
