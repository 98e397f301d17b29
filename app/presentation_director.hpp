#pragma once
// PresentationDirector: moves the engine demo's presentation. The craft swings above the water
// line, the timer runs down from 12.34, the timing ring drains every 2 s, a splash (and its sound)
// plays every 90 frames, and the x2 button chimes. It finds its objects by name at its first frame.
#include "engine/core/core.hpp"

#include <string>

namespace sd { class AudioSource; }

class PresentationDirector : public sd::Behaviour<PresentationDirector> {
public:
    float waterLine = 5.9f;
    float timeLeft = 12.34f;
    int clicks = 0;

    void start() override;
    void update() override;

private:
    void emitSplash();
    sd::Ref<sd::SceneObject> m_craft, m_timerField, m_bar, m_splash;
    sd::AudioSource* m_chime = nullptr;
    sd::AudioSource* m_splashSound = nullptr;
    std::string m_timerText;
};
