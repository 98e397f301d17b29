/*
 * Collects the audio system's events through its single recorder callback and answers questions
 * about them by clip name. The callback holds this object's address, so the destructor must detach
 * it.
 */
#include "engine/audio/audio_recorder.hpp"

#include <algorithm>

namespace sd {

AudioRecorder::AudioRecorder(AudioSystem& system) : m_system(&system) {
    system.setRecorder([this](const AudioEvent& e) { m_events.push_back(e); });
}

AudioRecorder::~AudioRecorder() { m_system->setRecorder(nullptr); }

int AudioRecorder::count(AudioEvent::Kind kind, std::string_view clip) const {
    return int(std::count_if(m_events.begin(), m_events.end(),
                             [&](const AudioEvent& e) { return e.kind == kind && e.clip == clip; }));
}

// The pointer goes into m_events, so a later event or clear() can invalidate it.
const AudioEvent* AudioRecorder::lastPlay(std::string_view clip) const {
    for (auto it = m_events.rbegin(); it != m_events.rend(); ++it)
        if (it->kind == AudioEvent::Kind::Play && it->clip == clip) return &*it;
    return nullptr;
}

} // namespace sd
