/*
 * Locates the assets, the state folder and the log file by probing the file system. The probes use
 * the error_code overloads, so a folder that cannot be read counts as absent instead of throwing.
 * findAssets() works from the folder that executableDir() reports, and logFile() from stateDir().
 */
#include "app/install_paths.hpp"

#include <SDL.h>

#include <algorithm>

#include <cstdlib>

namespace fs = std::filesystem;

namespace install_paths {

namespace {
bool holdsAssets(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "config" / "services.json", ec);
}

// Compares whole path components after resolving links, so /src/build2 is not inside /src/build,
// while a folder counts as inside itself.
bool inside(const fs::path& dir, const fs::path& root) {
    std::error_code ec;
    fs::path d = fs::weakly_canonical(dir, ec);
    if (ec) return false;
    fs::path r = fs::weakly_canonical(root, ec);
    if (ec || r.empty()) return false;
    auto [end, _] = std::mismatch(r.begin(), r.end(), d.begin(), d.end());
    return end == r.end();
}

std::string envOr(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
} // namespace

fs::path executableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path();
    // Without /proc the answer comes from SDL, whose string must be released with SDL_free.
    char* base = SDL_GetBasePath();
    if (!base) return {};
    fs::path dir = base;
    SDL_free(base);
    return dir;
}

std::optional<fs::path> findAssets(const fs::path& exeDir, const fs::path& buildDir, const fs::path& sourceAssets,
                                   std::string& error) {
    std::string env = envOr("SPLASHDOWN_ASSETS");
    // A set variable decides alone: a wrong folder is an error, with no fall back to the other
    // places.
    if (!env.empty()) {
        if (holdsAssets(env)) return fs::path(env);
        error = "SPLASHDOWN_ASSETS=" + env + " holds no assets (no config/services.json there)";
        return std::nullopt;
    }
    fs::path installed = exeDir.parent_path() / "share" / "splashdown" / "assets";
    if (!exeDir.empty() && holdsAssets(installed)) return installed;
    std::string looked = installed.string();
    if (!exeDir.empty() && inside(exeDir, buildDir)) {
        if (holdsAssets(sourceAssets)) return sourceAssets;
        looked += " and " + sourceAssets.string();
    }
    error = "the game's assets are missing (looked in " + looked + "); reinstall the game";
    return std::nullopt;
}

fs::path stateDir() {
    fs::path xdg = envOr("XDG_STATE_HOME");
    if (xdg.is_absolute()) return xdg / "splashdown";
    std::string home = envOr("HOME");
    if (home.empty()) return {};
    return fs::path(home) / ".local" / "state" / "splashdown";
}

fs::path logFile(const std::string& requestedDataDir, const fs::path& dataDir) {
    if (requestedDataDir.empty()) {
        fs::path state = stateDir();
        std::error_code ec;
        // create_directories returns false for a folder that already exists, so its result is
        // dropped and is_directory decides.
        if (!state.empty() && (fs::create_directories(state, ec), fs::is_directory(state, ec)))
            return state / "splashdown.log";
    }
    return dataDir / "splashdown.log";
}

} // namespace install_paths
