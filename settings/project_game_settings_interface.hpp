#pragma once
// ProjectGameSettingsInterface: hands the services the local settings asset's object at their
// start. The asset reference is set when the level is built; without it there is nothing to
// hand out and the services fall back to a bare GameSettings.
#include "settings/project_game_settings_scriptable.hpp"
#include "settings/settings_sdk_bases.hpp"

class ProjectGameSettingsInterface : public GameSettingsInterface {
public:
    std::shared_ptr<ProjectGameSettingsScriptable> m_projectGameSettingsScriptable;

    std::shared_ptr<GameSettings> GetGameSettings() override;
};
