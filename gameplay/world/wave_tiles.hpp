#pragma once
// The copy step both wave-tile chains share: a copy of the template, unrotated, placed beside
// the tile that makes it, under the same parent and shown even when the template is hidden.
// Copies are taken first from the chain's spares, made with the level, so a play's chain grows
// without making objects; only a chain longer than its spares makes new ones.
#include "engine/core/core.hpp"

#include <vector>

class WaveTileSpares : public sd::Behaviour<WaveTileSpares> {
public:
    // `count` hidden copies of the template, under the template's parent.
    void fill(const sd::SceneObject& prefab, int count);
    // The next unused spare; null once they are spent.
    sd::SceneObject* take();
    size_t left() const { return m_spares.size() - m_next; }

private:
    std::vector<sd::Ref<sd::SceneObject>> m_spares;
    size_t m_next = 0;
};

sd::SceneObject* copyWaveTile(const sd::Component& maker, const sd::SceneObject& prefab, sd::Vec3 at,
                              WaveTileSpares* spares = nullptr);
