// Audio sources, voices and the master volume, heard through a back end that writes down what the
// device was told.
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_recorder.hpp"
#include "engine/core/core.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using namespace sd;

namespace {

// Stands in for the sound device and keeps what AudioSystem tells it, in order for plays and stops
// and as the latest value for levels and pause. The tests compare this log with what the sources
// and the recorder report, so they can tell a voice that merely counts as playing from one the
// device was asked to sound.
struct DeviceLog : AudioBackend {
    // One entry for each play() call, so a restart on the same voice adds a second entry and
    // leaves the first as it was.
    struct Play {
        int voice;
        std::string clip;
        float pitch, volume;
        bool loop;
    };
    std::vector<Play> plays;
    std::vector<int> stops;
    std::map<int, float> volume; // the last level each voice was given
    bool opened = false, paused = false;

    bool open() override { return opened = true; }
    // The starting level goes into the volume map too, so a test can read a voice's level before
    // any setVolume() call has been made for it.
    void play(int voice, const ClipPtr& clip, float pitch, float v, bool loop) override {
        plays.push_back({voice, clip->name(), pitch, v, loop});
        volume[voice] = v;
    }
    void stop(int voice) override { stops.push_back(voice); }
    void setVolume(int voice, float v) override { volume[voice] = v; }
    void pause(bool p) override { paused = p; }
};

// 0.1 s of a quiet tone.
ClipPtr shortClip(const char* name) { return synth::tone(name, 880, 0.1f); }

// A fresh engine for each test, with one scene object to carry the sources. The recorder is
// declared after the engine and so is destroyed before it, while the AudioSystem it was given
// still exists.
struct AudioTest : ::testing::Test {
    Engine engine;
    DeviceLog* device = nullptr;
    AudioSystem* audio = nullptr;
    std::unique_ptr<AudioRecorder> recorder;
    SceneObject* holder = nullptr;

    void SetUp() override {
        auto backend = std::make_unique<DeviceLog>();
        // Taken before the move: the back end's ownership passes to the AudioSystem, and this
        // plain pointer is the test's only way to its log.
        device = backend.get();
        audio = engine.addSystem<AudioSystem>(std::move(backend));
        recorder = std::make_unique<AudioRecorder>(*audio);
        // The builder runs again whenever scene 0 is loaded, and holder then points at the new
        // scene's object.
        engine.registerScene(0, "audio", [this](Scene& s) { holder = s.createObject("sounds"); });
        engine.loadSceneImmediately(0);
    }
    // Each call adds another component to the same holder and makes a new clip, so two sources
    // with the same clip name still hold different clip objects.
    AudioSource* source(const char* clip, float volume = 1.0f) {
        auto* s = holder->addComponent<AudioSource>();
        s->setClip(shortClip(clip));
        s->setVolume(volume);
        return s;
    }
};

} // namespace

TEST_F(AudioTest, VolumeIsClampedToZeroToOneAndNegativeIsSilence) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN needs a case of its own: it compares false with every bound, so a plain clamp such as
    // std::clamp would let it through.
    const struct { float in, out; } cases[] = {{-0.5f, 0}, {-1e9f, 0}, {nan, 0}, {0, 0}, {0.3f, 0.3f}, {1, 1}, {1.7f, 1}};
    auto* s = source("Music1", 0.5f);
    s->setLoop(true);
    s->play();
    engine.frame(); // the device opens after the first frame
    for (const auto& c : cases) {
        s->setVolume(c.in);
        EXPECT_FLOAT_EQ(s->volume(), c.out) << "volume " << c.in;
        // Index 0 relies on the first voice started in a fresh system being number 0.
        EXPECT_FLOAT_EQ(device->volume[0], c.out) << "device level for " << c.in;
    }
    EXPECT_TRUE(s->isPlaying()) << "a silent source keeps playing";
}

// One frame is a sixth of the 0.1 s clip, so the source is still sounding at the second and third
// play, and both count as restarts. No frame follows the third, yet it must already be in the
// device's log.
TEST_F(AudioTest, PlayingASoundingSourceRestartsItsOneVoice) {
    auto* coin = source("Coin");
    coin->play();
    engine.frame();
    coin->play();
    engine.frame();
    coin->play();

    ASSERT_EQ(recorder->plays("Coin"), 3);
    const auto& e = recorder->events();
    EXPECT_FALSE(e[0].restarted);
    EXPECT_TRUE(e[1].restarted);
    EXPECT_TRUE(e[2].restarted);
    EXPECT_EQ(e[0].voice, e[1].voice);
    EXPECT_EQ(e[1].voice, e[2].voice);
    EXPECT_EQ(audio->activeVoices("Coin"), 1);
    ASSERT_EQ(device->plays.size(), 3u); // the first play reached the device when it opened
    EXPECT_EQ(device->plays[0].voice, device->plays[2].voice);
    EXPECT_TRUE(device->stops.empty()) << "a restart replaces the voice's sound, it does not stop it";

    // Another source of the same clip is a voice of its own.
    auto* second = source("Coin");
    // Sharing the very same clip object shows that voices are told apart by source, not by clip.
    second->setClip(coin->clip());
    second->play();
    EXPECT_EQ(audio->activeVoices("Coin"), 2);
    EXPECT_NE(recorder->events().back().voice, e[0].voice);
}

