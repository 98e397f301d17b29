// The SDL_mixer back end on SDL's dummy audio driver: voices on channels and the pitch cache.
#include "engine/audio/sdl_mixer_backend.hpp"
#include "engine/audio/synth.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdlib>

using namespace sd;

namespace {
struct SdlMixerTest : ::testing::Test {
    SdlMixerBackend mixer;
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!mixer.open()) GTEST_SKIP() << "no SDL dummy audio driver here";
    }
};
} // namespace

TEST_F(SdlMixerTest, PitchOneReadsTheClipAndOtherPitchesAreResampledOnce) {
    auto clip = synth::tone("Backflip", 500, 0.5f);
    mixer.play(0, clip, 1.0f, 1.0f, false);
    EXPECT_TRUE(mixer.channelPlaying(0));
    EXPECT_EQ(mixer.cachedSamples(*clip, 1.0f), &clip->samples());

    mixer.play(1, clip, 1.5f, 0.5f, false);
    mixer.play(1, clip, 1.5f, 0.5f, false); // a restart on the same channel
    EXPECT_EQ(mixer.cachedChunks(), 2u);
    const auto* fast = mixer.cachedSamples(*clip, 1.5f);
    ASSERT_NE(fast, nullptr);
    EXPECT_EQ(fast->size(), size_t(clip->sampleCount() / 1.5));
    mixer.stop(0);
    EXPECT_FALSE(mixer.channelPlaying(0));
    EXPECT_TRUE(mixer.channelPlaying(1));
}

TEST_F(SdlMixerTest, CacheKeepsFewPitchesPerClipAndDropsClipsNobodyHolds) {
    auto clip = synth::tone("Backflip", 500, 0.3f);
    for (int n = 1; n <= 12; ++n) mixer.play(0, clip, 0.9f + 0.1f * float(n), 1.0f, false);
    EXPECT_LE(mixer.cachedChunks(), SdlMixerBackend::kPitchesPerClip);
    EXPECT_NE(mixer.cachedSamples(*clip, 2.1f), nullptr) << "the pitch playing now stays";

    std::weak_ptr<const AudioClip> once;
    {
        auto clipOnce = synth::tone("Once", 300, 0.1f);
        once = clipOnce;
        mixer.play(1, clipOnce, 1.0f, 1.0f, false);
        mixer.stop(1);
    }
    EXPECT_FALSE(once.expired()) << "the cache still holds it";
    mixer.play(2, synth::tone("Coin", 900, 0.1f), 1.0f, 1.0f, false);
    EXPECT_TRUE(once.expired()) << "a clip only the cache held is dropped at the next insert";
}

TEST_F(SdlMixerTest, VoicesBeyondTheFirstChannelsGrowTheMixer) {
    auto clip = synth::tone("Music1", 220, 1.0f);
    mixer.play(40, clip, 1.0f, 1.0f, true);
    EXPECT_TRUE(mixer.channelPlaying(40));
}

namespace {
// Counts what the mixer asks of a short streamed clip.
struct CountingReader final : SampleReader {
    std::atomic<size_t>* read_;
    std::atomic<int>* rewinds_;
    size_t at = 0;
    CountingReader(std::atomic<size_t>* r, std::atomic<int>* w) : read_(r), rewinds_(w) {}
    size_t read(int16_t* out, size_t count) override {
        size_t n = std::min(count, size_t(100) - at);
        std::fill(out, out + n, int16_t(1000));
        at += n;
        *read_ += n;
        return n;
    }
    void rewind() override {
        at = 0;
        ++*rewinds_;
    }
};
} // namespace

// A streamed loop plays through the channel's effect, round and round, and caches no chunk; at
// another pitch it is read whole into the cache.
TEST_F(SdlMixerTest, AStreamedLoopIsReadAsItPlaysAndElsewhereReadWhole) {
    std::atomic<size_t> read{0};
    std::atomic<int> rewinds{0};
    auto clip = AudioClip::streamed("Music2", 100, [&] { return std::make_unique<CountingReader>(&read, &rewinds); });
    mixer.play(3, clip, 1.0f, 0.5f, true);
    EXPECT_TRUE(mixer.channelPlaying(3));
    EXPECT_EQ(mixer.cachedChunks(), 0u);
    for (int i = 0; i < 200 && rewinds < 3; ++i) SDL_Delay(10);
    EXPECT_GE(rewinds.load(), 3) << "the loop goes round";
    mixer.stop(3);
    EXPECT_FALSE(mixer.channelPlaying(3));
    size_t after = read;
    SDL_Delay(100);
    EXPECT_EQ(read.load(), after) << "a stopped stream is not read";

    mixer.play(4, clip, 1.25f, 0.5f, true);
    const auto* resampled = mixer.cachedSamples(*clip, 1.25f);
    ASSERT_NE(resampled, nullptr);
    EXPECT_EQ(resampled->size(), 80u);
    EXPECT_TRUE(mixer.channelPlaying(4));
}

namespace {
// A long loop that counts the samples it makes and those it is asked to skip.
struct SkipCountingReader final : SampleReader {
    std::atomic<size_t>* made;
    std::atomic<size_t>* skipped;
    SkipCountingReader(std::atomic<size_t>* m, std::atomic<size_t>* s) : made(m), skipped(s) {}
    size_t read(int16_t* out, size_t count) override {
        std::fill(out, out + count, int16_t(1000));
        *made += count;
        return count;
    }
    size_t skip(size_t count) override {
        *skipped += count;
        return count;
    }
    void rewind() override {}
};

template <class Done>
bool waitFor(Done done) {
    for (int i = 0; i < 300 && !done(); ++i) SDL_Delay(10);
    return done();
}
} // namespace

// A stream the mix has turned down to nothing is skipped, not made, and is made again once it
// is turned up; a play at volume 0 starts skipping at once.
TEST_F(SdlMixerTest, AStreamAtVolumeZeroIsSkippedUntilItIsTurnedUp) {
    std::atomic<size_t> made{0}, skipped{0};
    auto clip = AudioClip::streamed("Music3", 1 << 30, [&] { return std::make_unique<SkipCountingReader>(&made, &skipped); });
    mixer.play(2, clip, 1.0f, 0.0f, true);
    ASSERT_TRUE(waitFor([&] { return skipped > 4096; }));
    EXPECT_EQ(made.load(), 0u);

    mixer.setVolume(2, 0.3f);
    size_t skippedThen = skipped;
    ASSERT_TRUE(waitFor([&] { return made > 4096; }));
    EXPECT_EQ(skipped.load(), skippedThen) << "an audible stream is made, never skipped";

    mixer.setVolume(2, 0.001f); // rounds to the mixer's volume 0
    size_t madeThen = made;
    ASSERT_TRUE(waitFor([&] { return skipped > skippedThen + 4096; }));
    EXPECT_EQ(made.load(), madeThen);
}
