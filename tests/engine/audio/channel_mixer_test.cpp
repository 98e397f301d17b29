// The game's channel mixer against the mixer library it stands in for, and streamed clips against
// their samples held whole: the same voices, through the mixer back end on SDL's disk audio
// driver, write the same bytes.
#include "engine/audio/channel_mixer.hpp"
#include "engine/audio/sdl_mixer_backend.hpp"
#include "engine/audio/synth.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

using namespace sd;

namespace {

constexpr size_t kBlock = 1024 * sizeof(int16_t); // the back end's device buffer
constexpr size_t kBlocks = 24;

struct Clips {
    ClipPtr loud = synth::tone("loud", 300, 0.2f, synth::Wave::Square, {0.001f, 0.01f, 1.0f, 0.01f}, 1.0f);
    ClipPtr shortLoop = synth::noiseBurst("short", 0.05f, 0.6f, {0.001f, 0.01f, 0.8f, 0.01f}, 0.9f, 3);
    ClipPtr ping = synth::tone("ping", 880, 0.15f, synth::Wave::Triangle, {}, 0.9f);
    ClipPtr music = synth::streamedPhrase("Music1", 200, {{synth::notes("C4 E4 G4 C5"), synth::Wave::Saw, {}, 0.7f}}, 0.95f);
    ClipPtr effect = [] {
        synth::Arrangement a;
        a.add({330, 0, 0.05f, synth::Wave::Square}, 0, 0.5f);
        a.add({.seconds = 0.04f, .wave = synth::Wave::Noise, .seed = 9}, 1500, 0.8f);
        return a.streamed("Coin", 0.8f);
    }();
};

// What reaches the device from the first block with sound, `kBlocks` blocks of it.
template <class Plays>
std::vector<char> played(const MixerLibrary* channels, const std::string& file, Plays&& plays) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    std::vector<char> bytes;
    {
        SdlMixerBackend mixer(channels);
        if (!mixer.open()) return bytes;
        // One held lock, so every voice starts in the same device buffer (the first device opened
        // is number 2).
        SDL_LockAudioDevice(2);
        plays(mixer);
        SDL_UnlockAudioDevice(2);
        for (int i = 0; i < 400; ++i) {
            std::error_code ec;
            if (std::filesystem::file_size(file, ec) >= (kBlocks + 8) * kBlock) break;
            SDL_Delay(10);
        }
        mixer.close();
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<char> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    while (start + kBlock <= all.size() &&
           std::all_of(all.begin() + std::ptrdiff_t(start), all.begin() + std::ptrdiff_t(start + kBlock),
                       [](char c) { return c == 0; }))
        start += kBlock;
    if (all.size() >= start + kBlocks * kBlock)
        bytes.assign(all.begin() + std::ptrdiff_t(start), all.begin() + std::ptrdiff_t(start + kBlocks * kBlock));
    return bytes;
}

} // namespace

TEST(ChannelMixer, WritesTheBytesOfTheMixerLibrary) {
    const MixerLibrary* library = mixerLibrary();
    if (!library) GTEST_SKIP() << "no mixer library here";
    std::string dir = testing::TempDir() + "/mix" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    Clips clips;
    auto plays = [&](SdlMixerBackend& mixer) {
        mixer.play(0, clips.loud, 1.0f, 1.0f, false);
        mixer.play(1, clips.loud, 1.0f, 0.8f, false); // the sum clips
        mixer.play(2, clips.shortLoop, 1.0f, 0.6f, true);
        mixer.play(3, clips.ping, 1.5f, 0.7f, false);
        mixer.play(4, clips.effect, 1.0f, 0.9f, false);
        mixer.play(5, clips.music, 1.0f, 0.3f, true);
    };
    auto ours = played(channelMixer(), dir + "/ours.raw", plays);
    if (ours.empty()) GTEST_SKIP() << "no SDL disk audio driver here";
    auto theirs = played(library, dir + "/theirs.raw", plays);
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs) << "the mixes part";
    EXPECT_NE(ours, std::vector<char>(ours.size(), 0));
}

// Streamed clips, looping or not, on our channels: the bytes of the same samples held whole.
TEST(ChannelMixer, AStreamedClipWritesTheBytesOfItsSamplesHeldWhole) {
    std::string dir = testing::TempDir() + "/stream" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    Clips clips;
    ClipPtr heldMusic = AudioClip::make("Music1", clips.music->allSamples());
    ClipPtr heldEffect = AudioClip::make("Coin", clips.effect->allSamples());
    auto streamed = played(channelMixer(), dir + "/streamed.raw", [&](SdlMixerBackend& mixer) {
        mixer.play(0, clips.music, 1.0f, 0.5f, true);
        mixer.play(1, clips.effect, 1.0f, 1.0f, false);
        mixer.play(2, clips.effect, 1.0f, 0.4f, true);
    });
    if (streamed.empty()) GTEST_SKIP() << "no SDL disk audio driver here";
    auto held = played(channelMixer(), dir + "/held.raw", [&](SdlMixerBackend& mixer) {
        mixer.play(0, heldMusic, 1.0f, 0.5f, true);
        mixer.play(1, heldEffect, 1.0f, 1.0f, false);
        mixer.play(2, heldEffect, 1.0f, 0.4f, true);
    });
    ASSERT_EQ(streamed.size(), held.size());
    EXPECT_TRUE(streamed == held) << "the streams part from their samples";
}
