#pragma once
// WarpLeft: a wave tile that extends the sea surface to the left. Once the craft is more than
// checkX before it, the tile makes its one copy of warpPrefab offsetX further left, drawn behind
// its neighbours (sorting order -2); the copy continues the chain.
#include "engine/core/core.hpp"

class WaveTileSpares;

class WarpLeft : public sd::Behaviour<WarpLeft> {
public:
    static constexpr int kCopySortingOrder = -2;

    sd::Ref<sd::SceneObject> warpPrefab;
    sd::Ref<sd::SceneObject> player;
    sd::Ref<WaveTileSpares> spares; // taken before a new copy is made
    bool canInstantiate = true;
    float offsetX = 18.9f;
    float checkX = 0;

    void start() override;
    void update() override;
};
