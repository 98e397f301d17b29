// Clips made in code: lengths, pitch, silence at the ends, seeded noise, note names, and the
// resampling that carries pitch to the mixer.
#include "engine/audio/resample.hpp"
#include "engine/audio/synth.hpp"
#include "engine/core/log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace sd;

namespace {
constexpr int kRate = AudioClip::kSampleRate;

// Counts steps from below zero to zero or above, about one per cycle of a periodic wave, so the
// count over a known time gives the pitch. A clip that starts at 0 gets no count for its first
// cycle, since the sample before a crossing must be negative.
int zeroCrossingsUp(const std::vector<int16_t>& s) {
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0 && s[i] >= 0);
    return n;
}
// The largest distance from zero, negative samples included. Each sample is widened to int first,
// so -32768 counts as 32768. An empty vector gives 0.
int peak(const std::vector<int16_t>& s) {
    int p = 0;
    for (int16_t v : s) p = std::max(p, std::abs(int(v)));
    return p;
}
} // namespace

TEST(Synth, ToneHasItsLengthPitchAndLevelAndEndsInSilence) {
    auto clip = synth::tone("beep", 441, 0.5f, synth::Wave::Sine, {0.01f, 0.05f, 0.8f, 0.05f}, 0.5f);
    ASSERT_EQ(clip->sampleCount(), size_t(kRate / 2));
    EXPECT_EQ(clip->name(), "beep");
    // Half a second at 441 Hz is 220.5 cycles, and the crossing at the very start is not counted,
    // hence the slack of 2.
    EXPECT_NEAR(zeroCrossingsUp(clip->samples()), 220, 2);
    // The attack reaches full level, so the peak is the volume itself, 0.5 * 32767 or about 16383,
    // and not the sustained 0.8 of it. The slack covers samples that fall beside the sine's crest.
    EXPECT_NEAR(peak(clip->samples()), 0.5 * 32767, 200);
    EXPECT_EQ(clip->samples().front(), 0);
    // The last sample lies just before the end of the release, so it is near zero but need not be
    // zero.
    EXPECT_LT(std::abs(clip->samples().back()), 200);
}

TEST(Synth, SweepGlidesFromOnePitchToTheOther) {
    auto clip = synth::sweep("rise", 200, 800, 1.0f, synth::Wave::Sine, {0.001f, 0.0f, 1.0f, 0.001f});
    std::vector<int16_t> first(clip->samples().begin(), clip->samples().begin() + kRate / 10);
    std::vector<int16_t> last(clip->samples().end() - kRate / 10, clip->samples().end());
    // Exponential glide: about 200 Hz at the start, about 800 Hz at the end.
    EXPECT_NEAR(zeroCrossingsUp(first), 21, 3);
    // The pitch at time t is 200 * 4^t Hz. Summed over a tenth of a second that gives about 21.5
    // cycles at the start and about 74.7 at the end, both inside the ranges allowed.
    EXPECT_NEAR(zeroCrossingsUp(last), 77, 4);
}

TEST(Synth, NoiseIsTheSameForASeedAndDarkerWithLessBrightness) {
    auto a = synth::noiseBurst("splash", 0.2f, 1.0f, {}, 0.6f, 7);
    auto b = synth::noiseBurst("splash", 0.2f, 1.0f, {}, 0.6f, 7);
    auto c = synth::noiseBurst("splash", 0.2f, 1.0f, {}, 0.6f, 8);
    auto dark = synth::noiseBurst("rumble", 0.2f, 0.05f, {}, 0.6f, 7);
    EXPECT_EQ(a->samples(), b->samples());
    EXPECT_NE(a->samples(), c->samples());
    // Brightness sets how far each sample moves towards the next random value: all the way at 1.0,
    // a twentieth of the way at 0.05. The slow one changes sign far less often, here less than a
    // quarter as often.
    EXPECT_LT(zeroCrossingsUp(dark->samples()) * 4, zeroCrossingsUp(a->samples()));
    EXPECT_NE(a->id(), b->id()) << "every clip has its own id";
}

