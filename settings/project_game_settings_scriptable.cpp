/*
 * Turns a JSON settings file into a fully populated settings asset, or throws an error naming the
 * file and the fault. load() reads the text and hands it to parse(), which checks syntax, shape,
 * missing keys and unsuitable values in that order and returns the asset only when all pass. A
 * fallback asset can also be built without any file.
 */
#include "settings/project_game_settings_scriptable.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& fault) {
    throw SettingsAssetError("settings asset \"" + path + "\": " + fault);
}

// Keeps the error message short: six missing keys print as the first four followed by " and 2
// more".
std::string firstFew(const std::vector<std::string>& items) {
    constexpr size_t kShown = 4;
    std::string out;
    for (size_t i = 0; i < items.size() && i < kShown; ++i) out += (i ? ", " : "") + items[i];
    if (items.size() > kShown) out += " and " + std::to_string(items.size() - kShown) + " more";
    return out;
}

} // namespace

std::shared_ptr<ProjectGameSettingsScriptable> ProjectGameSettingsScriptable::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) refuse(path, std::string("cannot be read (") + std::strerror(errno) + ")");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) refuse(path, "cannot be read");
    return parse(text.str(), path);
}

std::shared_ptr<ProjectGameSettingsScriptable> ProjectGameSettingsScriptable::parse(const std::string& text,
                                                                                    const std::string& path) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) { // a syntax error, or a number beyond a double (1e400)
        refuse(path, std::string("is not valid JSON (") + e.what() + ")");
    }
    if (!doc.is_object()) refuse(path, "is not a JSON object");
    auto it = doc.find("gameSettings");
    if (it == doc.end() || !it->is_object()) refuse(path, "has no \"gameSettings\" object");

    auto asset = std::make_shared<ProjectGameSettingsScriptable>();
    // This check has to be separate, because fillFrom() silently skips absent and null keys and
    // would leave constructor defaults in their place.
    auto missing = ServerObjectBase::missingKeys(*it, asset->gameSettings.mappings());
    if (!missing.empty()) refuse(path, "missing keys in gameSettings: " + firstFew(missing));
    FillReport report;
    asset->gameSettings.fillFrom(*it, &report);
    // Filling does not throw on a bad value, so the report is the only sign of one. A record key
    // holding a number, for instance, passes the missing-key check and is caught here.
    if (!report.unsuitable.empty()) refuse(path, "unsuitable values in gameSettings: " + firstFew(report.unsuitable));
    if (!asset->gameSettings.complete()) refuse(path, "gameSettings lacks a record or a cost list");
    return asset;
}

std::string ProjectGameSettingsScriptable::assetPath(const std::string& assetsDir, const std::string& settingsFile) {
    if (!settingsFile.empty()) return settingsFile;
    return assetsDir + "/" + kAssetFile;
}

std::shared_ptr<ProjectGameSettingsScriptable> ProjectGameSettingsScriptable::defaults() {
    using namespace TXGameSettings::GameSettings;
    auto asset = std::make_shared<ProjectGameSettingsScriptable>();
    ProjectGameSettings& s = asset->gameSettings;
    s.upgradeSettings.emplace();
    // One immutable empty list serves all three records; being non-null, it satisfies complete().
    auto none = std::make_shared<const std::vector<int32_t>>();
    s.upgradeSettings->time.emplace().cost = none;
    s.upgradeSettings->speed.emplace().cost = none;
    s.upgradeSettings->earnings.emplace().cost = none;
    s.gameplaySettings.emplace().upgradeArrows.emplace();
    return asset;
}
