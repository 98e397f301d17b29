#include "presentation/sounds.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/audio/synth.hpp"
#include "engine/platform/worker_thread.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <array>
#include <memory>
#include <mutex>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using sd::synth::Envelope;
using sd::synth::Tone;
using sd::synth::Voice;
using sd::synth::Wave;

constexpr float kRate = float(sd::AudioClip::kSampleRate);

// Set while a clip's stand-in is made: the recipes run as usual but only measure their length.
thread_local bool t_measureOnly = false;

// Tones laid out at given times, summed as they play; scaled to a peak when it becomes a clip.
struct Mix {
    sd::synth::Arrangement arrangement;
    size_t length = 0;

    void add(const Tone& tone, float atSeconds, float gain = 1.0f) {
        size_t at = size_t(std::lround(std::max(0.0f, atSeconds) * kRate));
        length = std::max(length, at + sd::synth::sampleCount(tone));
        if (!t_measureOnly) arrangement.add(tone, at, gain);
    }
    sd::ClipPtr clip(std::string name, float peak) {
        if (t_measureOnly) return sd::AudioClip::standIn(std::move(name), length);
        return arrangement.streamed(std::move(name), peak);
    }
};

// Small deterministic jitter for hand claps, so a crowd does not clap in lockstep.
struct Jitter {
    uint32_t state;
    float next() { // [0, 1)
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
};

Tone noise(float seconds, float brightness, Envelope env, float volume, uint32_t seed) {
    Tone t;
    t.wave = Wave::Noise;
    t.seconds = seconds;
    t.brightness = brightness;
    t.envelope = env;
    t.volume = volume;
    t.seed = seed;
    return t;
}

Tone tone(float hz, float toHz, float seconds, Wave wave, Envelope env, float volume) {
    Tone t;
    t.hz = hz;
    t.toHz = toHz;
    t.seconds = seconds;
    t.wave = wave;
    t.envelope = env;
    t.volume = volume;
    return t;
}

float hz(const char* note) { return sd::synth::noteHz(note); }

sd::ClipPtr buttonPress() {
    Mix m;
    m.add(tone(660, 990, 0.07f, Wave::Sine, {0.002f, 0.03f, 0.3f, 0.03f}, 0.9f), 0);
    m.add(noise(0.02f, 0.5f, {0.001f, 0.01f, 0.0f, 0.005f}, 0.3f, 7), 0);
    return m.clip("ButtonPress", 0.7f);
}

// A splash: a bright hiss that darkens as it falls, with a hollow plunk under it.
sd::ClipPtr splash(std::string name, bool entering) {
    Mix m;
    float length = entering ? 0.7f : 0.5f;
    m.add(noise(length, 0.55f, {0.004f, 0.12f, 0.35f, length * 0.6f}, 0.9f, entering ? 11 : 13), 0);
    m.add(noise(length * 0.8f, 0.12f, {0.01f, 0.2f, 0.4f, length * 0.5f}, 0.8f, entering ? 17 : 19), 0.03f);
    if (entering) m.add(tone(340, 110, 0.25f, Wave::Sine, {0.003f, 0.1f, 0.4f, 0.12f}, 0.8f), 0);
    else m.add(tone(180, 520, 0.3f, Wave::Sine, {0.01f, 0.1f, 0.4f, 0.15f}, 0.5f), 0);
    return m.clip(std::move(name), 0.8f);
}

sd::ClipPtr backflip() {
    Mix m; // a whoosh: noise that swells and fades, and an airy rising tone
    m.add(noise(0.32f, 0.3f, {0.12f, 0.05f, 0.8f, 0.15f}, 0.9f, 23), 0);
    m.add(tone(420, 880, 0.3f, Wave::Sine, {0.08f, 0.05f, 0.6f, 0.15f}, 0.35f), 0);
    return m.clip("Backflip", 0.7f);
}

sd::ClipPtr coin() {
    Mix m; // the classic two-note chime
    Envelope e{0.002f, 0.08f, 0.4f, 0.12f};
    m.add(tone(hz("B5"), 0, 0.09f, Wave::Square, e, 0.5f), 0);
    m.add(tone(hz("E6"), 0, 0.32f, Wave::Square, {0.002f, 0.12f, 0.35f, 0.2f}, 0.5f), 0.08f);
    m.add(tone(hz("E7"), 0, 0.25f, Wave::Sine, {0.002f, 0.1f, 0.2f, 0.15f}, 0.2f), 0.08f);
    return m.clip("Coin", 0.6f);
}

sd::ClipPtr hitDrone() {
    Mix m; // a metallic clank with a falling buzz from the rotors
    m.add(noise(0.12f, 0.8f, {0.001f, 0.04f, 0.2f, 0.06f}, 0.9f, 29), 0);
    m.add(tone(520, 0, 0.25f, Wave::Square, {0.001f, 0.06f, 0.3f, 0.15f}, 0.4f), 0);
    m.add(tone(790, 0, 0.2f, Wave::Triangle, {0.001f, 0.05f, 0.3f, 0.12f}, 0.4f), 0);
    m.add(tone(260, 90, 0.35f, Wave::Saw, {0.005f, 0.1f, 0.5f, 0.2f}, 0.35f), 0.02f);
    return m.clip("HitDrone", 0.8f);
}

sd::ClipPtr highscore() {
    Mix m; // a bright rising arpeggio ending on a held chord
    const char* notes[] = {"C5", "E5", "G5", "C6"};
    for (int i = 0; i < 4; ++i)
        m.add(tone(hz(notes[i]), 0, 0.16f, Wave::Square, {0.003f, 0.05f, 0.5f, 0.06f}, 0.4f), 0.09f * float(i));
    for (const char* n : {"C6", "E6", "G6"})
        m.add(tone(hz(n), 0, 0.6f, Wave::Triangle, {0.01f, 0.15f, 0.5f, 0.35f}, 0.4f), 0.36f);
    return m.clip("Highscore", 0.75f);
}

sd::ClipPtr fireworks() {
    Mix m; // three rockets: a rising whistle, a boom and a crackle each
    Jitter j{41};
    for (int r = 0; r < 3; ++r) {
        float at = 0.35f * float(r);
        m.add(tone(600 + 150 * float(r), 1900 + 200 * float(r), 0.35f, Wave::Sine, {0.02f, 0.1f, 0.7f, 0.05f}, 0.25f), at);
        float boom = at + 0.35f;
        m.add(noise(0.5f, 0.08f, {0.002f, 0.15f, 0.3f, 0.3f}, 1.0f, 43 + uint32_t(r)), boom);
        for (int c = 0; c < 10; ++c)
            m.add(noise(0.025f, 0.9f, {0.001f, 0.01f, 0.0f, 0.01f}, 0.5f, 47 + uint32_t(c)), boom + 0.08f + 0.5f * j.next());
    }
    return m.clip("Fireworks", 0.85f);
}

sd::ClipPtr death() {
    Mix m; // a crunch and a long falling groan
    m.add(noise(0.35f, 0.35f, {0.001f, 0.12f, 0.3f, 0.2f}, 1.0f, 53), 0);
    m.add(tone(420, 55, 0.9f, Wave::Saw, {0.005f, 0.2f, 0.6f, 0.4f}, 0.45f), 0.02f);
    m.add(tone(415, 52, 0.9f, Wave::Square, {0.005f, 0.2f, 0.5f, 0.4f}, 0.25f), 0.02f);
    return m.clip("Death", 0.85f);
}

// Applause: `people` clappers, each clapping `claps` times at a slightly uneven pace, optionally
// over a cheering swell.
sd::ClipPtr claps(std::string name, int people, int claps, bool cheer, uint32_t seed) {
    Mix m;
    Jitter j{seed};
    Envelope clap{0.001f, 0.025f, 0.0f, 0.02f};
    for (int p = 0; p < people; ++p) {
        float pace = 0.11f + 0.05f * j.next();
        float t = 0.06f * j.next();
        for (int c = 0; c < claps; ++c) {
            float bright = 0.35f + 0.35f * j.next();
            m.add(noise(0.05f, bright, clap, 0.7f + 0.3f * j.next(), seed + uint32_t(p * 97 + c)), t);
            t += pace * (0.85f + 0.3f * j.next());
        }
    }
    if (cheer) {
        float length = float(m.length) / kRate;
        m.add(noise(length, 0.06f, {0.3f, 0.3f, 0.6f, length * 0.4f}, 0.5f, seed + 5), 0);
        m.add(tone(hz("A4"), hz("E5"), 0.6f, Wave::Triangle, {0.08f, 0.1f, 0.6f, 0.3f}, 0.12f), 0.05f);
    }
    return m.clip(std::move(name), 0.8f);
}

// ---- music: three loops in related keys, mixed by altitude ----

Voice voice(const char* text, Wave wave, Envelope env, float volume) {
    Voice v;
    v.notes = sd::synth::notes(text);
    v.wave = wave;
    v.envelope = env;
    v.volume = volume;
    return v;
}

// The mix plays the tracks quietly (0.1 at the surface), so each loop is brought to full scale.
// Loops are streamed: made as they play, where held whole they would be the largest clips of all.
sd::ClipPtr loop(std::string name, float bpm, const std::vector<Voice>& voices) {
    if (t_measureOnly) return sd::AudioClip::standIn(std::move(name), sd::synth::phraseSampleCount(bpm, voices));
    return sd::synth::streamedPhrase(std::move(name), bpm, voices, 0.95f);
}

// Deep water: slow, dark and wide; low pad chords and a few distant notes.

sd::ClipPtr musicDeep() {
    Envelope pad{0.8f, 0.5f, 0.7f, 0.9f};
    return loop("Music1", 60, {
        voice("A2:4 F2:4 G2:4 E2:4", Wave::Sine, pad, 0.5f),
        voice("E3:4 C3:4 D3:4 B2:4", Wave::Sine, pad, 0.3f),
        voice("C4:4 A3:4 B3:4 G#3:4", Wave::Triangle, pad, 0.18f),
        voice("- E5:2 - C5:3 - - D5:1 B4:2 - - E5:2", Wave::Sine, {0.3f, 0.4f, 0.5f, 0.6f}, 0.12f),
    });
}

// The surface and the lower sky: bright and bouncy, a bass, a light arpeggio and a tune.
sd::ClipPtr musicSurface() {
    Envelope pluck{0.005f, 0.12f, 0.35f, 0.08f};
    return loop("Music2", 104, {
        voice("C3:2 C3:2 A2:2 A2:2 F2:2 F2:2 G2:2 G2:2 C3:2 C3:2 A2:2 A2:2 F2:2 G2:2 C3:4", Wave::Triangle,
              {0.01f, 0.1f, 0.6f, 0.1f}, 0.45f),
        voice("C4:0.5 E4:0.5 G4:0.5 E4:0.5 C4:0.5 E4:0.5 G4:0.5 E4:0.5 "
              "A3:0.5 C4:0.5 E4:0.5 C4:0.5 A3:0.5 C4:0.5 E4:0.5 C4:0.5 "
              "F3:0.5 A3:0.5 C4:0.5 A3:0.5 F3:0.5 A3:0.5 C4:0.5 A3:0.5 "
              "G3:0.5 B3:0.5 D4:0.5 B3:0.5 G3:0.5 B3:0.5 D4:0.5 B3:0.5 "
              "C4:0.5 E4:0.5 G4:0.5 E4:0.5 C4:0.5 E4:0.5 G4:0.5 E4:0.5 "
              "A3:0.5 C4:0.5 E4:0.5 C4:0.5 A3:0.5 C4:0.5 E4:0.5 C4:0.5 "
              "F3:0.5 A3:0.5 C4:0.5 A3:0.5 G3:0.5 B3:0.5 D4:0.5 B3:0.5 "
              "C4:0.5 E4:0.5 G4:0.5 C5:0.5 G4:0.5 E4:0.5 C4:1",
              Wave::Square, pluck, 0.12f),
        voice("E5:1.5 G5:0.5 E5:1 C5:1 A4:2 C5:2 F5:1.5 E5:0.5 D5:1 C5:1 D5:4 "
              "E5:1.5 G5:0.5 E5:1 C5:1 A4:2 C5:2 A4:1 C5:1 B4:1 D5:1 C5:4",
              Wave::Triangle, {0.01f, 0.15f, 0.55f, 0.12f}, 0.28f),
    });
}

// The high sky: airy and spacious, a slow pad under high glassy arpeggios.
sd::ClipPtr musicSky() {
    Envelope glass{0.01f, 0.4f, 0.25f, 0.35f};
    return loop("Music3", 84, {
        voice("D3:8 B2:8 G2:8 A2:8", Wave::Sine, {1.2f, 1.0f, 0.7f, 1.5f}, 0.35f),
        voice("F#4:8 D4:8 D4:8 E4:8", Wave::Triangle, {1.5f, 1.0f, 0.6f, 1.5f}, 0.12f),
        voice("D5:1 A5:1 E6:1 F#6:1 A5:1 E6:1 D6:1 A5:1 "
              "B4:1 F#5:1 D6:1 F#6:1 F#5:1 D6:1 B5:1 F#5:1 "
              "G4:1 D5:1 B5:1 D6:1 G5:1 B5:1 A5:1 D5:1 "
              "A4:1 E5:1 C#6:1 E6:1 A5:1 C#6:1 B5:1 E5:1",
              Wave::Sine, glass, 0.16f),
        voice("- - F#6:6 - - E6:6 - - A6:6 - - G6:4 - -",
              Wave::Sine, {0.6f, 0.8f, 0.5f, 1.0f}, 0.06f),
    });
}

float volumeOf(std::string_view name) {
    if (name == "Music1" || name == "Music2" || name == "Music3") return 0; // the mix sets them
    if (name == "ButtonPress") return 0.45f;
    return 0.6f;
}

using Maker = sd::ClipPtr (*)();

// In the order they are made: the button's click first, then the music, as the game needs them.
const std::pair<std::string_view, Maker> kMakers[] = {
    {"ButtonPress", [] { return buttonPress(); }},
    {"Music1", [] { return musicDeep(); }},
    {"Music2", [] { return musicSurface(); }},
    {"Music3", [] { return musicSky(); }},
    {"OutOfWater", [] { return splash("OutOfWater", false); }},
    {"Highscore", [] { return highscore(); }},
    {"Fireworks", [] { return fireworks(); }},
    {"Backflip", [] { return backflip(); }},
    {"EnterWater", [] { return splash("EnterWater", true); }},
    {"SmallClaps", [] { return claps("SmallClaps", 3, 6, false, 61); }},
    {"MediumClaps", [] { return claps("MediumClaps", 6, 9, false, 67); }},
    {"BigClaps", [] { return claps("BigClaps", 12, 14, true, 71); }},
    {"Death", [] { return death(); }},
    {"Coin", [] { return coin(); }},
    {"HitDrone", [] { return hitDrone(); }},
};
constexpr size_t kClipCount = std::size(kMakers);

constexpr std::string_view kSoundNames[] = {"Music1", "Music2", "Music3", "ButtonPress", "OutOfWater",
                                            "Highscore", "Fireworks", "Backflip", "EnterWater", "SmallClaps",
                                            "MediumClaps", "BigClaps", "Death", "Coin", "HitDrone"};

size_t makerIndex(std::string_view name) {
    for (size_t i = 0; i < kClipCount; ++i)
        if (kMakers[i].first == name) return i;
    return kClipCount;
}

// Clips made by the worker, each published as soon as it is done; stand-ins made on first use.
struct Clips {
    std::mutex mutex;
    std::array<sd::ClipPtr, kClipCount> made;
    std::array<sd::ClipPtr, kClipCount> standIns;
    sd::WorkerThread worker;
    bool started = false;
    ~Clips() {
        if (worker.joinable()) worker.join();
    }
};

Clips& clips() {
    static Clips c;
    return c;
}

// One clip after another on one worker thread, after the first frame, while the game runs: each
// takes one pass over its sum for its scale. The worker's heap goes back to the system at the end.
void makeInBackground() {
    for (size_t i = 0; i < kClipCount; ++i) {
        sd::ClipPtr clip = kMakers[i].second();
        std::lock_guard lock(clips().mutex);
        clips().made[i] = std::move(clip);
    }
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

sd::ClipPtr standIn(size_t index) {
    Clips& c = clips();
    if (!c.standIns[index]) {
        t_measureOnly = true;
        c.standIns[index] = kMakers[index].second();
        t_measureOnly = false;
    }
    return c.standIns[index];
}

bool audible() {
    sd::Engine* engine = sd::Engine::current();
    auto* audio = engine ? engine->system<sd::AudioSystem>() : nullptr;
    return audio && audio->audible();
}

// The clip for a sound about to play: a stand-in where nothing can be heard, else the made clip,
// or null while it is still being made.
sd::ClipPtr clipFor(size_t index) {
    if (!audible()) return standIn(index);
    Clips& c = clips();
    std::lock_guard lock(c.mutex);
    return c.made[index];
}

} // namespace

void prepareGameSounds() {
    Clips& c = clips();
    std::lock_guard lock(c.mutex);
    if (c.started) return;
    c.started = true;
    c.worker = sd::startWorker("clips", makeInBackground);
}

std::vector<sd::ClipPtr> makeGameClips() {
    std::vector<sd::ClipPtr> out;
    for (const auto& [name, make] : kMakers) out.push_back(make());
    return out;
}

std::vector<Sound> gameSoundTable() {
    // Where nothing can be heard the stand-ins are cheap: made with the table, so a first play
    // of each sound makes nothing in the middle of a play.
    if (!audible())
        for (size_t i = 0; i < kClipCount; ++i) standIn(i);
    std::vector<Sound> out;
    for (std::string_view name : kSoundNames) {
        Sound s;
        s.name = std::string(name);
        s.volume = volumeOf(name);
        s.load = [index = makerIndex(name)] { return clipFor(index); };
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<Sound> gameSounds() {
    Clips& c = clips();
    {
        std::unique_lock lock(c.mutex);
        if (c.worker.joinable()) {
            lock.unlock();
            c.worker.join(); // the clips it is making are the ones handed out here
        }
    }
    std::vector<Sound> out;
    out.reserve(kClipCount);
    for (size_t i = 0; i < kClipCount; ++i) {
        std::lock_guard lock(c.mutex);
        if (!c.made[i]) c.made[i] = kMakers[i].second();
        Sound s;
        s.name = std::string(kMakers[i].first);
        s.clip = c.made[i];
        s.volume = volumeOf(s.name);
        out.push_back(std::move(s));
    }
    return out;
}
