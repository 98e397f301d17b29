#include "engine/audio/synth.hpp"

#include "engine/core/log.hpp"
#include "engine/core/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace sd::synth {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kMaxSeconds = 120.0f;
constexpr float kRate = float(AudioClip::kSampleRate);

size_t samplesFor(float seconds) {
    if (!(seconds > 0)) return 0;
    return size_t(std::lround(std::min(seconds, kMaxSeconds) * kRate));
}

float envelopeAt(const Envelope& e, float t, float length) {
    auto ads = [&e](float at) {
        if (at < e.attack) return at / e.attack;
        at -= std::max(e.attack, 0.0f);
        if (at < e.decay) return 1.0f - (1.0f - e.sustain) * at / e.decay;
        return e.sustain;
    };
    float release = std::clamp(e.release, 0.0f, length);
    float gateEnd = length - release;
    if (t < gateEnd) return ads(t);
    return release > 0 ? ads(gateEnd) * std::max(0.0f, 1.0f - (t - gateEnd) / release) : 0.0f;
}

float waveAt(Wave wave, float phase) {
    switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    case Wave::Square: return phase < 0.5f ? 0.7f : -0.7f; // a full-scale square sounds much louder
    case Wave::Triangle: return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
    case Wave::Saw: return 2.0f * phase - 1.0f;
    case Wave::Noise: return 0;
    }
    return 0;
}

bool usableHz(float hz) { return std::isfinite(hz) && hz > 0 && hz < kRate / 2; }

void mixInto(std::vector<float>& out, const std::vector<float>& part, size_t at, float gain = 1.0f) {
    if (out.size() < at + part.size()) out.resize(at + part.size(), 0.0f);
    for (size_t i = 0; i < part.size(); ++i) out[at + i] += part[i] * gain;
}

void limitPeak(std::vector<float>& samples, float peak) {
    float top = 0;
    for (float s : samples) top = std::max(top, std::fabs(s));
    if (top <= peak || top == 0) return;
    float k = peak / top;
    for (float& s : samples) s *= k;
}

} // namespace

std::vector<float> render(const Tone& tone) {
    size_t n = samplesFor(tone.seconds);
    std::vector<float> out(n, 0.0f);
    if (n == 0) return out;
    bool noise = tone.wave == Wave::Noise;
    if (!noise && !usableHz(tone.hz)) {
        Log::warn("synth: tone of " + std::to_string(tone.hz) + " Hz cannot sound; silence instead");
        return out;
    }
    float length = float(n) / kRate;
    float volume = std::clamp(tone.volume, 0.0f, 1.0f);
    float glide = (tone.toHz > 0 && usableHz(tone.toHz)) ? std::log2(tone.toHz / tone.hz) : 0.0f;

    // Darker noise through a one-pole low-pass; the gain keeps its loudness close to white noise.
    float a = std::clamp(tone.brightness, 0.01f, 1.0f);
    float noiseGain = std::sqrt((2.0f - a) / a);
    uint32_t state = tone.seed ? tone.seed : 0x9E3779B9u;
    float low = 0;

    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / kRate;
        float sample;
        if (noise) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            float white = float(state) / 2147483648.0f - 1.0f;
            low += a * (white - low);
            sample = std::clamp(low * noiseGain, -1.0f, 1.0f);
        } else {
            float semis = glide * 12.0f * (t / length);
            if (tone.vibratoHz > 0) semis += tone.vibratoSemitones * std::sin(kTwoPi * tone.vibratoHz * t);
            float hz = tone.hz * std::exp2(semis / 12.0f);
            sample = waveAt(tone.wave, float(phase));
            phase += hz / kRate;
            phase -= std::floor(phase);
        }
        out[i] = sample * volume * envelopeAt(tone.envelope, t, length);
    }
    return out;
}

ClipPtr clip(std::string name, const Tone& t) { return AudioClip::fromFloat(std::move(name), render(t)); }

ClipPtr tone(std::string name, float hz, float seconds, Wave wave, Envelope envelope, float volume) {
    Tone t;
    t.hz = hz;
    t.seconds = seconds;
    t.wave = wave;
    t.envelope = envelope;
    t.volume = volume;
    return clip(std::move(name), t);
}

ClipPtr sweep(std::string name, float fromHz, float toHz, float seconds, Wave wave, Envelope envelope, float volume) {
    Tone t;
    t.hz = fromHz;
    t.toHz = toHz;
    t.seconds = seconds;
    t.wave = wave;
    t.envelope = envelope;
    t.volume = volume;
    return clip(std::move(name), t);
}

ClipPtr noiseBurst(std::string name, float seconds, float brightness, Envelope envelope, float volume, uint32_t seed) {
    Tone t;
    t.wave = Wave::Noise;
    t.seconds = seconds;
    t.brightness = brightness;
    t.envelope = envelope;
    t.volume = volume;
    t.seed = seed;
    return clip(std::move(name), t);
}