TEST(Synth, ChordAndLayerStayWithinFullScale) {
    auto chord = synth::chord("win", {synth::noteHz("C5"), synth::noteHz("E5"), synth::noteHz("G5")}, 0.4f,
                              synth::Wave::Saw, {}, 0.9f);
    // The extra 1 leaves room for rounding to a whole sample value.
    EXPECT_LE(peak(chord->samples()), int(0.9 * 32767) + 1);
    auto loud = synth::tone("a", 300, 0.2f, synth::Wave::Square, {0.001f, 0, 1, 0.01f}, 1.0f);
    // A square swings between -0.7 and 0.7 at volume 1, so two of the same add up to 1.4 before
    // the third part joins. The layer therefore has to be scaled down to fit, and the two checks
    // on its peak hold it between 30000 and full scale. Its length is that of the longest part,
    // 0.4 s.
    auto layered = synth::layer("ab", {loud, loud, synth::tone("b", 300, 0.4f)});
    EXPECT_EQ(layered->sampleCount(), size_t(0.4 * kRate));
    EXPECT_LE(peak(layered->samples()), 32767);
    EXPECT_GT(peak(layered->samples()), 30000) << "scaled down only as far as needed";
}

TEST(Synth, SequenceJoinsPartsWithGaps) {
    auto a = synth::tone("a", 440, 0.1f);
    auto b = synth::tone("b", 660, 0.2f);
    auto seq = synth::sequence("ab", {a, b}, 0.05f);
    // Two parts make one gap: it goes between them, with none after the last. Ten samples past the
    // end of the first part is inside that gap, so the sample there must be 0.
    EXPECT_EQ(seq->sampleCount(), a->sampleCount() + b->sampleCount() + size_t(0.05 * kRate));
    EXPECT_EQ(seq->samples()[a->sampleCount() + 10], 0);
}

TEST(Synth, NoteNames) {
    const struct { const char* name; float hz; } cases[] = {
        {"A4", 440.0f}, {"A5", 880.0f}, {"C4", 261.626f}, {"C#4", 277.183f}, {"Bb3", 233.082f}, {"g2", 97.999f}};
    for (const auto& c : cases) EXPECT_NEAR(synth::noteHz(c.name), c.hz, 0.01f) << c.name;
    // In place before the three bad names below, which must each log a message as well as return
    // 0. They fail in different ways: a letter that is no note, a missing octave and a character
    // left over at the end.
    LogCapture log;
    EXPECT_EQ(synth::noteHz("H4"), 0.0f);
    EXPECT_EQ(synth::noteHz("C"), 0.0f);
    EXPECT_EQ(synth::noteHz("C4x"), 0.0f);
    EXPECT_EQ(log.count("not a note name"), 3);
}

TEST(Synth, PhraseLastsItsBeatsExactlySoItLoops) {
    // A note without a colon lasts one beat and "-" is a rest, held as a note of 0 Hz. The beats
    // are 1 + 1 + 2 + 1 + 0.5 + 3.5 = 9, so the closing rest counts towards the length too.
    auto melody = synth::notes("C4 E4 G4:2 - C5:0.5 -:3.5");
    ASSERT_EQ(melody.size(), 6u);
    EXPECT_EQ(melody[3].hz, 0.0f);
    EXPECT_FLOAT_EQ(melody[2].beats, 2.0f);
    EXPECT_FLOAT_EQ(melody[4].beats, 0.5f);
    synth::Voice lead{melody};
    synth::Voice bass{synth::notes("C3:4 G2:4"), synth::Wave::Sine};
    auto clip = synth::phrase("Music2", 120, {lead, bass}); // 9 beats against 8: 9 beats at 0.5 s
    EXPECT_EQ(clip->sampleCount(), size_t(4.5 * kRate));
    // Both ends are near silence, so the jump from the last sample back to the first is small when
    // the phrase loops.
    EXPECT_LT(std::abs(clip->samples().front()), 50);
    EXPECT_LT(std::abs(clip->samples().back()), 50);
}

