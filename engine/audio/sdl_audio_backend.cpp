/*
 * Mixes numbered voices into one mono stream that SDL pulls through a callback. play(), stop() and
 * setVolume() change the voices under the device lock, and the callback hands each block to mix(),
 * which sums the voices in 32 bits and clips only the total to 16. A voice counts as playing while
 * it holds a clip: mix() drops the clip when the sound runs out, and stop() drops it early. With
 * no device open the same calls work unlocked, and mix() can be called directly.
 */
#include "engine/audio/sdl_audio_backend.hpp"

#include "engine/core/log.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace sd {

namespace {
constexpr int kDeviceBufferFrames = 1024;
}

SdlAudioBackend::~SdlAudioBackend() { close(); }

// SDL holds this lock while it runs the callback, so f never changes a voice in the middle of a
// block. Keep f short, since the next block waits for it.
template <class F> void SdlAudioBackend::locked(F&& f) {
    if (m_device) SDL_LockAudioDevice(m_device);
    f();
    if (m_device) SDL_UnlockAudioDevice(m_device);
}

bool SdlAudioBackend::open() {
    if (m_device) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warn(std::string("audio: no audio device (") + SDL_GetError() + "); the game runs silent");
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = AudioClip::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kDeviceBufferFrames;
    want.callback = &SdlAudioBackend::callback;
    want.userdata = this;
    // No allowed changes: SDL converts to whatever the device really is.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!m_device) {
        Log::warn(std::string("audio: cannot open the audio device (") + SDL_GetError() + "); the game runs silent");
        // Undoes the init above: close() returns early with no device, so nothing else would.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens a device paused, so the buffers are sized before the first callback can need them.
    m_accumulator.resize(kDeviceBufferFrames);
    m_streamed.resize(kDeviceBufferFrames);
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SdlAudioBackend::close() {
    if (!m_device) return;
    // Once this returns the callback no longer runs, so the voices can be cleared without the
    // lock.
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_voices.clear();
}

void SdlAudioBackend::callback(void* self, uint8_t* stream, int bytes) {
    static_cast<SdlAudioBackend*>(self)->mix(reinterpret_cast<int16_t*>(stream), bytes / int(sizeof(int16_t)));
}

void SdlAudioBackend::mix(int16_t* out, int frames) {
    if (m_accumulator.size() < size_t(frames)) m_accumulator.resize(size_t(frames)); // only without a device
    std::fill(m_accumulator.begin(), m_accumulator.begin() + frames, 0);
    for (Voice& v : m_voices) {
        if (!v.clip) continue;
        if (v.reader) {
            mixStreamed(v, frames);
            continue;
        }
        const std::vector<int16_t>& s = v.clip->samples();
        const double length = double(s.size());
        if (s.empty()) {
            v.clip.reset();
            continue;
        }
        for (int i = 0; i < frames; ++i) {
            if (v.position >= length) {
                if (!v.loop) {
                    v.clip.reset();
                    break;
                }
                // A large step can overshoot by more than the whole clip, so the remainder is
                // taken: position 250 in a clip of 100 resumes at 50.
                v.position = std::fmod(v.position, length);
            }
            size_t at = size_t(v.position);
            double frac = v.position - double(at);
            // A loop blends its last sample into its first, so the seam is interpolated too; a
            // one-shot holds its last.
            int16_t next = at + 1 < s.size() ? s[at + 1] : (v.loop ? s[0] : s[at]);
            double sample = double(s[at]) + (double(next) - double(s[at])) * frac;
            m_accumulator[size_t(i)] += int32_t(std::lround(sample * v.volume));
            v.position += v.step;
        }
    }
    for (int i = 0; i < frames; ++i)
        out[i] = int16_t(std::clamp<int32_t>(m_accumulator[size_t(i)], INT16_MIN, INT16_MAX));
}

// A streamed voice at pitch 1: the same sums as stepping through the clip's samples one by one.
void SdlAudioBackend::mixStreamed(Voice& v, int frames) {
    if (m_streamed.size() < size_t(frames)) m_streamed.resize(size_t(frames)); // only without a device
    size_t done = 0;
    bool rewound = false;
    // At volume 0 every sample adds 0: the reader only moves on, so a faded-out track comes back
    // in step without having been made.
    const bool silent = v.volume == 0.0f;
    while (done < size_t(frames)) {
        size_t got;
        if (silent) {
            got = v.reader->skip(size_t(frames) - done);
        } else {
            got = v.reader->read(m_streamed.data(), size_t(frames) - done);
            for (size_t k = 0; k < got; ++k)
                m_accumulator[done + k] += int32_t(std::lround(double(m_streamed[k]) * v.volume));
        }
        done += got;
        if (done == size_t(frames)) break;
        // A rewind followed by no samples means an empty clip; ending the voice keeps this loop
        // from spinning forever.
        if (!v.loop || (got == 0 && rewound)) {
            v.clip.reset();
            v.reader.reset();
            break;
        }
        v.reader->rewind();
        rewound = true;
    }
}

void SdlAudioBackend::play(int voice, const ClipPtr& clip, float pitch, float volume, bool loop) {
    if (!clip || voice < 0) return;
    double step = std::clamp(double(pitch), 0.01, 100.0);
    ClipPtr played = clip;
    std::unique_ptr<SampleReader> reader;
    // The clip is read whole before the lock is taken, so a long one does not hold up the
    // callback.
    if (clip->isStreamed()) {
        if (step == 1.0) reader = clip->reader();
        else played = AudioClip::make(clip->name(), clip->allSamples());
    }
    locked([&] {
        if (size_t(voice) >= m_voices.size()) m_voices.resize(size_t(voice) + 1);
        m_voices[size_t(voice)] = Voice{played, 0.0, step, std::clamp(volume, 0.0f, 1.0f), loop, std::move(reader)};
    });
}

void SdlAudioBackend::stop(int voice) {
    locked([&] {
        if (voice >= 0 && size_t(voice) < m_voices.size()) {
            m_voices[size_t(voice)].clip.reset();
            m_voices[size_t(voice)].reader.reset();
        }
    });
}

void SdlAudioBackend::setVolume(int voice, float volume) {
    locked([&] {
        if (voice >= 0 && size_t(voice) < m_voices.size()) m_voices[size_t(voice)].volume = std::clamp(volume, 0.0f, 1.0f);
    });
}

void SdlAudioBackend::pause(bool paused) {
    if (m_device) SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
}

// A one-shot that ends exactly on a block's last frame still counts as playing until the next
// mix() finds it finished.
bool SdlAudioBackend::voicePlaying(int voice) const {
    return voice >= 0 && size_t(voice) < m_voices.size() && m_voices[size_t(voice)].clip != nullptr;
}

} // namespace sd