ClipPtr chord(std::string name, const std::vector<float>& hz, float seconds, Wave wave, Envelope envelope, float volume) {
    std::vector<float> out(samplesFor(seconds), 0.0f);
    if (hz.empty()) return AudioClip::fromFloat(std::move(name), out);
    Tone t;
    t.seconds = seconds;
    t.wave = wave;
    t.envelope = envelope;
    t.volume = 1.0f;
    float gain = std::clamp(volume, 0.0f, 1.0f) / float(hz.size());
    for (float f : hz) {
        t.hz = f;
        mixInto(out, render(t), 0, gain);
    }
    return AudioClip::fromFloat(std::move(name), out);
}

ClipPtr sequence(std::string name, const std::vector<ClipPtr>& parts, float gapSeconds) {
    size_t gap = samplesFor(gapSeconds);
    std::vector<int16_t> out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!parts[i]) continue;
        if (i > 0) out.insert(out.end(), gap, int16_t(0));
        out.insert(out.end(), parts[i]->samples().begin(), parts[i]->samples().end());
    }
    return AudioClip::make(std::move(name), std::move(out));
}

ClipPtr layer(std::string name, const std::vector<ClipPtr>& parts) {
    std::vector<float> out;
    for (const auto& p : parts) {
        if (!p) continue;
        if (out.size() < p->sampleCount()) out.resize(p->sampleCount(), 0.0f);
        for (size_t i = 0; i < p->sampleCount(); ++i) out[i] += p->samples()[i] / 32767.0f;
    }
    limitPeak(out, 1.0f);
    return AudioClip::fromFloat(std::move(name), out);
}

float midiHz(int midiNote) { return 440.0f * std::exp2(float(midiNote - 69) / 12.0f); }

float noteHz(std::string_view note) {
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    auto bad = [note] {
        Log::warn("synth: \"" + std::string(note) + "\" is not a note name; a rest instead");
        return 0.0f;
    };
    if (note.size() < 2) return bad();
    char letter = char(note[0] & ~0x20);
    if (letter < 'A' || letter > 'G') return bad();
    int semitone = kSemitone[letter - 'A'];
    size_t i = 1;
    if (note[i] == '#') { ++semitone; ++i; }
    else if (note[i] == 'b') { --semitone; ++i; }
    int octave = 0;
    auto [end, ec] = std::from_chars(note.data() + i, note.data() + note.size(), octave);
    if (ec != std::errc() || end != note.data() + note.size() || octave < 0 || octave > 9) return bad();
    return midiHz((octave + 1) * 12 + semitone);
}

std::vector<Note> notes(std::string_view text, float defaultBeats) {
    std::vector<Note> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') ++i;
        if (start == i) break;
        std::string_view token = text.substr(start, i - start);
        Note n{0, defaultBeats};
        if (size_t colon = token.find(':'); colon != std::string_view::npos) {
            std::string_view len = token.substr(colon + 1);
            float beats = 0;
            auto [end, ec] = sd::floatFromChars(len.data(), len.data() + len.size(), beats);
            if (ec == std::errc() && end == len.data() + len.size() && beats > 0) n.beats = beats;
            else Log::warn("synth: bad length in \"" + std::string(token) + "\"; " + std::to_string(defaultBeats) + " beats");
            token = token.substr(0, colon);
        }
        n.hz = token == "-" ? 0.0f : noteHz(token);
        out.push_back(n);
    }
    return out;
}

size_t sampleCount(const Tone& tone) { return samplesFor(tone.seconds); }

size_t phraseSampleCount(float bpm, const std::vector<Voice>& voices) {
    if (!(bpm > 0)) bpm = 120;
    double longest = 0;
    for (const auto& v : voices) {
        double beats = 0;
        for (const auto& n : v.notes) beats += std::max(0.0f, n.beats);
        longest = std::max(longest, beats);
    }
    return samplesFor(float(longest * 60.0 / bpm));
}

ClipPtr phrase(std::string name, float bpm, const std::vector<Voice>& voices) {
    if (!(bpm > 0)) {
        Log::warn("synth: phrase \"" + name + "\" needs a positive tempo; 120 bpm instead");
        bpm = 120;
    }
    double secondsPerBeat = 60.0 / bpm;
    std::vector<float> out(phraseSampleCount(bpm, voices), 0.0f);
    for (const auto& v : voices) {
        double beat = 0;
        Tone t;
        t.wave = v.wave;
        t.envelope = v.envelope;
        t.volume = v.volume;
        for (const auto& n : v.notes) {
            double beats = std::max(0.0f, n.beats);
            size_t at = size_t(std::lround(beat * secondsPerBeat * kRate));
            size_t end = size_t(std::lround((beat + beats) * secondsPerBeat * kRate));
            beat += beats;
            if (n.hz <= 0 || end <= at) continue;
            t.hz = n.hz;
            t.seconds = float(end - at) / kRate;
            std::vector<float> part = render(t);
            part.resize(std::min(part.size(), out.size() - std::min(at, out.size())));
            mixInto(out, part, at);
        }
    }
    limitPeak(out, 1.0f);
    return AudioClip::fromFloat(std::move(name), out);
}

} // namespace sd::synth
