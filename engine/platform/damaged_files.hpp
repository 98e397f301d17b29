#pragma once
// Setting damaged files aside: FILE (with its side files, such as a log) is renamed to
// FILE.damaged-<unix time>[-n], a name after every earlier set, so no damage overwrites another
// and the names sort by age; only the newest kKept sets are kept, so repeated damage cannot fill
// the disk. Nothing is deleted but older damaged sets.
#include <string>
#include <vector>

namespace sd {

struct DamagedFiles {
    static constexpr size_t kKept = 3;

    // Moves `path` and each existing `path + suffix` aside. Returns the new name of `path`, or
    // an empty string (with `error` set) when a file could not be moved; the files moved
    // before it keep their new names.
    static std::string setAside(const std::string& path, const std::vector<std::string>& suffixes, std::string& error);
};

} // namespace sd