// The whole phrase brought to a peak on its 16-bit samples: what a streamed phrase must read.
std::vector<int16_t> loudestPhrase(float bpm, const std::vector<synth::Voice>& voices, float peak) {
    // The peak is measured on samples already rounded to 16 bits, and those rounded samples are
    // then scaled and rounded again. Scaling the float mix directly could differ by a step here
    // and there, and the streamed clip is compared for equality.
    auto whole = synth::phrase("whole", bpm, voices);
    float top = 0;
    for (int16_t s : whole->samples()) top = std::max(top, std::fabs(float(s) / 32767.0f));
    std::vector<float> scaled;
    // With a top of 0.8 and a peak of 0.95 each sample is multiplied by 1.1875. A phrase of rests
    // has a top of 0 and keeps a factor of 1, which avoids dividing by zero.
    for (int16_t s : whole->samples()) scaled.push_back(float(s) / 32767.0f * (top > 0 ? peak / top : 1.0f));
    return AudioClip::fromFloat("scaled", scaled)->samples();
}

TEST(Synth, AStreamedPhraseReadsTheSamplesOfTheWholePhraseAtItsPeakAndHoldsNone) {
    using synth::Wave;
    const struct {
        const char* what;
        float bpm;
        std::vector<synth::Voice> voices;
        float peak;
    } cases[] = {
        {"two voices, one shorter", 120,
         {{synth::notes("C4 E4 G4:2 - C5:0.5"), Wave::Square, {0.01f, 0.1f, 0.5f, 0.06f}, 0.4f},
          {synth::notes("C3:4"), Wave::Sine, {0.2f, 0.1f, 0.7f, 0.3f}, 0.3f}},
         0.95f},
        {"loud enough to be limited", 150,
         {{synth::notes("A3:2 A3:2"), Wave::Saw, {0.001f, 0.01f, 1.0f, 0.01f}, 1.0f},
          {synth::notes("E4:4"), Wave::Square, {0.001f, 0.01f, 1.0f, 0.01f}, 1.0f},
          {synth::notes("A4:1 - C5:2"), Wave::Triangle, {0.001f, 0.01f, 1.0f, 0.01f}, 1.0f}},
         0.6f},
        {"rests only", 90, {{synth::notes("- -:2"), Wave::Sine, {}, 0.5f}}, 0.95f},
    };
    for (const auto& c : cases) {
        auto expected = loudestPhrase(c.bpm, c.voices, c.peak);
        auto clip = synth::streamedPhrase("Music1", c.bpm, c.voices, c.peak);
        ASSERT_TRUE(clip->isStreamed()) << c.what;
        EXPECT_FALSE(clip->isStandIn()) << c.what;
        EXPECT_TRUE(clip->samples().empty()) << c.what;
        EXPECT_DOUBLE_EQ(clip->duration(), double(expected.size()) / kRate) << c.what;
        // samples() is empty for a streamed clip, so its content has to be had through
        // allSamples() or a reader.
        EXPECT_EQ(clip->allSamples(), expected) << c.what;

        // In uneven blocks, round the loop twice, from a reader of its own.
        auto reader = clip->reader();
        // The inner loop ends when read returns 0 at the end of the clip. The rewind after it must
        // bring back the first sample, or the second round would collect nothing.
        for (int round = 0; round < 2; ++round) {
            std::vector<int16_t> got;
            int16_t block[997];
            while (size_t n = reader->read(block, 997)) got.insert(got.end(), block, block + n);
            EXPECT_EQ(got, expected) << c.what << ", round " << round;
            reader->rewind();
        }
    }
}

