#pragma once
// Animator: a small state holder for animations drawn elsewhere. It keeps bool parameters by
// name (unknown names read false), the state last played with its layer, and the time since
// then (advanced in the frame's animate phase, scaled by `speed`). Components that draw the
// animation read these; play(state, layer, normalizedTime) restarts the state at that point.
#include "engine/core/component.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sd {

class Animator : public Component {
public:
    Animator() = default;
    Animator(const Animator&) = default;
    ~Animator() override;
    std::unique_ptr<Component> clone() const override { return std::make_unique<Animator>(*this); }

    bool getBool(std::string_view name) const;
    void setBool(std::string_view name, bool value);

    void play(int state, int layer = -1, float normalizedTime = 0);
    int currentState() const { return m_state; }
    int currentLayer() const { return m_layer; }
    int playCount() const { return m_plays; }
    // Seconds since the state was played (its start point included), scaled by speed.
    float stateTime() const { return m_stateTime; }
    // Length of one pass of the state, for normalizedTime; readers choose it.
    float stateLength = 1.0f;
    float normalizedTime() const { return stateLength > 0 ? m_stateTime / stateLength : 0; }
    float speed = 1.0f;

    void advance(float dt) { m_stateTime += dt * speed; }

    void awake() override;
    void onDestroy() override;

private:
    std::vector<std::pair<std::string, bool>> m_bools;
    int m_state = 0;
    int m_layer = -1;
    int m_plays = 0;
    float m_stateTime = 0;
};

} // namespace sd
