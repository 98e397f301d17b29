#pragma once
// SdlMixerBackend: voices on mixer channels (channel_mixer.hpp; voice n is channel n). The device
// is mono 16-bit at the clips' own rate, so a clip at pitch 1 plays straight from its samples; other pitches are
// resampled once and kept in a small cache per clip and pitch (pitch rounded to 1/100). Cached
// chunks that a channel is playing are never freed; clips nobody else holds leave the cache.
// A streamed clip at pitch 1 plays as a silent chunk, repeated, whose channel effect writes the
// clip's samples in (then silence up to the last repeat's end, for a clip that does not loop):
// the mixer applies the channel's volume after effects, so it sounds as the chunk of those
// samples would; at volume 0 the effect skips the samples instead of making them. Streamed clips at other pitches are read whole into the cache.
// Only one can be open per process (the mixer is global).
#include "engine/audio/audio_backend.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct Mix_Chunk;

namespace sd {

struct MixerLibrary;

class SdlMixerBackend final : public AudioBackend {
public:
    static constexpr size_t kPitchesPerClip = 6;
    static constexpr size_t kMaxCached = 64;

    // The channels play on our own channel mixer unless another implementation of its table is
    // given (the mixer library itself, to check that both write the same bytes).
    explicit SdlMixerBackend(const MixerLibrary* channels = nullptr) : m_library(channels) {}
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    bool open() override;
    void close() override;
    void play(int voice, const ClipPtr& clip, float pitch, float volume, bool loop) override;
    void stop(int voice) override;
    void setVolume(int voice, float volume) override;
    void pause(bool paused) override;

    bool isOpen() const { return m_open; }
    bool channelPlaying(int voice) const;
    size_t cachedChunks() const { return m_cache.size(); }
    // Samples of the cached chunk for this clip and pitch; null when not cached.
    const std::vector<int16_t>* cachedSamples(const AudioClip& clip, float pitch) const;

private:
    struct Cached {
        ClipPtr clip;
        int pitchKey;
        std::vector<int16_t> resampled; // empty at pitch 1 (the chunk reads the clip itself), unless streamed
        Mix_Chunk* chunk;
        uint64_t lastUse;
    };
    Mix_Chunk* chunkFor(const ClipPtr& clip, float pitch);
    bool playStreamed(int voice, const ClipPtr& clip);
    void dropStream(int voice);
    static void streamEffect(int channel, void* stream, int bytes, void* reader);
    bool inUse(const Mix_Chunk* chunk) const;
    void evictFor(uint64_t clipId);
    void freeEntry(size_t index);
    void ensureChannels(int voice);
    void applyVolume(int voice, float volume);

    const MixerLibrary* m_library = nullptr;
    const MixerLibrary* m_mix = nullptr;
    bool m_open = false;
    int m_channels = 0;
    uint64_t m_uses = 0;
    std::vector<Cached> m_cache;
    std::vector<Mix_Chunk*> m_channelChunk;
    // Kept between plays, so a channel that plays the same clip again rewinds its reader instead
    // of making one; the effect holds its address, so it never moves.
    // At volume 0 the mixer adds nothing of the channel, so the effect only moves the reader on:
    // the music tracks the mix has faded out cost next to nothing, and come back in step.
    struct Stream {
        uint64_t clipId = 0;
        std::unique_ptr<SampleReader> reader;
        bool loop = false;
        bool registered = false;
        std::atomic<bool> silent{false};
    };
    std::vector<std::unique_ptr<Stream>> m_channelStream;
    std::vector<int16_t> m_silence;
    Mix_Chunk* m_silentChunk = nullptr;
};

} // namespace sd
