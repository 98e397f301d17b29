#ifndef __EMSCRIPTEN__ // the browser build has no mixer library: sdl_audio_backend.cpp serves there
#include "engine/audio/sdl_mixer_backend.hpp"

#include "engine/audio/channel_mixer.hpp"
#include "engine/audio/resample.hpp"
#include "engine/core/log.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace sd {

namespace {
bool s_mixerTaken = false;
constexpr int kInitialChannels = 32;
constexpr int kDeviceBufferFrames = 1024;

int pitchKey(float pitch) { return int(std::lround(pitch * 100.0f)); }
} // namespace

SdlMixerBackend::~SdlMixerBackend() { close(); }

bool SdlMixerBackend::open() {
    if (m_open) return true;
    if (s_mixerTaken) {
        Log::warn("audio: the mixer is already open in this process; this one stays silent");
        return false;
    }
    m_mix = m_library ? m_library : channelMixer();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warn(std::string("audio: no audio device (") + SDL_GetError() + "); the game runs silent");
        return false;
    }
    // No allowed changes: SDL converts to the real device, so chunks stay in the clips' format.
    if (m_mix->openAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, 1, kDeviceBufferFrames, nullptr, 0) != 0) {
        Log::warn(std::string("audio: cannot open the mixer (") + SDL_GetError() + "); the game runs silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_channels = m_mix->allocateChannels(kInitialChannels);
    m_channelChunk.assign(size_t(m_channels), nullptr);
    m_channelStream.resize(size_t(m_channels));
    // Streamed clips play over this; without it they are read whole like any other clip.
    m_silence.assign(kDeviceBufferFrames, 0);
    m_silentChunk = m_mix->quickLoadRaw(reinterpret_cast<Uint8*>(m_silence.data()),
                                        Uint32(m_silence.size() * sizeof(int16_t)));
    m_open = true;
    s_mixerTaken = true;
    return true;
}

void SdlMixerBackend::close() {
    if (!m_open) return;
    m_mix->haltChannel(-1);
    for (size_t ch = 0; ch < m_channelStream.size(); ++ch) dropStream(int(ch));
    m_channelStream.clear();
    while (!m_cache.empty()) freeEntry(m_cache.size() - 1);
    if (m_silentChunk) m_mix->freeChunk(m_silentChunk);
    m_silentChunk = nullptr;
    m_mix->closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_open = false;
    s_mixerTaken = false;
    m_channels = 0;
    m_channelChunk.clear();
}

void SdlMixerBackend::ensureChannels(int voice) {
    if (voice < m_channels) return;
    m_channels = m_mix->allocateChannels(std::max(voice + 1, m_channels * 2));
    m_channelChunk.resize(size_t(m_channels), nullptr);
    m_channelStream.resize(size_t(m_channels));
}

// Only ever after the channel is halted: the mixer no longer calls the effect.
void SdlMixerBackend::dropStream(int voice) {
    if (voice < 0 || size_t(voice) >= m_channelStream.size()) return;
    Stream* stream = m_channelStream[size_t(voice)].get();
    if (!stream || !stream->registered) return;
    m_mix->unregisterAllEffects(voice);
    stream->registered = false;
}

// On the audio thread: the silent chunk's bytes become the clip's next samples, round the loop.
void SdlMixerBackend::streamEffect(int, void* bytesOut, int bytes, void* streamed) {
    auto* stream = static_cast<Stream*>(streamed);
    SampleReader* r = stream->reader.get();
    auto* out = static_cast<int16_t*>(bytesOut);
    size_t want = size_t(bytes) / sizeof(int16_t);
    // Zeros are what an unheard channel adds, whatever its volume turns out to be.
    bool silent = stream->silent.load(std::memory_order_acquire);
    auto next = [&](size_t at) { return silent ? r->skip(want - at) : r->read(out + at, want - at); };
    size_t got = next(0);
    while (got < want) {
        if (!stream->loop) break;
        r->rewind();
        size_t more = next(got);
        if (more == 0) break;
        got += more;
    }
    std::fill(out + (silent ? 0 : got), out + want, int16_t(0));
}

bool SdlMixerBackend::inUse(const Mix_Chunk* chunk) const {
    for (size_t ch = 0; ch < m_channelChunk.size(); ++ch)
        if (m_channelChunk[ch] == chunk && m_mix->playing(int(ch))) return true;
    return false;
}

void SdlMixerBackend::freeEntry(size_t index) {
    Mix_Chunk* chunk = m_cache[index].chunk;
    for (size_t ch = 0; ch < m_channelChunk.size(); ++ch)
        if (m_channelChunk[ch] == chunk) {
            m_mix->haltChannel(int(ch));
            m_channelChunk[ch] = nullptr;
        }
    m_mix->freeChunk(chunk); // a quick-loaded chunk does not own its samples
    m_cache.erase(m_cache.begin() + std::ptrdiff_t(index));
}

void SdlMixerBackend::evictFor(uint64_t clipId) {
    // Clips that only the cache still holds go first, then the least recently used pitch.
    for (size_t i = m_cache.size(); i-- > 0;)
        if (m_cache[i].clip.use_count() == 1 && !inUse(m_cache[i].chunk)) freeEntry(i);
    auto evictOldest = [this](auto&& select) {
        size_t best = m_cache.size();
        for (size_t i = 0; i < m_cache.size(); ++i)
            if (select(m_cache[i]) && !inUse(m_cache[i].chunk) &&
                (best == m_cache.size() || m_cache[i].lastUse < m_cache[best].lastUse))
                best = i;
        if (best < m_cache.size()) freeEntry(best);
    };
    size_t sameClip = size_t(std::count_if(m_cache.begin(), m_cache.end(),
                                           [clipId](const Cached& c) { return c.clip->id() == clipId; }));
    if (sameClip >= kPitchesPerClip) evictOldest([clipId](const Cached& c) { return c.clip->id() == clipId; });
    if (m_cache.size() >= kMaxCached) evictOldest([](const Cached&) { return true; });
}

Mix_Chunk* SdlMixerBackend::chunkFor(const ClipPtr& clip, float pitch) {
    int key = pitchKey(pitch);
    for (auto& c : m_cache)
        if (c.clip->id() == clip->id() && c.pitchKey == key) {
            c.lastUse = ++m_uses;
            return c.chunk;
        }
    evictFor(clip->id());
    Cached entry{clip, key, {}, nullptr, ++m_uses};
    const std::vector<int16_t>* data = &clip->samples();
    if (clip->isStreamed()) {
        entry.resampled = clip->allSamples();
        if (key != 100) entry.resampled = resampleForPitch(entry.resampled, float(key) / 100.0f);
        data = &entry.resampled;
    } else if (key != 100) {
        entry.resampled = resampleForPitch(clip->samples(), float(key) / 100.0f);
        data = &entry.resampled;
    }
    if (data->empty()) return nullptr;
    // The mixer only reads the buffer; moving `entry` into the cache keeps the buffer in place.
    auto* bytes = reinterpret_cast<Uint8*>(const_cast<int16_t*>(data->data()));
    entry.chunk = m_mix->quickLoadRaw(bytes, Uint32(data->size() * sizeof(int16_t)));
    if (!entry.chunk) {
        Log::warn(std::string("audio: cannot load \"") + clip->name() + "\" into the mixer: " + SDL_GetError());
        return nullptr;
    }
    m_cache.push_back(std::move(entry));
    return m_cache.back().chunk;
}

void SdlMixerBackend::play(int voice, const ClipPtr& clip, float pitch, float volume, bool loop) {
    if (!m_open || !clip || voice < 0) return;
    ensureChannels(voice);
    m_mix->haltChannel(voice);
    dropStream(voice);
    m_channelChunk[size_t(voice)] = nullptr;
    Mix_Chunk* chunk = nullptr;
    int loops = loop ? -1 : 0;
    if (clip->isStreamed() && pitchKey(pitch) == 100 && m_silentChunk) {
        if (!loop) { // the silent chunk repeated until the clip's last sample has played
            size_t length = size_t(std::lround(clip->duration() * AudioClip::kSampleRate));
            if (length == 0) return;
            loops = int((length + m_silence.size() - 1) / m_silence.size()) - 1;
        }
        auto& slot = m_channelStream[size_t(voice)];
        if (!slot) slot = std::make_unique<Stream>();
        if (slot->reader && slot->clipId == clip->id()) {
            slot->reader->rewind();
        } else {
            slot->reader = clip->reader();
            slot->clipId = clip->id();
        }
        slot->loop = loop;
        if (!m_mix->registerEffect(voice, &SdlMixerBackend::streamEffect, nullptr, slot.get())) {
            Log::warn(std::string("audio: cannot stream \"") + clip->name() + "\": " + SDL_GetError());
            return;
        }
        slot->registered = true;
        chunk = m_silentChunk;
    } else {
        chunk = chunkFor(clip, pitch);
    }
    if (!chunk) return;
    applyVolume(voice, volume);
    if (m_mix->playChannelTimed(voice, chunk, loops, -1) < 0) {
        Log::warn(std::string("audio: cannot play \"") + clip->name() + "\": " + SDL_GetError());
        dropStream(voice);
        return;
    }
    m_channelChunk[size_t(voice)] = chunk;
}

void SdlMixerBackend::stop(int voice) {
    if (!m_open || voice < 0 || voice >= m_channels) return;
    m_mix->haltChannel(voice);
    dropStream(voice);
    m_channelChunk[size_t(voice)] = nullptr;
}

void SdlMixerBackend::setVolume(int voice, float volume) {
    if (!m_open || voice < 0 || voice >= m_channels) return;
    applyVolume(voice, volume);
}

// A stream is made audible before its channel is turned up, and silenced after it is turned
// down: the mixer's callback holds the audio lock the volume is set under, so no block it mixes
// at a volume above 0 has had its samples skipped.
void SdlMixerBackend::applyVolume(int voice, float volume) {
    int level = int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    Stream* stream = m_channelStream[size_t(voice)].get();
    if (stream && level > 0) stream->silent.store(false, std::memory_order_release);
    m_mix->volume(voice, level);
    if (stream && level == 0) stream->silent.store(true, std::memory_order_release);
}

void SdlMixerBackend::pause(bool paused) {
    if (!m_open) return;
    if (paused) m_mix->pause(-1);
    else m_mix->resume(-1);
}

bool SdlMixerBackend::channelPlaying(int voice) const {
    return m_open && voice >= 0 && voice < m_channels && m_mix->playing(voice) != 0;
}

const std::vector<int16_t>* SdlMixerBackend::cachedSamples(const AudioClip& clip, float pitch) const {
    int key = pitchKey(pitch);
    for (const auto& c : m_cache)
        if (c.clip->id() == clip.id() && c.pitchKey == key) return key == 100 && !c.clip->isStreamed() ? &c.clip->samples() : &c.resampled;
    return nullptr;
}

} // namespace sd
#endif
