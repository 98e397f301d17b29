#pragma once
// SdlAudioBackend: voices mixed by us on SDL's own audio device, for the browser build, where
// the mixer library is not built. Mono 16-bit at the clips' rate; a pitch other than 1 steps
// through the clip's samples at that rate with linear interpolation. The device's callback and
// the game's calls meet under SDL's audio lock; a playing voice holds its clip. A streamed clip at
// pitch 1 is read as it plays, through a reader of the voice's own; at other pitches it is read
// whole first.
#include "engine/audio/audio_backend.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace sd {

class SdlAudioBackend final : public AudioBackend {
public:
    SdlAudioBackend() = default;
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    bool open() override;
    void close() override;
    void play(int voice, const ClipPtr& clip, float pitch, float volume, bool loop) override;
    void stop(int voice) override;
    void setVolume(int voice, float volume) override;
    void pause(bool paused) override;

    // The device callback's work, callable without a device so the mixing can be checked.
    void mix(int16_t* out, int frames);
    bool voicePlaying(int voice) const;

private:
    struct Voice {
        ClipPtr clip;
        double position = 0; // in source samples
        double step = 1;
        float volume = 1;
        bool loop = false;
        std::unique_ptr<SampleReader> reader; // streamed clips only
    };
    static void callback(void* self, uint8_t* stream, int bytes);
    void mixStreamed(Voice& v, int frames);
    template <class F> void locked(F&& f);

    std::vector<Voice> m_voices;
    std::vector<int32_t> m_accumulator;
    std::vector<int16_t> m_streamed;
    uint32_t m_device = 0;
};

} // namespace sd
