#pragma once
// The services' extension points that the game's settings hand-out fills in: the settings data
// asset's base, and the three scene components that the services' start-up object calls back
// into (the local settings object, the game's record registration, the canvas for popups).
// Each answers "none" until a game override supplies something.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "settings/game_settings.hpp"

#include <memory>

namespace sd { class Canvas; }

class GameSettingsScriptableBase {
public:
    virtual ~GameSettingsScriptableBase() = default;
};

class GameSettingsInterface : public sd::Component {
public:
    // The settings object the services start with; null: the game supplies none.
    virtual std::shared_ptr<GameSettings> GetGameSettings() { return nullptr; }
};

class ServerInterface : public sd::Component {
public:
    // Registers the game's record types; runs before the services register their own.
    virtual void RegisterServerObjects() {}
};

class CoreUIInterface : public sd::Component {
public:
    // The canvas on which the services place their popups; null when there is none.
    virtual sd::Canvas* GetCanvas();
    sd::Ref<sd::Canvas> canvas; // set in the level; the game's override finds its own instead
};
