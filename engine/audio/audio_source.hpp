#pragma once
// AudioSource: one voice for one clip on a scene object. Volume is clamped to 0..1 (a negative
// volume is silence); pitch applies from the next play. play() restarts the voice from the start
// instead of layering a second copy; disabling or destroying the source stops it. It sounds
// through the engine's AudioSystem; without one, play() does nothing and isPlaying() is false.
#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"

namespace sd {

class AudioSystem;

class AudioSource : public Behaviour<AudioSource> {
public:
    static constexpr float kMinPitch = 1.0f / 16.0f;
    static constexpr float kMaxPitch = 16.0f;

    AudioSource() = default;
    AudioSource(const AudioSource& other); // a copy starts silent

    const ClipPtr& clip() const { return m_clip; }
    void setClip(ClipPtr clip) { m_clip = std::move(clip); }
    float volume() const { return m_volume; }
    void setVolume(float volume);
    float pitch() const { return m_pitch; }
    void setPitch(float pitch) { m_pitch = pitch; }
    bool loop() const { return m_loop; }
    void setLoop(bool loop) { m_loop = loop; }

    void play();
    void stop();
    bool isPlaying() const;

    void onDisable() override { stop(); }
    void onDestroy() override { stop(); }

private:
    friend class AudioSystem;
    AudioSystem* audio() const;

    ClipPtr m_clip;
    float m_volume = 1;
    float m_pitch = 1;
    bool m_loop = false;
    int m_voice = -1; // the AudioSystem's voice while it may be sounding
};

} // namespace sd
