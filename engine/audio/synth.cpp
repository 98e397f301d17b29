#include "engine/audio/synth.hpp"

#include "engine/core/log.hpp"
#include "engine/core/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace sd::synth {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kMaxSeconds = 120.0f;
constexpr float kRate = float(AudioClip::kSampleRate);

size_t samplesFor(float seconds) {
    if (!(seconds > 0)) return 0;
    return size_t(std::lround(std::min(seconds, kMaxSeconds) * kRate));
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

namespace {

// One tone's samples in order. render() and the streamed phrase both take them from here, so a
// phrase read as it plays has the very samples of the one rendered whole.
//
// The envelope is worked a stretch at a time (attack, decay, sustain, release): the stretches'
// ends come from the very comparisons a per-sample envelope makes, so each stretch runs one
// formula with no branch. A steady tone reads its phase off the sample's index: the running sum
// it stands for is exact (a float step added into a double below 2 loses no bit), so
// frac(i * step) is the same number, and no sample waits on the one before.
class ToneCursor {
public:
    explicit ToneCursor(const Tone& tone) : m_tone(tone), m_n(samplesFor(tone.seconds)) {
        m_noise = tone.wave == Wave::Noise;
        m_silent = !m_noise && !usableHz(tone.hz);
        m_length = float(m_n) / kRate;
        m_volume = std::clamp(tone.volume, 0.0f, 1.0f);
        m_glide = (tone.toHz > 0 && usableHz(tone.toHz)) ? std::log2(tone.toHz / tone.hz) : 0.0f;
        // With no glide and no vibrato the pitch works out to exactly tone.hz on every sample.
        m_steady = m_glide == 0.0f && !(tone.vibratoHz > 0);
        m_step = tone.hz / kRate;
        // A float step of 2^-24 or more has no bit below a double's last in [1, 2): the running
        // sum it replaces stays exact. Finer steps keep the running sum.
        m_fromIndex = !m_noise && !m_silent && m_steady && m_step >= 0x1p-24f;
        // Darker noise through a one-pole low-pass; the gain keeps its loudness close to white noise.
        m_a = std::clamp(tone.brightness, 0.01f, 1.0f);
        m_noiseGain = std::sqrt((2.0f - m_a) / m_a);
        m_state = tone.seed ? tone.seed : 0x9E3779B9u;
        const Envelope& e = tone.envelope;
        m_release = std::clamp(e.release, 0.0f, m_length);
        m_gateEnd = m_length - m_release;
        m_gateLevel = m_release > 0 ? ads(m_gateEnd) : 0.0f;
        m_attackStart = std::max(e.attack, 0.0f);
        m_decayDrop = 1.0f - e.sustain;
        size_t gate = firstWhere([this](float t) { return !(t < m_gateEnd); });
        size_t attack = firstWhere([&e](float t) { return !(t < e.attack); });
        size_t decay = std::max(attack, firstWhere([this, &e](float t) { return !(t - m_attackStart < e.decay); }));
        m_ends[0] = std::min(attack, gate);
        m_ends[1] = std::min(decay, gate);
        m_ends[2] = gate;
        m_ends[3] = SIZE_MAX;
        m_starts[0] = 0;
        m_starts[1] = std::min(attack, gate);
        m_starts[2] = std::min(decay, gate);
        m_starts[3] = gate;
    }
    size_t size() const { return m_n; }
    bool silent() const { return m_silent; }

    float next() {
        float s = 0.0f;
        addTo(&s, 1, 1.0f);
        return s;
    }

    // The next n samples times gain, each added to its slot of out.
    void addTo(float* out, size_t n, float gain) {
        if (m_silent) {
            for (size_t j = 0; j < n; ++j) out[j] += 0.0f * gain;
            m_i += n;
            return;
        }
        while (n > 0) {
            int piece = 3;
            while (piece > 0 && m_i < m_starts[piece]) --piece;
            size_t k = std::min(n, m_ends[piece] - m_i);
            switch (piece) {
            case 0: byWave<kAttack>(out, k, gain); break;
            case 1: byWave<kDecay>(out, k, gain); break;
            case 2: byWave<kSustain>(out, k, gain); break;
            default: byWave<kRelease>(out, k, gain); break;
            }
            out += k;
            n -= k;
        }
    }

    // No sample is louder than this times its envelope.
    float peakLevel() const {
        if (m_silent) return 0.0f;
        return m_tone.wave == Wave::Square ? m_volume * 0.7f : m_volume;
    }
    // The largest envelope of the samples from..to-1 (infinite where it is not a number). Each
    // stretch's formula is monotonic, so the largest is at a stretch's ends.
    float envelopePeak(size_t from, size_t to) const {
        float peak = 0.0f;
        auto take = [&](size_t i) {
            float v = std::fabs(envelopeAt(i));
            peak = std::isnan(v) ? std::numeric_limits<float>::infinity() : std::max(peak, v);
        };
        take(from);
        take(to - 1);
        for (int piece = 1; piece < 4; ++piece)
            if (from < m_starts[piece] && m_starts[piece] < to) {
                take(m_starts[piece] - 1);
                take(m_starts[piece]);
            }
        return peak;
    }

    // Past the next n samples, as addTo() would leave the cursor, without making them.
    void skip(size_t n) {
        if (m_silent || m_fromIndex) {
            m_i += n;
            return;
        }
        if (m_noise) {
            for (size_t j = 0; j < n; ++j) nextWhite();
            m_i += n;
            return;
        }
        for (size_t j = 0; j < n; ++j) advancePhase(float(m_i++) / kRate);
    }

private:
    static constexpr int kAttack = 0, kDecay = 1, kSustain = 2, kRelease = 3;

    float ads(float at) const {
        const Envelope& e = m_tone.envelope;
        if (at < e.attack) return at / e.attack;
        at -= std::max(e.attack, 0.0f);
        if (at < e.decay) return 1.0f - (1.0f - e.sustain) * at / e.decay;
        return e.sustain;
    }
    float envelopeAt(size_t i) const {
        float t = float(i) / kRate;
        if (i < m_starts[1]) return envelope<kAttack>(t);
        if (i < m_starts[2]) return envelope<kDecay>(t);
        if (i < m_starts[3]) return envelope<kSustain>(t);
        return envelope<kRelease>(t);
    }
    // The envelope on one stretch, each formula as ads() and the release write it.
    template <int Piece>
    float envelope(float t) const {
        if constexpr (Piece == kAttack) return t / m_tone.envelope.attack;
        else if constexpr (Piece == kDecay) return 1.0f - m_decayDrop * (t - m_attackStart) / m_tone.envelope.decay;
        else if constexpr (Piece == kSustain) return m_tone.envelope.sustain;
        else return m_release > 0 ? m_gateLevel * std::max(0.0f, 1.0f - (t - m_gateEnd) / m_release) : 0.0f;
    }
    // The first sample index whose time passes `test`; the tests hold from some index on.
    template <class Test>
    size_t firstWhere(Test test) const {
        size_t low = 0, high = m_n;
        while (low < high) {
            size_t mid = low + (high - low) / 2;
            if (test(float(mid) / kRate)) high = mid;
            else low = mid + 1;
        }
        return low;
    }

    template <int Piece>
    void byWave(float* out, size_t n, float gain) {
        if (m_noise) return noiseTo<Piece>(out, n, gain);
        switch (m_tone.wave) {
        case Wave::Sine: return waveTo<Wave::Sine, Piece>(out, n, gain);
        case Wave::Square: return waveTo<Wave::Square, Piece>(out, n, gain);
        case Wave::Triangle: return waveTo<Wave::Triangle, Piece>(out, n, gain);
        case Wave::Saw: return waveTo<Wave::Saw, Piece>(out, n, gain);
        case Wave::Noise: break;
        }
    }

    float nextWhite() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        float white = float(m_state) / 2147483648.0f - 1.0f;
        m_low += m_a * (white - m_low);
        return m_low;
    }

    template <int Piece>
    void noiseTo(float* out, size_t n, float gain) {
        for (size_t j = 0; j < n; ++j) {
            float t = float(m_i++) / kRate;
            float sample = std::clamp(nextWhite() * m_noiseGain, -1.0f, 1.0f);
            out[j] += sample * m_volume * envelope<Piece>(t) * gain;
        }
    }

    void advancePhase(float t) {
        float step = m_step;
        if (!m_steady) {
            float semis = m_glide * 12.0f * (t / m_length);
            if (m_tone.vibratoHz > 0) semis += m_tone.vibratoSemitones * std::sin(kTwoPi * m_tone.vibratoHz * t);
            float hz = m_tone.hz * std::exp2(semis / 12.0f);
            step = hz / kRate;
        }
        m_phase += step;
        m_phase -= std::floor(m_phase);
    }

    template <Wave W, int Piece>
    void waveTo(float* out, size_t n, float gain) {
        if (m_fromIndex) {
            // Indices stay below 2^24 (kMaxSeconds), so int32 holds them, their floats are exact,
            // and truncation is the floor of the non-negative i * step.
            const double step = m_step;
            const int32_t first = int32_t(m_i);
            if constexpr (W == Wave::Sine) {
                // The sine is a call per sample: the work around it goes in vector passes of its own.
                float wave[64];
                for (int32_t done = 0; done < int32_t(n);) {
                    int32_t k = std::min(int32_t(n) - done, int32_t(std::size(wave)));
                    for (int32_t j = 0; j < k; ++j) {
                        double x = double(first + done + j) * step;
                        wave[j] = kTwoPi * float(x - double(int32_t(x)));
                    }
                    for (int32_t j = 0; j < k; ++j) wave[j] = std::sin(wave[j]);
                    float* to = out + done;
                    for (int32_t j = 0; j < k; ++j) {
                        float t = float(first + done + j) / kRate;
                        to[j] += wave[j] * m_volume * envelope<Piece>(t) * gain;
                    }
                    done += k;
                }
                m_i += n;
                return;
            }
            for (int32_t j = 0; j < int32_t(n); ++j) {
                int32_t i = first + j;
                float t = float(i) / kRate;
                double x = double(i) * step;
                float sample = waveAt(W, float(x - double(int32_t(x))));
                out[j] += sample * m_volume * envelope<Piece>(t) * gain;
            }
            m_i += n;
            return;
        }
        for (size_t j = 0; j < n; ++j) {
            float t = float(m_i++) / kRate;
            float sample = waveAt(W, float(m_phase));
            advancePhase(t);
            out[j] += sample * m_volume * envelope<Piece>(t) * gain;
        }
    }

    Tone m_tone;
    size_t m_n;
    size_t m_i = 0;
    bool m_noise = false;
    bool m_silent = false;
    float m_length = 0;
    float m_volume = 0;
    float m_glide = 0;
    float m_a = 1;
    float m_noiseGain = 1;
    uint32_t m_state = 0;
    float m_low = 0;
    double m_phase = 0;
    bool m_steady = false;
    bool m_fromIndex = false;
    float m_step = 0;
    float m_release = 0;
    float m_gateEnd = 0;
    float m_gateLevel = 0;
    float m_attackStart = 0;
    float m_decayDrop = 0;
    size_t m_starts[4] = {};
    size_t m_ends[4] = {};
};

} // namespace

