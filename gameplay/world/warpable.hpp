#pragma once
// Warpable: a wave tile that extends the sea surface to the right. Once the craft is more than
// checkX past it, the tile makes its one copy of warpPrefab offsetX further right (and a little
// nearer the camera); the copy is a tile in its turn, so the chain grows as the craft travels.
// Tiles are never removed during a play.
#include "engine/core/core.hpp"

class WaveTileSpares;

class Warpable : public sd::Behaviour<Warpable> {
public:
    sd::Ref<sd::SceneObject> warpPrefab;
    sd::Ref<sd::SceneObject> player;
    sd::Ref<WaveTileSpares> spares; // taken before a new copy is made
    bool canInstantiate = true;
    float checkX = 4;
    float offsetX = 3.9f;

    void start() override;
    void update() override;
};
