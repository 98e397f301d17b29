/*
 * Moves a damaged file and its side files out of the way under a time-stamped name and prunes
 * older sets. setAside asks listSets for the existing sets, picks a name that sorts after them and
 * renames the files. It then lists the folder again and deletes the oldest sets beyond the limit.
 */
#include "engine/platform/damaged_files.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace sd {
namespace {

struct Set {
    long long time = 0, counter = 1; // a name without "-n" is the first of its second
    std::string path;
};

std::vector<Set> listSets(const std::string& path, const std::vector<std::string>& suffixes) {
    std::vector<Set> out;
    fs::path folder = fs::path(path).parent_path();
    std::string prefix = fs::path(path).filename().string() + ".damaged-";
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder.empty() ? fs::path(".") : folder, ec)) {
        std::string name = e.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        // Side files share the prefix; skipping them by suffix keeps them from counting as sets of
        // their own.
        if (std::any_of(suffixes.begin(), suffixes.end(), [&](const std::string& s) { return !s.empty() && name.ends_with(s); }))
            continue;
        Set s;
        char rest = 0;
        // rest catches text after the counter: 500 gives 1 and leaves counter at 1, 500-2 gives 2,
        // 500-2x gives 3 and is skipped.
        int got = std::sscanf(name.c_str() + prefix.size(), "%lld-%lld%c", &s.time, &s.counter, &rest);
        if (got < 1 || got > 2) continue;
        s.path = e.path().string();
        out.push_back(std::move(s));
    }
    std::sort(out.begin(), out.end(), [](const Set& a, const Set& b) {
        return std::pair(a.time, a.counter) < std::pair(b.time, b.counter);
    });
    return out;
}

} // namespace

std::string DamagedFiles::setAside(const std::string& path, const std::vector<std::string>& suffixes, std::string& error) {
    std::vector<std::string> all{""};
    all.insert(all.end(), suffixes.begin(), suffixes.end());
    long long now = std::time(nullptr), counter = 0;
    for (const Set& s : listSets(path, suffixes)) { // oldest first
        if (s.time > now) { // a clock set back: the new set still sorts last
            now = s.time;
            counter = s.counter;
        } else if (s.time == now) {
            counter = std::max(counter, s.counter);
        }
    }
    // With 500 already taken, counter is 1 and the new name ends in 500-2; an unused second leaves
    // counter at 0 and gets no number.
    std::string destination = path + ".damaged-" + std::to_string(now) + (counter ? "-" + std::to_string(counter + 1) : "");
    for (const std::string& suffix : all) {
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(path + suffix, ec))) continue;
        fs::rename(path + suffix, destination + suffix, ec);
        if (ec) {
            error = path + suffix + ": " + ec.message();
            return {};
        }
    }
    auto kept = listSets(path, suffixes);
    // The list runs oldest first: with five sets and kKept at 3, indexes 0 and 1 go. Adding to i
    // avoids an unsigned wrap when fewer sets exist.
    for (size_t i = 0; i + kKept < kept.size(); ++i)
        for (const std::string& suffix : all) {
            std::error_code ec;
            fs::remove(kept[i].path + suffix, ec);
        }
    return destination;
}

} // namespace sd
