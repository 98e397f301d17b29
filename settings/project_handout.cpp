#include "settings/project_game_settings_interface.hpp"
#include "settings/project_server_interface.hpp"
#include "settings/server_object_factory.hpp"

std::shared_ptr<GameSettings> ProjectGameSettingsInterface::GetGameSettings() {
    if (!m_projectGameSettingsScriptable) return nullptr;
    // Shares the asset's ownership, so the object lives as long as anyone holds it.
    return std::shared_ptr<GameSettings>(m_projectGameSettingsScriptable, &m_projectGameSettingsScriptable->gameSettings);
}

void ProjectServerInterface::RegisterServerObjects() {
    ServerObjectFactory::RegisterType<ProjectGameSettings>(kGameObjectType);
}