// Tones added out of order, overlapping and apart, against each rendered and added into one
// float buffer, then scaled to the peak.
TEST(Synth, AnArrangementReadsAsItsTonesMixedWholeAndScaledToItsPeak) {
    using synth::Wave;
    // A tone, the sample index at which it starts, and the factor its samples are multiplied by
    // before they are added to the mix.
    struct Placed {
        synth::Tone tone;
        size_t at;
        float gain;
    };
    const struct {
        const char* what;
        std::vector<Placed> tones;
        float peak;
    } cases[] = {
        {"overlapping, the later one added first",
         {{{.hz = 660, .toHz = 990, .seconds = 0.07f, .wave = Wave::Sine}, 2000, 1.0f},
          {{.seconds = 0.1f, .wave = Wave::Noise, .brightness = 0.3f, .seed = 7}, 0, 0.3f},
          {{.hz = 220, .seconds = 0.2f, .wave = Wave::Saw, .vibratoHz = 5, .vibratoSemitones = 0.5f}, 100, 0.7f}},
         0.7f},
        {"a gap of silence between", {{{.hz = 440, .seconds = 0.02f, .wave = Wave::Square}, 0, 1.0f},
                                      {{.hz = 550, .seconds = 0.02f, .wave = Wave::Triangle}, 9000, 2.0f}}, 0.9f},
        {"nothing that sounds", {{{.hz = 0, .seconds = 0.05f}, 10, 1.0f}}, 0.8f},
    };
    for (const auto& c : cases) {
        std::vector<float> whole;
        synth::Arrangement arrangement;
        LogCapture log;
        for (const auto& p : c.tones) {
            auto part = synth::render(p.tone);
            // The buffer grows to the furthest end reached so far and is filled with zeros, so a
            // tone that starts earlier adds into what is there and a gap between tones stays
            // silent.
            if (whole.size() < p.at + part.size()) whole.resize(p.at + part.size(), 0.0f);
            for (size_t i = 0; i < part.size(); ++i) whole[p.at + i] += part[i] * p.gain;
            arrangement.add(p.tone, p.at, p.gain);
        }
        float top = 0;
        for (float v : whole) top = std::max(top, std::fabs(v));
        if (top > 0)
            for (float& v : whole) v *= c.peak / top;
        // Read before streamed() is called, because that call empties the arrangement and its
        // length is 0 afterwards.
        EXPECT_EQ(arrangement.length(), whole.size()) << c.what;
        auto clip = arrangement.streamed("Coin", c.peak);
        EXPECT_EQ(arrangement.length(), 0u) << c.what << ": the arrangement is spent";
        EXPECT_TRUE(clip->samples().empty()) << c.what;
        EXPECT_EQ(clip->allSamples(), AudioClip::fromFloat("whole", whole)->samples()) << c.what;
    }
}

