#pragma once
// AudioBackend: where the audio system's voices become sound. The system decides what sounds
// (one voice per audio source, numbered from 0, so a voice number is a device channel); the back
// end only carries it out. NullAudioBackend is the headless device: it accepts everything.
#include "engine/audio/audio_clip.hpp"

namespace sd {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Called once, after the first frame; false when no device can be had.
    virtual bool open() { return true; }
    virtual void close() {}
    // Starts `clip` on `voice` from its beginning, replacing whatever that voice played.
    // `volume` is already the effective level (source volume times master volume).
    virtual void play(int voice, const ClipPtr& clip, float pitch, float volume, bool loop) = 0;
    virtual void stop(int voice) = 0;
    virtual void setVolume(int voice, float volume) = 0;
    virtual void pause(bool paused) = 0;
    // False for a device nobody can hear: clips need not be made for it.
    virtual bool audible() const { return true; }
};

class NullAudioBackend final : public AudioBackend {
public:
    void play(int, const ClipPtr&, float, float, bool) override {}
    void stop(int) override {}
    void setVolume(int, float) override {}
    void pause(bool) override {}
    bool audible() const override { return false; }
};

} // namespace sd
