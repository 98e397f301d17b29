#include "gameplay/world/wave_tiles.hpp"

sd::SceneObject* copyWaveTile(const sd::Component& maker, const sd::SceneObject& prefab, sd::Vec3 at) {
    sd::SceneObject* copy = maker.scene().instantiate(prefab, maker.object().parent());
    copy->transform().setEulerZ(0);
    copy->transform().setPosition(at);
    copy->setActive(true);
    return copy;
}