// A streamed clip's scale comes from its loudest sum, found without making the stretches that
// cannot hold it. Each tone here is the loudest moment, just above a dozen squares spread over
// the clip: a stretch misjudged as quieter than it is would leave a square's sum as the loudest.
TEST(Synth, TheLoudestSumIsFoundWhereverItLies) {
    using synth::Wave;
    const struct {
        const char* what;
        synth::Tone loudest;
    } cases[] = {
        {"sine, sustained", {.hz = 440, .seconds = 0.3f, .wave = Wave::Sine, .envelope = {0.0f, 0.0f, 1.0f, 0.0f}}},
        {"triangle at the end of its attack", {.hz = 330, .seconds = 0.4f, .wave = Wave::Triangle, .envelope = {0.05f, 0.1f, 0.2f, 0.1f}}},
        {"saw falling from its start", {.hz = 110, .seconds = 0.3f, .wave = Wave::Saw, .envelope = {0.0f, 0.2f, 0.1f, 0.05f}}},
        {"square released from above full", {.hz = 200, .seconds = 0.3f, .wave = Wave::Square, .envelope = {0.2f, 0.01f, 1.2f, 0.1f}}},
        {"noise", {.seconds = 0.2f, .wave = Wave::Noise, .envelope = {0.001f, 0.05f, 0.5f, 0.1f}, .seed = 5}},
        {"glide", {.hz = 300, .toHz = 900, .seconds = 0.3f, .wave = Wave::Sine, .envelope = {0.1f, 0.1f, 0.6f, 0.1f}}},
        {"square still rising when it ends", {.hz = 200, .seconds = 0.2f, .wave = Wave::Square, .envelope = {0.5f, 0.1f, 0.5f, 0.0f}}},
    };
    for (const auto& c : cases) {
        auto part = synth::render(c.loudest);
        float top = 0;
        for (float v : part) top = std::max(top, std::fabs(v));
        synth::Tone square{.hz = 500, .seconds = 0.01f, .wave = Wave::Square, .envelope = {0.0f, 0.0f, 1.0f, 0.0f}, .volume = 1.0f};
        // The square's own level is 0.7, so dividing by 0.7 brings it to 99.5% of the loudest
        // tone's peak. For a top of 0.5 the gain is about 0.711 and the squares reach 0.4975.
        // Scaling by a square by mistake would put a peak of about 29490 at about 29638, far more
        // than rounding could hide.
        const float squareGain = 0.995f * top / 0.7f;
        synth::Arrangement arrangement;
        std::vector<float> whole(size_t(kRate) * 3, 0.0f);
        const size_t loudestAt = size_t(kRate) * 2;
        for (int k = 0; k < 12; ++k) {
            size_t at = size_t(k) * 5000; // all before the loudest tone
            arrangement.add(square, at, squareGain);
            auto decoy = synth::render(square);
            for (size_t i = 0; i < decoy.size(); ++i) whole[at + i] += decoy[i] * squareGain;
        }
        arrangement.add(c.loudest, loudestAt);
        for (size_t i = 0; i < part.size(); ++i) whole[loudestAt + i] += part[i];
        // The loudest tone ends well before the three seconds are up. Setting the length adds the
        // trailing silence, so that the streamed clip has as many samples as the buffer it is
        // compared with.
        arrangement.setLength(whole.size());
        float wholeTop = 0;
        for (float v : whole) wholeTop = std::max(wholeTop, std::fabs(v));
        // Exact equality holds because the loudest tone is added into silence. If a square
        // overlapped it, the sum would differ and the case would no longer test what it names.
        ASSERT_EQ(wholeTop, top) << c.what;
        for (float& v : whole) v *= 0.9f / top;
        EXPECT_EQ(arrangement.streamed("Coin", 0.9f)->allSamples(), AudioClip::fromFloat("whole", whole)->samples()) << c.what;
    }
}

