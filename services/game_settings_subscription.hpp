#pragma once
// GameSettingsSubscription: a component's membership of GameSettingsUpdated, kept as a member.
// The component joins at its first frame with its HandleGameSettings() and leaves when it is
// destroyed (at the latest when this member is), so no handler outlives its component. A copy
// of a component (a template copy) starts outside the event.
//
//   void UpgradeSystem::start() {
//       m_settingsUpdates.join(this, [this] { HandleGameSettings(); });
//       HandleGameSettings();
//   }
//   void HandleGameSettings() { const auto& s = currentProjectGameSettings(); ... copy values ... }
#include "services/varosh.hpp"

class ProjectGameSettings;

class GameSettingsSubscription {
public:
    GameSettingsSubscription() = default;
    GameSettingsSubscription(const GameSettingsSubscription&) {}
    GameSettingsSubscription& operator=(const GameSettingsSubscription&) { return *this; }
    ~GameSettingsSubscription() { leave(); }

    // Subscribes `handler` under `owner` (the component's this); joining again replaces it.
    void join(const void* owner, GameSettingsEvents::BasicEvent handler);
    void leave();
    bool joined() const { return m_owner != nullptr; }

private:
    const void* m_owner = nullptr;
};

// The current settings object (Varosh::GameSettings.GetGameSettings()) viewed as the game's own.
// Should it not be a complete ProjectGameSettings (the services were started without the
// settings asset), a stand-in with the defaults, every record and empty cost lists is returned,
// and one error line is written.
const ProjectGameSettings& currentProjectGameSettings();
const ProjectGameSettings& asProjectGameSettings(const GameSettings& settings);
