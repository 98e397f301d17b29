/*
 * Keeps a screen layer registered from awake until onDestroy or destruction; a copy keeps the
 * sorting order but takes a new sequence number.
 */
#include "engine/render/screen_layer.hpp"

#include "engine/render/registry.hpp"

namespace sd {

ScreenLayer::ScreenLayer() : m_sequence(nextDrawSequence()) {}
ScreenLayer::ScreenLayer(const ScreenLayer& other)
    : Component(other), m_sortingOrder(other.m_sortingOrder), m_sequence(nextDrawSequence()) {}
ScreenLayer::~ScreenLayer() { Registry<ScreenLayer>::remove(this); }
void ScreenLayer::awake() { Registry<ScreenLayer>::add(this); }
void ScreenLayer::onDestroy() { Registry<ScreenLayer>::remove(this); }

} // namespace sd
