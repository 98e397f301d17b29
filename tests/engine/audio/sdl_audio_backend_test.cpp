// The browser's back end mixes voices itself: checked on its mixing step, without a device.
#include "engine/audio/sdl_audio_backend.hpp"
#include "engine/audio/synth.hpp"

#include <gtest/gtest.h>

using namespace sd;

namespace {
std::vector<int16_t> mixed(SdlAudioBackend& b, int frames) {
    std::vector<int16_t> out(size_t(frames), 0);
    b.mix(out.data(), frames);
    return out;
}
} // namespace

TEST(SdlAudioBackend, VoicesAddAtTheirVolumeAndClipAtTheSampleRange) {
    SdlAudioBackend b;
    b.play(0, AudioClip::make("a", {1000, 2000, 3000, 4000}), 1.0f, 0.5f, false);
    b.play(3, AudioClip::make("b", {30000, 30000}), 1.0f, 1.0f, false);
    auto out = mixed(b, 6);
    EXPECT_EQ(out, (std::vector<int16_t>{30500, 31000, 1500, 2000, 0, 0}));
    EXPECT_FALSE(b.voicePlaying(0)); // both ran out
    EXPECT_FALSE(b.voicePlaying(3));
}

TEST(SdlAudioBackend, LoopsWrapStopEndsAndPitchStepsThroughTheClip) {
    SdlAudioBackend b;
    auto clip = AudioClip::make("loop", {100, 200, 300});
    b.play(1, clip, 1.0f, 1.0f, true);
    EXPECT_EQ(mixed(b, 7), (std::vector<int16_t>{100, 200, 300, 100, 200, 300, 100}));
    b.stop(1);
    EXPECT_EQ(mixed(b, 2), (std::vector<int16_t>{0, 0}));

    b.play(1, AudioClip::make("ramp", {0, 100, 200, 300, 400}), 0.5f, 1.0f, false);
    EXPECT_EQ(mixed(b, 4), (std::vector<int16_t>{0, 50, 100, 150}));
    b.play(2, AudioClip::make("fast", {0, 100, 200, 300, 400}), 2.0f, 1.0f, false);
    b.stop(1);
    EXPECT_EQ(mixed(b, 4), (std::vector<int16_t>{0, 200, 400, 0}));
}

TEST(SdlAudioBackend, VolumeChangesApplyToAPlayingVoice) {
    SdlAudioBackend b;
    b.play(0, AudioClip::make("v", {1000, 1000, 1000}), 1.0f, 1.0f, false);
    EXPECT_EQ(mixed(b, 1)[0], 1000);
    b.setVolume(0, 0.25f);
    EXPECT_EQ(mixed(b, 1)[0], 250);
    b.setVolume(0, 7.0f); // clamped
    EXPECT_EQ(mixed(b, 1)[0], 1000);
}

// A streamed loop mixes as the same samples held whole would: at its volume, round the loop, and
// at another pitch through the samples read whole.
TEST(SdlAudioBackend, AStreamedClipMixesAsItsSamplesHeldWhole) {
    auto streamed = synth::streamedPhrase("Music1", 240, {{synth::notes("C5 E5"), synth::Wave::Square, {}, 0.5f}}, 0.9f);
    auto held = AudioClip::make("held", streamed->allSamples());
    ASSERT_FALSE(held->samples().empty());
    const int frames = int(held->samples().size() * 2 + 333);
    for (float pitch : {1.0f, 1.5f}) {
        for (bool loop : {true, false}) {
            SdlAudioBackend a, b;
            a.play(0, streamed, pitch, 0.7f, loop);
            b.play(0, held, pitch, 0.7f, loop);
            a.play(1, AudioClip::make("under", {500, -500}), 1.0f, 1.0f, true);
            b.play(1, AudioClip::make("under", {500, -500}), 1.0f, 1.0f, true);
            EXPECT_EQ(mixed(a, frames), mixed(b, frames)) << "pitch " << pitch << (loop ? ", loop" : "");
            EXPECT_EQ(a.voicePlaying(0), loop);
        }
    }
    SdlAudioBackend c;
    c.play(0, streamed, 1.0f, 1.0f, true);
    c.stop(0);
    EXPECT_FALSE(c.voicePlaying(0));
    EXPECT_EQ(mixed(c, 3), (std::vector<int16_t>{0, 0, 0}));
}

// A streamed voice turned down to nothing is skipped, not made: turned up again, it mixes in
// step with the same samples held whole.
TEST(SdlAudioBackend, AStreamedVoiceAtVolumeZeroComesBackInStep) {
    auto streamed = synth::streamedPhrase("Music2", 300, {{synth::notes("C5 E5 G5"), synth::Wave::Saw, {}, 0.5f}}, 0.9f);
    auto held = AudioClip::make("held", streamed->allSamples());
    SdlAudioBackend a, b;
    a.play(0, streamed, 1.0f, 0.0f, true);
    b.play(0, held, 1.0f, 0.0f, true);
    const float volumes[] = {0.0f, 0.6f, 0.0f, 0.0f, 1.0f};
    for (float v : volumes) {
        a.setVolume(0, v);
        b.setVolume(0, v);
        auto got = mixed(a, 7001);
        EXPECT_EQ(got, mixed(b, 7001)) << "at volume " << v;
        if (v > 0) {
            EXPECT_NE(got, std::vector<int16_t>(got.size(), 0));
        }
    }
}
