/*
 * Supplies wave tiles from hidden spares first and from new instances after them; take hands a
 * spare over still hidden, and copyWaveTile places and shows it.
 */
#include "gameplay/world/wave_tiles.hpp"

void WaveTileSpares::fill(const sd::SceneObject& prefab, int count) {
    if (count <= 0) return;
    m_spares.reserve(m_spares.size() + size_t(count));
    for (int i = 0; i < count; ++i) {
        sd::SceneObject* copy = scene().instantiate(prefab, prefab.parent());
        copy->setActive(false);
        m_spares.emplace_back(copy);
    }
}

sd::SceneObject* WaveTileSpares::take() {
    // The index moves on even past a destroyed spare, so none is handed out twice.
    while (m_next < m_spares.size())
        if (sd::SceneObject* o = m_spares[m_next++].get(); o && o->alive()) return o;
    return nullptr;
}

sd::SceneObject* copyWaveTile(const sd::Component& maker, const sd::SceneObject& prefab, sd::Vec3 at,
                              WaveTileSpares* spares) {
    sd::SceneObject* copy = spares ? spares->take() : nullptr;
    if (!copy) copy = maker.scene().instantiate(prefab, maker.object().parent());
    copy->transform().setEulerZ(0);
    copy->transform().setPosition(at);
    // Shown last, once in place, so it does not appear at its old position.
    copy->setActive(true);
    return copy;
}
