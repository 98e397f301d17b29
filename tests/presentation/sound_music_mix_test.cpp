// The music mix by altitude, the backdrops under the craft and the controller's scene start.
#include "presentation/game_controller.hpp"
#include "presentation/sounds.hpp"

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_recorder.hpp"
#include "engine/core/core.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Tests the music mix first as a plain function of height and then in a scene where the controller
// applies it. mixAt gives a volume or nothing for each of three tracks, and expectSlot keeps those
// two answers apart. MusicScene supplies the sounds, a craft and two backdrops; a test moves the
// craft, runs a frame and reads the volumes of the sources. The height used here for the water's
// surface divides the low band from the middle one.
constexpr float kWater = 5.9f;

// An empty optional means the track is left as it is, which differs from 0, the order to be
// silent.
struct MixCase {
    float y;
    std::optional<float> music1, music2, music3;
};

void expectSlot(const char* name, float y, const std::optional<float>& got, const std::optional<float>& want) {
    // Presence is compared first and fatally, so the values are read just when both exist. The
    // failure leaves this helper alone, and the remaining tracks and cases are still checked.
    ASSERT_EQ(got.has_value(), want.has_value()) << name << " at y = " << y;
    if (want) {
        EXPECT_NEAR(*got, *want, 1e-5f) << name << " at y = " << y;
    }
}

TEST(MusicMix, FollowsTheCraftInWholeUnitsOfHeight) {
    const std::optional<float> untouched;
    // Under water, with t the height cut to a whole number and held at -20, Music1 is -0.05 * (t +
    // 16) and Music2 is 0.1 + 0.005 * t: -17 gives 0.05 and 0.015. Above 90, with t held at 110,
    // Music2 is 0.1 - 0.005 * (t - 90) and Music3 is 0.05 * (t - 90): 100 gives 0.05 and 0.5.
    // Negative values are expected as they are; the sources turn them into silence later.
    const MixCase cases[] = {
        {-16.5f, 0.0f, 0.02f, untouched},  // trunc -16: Music1 still silent
        {-16.0f, 0.0f, 0.02f, untouched},
        {-17.0f, 0.05f, 0.015f, untouched},
        {-19.9f, 0.15f, 0.005f, untouched},
        {-20.0f, 0.2f, 0.0f, untouched},
        {-300.0f, 0.2f, 0.0f, untouched},  // bounded at -20
        {-0.5f, -0.8f, 0.1f, untouched},   // trunc toward zero: 0, not -1
        {1.0f, -0.85f, 0.105f, untouched},
        {5.5f, -1.05f, 0.125f, untouched}, // just under the surface
        {kWater, 0.0f, 0.1f, 0.0f},        // the surface itself is the middle band
        {90.0f, 0.0f, 0.1f, 0.0f},         // 90 exactly: still the middle band
        {90.7f, untouched, 0.1f, 0.0f},    // above 90 but trunc 90
        {100.0f, untouched, 0.05f, 0.5f},
        {109.99f, untouched, 0.005f, 0.95f},
        {110.0f, untouched, 0.0f, 1.0f},
        {250.0f, untouched, 0.0f, 1.0f},
        {3.0e9f, untouched, 0.0f, 1.0f},   // far beyond the int range
    };
    for (const auto& c : cases) {
        MusicMix mix = GameController::mixAt(c.y, kWater);
        expectSlot("Music1", c.y, mix.music1, c.music1);
        expectSlot("Music2", c.y, mix.music2, c.music2);
        expectSlot("Music3", c.y, mix.music3, c.music3);
    }
}

// A game scene's sound side: the manager, the controller, a craft and the two backdrops.
struct MusicScene : ::testing::Test {
    sd::Engine engine;
    sd::AudioSystem* audio = nullptr;
    std::unique_ptr<sd::AudioRecorder> ear;
    sd::SceneObject* craft = nullptr;
    GameController* controller = nullptr;

