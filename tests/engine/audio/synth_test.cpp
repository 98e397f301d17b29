// Clips made in code: lengths, pitch, silence at the ends, seeded noise, note names, and the
// resampling that carries pitch to the mixer.
#include "engine/audio/resample.hpp"
#include "engine/audio/synth.hpp"
#include "engine/core/log.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace sd;

namespace {
constexpr int kRate = AudioClip::kSampleRate;

int zeroCrossingsUp(const std::vector<int16_t>& s) {
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0 && s[i] >= 0);
    return n;
}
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
    EXPECT_NEAR(zeroCrossingsUp(clip->samples()), 220, 2);
    EXPECT_NEAR(peak(clip->samples()), 0.5 * 32767, 200);
    EXPECT_EQ(clip->samples().front(), 0);
    EXPECT_LT(std::abs(clip->samples().back()), 200);
}

TEST(Synth, SweepGlidesFromOnePitchToTheOther) {
    auto clip = synth::sweep("rise", 200, 800, 1.0f, synth::Wave::Sine, {0.001f, 0.0f, 1.0f, 0.001f});
    std::vector<int16_t> first(clip->samples().begin(), clip->samples().begin() + kRate / 10);
    std::vector<int16_t> last(clip->samples().end() - kRate / 10, clip->samples().end());
    // Exponential glide: about 200 Hz at the start, about 800 Hz at the end.
    EXPECT_NEAR(zeroCrossingsUp(first), 21, 3);
    EXPECT_NEAR(zeroCrossingsUp(last), 77, 4);
}

TEST(Synth, NoiseIsTheSameForASeedAndDarkerWithLessBrightness) {
    auto a = synth::noiseBurst("splash", 0.2f, 1.0f, {}, 0.6f, 7);
    auto b = synth::noiseBurst("splash", 0.2f, 1.0f, {}, 0.6f, 7);
    auto c = synth::noiseBurst("splash", 0.2f, 1.0f, {}, 0.6f, 8);
    auto dark = synth::noiseBurst("rumble", 0.2f, 0.05f, {}, 0.6f, 7);
    EXPECT_EQ(a->samples(), b->samples());
    EXPECT_NE(a->samples(), c->samples());
    EXPECT_LT(zeroCrossingsUp(dark->samples()) * 4, zeroCrossingsUp(a->samples()));
    EXPECT_NE(a->id(), b->id()) << "every clip has its own id";
}

TEST(Synth, ChordAndLayerStayWithinFullScale) {
    auto chord = synth::chord("win", {synth::noteHz("C5"), synth::noteHz("E5"), synth::noteHz("G5")}, 0.4f,
                              synth::Wave::Saw, {}, 0.9f);
    EXPECT_LE(peak(chord->samples()), int(0.9 * 32767) + 1);
    auto loud = synth::tone("a", 300, 0.2f, synth::Wave::Square, {0.001f, 0, 1, 0.01f}, 1.0f);
    auto layered = synth::layer("ab", {loud, loud, synth::tone("b", 300, 0.4f)});
    EXPECT_EQ(layered->sampleCount(), size_t(0.4 * kRate));
    EXPECT_LE(peak(layered->samples()), 32767);
    EXPECT_GT(peak(layered->samples()), 30000) << "scaled down only as far as needed";
}

TEST(Synth, SequenceJoinsPartsWithGaps) {
    auto a = synth::tone("a", 440, 0.1f);
    auto b = synth::tone("b", 660, 0.2f);
    auto seq = synth::sequence("ab", {a, b}, 0.05f);
    EXPECT_EQ(seq->sampleCount(), a->sampleCount() + b->sampleCount() + size_t(0.05 * kRate));
    EXPECT_EQ(seq->samples()[a->sampleCount() + 10], 0);
}

TEST(Synth, NoteNames) {
    const struct { const char* name; float hz; } cases[] = {
        {"A4", 440.0f}, {"A5", 880.0f}, {"C4", 261.626f}, {"C#4", 277.183f}, {"Bb3", 233.082f}, {"g2", 97.999f}};
    for (const auto& c : cases) EXPECT_NEAR(synth::noteHz(c.name), c.hz, 0.01f) << c.name;
    LogCapture log;
    EXPECT_EQ(synth::noteHz("H4"), 0.0f);
    EXPECT_EQ(synth::noteHz("C"), 0.0f);
    EXPECT_EQ(synth::noteHz("C4x"), 0.0f);
    EXPECT_EQ(log.count("not a note name"), 3);
}

TEST(Synth, PhraseLastsItsBeatsExactlySoItLoops) {
    auto melody = synth::notes("C4 E4 G4:2 - C5:0.5 -:3.5");
    ASSERT_EQ(melody.size(), 6u);
    EXPECT_EQ(melody[3].hz, 0.0f);
    EXPECT_FLOAT_EQ(melody[2].beats, 2.0f);
    EXPECT_FLOAT_EQ(melody[4].beats, 0.5f);
    synth::Voice lead{melody};
    synth::Voice bass{synth::notes("C3:4 G2:4"), synth::Wave::Sine};
    auto clip = synth::phrase("Music2", 120, {lead, bass}); // 9 beats against 8: 9 beats at 0.5 s
    EXPECT_EQ(clip->sampleCount(), size_t(4.5 * kRate));
    EXPECT_LT(std::abs(clip->samples().front()), 50);
    EXPECT_LT(std::abs(clip->samples().back()), 50);
}

// The whole phrase brought to a peak on its 16-bit samples: what a streamed phrase must read.
std::vector<int16_t> loudestPhrase(float bpm, const std::vector<synth::Voice>& voices, float peak) {
    auto whole = synth::phrase("whole", bpm, voices);
    float top = 0;
    for (int16_t s : whole->samples()) top = std::max(top, std::fabs(float(s) / 32767.0f));
    std::vector<float> scaled;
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
        EXPECT_EQ(clip->allSamples(), expected) << c.what;

        // In uneven blocks, round the loop twice, from a reader of its own.
        auto reader = clip->reader();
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
            if (whole.size() < p.at + part.size()) whole.resize(p.at + part.size(), 0.0f);
            for (size_t i = 0; i < part.size(); ++i) whole[p.at + i] += part[i] * p.gain;
            arrangement.add(p.tone, p.at, p.gain);
        }
        float top = 0;
        for (float v : whole) top = std::max(top, std::fabs(v));
        if (top > 0)
            for (float& v : whole) v *= c.peak / top;
        EXPECT_EQ(arrangement.length(), whole.size()) << c.what;
        auto clip = arrangement.streamed("Coin", c.peak);
        EXPECT_EQ(arrangement.length(), 0u) << c.what << ": the arrangement is spent";
        EXPECT_TRUE(clip->samples().empty()) << c.what;
        EXPECT_EQ(clip->allSamples(), AudioClip::fromFloat("whole", whole)->samples()) << c.what;
    }
}

TEST(Resample, PitchChangesLengthAndReadsBetweenSamples) {
    std::vector<int16_t> ramp(1000);
    for (int i = 0; i < 1000; ++i) ramp[size_t(i)] = int16_t(i * 10);
    auto up = resampleForPitch(ramp, 2.0f);
    auto down = resampleForPitch(ramp, 0.5f);
    ASSERT_EQ(up.size(), 500u);
    ASSERT_EQ(down.size(), 2000u);
    EXPECT_EQ(up[100], 2000);
    EXPECT_EQ(down[101], 505); // halfway between 500 and 510
    EXPECT_TRUE(resampleForPitch(ramp, 0).empty());
}
