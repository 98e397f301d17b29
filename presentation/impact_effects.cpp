/*
 * Turns changes in the player's state into particle bursts and a decaying camera shake. lateUpdate
 * compares this frame's crash heading and perfect-dive count with the last ones seen, so each
 * change fires once, and then moves the camera by the current shake.
 */
#include "presentation/impact_effects.hpp"

#include "gameplay/player.hpp"

#include "engine/render/particle_emitter.hpp"

#include <algorithm>
#include <cmath>

void ImpactEffects::start() {
    // Dives counted before the first frame are taken as already seen and throw no spray.
    if (Player* p = player.get()) m_perfects = p->totalPerfectDives;
}

void ImpactEffects::lateUpdate() {
    Player* p = player.get();
    if (!p) return;
    float dt = sd::Time::unscaledDeltaTime();
    sd::SceneObject* die = p->dieText.get();
    bool crashed = die && die->activeSelf();
    if (crashed && !m_crashed) burst(debris.get(), p->transform().position(), kShakeSeconds);
    m_crashed = crashed;
    if (p->totalPerfectDives > m_perfects) {
        sd::Vec3 at = p->transform().position();
        at.y = p->waterHeigth;
        burst(spray.get(), at, 0);
        burst(foam.get(), at, 0);
    }
    m_perfects = p->totalPerfectDives;
    shake(dt);
}

void ImpactEffects::burst(sd::ParticleEmitter* e, sd::Vec3 at, float shakeFor) {
    if (e) {
        e->transform().setPosition(at);
        e->play();
    }
    m_shake = std::max(m_shake, shakeFor);
    m_shakeTime = 0;
}

void ImpactEffects::shake(float dt) {
    if (m_shake <= 0) return;
    m_shakeTime += dt;
    float left = std::max(0.0f, 1 - m_shakeTime / m_shake);
    if (left <= 0) m_shake = 0;
    // The squared falloff dies away early: halfway through the 0.45 s, `left` is 0.5 and the
    // amplitude 0.35 * 0.25 = 0.0875.
    float a = kShakeAmplitude * left * left;
    sd::Vec3 p = transform().position();
    // The offset is added to the camera's current position and not taken back here, so the camera
    // must be placed afresh each frame or it would drift.
    p.x += a * std::sin(m_shakeTime * 71.0f);
    p.y += a * std::cos(m_shakeTime * 53.0f);
    transform().setPosition(p);
}
