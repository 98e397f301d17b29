#pragma once
// ProjectServerInterface: registers the game's settings record under the object type "game",
// so the services build a ProjectGameSettings from every server answer. The services call it
// before they register their own types; the first registration of a type wins.
#include "settings/settings_sdk_bases.hpp"

class ProjectServerInterface : public ServerInterface {
public:
    static constexpr const char* kGameObjectType = "game";

    void RegisterServerObjects() override;
};
