#pragma once
// SkinInUseMark: on the skins screen the skin in use (the craft's active skin model) wears its
// "InUse" pill instead of its "Select" button; every other entry's pill is hidden.
#include "engine/core/core.hpp"

#include <vector>

class Player;

class SkinInUseMark : public sd::Behaviour<SkinInUseMark> {
public:
    sd::Ref<Player> player;
    std::vector<sd::Ref<sd::SceneObject>> entries; // the screen's entries, by skin index
    void lateUpdate() override;
};