TEST_F(AudioTest, RecordingCarriesClipVolumePitchLoopAndFrame) {
    auto* s = source("Backflip", 0.7f);
    // Four finished frames give the event its frame number, 4, and leave the device open, so the
    // stop below reaches it.
    engine.runFrames(4);
    s->setPitch(1.2f);
    s->setLoop(true);
    s->play();
    s->stop();
    s->stop(); // already silent: nothing more to hear
    ASSERT_EQ(recorder->events().size(), 2u);
    const AudioEvent& play = recorder->events()[0];
    EXPECT_EQ(play.kind, AudioEvent::Kind::Play);
    EXPECT_EQ(play.clip, "Backflip");
    EXPECT_FLOAT_EQ(play.volume, 0.7f);
    EXPECT_FLOAT_EQ(play.pitch, 1.2f);
    EXPECT_TRUE(play.loop);
    EXPECT_EQ(play.frame, 4u);
    EXPECT_EQ(recorder->events()[1].kind, AudioEvent::Kind::Stop);
    EXPECT_EQ(device->stops, std::vector<int>{play.voice});
}

// The device level is the source's volume times the master: 0.8 x 0.5 = 0.4, then 0.2 x 0.5 = 0.1.
// The source keeps its own volume apart from that product, so the 0.6 set while muted is heard as
// soon as the master returns, without another play.
TEST_F(AudioTest, MasterVolumeScalesEveryVoiceAndMutingKeepsThemRunning) {
    auto* music = source("Music2", 0.8f);
    music->setLoop(true);
    music->play();
    engine.frame();
    EXPECT_FLOAT_EQ(device->volume[0], 0.8f);

    AudioListener::setVolume(0.5f);
    EXPECT_FLOAT_EQ(audio->masterVolume(), 0.5f);
    EXPECT_FLOAT_EQ(device->volume[0], 0.4f);
    music->setVolume(0.2f);
    EXPECT_FLOAT_EQ(device->volume[0], 0.1f);

    AudioListener::setVolume(0);
    music->setVolume(0.6f); // the mix goes on while muted
    EXPECT_FLOAT_EQ(device->volume[0], 0);
    EXPECT_FLOAT_EQ(music->volume(), 0.6f);
    EXPECT_TRUE(music->isPlaying());
    // Clamped to 1, so the voice comes back at 0.6 and not at 1.8.
    AudioListener::setVolume(3);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
    EXPECT_FLOAT_EQ(device->volume[0], 0.6f);
    AudioListener::setVolume(-2);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
}

TEST_F(AudioTest, ClipEndsAfterItsLengthOverPitchButLoopsDoNot) {
    auto* high = source("EnterWater"); // 0.1 s at pitch 2: 0.05 s, three frames
    auto* loop = source("Music3");
    high->setPitch(2);
    loop->setLoop(true);
    engine.frame();
    high->play();
    loop->play();
    // Two frames are about 0.033 s, short of the 0.05 s the clip lasts at this pitch; the third
    // brings it to its end.
    engine.runFrames(2);
    EXPECT_TRUE(high->isPlaying());
    engine.frame();
    EXPECT_FALSE(high->isPlaying());
    // Two seconds, many times the loop's 0.1 s, so a loop that ended like a plain clip would be
    // gone by now.
    engine.runFrames(120);
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_EQ(audio->activeVoices(), 1);
}

