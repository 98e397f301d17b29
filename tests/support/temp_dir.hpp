#pragma once
// A fresh folder under the system's temporary folder for one test's files, removed with all it
// holds when the object goes; and whole-file reads and writes for what tests put there.
#include <string>
#include <string_view>

struct TempDir {
    // The prefix names the folder after its test, so one left behind by a killed run is traced.
    explicit TempDir(std::string_view prefix = "sd-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(std::string_view name) const { return path + "/" + std::string(name); }
    // Empties the folder, so each case of a table starts from nothing.
    void clear() const;

    const std::string path;
};

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
// Replaces the file with the bytes; false when it cannot be written.
bool writeFile(const std::string& path, std::string_view bytes);