std::vector<float> render(const Tone& tone) {
    ToneCursor cursor(tone);
    std::vector<float> out(cursor.size(), 0.0f);
    if (out.empty()) return out;
    if (cursor.silent()) {
        Log::warn("synth: tone of " + std::to_string(tone.hz) + " Hz cannot sound; silence instead");
        return out;
    }
    cursor.addTo(out.data(), out.size(), 1.0f);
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

namespace {
// Every sounding note of the voices, in order, as a tone and its first sample.
template <typename OnNote>
void forEachNote(float bpm, const std::vector<Voice>& voices, OnNote onNote) {
    double secondsPerBeat = 60.0 / bpm;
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
            onNote(t, at);
        }
    }
}

float positiveTempo(const std::string& name, float bpm) {
    if (bpm > 0) return bpm;
    Log::warn("synth: phrase \"" + name + "\" needs a positive tempo; 120 bpm instead");
    return 120;
}
} // namespace

ClipPtr phrase(std::string name, float bpm, const std::vector<Voice>& voices) {
    bpm = positiveTempo(name, bpm);
    std::vector<float> out(phraseSampleCount(bpm, voices), 0.0f);
    forEachNote(bpm, voices, [&out](const Tone& t, size_t at) {
        std::vector<float> part = render(t);
        part.resize(std::min(part.size(), out.size() - std::min(at, out.size())));
        mixInto(out, part, at);
    });
    limitPeak(out, 1.0f);
    return AudioClip::fromFloat(std::move(name), out);
}