// Thirty paused frames would be 0.5 s, five times the clip's length, yet the source must still be
// playing after them. The six frames after resuming are the 0.1 s that end it, so the paused time
// counts for nothing.
TEST_F(AudioTest, PausedAppHoldsTheAudioClock) {
    auto* s = source("Highscore");
    engine.frame();
    s->play();
    engine.setAppPaused(true);
    EXPECT_TRUE(device->paused);
    engine.runFrames(30);
    EXPECT_TRUE(s->isPlaying());
    engine.setAppPaused(false);
    EXPECT_FALSE(device->paused);
    engine.runFrames(6);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, DeviceOpensAfterTheFirstFrameAndTakesVoicesAlreadyStarted) {
    // Plays from start(), which runs within the first frame and so before the device opens. The
    // voice has to be kept and handed over, loop flag included, once it does.
    struct Starter : Behaviour<Starter> {
        AudioSource* music = nullptr;
        void start() override { music->play(); }
    };
    auto* music = source("Music1");
    music->setLoop(true);
    // The pointer is set after the component is added but before the first frame, which is when
    // start() uses it.
    holder->addComponent<Starter>()->music = music;
    EXPECT_FALSE(audio->deviceOpen());
    engine.frame();
    EXPECT_TRUE(device->opened);
    ASSERT_EQ(device->plays.size(), 1u);
    EXPECT_EQ(device->plays[0].clip, "Music1");
    EXPECT_TRUE(device->plays[0].loop);
}

TEST_F(AudioTest, DisablingOrDestroyingASourceSilencesIt) {
    auto* a = source("Coin");
    auto* b = source("HitDrone");
    engine.frame();
    a->play();
    b->play();
    // Disabling takes effect at once, with no frame between. Destroying the holder afterwards must
    // not stop this source a second time, hence exactly one Stop for "Coin".
    a->setEnabled(false);
    EXPECT_FALSE(a->isPlaying());
    holder->destroy();
    // The destruction is checked only after a frame has run.
    engine.frame();
    EXPECT_EQ(audio->activeVoices(), 0);
    EXPECT_EQ(recorder->count(AudioEvent::Kind::Stop, "Coin"), 1);
    EXPECT_EQ(recorder->count(AudioEvent::Kind::Stop, "HitDrone"), 1);
    EXPECT_EQ(device->stops.size(), 2u);
}

TEST_F(AudioTest, SceneLoadSilencesTheOldScenesVoices) {
    auto* music = source("Music1");
    music->setLoop(true);
    music->play();
    engine.frame();
    // Unlike loadSceneImmediately(), this load is carried out by the next frame. After that the
    // music pointer belongs to the old scene, so only the audio system is asked.
    engine.loadScene(0);
    engine.frame();
    EXPECT_EQ(audio->activeVoices(), 0);
}

// The copy is made while the original sounds. Were the voice copied along with the clip and
// settings, twin->stop() would silence the original.
TEST_F(AudioTest, CopiedSourceStartsSilentAndLeavesTheOriginalsVoiceAlone) {
    auto* s = source("Fireworks");
    s->setLoop(true);
    s->play();
    SceneObject* copy = engine.scene()->instantiate(*holder);
    auto* twin = copy->getComponent<AudioSource>();
    ASSERT_NE(twin, nullptr);
    EXPECT_FALSE(twin->isPlaying());
    EXPECT_EQ(twin->clip(), s->clip());
    twin->stop();
    EXPECT_TRUE(s->isPlaying());
}

// Each source meets one reason for refusal: the first is active but has no clip, the second has a
// clip but its holder is inactive. A refused play leaves no event in the recorder.
TEST_F(AudioTest, WithoutAClipOrWhenInactivePlayIsRefusedWithALine) {
    LogCapture log;
    auto* empty = holder->addComponent<AudioSource>();
    empty->play();
    auto* s = source("Death");
    holder->setActive(false);
    s->play();
    EXPECT_EQ(log.count("has no clip"), 1);
    EXPECT_EQ(log.count("inactive source"), 1);
    EXPECT_TRUE(recorder->events().empty());
}

TEST(AudioDevice, ADeviceThatCannotOpenLeavesTheGameSilentButRunning) {
    // Counts through a pointer because the AudioSystem owns this object. The counter is declared
    // before the engine, so it outlives any call made while the engine is torn down.
    struct NoDevice : AudioBackend {
        int* calls;
        explicit NoDevice(int* c) : calls(c) {}
        bool open() override { return false; }
        void play(int, const ClipPtr&, float, float, bool) override { ++*calls; }
        void stop(int) override { ++*calls; }
        void setVolume(int, float) override { ++*calls; }
        void pause(bool) override { ++*calls; }
    };
    int calls = 0;
    Engine engine;
    auto* audio = engine.addSystem<AudioSystem>(std::make_unique<NoDevice>(&calls));
    AudioSource* s = nullptr;
    engine.registerScene(0, "a", [&](Scene& scene) {
        s = scene.createObject("o")->addComponent<AudioSource>();
        s->setClip(synth::tone("Coin", 900, 0.1f));
    });
    engine.loadSceneImmediately(0);
    // One play before the device is tried and one after it has failed: neither may reach the back
    // end, while the voice is still tracked as usual.
    s->play();
    engine.runFrames(2);
    s->play();
    s->setVolume(0.5f);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(audio->activeVoices("Coin"), 1);
}
