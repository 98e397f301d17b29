/*
 * Looks its scene objects up by name once in start(), then update() poses them each frame. The
 * craft and the bar follow absolute time, while the countdown subtracts frame deltas, so only the
 * countdown carries state between frames.
 */
#include "app/presentation_director.hpp"

#include "engine/audio/audio.hpp"
#include "engine/audio/synth.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace sd;

void PresentationDirector::start() {
    // A chime for the button and a splash for the particles: the demo's sounds.
    m_chime = object().addComponent<AudioSource>();
    m_chime->setClip(synth::chord("demoChime", {synth::noteHz("C5"), synth::noteHz("E5"), synth::noteHz("G5")}, 0.35f));
    m_splashSound = object().addComponent<AudioSource>();
    m_splashSound->setClip(synth::noiseBurst("demoSplash", 0.4f, 0.5f));
    m_splashSound->setVolume(0.5f);
    m_craft = Engine::current()->find("craft");
    m_timerField = Engine::current()->find("timerField");
    if (auto* o = Engine::current()->find("bar")) m_bar = o;
    m_splash = Engine::current()->find("waterSplash");
    if (auto* b = Engine::current()->find("doubleRestartButton"))
        b->getComponent<Button>()->addListener([this] {
            ++clicks;
            m_chime->play();
        });
    // Must come last: emitSplash() uses the emitter reference and the sound source set above.
    emitSplash();
}

void PresentationDirector::update() {
    float t = float(Time::time());
    if (auto* c = m_craft.get()) {
        // Swings between 5 and 45 degrees; the different sine rate below keeps tilt and bob out of
        // step.
        c->transform().setLocalEulerZ(25 + 20 * std::sin(t * 1.7f));
        c->transform().setLocalPosition({-0.5f, waterLine + 1.6f + 0.25f * std::sin(t * 2.3f), 0});
    }
    // Clamped so the text stops at 0.00 instead of going negative.
    timeLeft = std::max(0.0f, timeLeft - Time::deltaTime());
    if (auto* o = m_timerField.get()) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.2f", double(timeLeft));
        m_timerText = buf;
        o->getComponent<UIText>()->setText(m_timerText);
    }
    // Full at t = 0, half at 1.005, nearly empty just before 2.01, then full again.
    if (auto* o = m_bar.get()) o->getComponent<UIImage>()->setFillAmount(1.0f - std::fmod(t, 2.01f) / 2.01f);
    if (Time::frameCount() % 90 == 0) emitSplash();
}

void PresentationDirector::emitSplash() {
    // Without the emitter object the sound is skipped too.
    if (auto* o = m_splash.get()) {
        o->getComponent<ParticleEmitter>()->emit(40);
        m_splashSound->play();
    }
}
