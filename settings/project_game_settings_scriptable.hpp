#pragma once
// ProjectGameSettingsScriptable: the local settings asset, a JSON file holding one field,
// "gameSettings", with every key of every record (the three cost lists included). It is the
// settings object the game starts with and the source that completes a partial server copy, so
// loading is strict: a missing file, bad JSON, a missing key or an unsuitable value is refused
// with a SettingsAssetError naming the file and the fault, never a half-filled object.
#include "settings/project_game_settings.hpp"
#include "settings/settings_sdk_bases.hpp"

#include <memory>
#include <stdexcept>
#include <string>

struct SettingsAssetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ProjectGameSettingsScriptable : public GameSettingsScriptableBase {
public:
    static constexpr const char* kAssetFile = "settings/game_settings.json"; // in the assets folder

    ProjectGameSettings gameSettings;

    // Throws SettingsAssetError.
    static std::shared_ptr<ProjectGameSettingsScriptable> load(const std::string& path);
    static std::shared_ptr<ProjectGameSettingsScriptable> parse(const std::string& text, const std::string& path);
    // What the game plays on when the asset cannot be used: every record at its constructor
    // defaults, and empty cost lists, so each upgrade shows "MAX" rather than an invented price.
    static std::shared_ptr<ProjectGameSettingsScriptable> defaults();
    // settingsFile (--settings FILE) when given, else the shipped asset in assetsDir.
    static std::string assetPath(const std::string& assetsDir, const std::string& settingsFile);
};