namespace {

int16_t toPcm(float s) { // as AudioClip::fromFloat
    // Selects, not branches, so a block of them runs in vector registers.
    s = s > -1.0f ? s : -1.0f; // also catches NaN
    s = s > 1.0f ? 1.0f : s;
    // lround by hand, halves away from zero: a float less its whole part is exact, and the call
    // was a tenth of a streamed loop's cost.
    float x = s * 32767.0f;
    int whole = int(x);
    float part = x - float(whole);
    whole += int(part >= 0.5f) - int(part <= -0.5f); // no branch: which way a sample rounds is a coin toss
    return int16_t(whole);
}

} // namespace

// Laid-out tones, and what becomes of their sum: shared by every reader of one streamed clip.
struct Arrangement::Score {
    struct Span {
        size_t at;
        size_t length;
        float gain;
        Tone tone;
    };
    std::vector<Span> spans;      // in the order added: each sample sums them in this order
    std::vector<size_t> starting; // span indices by start
    size_t length = 0;
    enum class Finish { Scaled, LimitedThenLoudest } finish = Finish::Scaled;
    float scale = 1;   // Scaled: the sum times this; LimitedThenLoudest: the scale-down of a clipping sum
    bool limited = false;
    float gain = 1;    // LimitedThenLoudest: to the asked peak, on the 16-bit samples
    bool gained = false;
};

