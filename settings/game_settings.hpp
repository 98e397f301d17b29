#pragma once
// GameSettings: the services' base settings record, the root of every settings object they hand
// out. It declares the services' own keys (none are served yet); the game's root record derives
// from it and declares its keys after these. A bare GameSettings is what the services hand out
// when the game supplies no settings of its own.
#include "settings/server_object.hpp"

class GameSettings : public ServerObjectBase {
public:
    GameSettings() = default;

protected:
    void AddMappings() override {}
};
