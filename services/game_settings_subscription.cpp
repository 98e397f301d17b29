#include "services/game_settings_subscription.hpp"

#include "engine/core/log.hpp"
#include "settings/project_game_settings.hpp"

#include <atomic>

void GameSettingsSubscription::join(const void* owner, GameSettingsEvents::BasicEvent handler) {
    // Without this, joining under another owner would overwrite the key needed to remove the first
    // handler.
    leave();
    m_owner = owner;
    GameSettingsEvents::GameSettingsUpdated.subscribe(owner, std::move(handler));
}

void GameSettingsSubscription::leave() {
    if (!m_owner) return;
    GameSettingsEvents::GameSettingsUpdated.unsubscribe(m_owner);
    m_owner = nullptr;
}

namespace {
const ProjectGameSettings& standIn() {
    static const ProjectGameSettings s = [] {
        using namespace TXGameSettings::GameSettings;
        ProjectGameSettings p;
        // An empty list rather than a null pointer, so code that follows the pointer finds no
        // prices.
        auto none = std::make_shared<const std::vector<int32_t>>();
        p.upgradeSettings.emplace();
        p.upgradeSettings->time.emplace().cost = none;
        p.upgradeSettings->speed.emplace().cost = none;
        p.upgradeSettings->earnings.emplace().cost = none;
        p.gameplaySettings.emplace().upgradeArrows.emplace();
        return p;
    }();
    return s;
}
} // namespace

const ProjectGameSettings& asProjectGameSettings(const GameSettings& settings) {
    auto* project = dynamic_cast<const ProjectGameSettings*>(&settings);
    if (project && project->complete()) return *project;
    static std::atomic<bool> reported{false};
    // exchange() returns the old value, so one caller logs even when several threads arrive
    // together.
    if (!reported.exchange(true))
        sd::Log::error("settings: the current settings object is not the game's complete settings; "
                       "using built-in defaults with no upgrade prices");
    return standIn();
}

const ProjectGameSettings& currentProjectGameSettings() {
    return asProjectGameSettings(Varosh::GameSettings.GetGameSettings());
}