    void SetUp() override {
        audio = engine.addSystem<sd::AudioSystem>();
        // Attached before the scene loads, so the loops started by the controller are recorded.
        ear = std::make_unique<sd::AudioRecorder>(*audio);
        // Differs from 60, so the test can tell that the controller changed it.
        engine.setTargetFrameRate(30);
        // Runs again on a reload and then points craft and controller at the new objects, so the
        // helpers below keep working.
        engine.registerScene(1, "game", [this](sd::Scene& scene) {
            scene.createObject("SoundManager")->addComponent<SoundMananger>()->sounds = gameSounds();
            craft = scene.createObject("Player");
            auto* sky = scene.createObject("SkyBG");
            // The backdrops get different depths, so a test can see that moving them leaves z
            // alone.
            sky->transform().setPosition({0, 0, 3});
            auto* sea = scene.createObject("SeaBG");
            sea->transform().setPosition({0, 0, 2});
            controller = scene.createObject("GameController")->addComponent<GameController>();
            controller->player = craft;
            controller->skyBG = sky;
            controller->seaBG = sea;
        });
        engine.loadSceneImmediately(1);
    }
    // The recorder listens to the engine's audio system, so it goes while the engine still exists.
    void TearDown() override { ear.reset(); }
    // Slots count from 0, so slot 0 is Music1. Slot 3 has no source and must not be asked for.
    float volume(int slot) { return controller->musics[size_t(slot)].source->volume(); }
    // The frame after the move lets the controller apply the new height to volumes and backdrops.
    void at(float x, float y) {
        craft->transform().setPosition({x, y, 0});
        engine.frame();
    }
};

TEST_F(MusicScene, StartsThreeSilentLoopsAndAsksForSixtyFrames) {
    engine.frame();
    EXPECT_EQ(engine.targetFrameRate(), 60);
    for (int i = 0; i < 3; ++i) {
        std::string name = "Music" + std::to_string(i + 1);
        EXPECT_EQ(controller->musics[size_t(i)].name, name);
        ASSERT_EQ(ear->plays(name), 1) << name;
        EXPECT_TRUE(ear->lastPlay(name)->loop);
        EXPECT_TRUE(controller->musics[size_t(i)].source->isPlaying());
    }
    EXPECT_EQ(controller->musics[3].name, "") << "the fourth slot stays empty";
    EXPECT_FALSE(controller->musics[3].source);
}

TEST_F(MusicScene, SourcesFollowTheMixAndKeepTheLastValueOfAnUntouchedTrack) {
    at(0, 100);
    EXPECT_FLOAT_EQ(volume(0), 0.0f); // never touched yet: still the start's 0
    EXPECT_NEAR(volume(1), 0.05f, 1e-5f);
    EXPECT_NEAR(volume(2), 0.5f, 1e-5f);
    // -18 is two units below -16: Music1 gets 2 * 0.05 = 0.1 and Music2 gets 0.1 - 18 * 0.005 =
    // 0.01.
    at(0, -18);
    EXPECT_NEAR(volume(0), 0.1f, 1e-5f);
    EXPECT_NEAR(volume(1), 0.01f, 1e-5f);
    EXPECT_NEAR(volume(2), 0.5f, 1e-5f) << "under water the high track is left as it was";
    // The mix asks for -0.05 * 19 = -0.95 here, and the source holds 0.
    at(0, 3);
    EXPECT_FLOAT_EQ(volume(0), 0.0f) << "a negative mix value is silence";
}

TEST_F(MusicScene, MutingLeavesTheMixRunning) {
    // Muting acts on the master volume; the sources keep following the mix, so the music is at the
    // right level when sound returns.
    sd::AudioListener::setVolume(0);
    at(0, 100);
    EXPECT_NEAR(volume(1), 0.05f, 1e-5f);
    EXPECT_NEAR(volume(2), 0.5f, 1e-5f);
    EXPECT_EQ(audio->masterVolume(), 0.0f);
}

TEST_F(MusicScene, BackdropsStayUnderTheCraft) {
    at(12, 40);
    auto sky = engine.scene()->find("SkyBG")->transform().position();
    auto sea = engine.scene()->find("SeaBG")->transform().position();
    EXPECT_FLOAT_EQ(sky.x, 12);
    // The sky moves half as far as the craft climbs: 0.5 * 40 + 76.5 = 96.5. The sea stays at -15
    // and follows sideways.
    EXPECT_FLOAT_EQ(sky.y, 0.5f * 40 + 76.5f);
    EXPECT_FLOAT_EQ(sky.z, 3);
    EXPECT_FLOAT_EQ(sea.x, 12);
    EXPECT_FLOAT_EQ(sea.y, -15);
    EXPECT_FLOAT_EQ(sea.z, 2);
}

TEST_F(MusicScene, ReloadRestartsTheTracksFromTheirBeginning) {
    // Leaves Music2 at 0.05 and Music3 at 0.5, so values carried over from the old scene would
    // show below.
    at(0, 100);
    engine.loadScene(1);
    engine.frame();
    // One play from each scene start; the recorder outlives the reload because it belongs to the
    // audio system and not to the scene.
    EXPECT_EQ(ear->plays("Music3"), 2);
    // The new craft has not been moved up to 100, so Music2 is back at 0.1.
    EXPECT_NEAR(volume(1), 0.1f, 1e-5f) << "the mix applies from the first frame";
    EXPECT_FLOAT_EQ(volume(2), 0.0f) << "a fresh track starts silent";
}

} // namespace
