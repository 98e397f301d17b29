/*
 * Creates a uniquely named folder, empties or removes it, and moves whole files in binary mode, so
 * bytes pass unchanged.
 */
#include "temp_dir.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {
std::string makeFolder(std::string_view prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so afterwards the pattern is the real path.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder at " + pattern);
    return pattern;
}
} // namespace

TempDir::TempDir(std::string_view prefix) : path(makeFolder(prefix)) {}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do; the result is ignored.
    std::error_code ec;
    fs::remove_all(path, ec);
}

void TempDir::clear() const {
    for (const auto& entry : fs::directory_iterator(path)) fs::remove_all(entry.path());
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}
