#pragma once
// Shared bits of the settings tests: the shipped asset as JSON to edit; folders, files and the
// asset's path come from tests/support.
#include "settings/project_game_settings_scriptable.hpp"
#include "support/fake_services.hpp"
#include "support/temp_dir.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace settings_test {

inline nlohmann::json shippedAssetJson() {
    std::ifstream in(shippedSettingsPath());
    return nlohmann::json::parse(in);
}

} // namespace settings_test
