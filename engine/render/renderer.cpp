/*
 * Keeps a renderer registered from awake until onDestroy or destruction, and gives it a draw
 * sequence number.
 */
#include "engine/render/renderer.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/render/registry.hpp"

namespace sd {

Renderer::Renderer() : m_sequence(nextDrawSequence()) {}
// A copy keeps the sorting order but takes a new sequence number, and registers only on its own
// awake.
Renderer::Renderer(const Renderer& other)
    : Component(other), m_sortingOrder(other.m_sortingOrder), m_sequence(nextDrawSequence()) {}
Renderer::~Renderer() { Registry<Renderer>::remove(this); }

void Renderer::awake() { Registry<Renderer>::add(this); }
void Renderer::onDestroy() { Registry<Renderer>::remove(this); }

Affine Renderer::worldAffine() const {
    const Transform& t = transform();
    Vec3 p = t.position();
    Vec3 s = t.lossyScale();
    return Affine::trs({p.x, p.y}, t.eulerZ(), {s.x, s.y});
}

} // namespace sd
