#pragma once
// Where an installed or built program finds what it reads and where it writes. An installed
// program reads its assets from <prefix>/share/splashdown/assets beside its own bin/ folder, so
// a prefix can be moved or unpacked anywhere; only a program still inside the build folder it was
// built in falls back to the source tree. The log goes to the state folder of the desktop
// conventions, or into the data folder when the player chose one.
#include <filesystem>
#include <optional>
#include <string>

namespace install_paths {

// The folder of the running executable (empty when the system does not say).
std::filesystem::path executableDir();

// The assets for an executable in `exeDir`: SPLASHDOWN_ASSETS when set, else the installed
// share folder, else the source tree when `exeDir` lies inside `buildDir`. None found: empty,
// with `error` naming every place looked at.
std::optional<std::filesystem::path> findAssets(const std::filesystem::path& exeDir,
                                                const std::filesystem::path& buildDir,
                                                const std::filesystem::path& sourceAssets, std::string& error);

// XDG_STATE_HOME (absolute only, as the convention says), else ~/.local/state; with the
// program's own folder appended. Empty when neither is known.
std::filesystem::path stateDir();

// The log file: in the data folder when one was asked for, else in the state folder (the data
// folder too when there is no state folder to be had).
std::filesystem::path logFile(const std::string& requestedDataDir, const std::filesystem::path& dataDir);

} // namespace install_paths