namespace {

using Score = Arrangement::Score;

class ScoreReader final : public SampleReader {
public:
    explicit ScoreReader(std::shared_ptr<const Score> score) : m_score(std::move(score)) {}
    size_t length() const { return m_score->length; }
    size_t at() const { return m_at; }
    // The next n sums (n no more than are left), into out. Worked a stretch at a time between
    // tones starting and ending, each tone adding its stretch in turn: the order of the sum per
    // sample is still the order the tones were added in.
    void mix(float* out, size_t n) { advance<true>(out, n); }
    // Past the next n sums (n no more than are left), without making them.
    void skipSums(size_t n) { advance<false>(nullptr, n); }

    size_t read(int16_t* out, size_t count) override {
        const Score& score = *m_score;
        size_t n = std::min(count, score.length - m_at);
        float sums[kBlock];
        for (size_t done = 0; done < n;) {
            size_t k = std::min(kBlock, n - done);
            mix(sums, k);
            int16_t* to = out + done;
            if (score.finish == Score::Finish::Scaled) {
                const float scale = score.scale;
                for (size_t i = 0; i < k; ++i) to[i] = toPcm(sums[i] * scale);
            } else {
                // A float times 1 is itself, so a scale or gain not asked for is a 1 here.
                const float scale = score.limited ? score.scale : 1.0f;
                const float gain = score.gained ? score.gain : 1.0f;
                for (size_t i = 0; i < k; ++i) to[i] = toPcm(float(toPcm(sums[i] * scale)) / 32767.0f * gain);
            }
            done += k;
        }
        return n;
    }
    size_t skip(size_t count) override {
        size_t n = std::min(count, m_score->length - m_at);
        skipSums(n);
        return n;
    }
    void rewind() override {
        m_at = 0;
        m_next = 0;
        m_playing.clear();
    }

