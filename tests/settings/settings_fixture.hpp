#pragma once
// Shared bits of the settings tests: the shipped asset, temporary folders, a JSON copy to edit.
#include "settings/project_game_settings_scriptable.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace settings_test {

inline std::string shippedAssetPath() {
    return std::string(SPLASHDOWN_SOURCE_DIR) + "/assets/" + ProjectGameSettingsScriptable::kAssetFile;
}

inline nlohmann::json shippedAssetJson() {
    std::ifstream in(shippedAssetPath());
    return nlohmann::json::parse(in);
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sd-settings-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace settings_test