namespace {
// A tone worked sample by sample, straight from its definition: the phase a running sum of
// steps, the envelope looked up for each sample's time.
std::vector<float> perSample(const synth::Tone& tone) {
    const float rate = float(kRate);
    const size_t n = synth::sampleCount(tone);
    // Taken from the whole number of samples and not from tone.seconds, so the glide and the
    // release are fitted to the length actually made.
    const float length = float(n) / rate;
    const float volume = std::clamp(tone.volume, 0.0f, 1.0f);
    // The glide in octaves: 300 to 900 Hz gives log2(3), about 1.585. It is 0, a steady pitch,
    // when there is no target or the target is at or above half the sample rate.
    const float glide = tone.toHz > 0 && tone.toHz < rate / 2 ? std::log2(tone.toHz / tone.hz) : 0.0f;
    const synth::Envelope& e = tone.envelope;
    // The envelope before release: up from 0 to 1 over the attack, on to the sustain level over
    // the decay, then held. An attack or decay of 0 fails its comparison, so neither division is
    // reached with a zero. A sustain above 1 makes the decay rise: towards 1.3 it is at 1.15
    // halfway.
    auto ads = [&e](float at) {
        if (at < e.attack) return at / e.attack;
        // A negative attack counts as none. Subtracting -0.5 as it stands would move the time half
        // a second on and jump over the decay.
        at -= std::max(e.attack, 0.0f);
        if (at < e.decay) return 1.0f - (1.0f - e.sustain) * at / e.decay;
        return e.sustain;
    };
    const float release = std::clamp(e.release, 0.0f, length);
    const float gateEnd = length - release;
    // The release falls from the level reached at the gate's end, whatever stage that is. An
    // attack of 0.2 s cut off at 0.04 s releases from 0.2. A release longer than the tone puts the
    // gate's end at 0, where an attack has only begun, so that case is silent throughout.
    const float gateLevel = release > 0 ? ads(gateEnd) : 0.0f;
    const float a = std::clamp(tone.brightness, 0.01f, 1.0f);
    // Smoothing noise by a factor a shrinks its power to a / (2 - a), and this gain makes up for
    // it: 1 at full brightness, 3 at 0.2. The gain can carry single samples past full scale, hence
    // the clamp where it is used.
    const float noiseGain = std::sqrt((2.0f - a) / a);
    // A state of 0 would stay 0 through the shifts and xors below, so a seed of 0 is replaced by a
    // fixed value that is not 0.
    uint32_t state = tone.seed ? tone.seed : 0x9E3779B9u;
    float low = 0;
    double phase = 0;
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / rate;
        float env = t < gateEnd ? ads(t) : (release > 0 ? gateLevel * std::max(0.0f, 1.0f - (t - gateEnd) / release) : 0.0f);
        float sample = 0;
        if (tone.wave == synth::Wave::Noise) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Dividing by 2^31 and subtracting 1 maps the 32-bit state onto -1 to 1. low carries
            // over from sample to sample, so each noise sample depends on all those before it.
            low += a * ((float(state) / 2147483648.0f - 1.0f) - low);
            sample = std::clamp(low * noiseGain, -1.0f, 1.0f);
        } else {
            // Glide and vibrato are both counted in semitones and added, then turned into a
            // frequency factor by exp2(semis / 12). A vibrato of 0.5 semitones lifts 220 Hz to
            // about 226.4 Hz at its crest.
            float semis = glide * 12.0f * (t / length);
            if (tone.vibratoHz > 0) semis += tone.vibratoSemitones * std::sin(6.28318530717958647692f * tone.vibratoHz * t);
            float step = glide == 0.0f && !(tone.vibratoHz > 0) ? tone.hz / rate : tone.hz * std::exp2(semis / 12.0f) / rate;
            float p = float(phase);
            // The phase runs from 0 up to 1 over a cycle. The triangle starts at 1, reaches -1
            // halfway and climbs back; the default is the saw, rising from -1 towards 1.
            switch (tone.wave) {
            case synth::Wave::Sine: sample = std::sin(6.28318530717958647692f * p); break;
            case synth::Wave::Square: sample = p < 0.5f ? 0.7f : -0.7f; break;
            case synth::Wave::Triangle: sample = 4.0f * std::fabs(p - 0.5f) - 1.0f; break;
            default: sample = 2.0f * p - 1.0f; break;
            }
            // Advanced after the sample is taken, so the first sample is at phase 0. Dropping the
            // whole part keeps the phase within one cycle. The sum is kept in double, and the wave
            // is worked from its float value.
            phase += step;
            phase -= std::floor(phase);
        }
        out[i] = 0.0f + sample * volume * env; // added into silence, so no sample is -0
    }
    return out;
}
} // namespace

