/*
 * The component's side of playing a clip: it checks its own state, then passes the work to the
 * AudioSystem, which reads the settings and writes m_voice back. m_voice is only a claim, since
 * the voice may have ended or gone to another source, so owns() has the last word.
 */
#include "engine/audio/audio_source.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"

#include <cmath>

namespace sd {

// m_voice is left at -1, so the copy can't stop or change the original's voice.
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour<AudioSource>(other), m_clip(other.m_clip), m_volume(other.m_volume), m_pitch(other.m_pitch),
      m_loop(other.m_loop) {}

AudioSystem* AudioSource::audio() const { return scene().engine().system<AudioSystem>(); }

void AudioSource::setVolume(float volume) {
    // NaN fails both tests and reads as silence.
    float clamped = volume > 0 ? (volume < 1 ? volume : 1.0f) : 0.0f;
    if (clamped == m_volume) return;
    m_volume = clamped;
    if (m_voice >= 0)
        if (auto* a = audio()) a->volumeChanged(*this);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        Log::warn("audio: cannot play a disabled or inactive source on \"" + object().name() + "\"");
        return;
    }
    if (!m_clip) {
        Log::warn("audio: the source on \"" + object().name() + "\" has no clip");
        return;
    }
    if (auto* a = audio()) a->play(*this);
}

// Does nothing when no voice was taken, so disabling and then destroying a source is harmless.
void AudioSource::stop() {
    if (m_voice < 0) return;
    if (auto* a = audio()) a->stop(*this);
    m_voice = -1;
}

bool AudioSource::isPlaying() const {
    if (m_voice < 0) return false;
    auto* a = audio();
    return a && a->owns(*this);
}

} // namespace sd