    static constexpr size_t kBlock = 256;

private:
    template <bool Sums>
    void advance(float* out, size_t n) {
        const Score& score = *m_score;
        while (n > 0) {
            while (m_next < score.starting.size() && score.spans[score.starting[m_next]].at <= m_at) {
                size_t index = score.starting[m_next++];
                const auto& span = score.spans[index];
                auto at = std::find_if(m_playing.begin(), m_playing.end(), [index](const Playing& p) { return p.index > index; });
                m_playing.insert(at, Playing{index, ToneCursor(span.tone), span.length, span.gain});
            }
            size_t chunk = n;
            if (m_next < score.starting.size()) chunk = std::min(chunk, score.spans[score.starting[m_next]].at - m_at);
            for (const auto& note : m_playing) chunk = std::min(chunk, note.left);
            if constexpr (Sums) std::fill(out, out + chunk, 0.0f);
            for (auto& note : m_playing) {
                if constexpr (Sums) note.cursor.addTo(out, chunk, note.gain);
                else note.cursor.skip(chunk);
                note.left -= chunk;
            }
            std::erase_if(m_playing, [](const Playing& p) { return p.left == 0; });
            m_at += chunk;
            if constexpr (Sums) out += chunk;
            n -= chunk;
        }
    }

    struct Playing {
        size_t index;
        ToneCursor cursor;
        size_t left;
        float gain;
    };
    std::shared_ptr<const Score> m_score;
    std::vector<Playing> m_playing; // by index: the order of the sum
    size_t m_next = 0;
    size_t m_at = 0;
};

// The loudest sum of the arrangement. A stretch's sums are at most the sum of its tones' peaks
// there, and most of a score lies well below its loudest moment: only the stretches whose bound
// reaches a sum already found are made, the rest are skipped. The loudest few bounds are made
// first, so that sum is a high one from the start.
float loudestSum(std::shared_ptr<const Score> score) {
    constexpr size_t kBlock = ScoreReader::kBlock;
    // Float rounding in a sum of a thousand terms stays far inside this; more overlapping tones
    // than that and the stretch is made whatever its bound.
    constexpr float kMargin = 1.0f + 0x1p-10f;
    constexpr uint16_t kMostTones = 1000;
    const size_t length = score->length;
    const size_t blocks = (length + kBlock - 1) / kBlock;
    std::vector<float> bound(blocks, 0.0f);
    std::vector<uint16_t> tones(blocks, 0);
    for (const auto& span : score->spans) {
        ToneCursor tone(span.tone);
        const float level = std::fabs(span.gain) * tone.peakLevel();
        const size_t end = std::min(span.at + span.length, length);
        for (size_t from = span.at; from < end;) {
            size_t b = from / kBlock;
            size_t to = std::min((b + 1) * kBlock, end);
            bound[b] += level * tone.envelopePeak(from - span.at, to - span.at);
            tones[b] = uint16_t(std::min<int>(tones[b] + 1, kMostTones));
            from = to;
        }
    }
    for (size_t b = 0; b < blocks; ++b)
        if (!(bound[b] <= std::numeric_limits<float>::max()) || tones[b] >= kMostTones)
            bound[b] = std::numeric_limits<float>::infinity(); // NaN included: always made

    float top = 0;
    float sums[kBlock];
    auto make = [&](ScoreReader& reader, size_t b) {
        size_t at = b * kBlock;
        reader.skip(at - reader.at());
        size_t k = std::min(kBlock, length - at);
        reader.mix(sums, k);
        for (size_t i = 0; i < k; ++i) top = std::max(top, std::fabs(sums[i]));
    };
    std::vector<size_t> order(blocks);
    for (size_t b = 0; b < blocks; ++b) order[b] = b;
    size_t first = std::min<size_t>(8, blocks);
    std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(first), order.end(),
                      [&](size_t a, size_t b) { return bound[a] > bound[b]; });
    std::sort(order.begin(), order.begin() + std::ptrdiff_t(first));
    {
        ScoreReader reader(score);
        for (size_t i = 0; i < first; ++i) make(reader, order[i]);
    }
    ScoreReader reader(std::move(score));
    for (size_t b = 0; b < blocks; ++b)
        if (!(bound[b] * kMargin < top)) make(reader, b);
    return top;
}

} // namespace

