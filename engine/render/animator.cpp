/*
 * Lists each Animator in Registry<Animator> from awake on, asks for its removal in both onDestroy
 * and the destructor, and finds bools by scanning a list.
 */
#include "engine/render/animator.hpp"

#include "engine/render/registry.hpp"

namespace sd {

Animator::~Animator() { Registry<Animator>::remove(this); }
void Animator::awake() { Registry<Animator>::add(this); }
void Animator::onDestroy() { Registry<Animator>::remove(this); }

bool Animator::getBool(std::string_view name) const {
    for (const auto& [n, v] : m_bools)
        if (n == name) return v;
    return false;
}

void Animator::setBool(std::string_view name, bool value) {
    for (auto& [n, v] : m_bools)
        if (n == name) {
            v = value;
            return;
        }
    m_bools.emplace_back(std::string(name), value);
}

void Animator::play(int state, int layer, float normalizedTime) {
    m_state = state;
    m_layer = layer;
    ++m_plays;
    // Uses stateLength as it is now: 0.5 with length 2 starts at 1.
    m_stateTime = normalizedTime * stateLength;
}

} // namespace sd
