#pragma once
// ImpactEffects: the moments the world answers, on the camera. A crash (the "crashed" heading
// shown) bursts `debris` at the craft and shakes the camera a little; a perfect entry (Player's
// count of perfect dives grows) throws `spray` and `foam` at the water line under the craft.
// It watches the Player instead of being called by it, so the end sequence stays as it is.
#include "engine/core/core.hpp"

#include <cstdint>

namespace sd { class ParticleEmitter; }
class Player;

class ImpactEffects : public sd::Behaviour<ImpactEffects> {
public:
    static constexpr float kShakeSeconds = 0.45f, kShakeAmplitude = 0.35f;
    sd::Ref<Player> player;
    sd::Ref<sd::ParticleEmitter> debris, spray, foam;

    ImpactEffects() { setExecutionOrder(9800); } // after the camera has followed the craft
    void start() override;
    void lateUpdate() override;

private:
    void burst(sd::ParticleEmitter* e, sd::Vec3 at, float shakeFor);
    void shake(float dt);
    bool m_crashed = false;
    int32_t m_perfects = 0;
    float m_shake = 0, m_shakeTime = 0;
};