Arrangement::Arrangement() : m_score(std::make_shared<Score>()) {}
Arrangement::~Arrangement() = default;
Arrangement::Arrangement(Arrangement&&) noexcept = default;
Arrangement& Arrangement::operator=(Arrangement&&) noexcept = default;

size_t Arrangement::length() const { return m_score->length; }
void Arrangement::setLength(size_t samples) { m_score->length = samples; }

void Arrangement::add(const Tone& tone, size_t at, float gain, size_t maxLength) {
    if (tone.wave != Wave::Noise && !usableHz(tone.hz))
        Log::warn("synth: tone of " + std::to_string(tone.hz) + " Hz cannot sound; silence instead");
    size_t length = std::min(samplesFor(tone.seconds), maxLength);
    m_score->length = std::max(m_score->length, at + length);
    if (length > 0) m_score->spans.push_back({at, length, gain, tone});
}

std::shared_ptr<Score> Arrangement::finishedScore() {
    auto score = std::move(m_score);
    m_score = std::make_shared<Score>();
    score->starting.resize(score->spans.size());
    for (size_t i = 0; i < score->starting.size(); ++i) score->starting[i] = i;
    std::stable_sort(score->starting.begin(), score->starting.end(),
                     [&](size_t a, size_t b) { return score->spans[a].at < score->spans[b].at; });
    return score;
}

ClipPtr Arrangement::streamed(std::string name, float peak) {
    auto score = finishedScore();
    float top = loudestSum(score);
    if (top > 0) score->scale = peak / top;
    size_t length = score->length;
    std::shared_ptr<const Score> shared = std::move(score);
    return AudioClip::streamed(std::move(name), length, [shared] { return std::make_unique<ScoreReader>(shared); });
}

ClipPtr Arrangement::streamedPhrase(std::string name, float peak) {
    auto score = finishedScore();
    score->finish = Score::Finish::LimitedThenLoudest;
    // Scaling and rounding keep the order of sizes, so the loudest 16-bit sample is the loudest
    // sum's.
    float top = loudestSum(score);
    if (top > 1.0f) {
        score->limited = true;
        score->scale = 1.0f / top;
        top *= score->scale;
    }
    float top16 = std::fabs(float(toPcm(top)) / 32767.0f);
    if (top16 > 0) {
        score->gained = true;
        score->gain = peak / top16;
    }
    size_t length = score->length;
    std::shared_ptr<const Score> shared = std::move(score);
    return AudioClip::streamed(std::move(name), length, [shared] { return std::make_unique<ScoreReader>(shared); });
}

ClipPtr streamedPhrase(std::string name, float bpm, const std::vector<Voice>& voices, float peak) {
    bpm = positiveTempo(name, bpm);
    size_t total = phraseSampleCount(bpm, voices);
    Arrangement arrangement;
    forEachNote(bpm, voices, [&arrangement, total](const Tone& t, size_t at) {
        arrangement.add(t, at, 1.0f, total - std::min(at, total));
    });
    arrangement.setLength(total);
    return arrangement.streamedPhrase(std::move(name), peak);
}

} // namespace sd::synth
