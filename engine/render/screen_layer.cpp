#include "engine/render/screen_layer.hpp"

#include "engine/render/registry.hpp"

namespace sd {

namespace {
uint64_t nextSequence() {
    static uint64_t s_next = 0;
    return ++s_next;
}
} // namespace

ScreenLayer::ScreenLayer() : m_sequence(nextSequence()) {}
ScreenLayer::ScreenLayer(const ScreenLayer& other)
    : Component(other), m_sortingOrder(other.m_sortingOrder), m_sequence(nextSequence()) {}
ScreenLayer::~ScreenLayer() { Registry<ScreenLayer>::remove(this); }
void ScreenLayer::awake() { Registry<ScreenLayer>::add(this); }
void ScreenLayer::onDestroy() { Registry<ScreenLayer>::remove(this); }

} // namespace sd
