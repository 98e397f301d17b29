/*
 * Turns the build's table text into folders, ranks, libraries and links, then holds source text
 * against it and collects each breach as a line of text. A path is first mapped to its folder, the
 * ranks of two folders decide whether an include may run between them, and a search through the
 * links decides whether the including library can reach the included one. The table is parsed once
 * and only read after that. Faults come out in a fixed order: sources by path, then stale listed
 * reads, then links.
 */
#include "layer_check.hpp"

#include <regex>
#include <sstream>
#include <stdexcept>

namespace layers {

// Reads line by line, with the first word choosing the shape of the rest. Blank lines are skipped,
// and a folder named twice keeps its last entry.
LayerTable parseTable(const std::string& text) {
    LayerTable table;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) continue;
        if (kind == "layer") {
            int rank = -1;
            std::string folder;
            words >> rank;
            while (words >> folder) table.rank[folder] = rank;
            if (rank < 0) throw std::runtime_error("layer table: bad line '" + line + "'");
        } else if (kind == "module") {
            std::string name, folder;
            if (!(words >> name >> folder)) throw std::runtime_error("layer table: bad line '" + line + "'");
            table.module[folder] = name;
        } else if (kind == "link") {
            std::string from, to;
            if (!(words >> from >> to)) throw std::runtime_error("layer table: bad line '" + line + "'");
            table.links.insert({from, to});
        } else {
            throw std::runtime_error("layer table: unknown line '" + line + "'");
        }
    }
    return table;
}

// The size test comes first so that path[folder.size()] stays in range. The slash test keeps a
// folder "left" from claiming "leftover/a.hpp", and the last test lets "engine/platform" win over
// "engine".
std::string folderOf(const LayerTable& table, const std::string& path) {
    std::string best;
    for (const auto& [folder, rank] : table.rank)
        if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/' &&
            folder.size() > best.size())
            best = folder;
    return best;
}

namespace {

// Walks the links from one library, so an indirect link counts: with top_lib -> left_lib ->
// base_lib, top_lib reaches base_lib. A library reaches itself.
bool reaches(const LayerTable& table, const std::string& from, const std::string& to) {
    // Each library enters the open list once, so links that form a cycle still let the walk end.
    std::set<std::string> seen{from};
    std::vector<std::string> open{from};
    while (!open.empty()) {
        std::string at = open.back();
        open.pop_back();
        if (at == to) return true;
        for (const auto& [a, b] : table.links)
            if (a == at && seen.insert(b).second) open.push_back(b);
    }
    return false;
}

std::string moduleOf(const LayerTable& table, const std::string& folder) {
    auto it = table.module.find(folder);
    return it == table.module.end() ? std::string() : it->second;
}

std::string where(const std::string& path, int line) { return path + ":" + std::to_string(line) + ": "; }

// A direction the table allows: down a layer, or within one folder.
bool downward(const LayerTable& table, const std::string& from, const std::string& to) {
    // Both folders must have a rank, since at() throws std::out_of_range otherwise.
    return from == to || table.rank.at(to) < table.rank.at(from);
}

// Meant for a pair that downward() has refused: equal ranks are then two different folders, and
// unequal ones mean the target is higher.
std::string direction(const LayerTable& table, const std::string& from, const std::string& to) {
    int a = table.rank.at(from), b = table.rank.at(to);
    return from + " (layer " + std::to_string(a) + ") may not include " + to + " (layer " + std::to_string(b) +
           (a == b ? ", a sibling)" : ", above it)");
}

} // namespace

std::vector<std::string> check(const Sources& sources, const LayerTable& table, const std::vector<UpwardRead>& reads) {
    // Quoted includes name the tree's files; an angle-bracket one counts when it names them too.
    static const std::regex include(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
    // Threads are the platform's to start (engine/platform/worker_thread.hpp), so the browser
    // build can supply its own; std::thread::id and the like are only names.
    static const std::regex thread(R"(\bstd::(thread|jthread|async)\b(?!::))");
    std::vector<std::string> faults;
    // The listed reads met in the sources; whatever is missing here at the end is reported as
    // stale.
    std::set<std::pair<std::string, std::string>> used;

    for (const auto& [path, text] : sources) {
        std::string from = folderOf(table, path);
        if (from.empty()) continue;
        std::istringstream lines(text);
        std::string line;
        for (int n = 1; std::getline(lines, line); ++n) {
            std::smatch m;
            // Without a comment find gives npos and substr keeps the whole line. The include
            // pattern needs no such cut, as it is anchored to the line's start.
            std::string code = line.substr(0, line.find("//"));
            if (from != "engine/platform" && std::regex_search(code, m, thread))
                faults.push_back(where(path, n) + "starts a thread with std::" + m[1].str() +
                                 "; threads start in engine/platform (sd::startWorker)");
            if (!std::regex_search(line, m, include)) continue;
            bool quoted = m[1].str() == "\"";
            std::string header = m[2].str();
            std::string to = folderOf(table, header);
            // A header such as <vector> belongs to a library outside the tree, while a quoted one
            // has to be in some layer.
            if (to.empty() && !quoted) continue;
            if (to.empty()) {
                faults.push_back(where(path, n) + "includes " + header + ", which is in no layer");
                continue;
            }
            bool listed = false;
            for (const UpwardRead& r : reads) listed = listed || (r.file == path && r.header == header);
            // Marked even when the read turns out to run down, so that it earns one fault below
            // and not a stale entry as well.
            if (listed) used.insert({path, header});
            if (downward(table, from, to)) {
                if (listed) faults.push_back(where(path, n) + "is listed as an upward read of " + header + " but is none");
            } else if (!listed) {
                faults.push_back(where(path, n) + "includes " + header + ": " + direction(table, from, to));
                // Stops here so that one bad include gives one fault, without a second about the
                // missing link. A listed upward read goes on and still needs its link.
                continue;
            }
            if (from == to) continue;
            std::string a = moduleOf(table, from), b = moduleOf(table, to);
            if (a.empty() || b.empty())
                faults.push_back(where(path, n) + "includes " + header + ", but no library builds " + (a.empty() ? from : to));
            else if (!reaches(table, a, b))
                faults.push_back(where(path, n) + "includes " + header + ", but " + a + " does not link " + b);
        }
    }

    for (const UpwardRead& r : reads)
        if (!used.count({r.file, r.header}))
            faults.push_back("listed upward read " + r.file + " -> " + r.header + " no longer occurs; take it off the list");

    // A link runs down the table, or follows a listed upward read between the same folders.
    for (const auto& [fromLib, toLib] : table.links)
        for (const auto& [from, a] : table.module)
            for (const auto& [to, b] : table.module) {
                // A library may build several folders, so a link is judged for each pair of
                // folders its two ends build.
                if (a != fromLib || b != toLib || downward(table, from, to)) continue;
                bool read = false;
                for (const UpwardRead& r : reads)
                    read = read || (folderOf(table, r.file) == from && folderOf(table, r.header) == to);
                if (!read) faults.push_back("link " + fromLib + " -> " + toLib + ": " + direction(table, from, to));
            }
    return faults;
}

} // namespace layers
