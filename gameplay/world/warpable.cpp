#include "gameplay/world/warpable.hpp"

#include "gameplay/world/wave_tiles.hpp"

void Warpable::start() { player = scene().find("Player"); }

void Warpable::update() {
    if (!canInstantiate || !player || !warpPrefab) return;
    sd::Vec3 p = transform().position();
    if (!(p.x < player->transform().position().x - checkX)) return;
    copyWaveTile(*this, *warpPrefab, {p.x + offsetX, p.y, p.z - 0.01f}, spares.get());
    canInstantiate = false;
    setEnabled(false); // its one copy is made: nothing is left for it to do each frame
}
