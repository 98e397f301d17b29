// The game's channel mixer against the mixer library it stands in for: the same voices, through
// the mixer back end on SDL's disk audio driver, write the same bytes.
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
};

// What reaches the device from the first block with sound, `kBlocks` blocks of it.
std::vector<char> played(const MixerLibrary* channels, const Clips& clips, const std::string& file) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    std::vector<char> bytes;
    {
        SdlMixerBackend mixer(channels);
        if (!mixer.open()) return bytes;
        // One held lock, so every voice starts in the same device buffer (the first device opened
        // is number 2).
        SDL_LockAudioDevice(2);
        mixer.play(0, clips.loud, 1.0f, 1.0f, false);
        mixer.play(1, clips.loud, 1.0f, 0.8f, false); // the sum clips
        mixer.play(2, clips.shortLoop, 1.0f, 0.6f, true);
        mixer.play(3, clips.ping, 1.5f, 0.7f, false);
        mixer.play(5, clips.music, 1.0f, 0.3f, true);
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
    auto ours = played(channelMixer(), clips, dir + "/ours.raw");
    if (ours.empty()) GTEST_SKIP() << "no SDL disk audio driver here";
    auto theirs = played(library, clips, dir + "/theirs.raw");
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs) << "the mixes part";
    EXPECT_NE(ours, std::vector<char>(ours.size(), 0));
}
