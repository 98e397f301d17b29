#pragma once
// AudioRecorder: the tests' ear. While attached it keeps every play and every stop that silenced a
// voice, with the clip's name, the source's volume, pitch and loop, the frame and the voice.
// It must not outlive the system it listens to.
#include "engine/audio/audio_system.hpp"

#include <string_view>
#include <vector>

namespace sd {

class AudioRecorder {
public:
    explicit AudioRecorder(AudioSystem& system);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    const std::vector<AudioEvent>& events() const { return m_events; }
    int count(AudioEvent::Kind kind, std::string_view clip) const;
    int plays(std::string_view clip) const { return count(AudioEvent::Kind::Play, clip); }
    // The most recent play of the clip, or null.
    const AudioEvent* lastPlay(std::string_view clip) const;
    void clear() { m_events.clear(); }

private:
    AudioSystem* m_system;
    std::vector<AudioEvent> m_events;
};

} // namespace sd
