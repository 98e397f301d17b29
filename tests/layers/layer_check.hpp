#pragma once
// The layering check: every #include and every library link of the sources against the build's
// layer table (the file CMake writes from SPLASHDOWN_LAYERS and the modules' link graph). It reads
// sources as text from a map, so a fixture tree is a literal and the real tree is read into one.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace layers {

struct LayerTable {
    std::map<std::string, int> rank;           // folder -> layer, lowest 0
    std::map<std::string, std::string> module; // folder -> the library that builds it
    std::set<std::pair<std::string, std::string>> links; // library -> library it links
};

// An upward include the game's design needs, allowed by name.
struct UpwardRead {
    std::string file;   // the including file, from the tree's root
    std::string header; // the included header, as written
    std::string why;
};

using Sources = std::map<std::string, std::string>; // path from the tree's root -> text

// Throws std::runtime_error on a line it does not understand, so a changed format is noticed.
LayerTable parseTable(const std::string& text);

// The folder of the table that holds this path (the longest match), or "" when none does.
std::string folderOf(const LayerTable& table, const std::string& path);

// One line per fault, naming the file (and line) or the link; empty when the tree keeps the table.
std::vector<std::string> check(const Sources& sources, const LayerTable& table, const std::vector<UpwardRead>& reads);

} // namespace layers