// Tones are made a stretch of envelope at a time, a steady one's phase from its sample's index:
// every sample must be the one the per-sample definition gives, to the bit, at each stretch's
// edges and far into a long tone.
TEST(Synth, ToneSamplesAreExactlyThoseOfThePerSampleDefinition) {
    using synth::Wave;
    const struct {
        const char* what;
        synth::Tone tone;
    } cases[] = {
        {"sine, long", {.hz = 1234.5f, .seconds = 3.0f, .wave = Wave::Sine, .envelope = {0.01f, 0.3f, 0.4f, 0.5f}}},
        {"square", {.hz = 987.77f, .seconds = 0.4f, .wave = Wave::Square}},
        {"triangle", {.hz = 130.81f, .seconds = 0.5f, .wave = Wave::Triangle, .envelope = {0.2f, 0.1f, 0.5f, 0.2f}}},
        {"saw", {.hz = 55.0f, .seconds = 0.3f, .wave = Wave::Saw, .envelope = {0.0f, 0.0f, 0.8f, 0.0f}}},
        {"no attack or decay", {.hz = 300, .seconds = 0.1f, .wave = Wave::Triangle, .envelope = {0.0f, 0.0f, 1.0f, 0.05f}}},
        {"negative attack", {.hz = 300, .seconds = 0.1f, .wave = Wave::Sine, .envelope = {-0.5f, 0.02f, 0.5f, 0.02f}}},
        {"attack longer than the tone", {.hz = 440, .seconds = 0.05f, .wave = Wave::Saw, .envelope = {0.2f, 0.1f, 0.5f, 0.01f}}},
        {"release longer than the tone", {.hz = 440, .seconds = 0.05f, .wave = Wave::Square, .envelope = {0.01f, 0.01f, 0.5f, 1.0f}}},
        {"sustain above the peak", {.hz = 220, .seconds = 0.1f, .wave = Wave::Sine, .envelope = {0.01f, 0.03f, 1.3f, 0.02f}}},
        {"a step too fine to add exactly", {.hz = 0.0001f, .seconds = 0.05f, .wave = Wave::Saw}},
        {"glide", {.hz = 420, .toHz = 880, .seconds = 0.3f, .wave = Wave::Sine, .envelope = {0.08f, 0.05f, 0.6f, 0.15f}}},
        {"vibrato", {.hz = 220, .seconds = 0.2f, .wave = Wave::Saw, .vibratoHz = 5, .vibratoSemitones = 0.5f}},
        {"dark noise", {.seconds = 0.2f, .wave = Wave::Noise, .envelope = {0.001f, 0.05f, 0.3f, 0.1f}, .brightness = 0.2f, .seed = 11}},
    };
    for (const auto& c : cases) {
        auto expected = perSample(c.tone);
        auto got = synth::render(c.tone);
        ASSERT_EQ(got.size(), expected.size()) << c.what;
        // The samples are compared by their bytes, so 0 and -0 count as different, which == would
        // let pass. first stops at the first mismatch and equals the size when there is none, so a
        // failure prints the index to look at.
        size_t first = 0;
        while (first < got.size() && std::memcmp(&got[first], &expected[first], sizeof(float)) == 0) ++first;
        EXPECT_EQ(first, got.size()) << c.what << ": first differing sample";
    }
}

namespace {
// A clip's samples with stretches skipped: those read, and those skipped as zeros.
std::vector<int16_t> readSkipping(SampleReader& r, size_t total, const std::vector<std::pair<size_t, bool>>& pattern) {
    // Each pair in the pattern is a count and whether to read (true) or skip (false), and the
    // pattern repeats until the clip is through. A count that comes back short marks the end: 3000
    // samples in steps of 1024 come as 1024, 1024 and 952.
    std::vector<int16_t> got;
    for (size_t k = 0; got.size() < total; ++k) {
        auto [count, read] = pattern[k % pattern.size()];
        std::vector<int16_t> part(count, 0);
        size_t n = read ? r.read(part.data(), count) : r.skip(count);
        got.insert(got.end(), part.begin(), part.begin() + std::ptrdiff_t(n));
        if (n < count) break;
    }
    return got;
}
// The expected result for readSkipping: the same pattern laid over the full samples, with the
// skipped stretches set to 0. A stretch that runs past the end is cut off there.
std::vector<int16_t> zeroedAsSkipped(std::vector<int16_t> all, const std::vector<std::pair<size_t, bool>>& pattern) {
    size_t at = 0;
    for (size_t k = 0; at < all.size(); ++k) {
        auto [count, read] = pattern[k % pattern.size()];
        if (!read) std::fill(all.begin() + std::ptrdiff_t(at), all.begin() + std::ptrdiff_t(std::min(at + count, all.size())), int16_t(0));
        at += count;
    }
    return all;
}
} // namespace

