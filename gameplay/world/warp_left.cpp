#include "gameplay/world/warp_left.hpp"

#include "gameplay/world/wave_tiles.hpp"

#include "engine/render/sprite_renderer.hpp"

void WarpLeft::start() { player = scene().find("Player"); }

void WarpLeft::update() {
    if (!canInstantiate || !player || !warpPrefab) return;
    sd::Vec3 p = transform().position();
    if (!(p.x > player->transform().position().x + checkX)) return;
    sd::SceneObject* copy = copyWaveTile(*this, *warpPrefab, {p.x - offsetX, p.y, p.z + 0.01f}, spares.get());
    if (auto* sprite = copy->getComponentInChildren<sd::SpriteRenderer>(true)) sprite->setSortingOrder(kCopySortingOrder);
    canInstantiate = false;
    setEnabled(false); // its one copy is made: nothing is left for it to do each frame
}