// A voice nobody hears skips its samples; what it reads after is what it would have read.
TEST(Synth, SkippedSamplesLeaveAReaderWhereReadingThemWould) {
    using synth::Wave;
    synth::Arrangement a;
    a.add({.hz = 660, .toHz = 990, .seconds = 0.07f, .wave = Wave::Sine}, 2000, 1.0f);
    // Noise is the hard one to skip, as its next sample depends on the random state and the
    // smoothing left by the samples before it.
    a.add({.seconds = 0.1f, .wave = Wave::Noise, .brightness = 0.3f, .seed = 7}, 0, 0.3f);
    a.add({.hz = 220, .seconds = 0.2f, .wave = Wave::Saw, .vibratoHz = 5, .vibratoSemitones = 0.5f}, 100, 0.7f);
    a.add({.hz = 330, .seconds = 0.15f, .wave = Wave::Square}, 5000, 0.5f);
    // Three sources of samples: an arrangement, a streamed phrase and a clip held whole. Their
    // readers must all skip alike.
    const ClipPtr clips[] = {
        a.streamed("Coin", 0.8f),
        synth::streamedPhrase("Music1", 180, {{synth::notes("C4 E4 G4:2 - C5"), Wave::Triangle, {}, 0.5f},
                                              {synth::notes("C3:3 G2:3"), Wave::Sine, {0.2f, 0.1f, 0.7f, 0.3f}, 0.3f}}, 0.95f),
        synth::tone("held", 440, 0.2f),
    };
    // Equal blocks that begin with a skip; uneven ones down to a single sample, so that the edges
    // fall at odd places; and one skip longer than any of the clips, which must stop at the end
    // and report how much it really skipped.
    const std::vector<std::vector<std::pair<size_t, bool>>> patterns = {
        {{1024, false}, {1024, true}},
        {{37, true}, {5000, false}, {1, true}, {1, false}},
        {{100000000, false}},
    };
    for (const auto& clip : clips) {
        const auto all = clip->allSamples();
        ASSERT_FALSE(all.empty());
        for (const auto& pattern : patterns) {
            auto reader = clip->reader();
            // The second round starts from a rewind made at the end of the clip, so state left
            // behind by the first round would show up as a difference.
            for (int round = 0; round < 2; ++round) {
                auto got = readSkipping(*reader, all.size(), pattern);
                EXPECT_EQ(got, zeroedAsSkipped(all, pattern)) << clip->name() << ", round " << round;
                int16_t s;
                EXPECT_EQ(reader->read(&s, 1), 0u) << clip->name() << ": at the end";
                EXPECT_EQ(reader->skip(10), 0u) << clip->name() << ": at the end";
                reader->rewind();
            }
        }
    }
}

// A reader of its own making skips by reading, unless it knows better.
TEST(Synth, AReaderSkipsByReadingUnlessItKnowsBetter) {
    // Defines read and rewind and leaves skip to the base class. Each sample's value is its own
    // index, so a value read tells where the reader stands.
    struct Ramp final : SampleReader {
        int16_t at = 0;
        size_t read(int16_t* out, size_t count) override {
            size_t n = std::min(count, size_t(1000 - at));
            for (size_t i = 0; i < n; ++i) out[i] = at++;
            return n;
        }
        void rewind() override { at = 0; }
    } ramp;
    EXPECT_EQ(ramp.skip(700), 700u);
    int16_t s = -1;
    EXPECT_EQ(ramp.read(&s, 1), 1u);
    EXPECT_EQ(s, 700);
    // 700 skipped and 1 read leave 1000 - 701 = 299 samples.
    EXPECT_EQ(ramp.skip(1000), 299u) << "fewer only at the end";
}

TEST(Resample, PitchChangesLengthAndReadsBetweenSamples) {
    // The values climb by 10 to 9990, so a resampled value shows which position it came from,
    // fractions included.
    std::vector<int16_t> ramp(1000);
    for (int i = 0; i < 1000; ++i) ramp[size_t(i)] = int16_t(i * 10);
    auto up = resampleForPitch(ramp, 2.0f);
    auto down = resampleForPitch(ramp, 0.5f);
    ASSERT_EQ(up.size(), 500u);
    ASSERT_EQ(down.size(), 2000u);
    // At pitch 2 each output sample moves two input samples on, so number 100 is input 200, whose
    // value is 2000.
    EXPECT_EQ(up[100], 2000);
    EXPECT_EQ(down[101], 505); // halfway between 500 and 510
    // No length can be worked out for a pitch of 0, and the result is an empty vector.
    EXPECT_TRUE(resampleForPitch(ramp, 0).empty());
}
