// The sound table and its manager: every name the game plays exists and is worth hearing, a
// sound restarts instead of layering, loops loop, a missing name is reported once, one live
// manager per scene.
#include "presentation/sound_mananger.hpp"
#include "presentation/sounds.hpp"

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_recorder.hpp"
#include "engine/core/core.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

float peak(const sd::AudioClip& clip) {
    int top = 0;
    // Widening to int lets -32768 count as 32768, so the result can lie a hair above 1. A clip
    // without samples gives 0.
    for (int16_t s : clip.allSamples()) top = std::max(top, std::abs(int(s)));
    return float(top) / 32767.0f;
}

TEST(SoundTable, EveryNameTheGamePlaysIsThereAndAudible) {
    auto sounds = gameSounds();
    for (auto name : kGameSoundNames) {
        auto it = std::find_if(sounds.begin(), sounds.end(), [&](const Sound& s) { return s.name == name; });
        // Fatal, because the lines below go through the iterator and the clip.
        ASSERT_NE(it, sounds.end()) << name;
        ASSERT_TRUE(it->clip) << name;
        EXPECT_GT(it->clip->duration(), 0.05) << name;
        // 0.3 of full scale is a sample value of about 9830.
        EXPECT_GT(peak(*it->clip), 0.3f) << name << " is too quiet to hear";
    }
}

TEST(SoundTable, EffectsAreShortAndMusicLoopsCleanly) {
    for (const auto& s : gameSounds()) {
        // rfind with position 0 can match just at the start, so this asks whether the name begins
        // with "Music".
        bool music = s.name.rfind("Music", 0) == 0;
        if (!music) {
            EXPECT_LT(s.clip->duration(), 3.0) << s.name;
            continue;
        }
        EXPECT_GT(s.clip->duration(), 8.0) << s.name << " would repeat too soon";
        // Both ends near silence, so the loop point does not click.
        const auto samples = s.clip->allSamples();
        ASSERT_FALSE(samples.empty()) << s.name;
        // 400 is about 1.2 percent of full scale.
        EXPECT_LT(std::abs(int(samples.front())), 400) << s.name;
        EXPECT_LT(std::abs(int(samples.back())), 400) << s.name;
    }
}

TEST(SoundTable, ClipsAreMadeOncePerRun) {
    auto a = gameSounds(), b = gameSounds();
    ASSERT_EQ(a.size(), b.size());
    // Compares the pointers, not the samples: both calls must hand out the same clip objects.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].clip, b[i].clip) << a[i].name;
}

// Where nothing can be heard the level's table hands out stand-ins: no samples were made, and
// each lasts exactly as long as its real clip, so a headless play keeps every voice's timing.
TEST(SoundTable, WithoutADeviceTheLevelsTableGivesStandInsOfTheRealLengths) {
    sd::Engine engine;
    engine.addSystem<sd::AudioSystem>(); // the null device
    auto real = gameSounds();
    auto table = gameSoundTable();
    ASSERT_EQ(table.size(), real.size());
    for (const Sound& s : table) {
        auto it = std::find_if(real.begin(), real.end(), [&](const Sound& r) { return r.name == s.name; });
        ASSERT_NE(it, real.end()) << s.name;
        // The table leaves clip empty and supplies load instead; the test calls it below in place
        // of a first play.
        ASSERT_FALSE(s.clip) << s.name << " is taken at its first play";
        sd::ClipPtr clip = s.load();
        ASSERT_TRUE(clip) << s.name;
        EXPECT_TRUE(clip->isStandIn()) << s.name;
        EXPECT_EQ(clip->sampleCount(), 0u) << s.name;
        EXPECT_DOUBLE_EQ(clip->duration(), it->clip->duration()) << s.name;
    }
}

// An audible device whose clips are not made yet: no frame waits. A one-shot is skipped with one
// debug line and no voice; a loop starts at the first frame its clip is there.
TEST(SoundManagerWaiting, AOneShotNotMadeIsSkippedAndALoopStartsWhenItsClipIsMade) {
    // Does nothing with the calls it gets, but being passed in replaces the null device, so the
    // system no longer counts as one where nothing can be heard.
    struct Audible : sd::AudioBackend {
        void play(int, const sd::ClipPtr&, float, float, bool) override {}
        void stop(int) override {}
        void setVolume(int, float) override {}
        void pause(bool) override {}
    };
    sd::Engine engine;
    auto* audio = engine.addSystem<sd::AudioSystem>(std::make_unique<Audible>());
    // Empty for now, which stands for a clip still being made. The load functions below capture it
    // by reference, so assigning it later makes the clip available to both sounds.
    sd::ClipPtr ready;
    engine.registerScene(0, "sounds", [&](sd::Scene& scene) {
        auto* m = scene.createObject("Sounds")->addComponent<SoundMananger>();
        for (const char* name : {"Coin", "Music1"}) {
            Sound s;
            s.name = name;
            s.load = [&ready] { return ready; };
            m->sounds.push_back(std::move(s));
        }
    });
    engine.loadSceneImmediately(0);
    engine.frame();
    // Attached before the two calls, so a voice started too early would be recorded.
    sd::AudioRecorder ear(*audio);
    sd::LogLevel saved = sd::Log::level();
    // The notice about a skipped one-shot is a debug line; the former level is put back after the
    // frames have run.
    sd::Log::setLevel(sd::LogLevel::Debug);
    sd::LogCapture log;
    SoundMananger::instance->Play("Coin", 1);
    SoundMananger::instance->PlayLoop("Music1", 1);
    engine.runFrames(3);
    sd::Log::setLevel(saved);
    EXPECT_EQ(log.count("\"Coin\" is not made yet"), 1);
    EXPECT_TRUE(ear.events().empty());

    // From here load succeeds for "Coin" as well, so its silence afterwards shows that the request
    // was dropped and not merely delayed.
    ready = sd::AudioClip::make("Music1", std::vector<int16_t>(4410, 100));
    engine.frame();
    EXPECT_EQ(ear.plays("Music1"), 1);
    ASSERT_NE(ear.lastPlay("Music1"), nullptr);
    EXPECT_TRUE(ear.lastPlay("Music1")->loop);
    EXPECT_EQ(ear.plays("Coin"), 0) << "a skipped one-shot does not play late";
    engine.runFrames(3);
    // Further frames must not start the waiting loop again once it plays.
    EXPECT_EQ(ear.plays("Music1"), 1) << "the loop starts once";
}

// Each test calls load itself, so it can change the number of managers beforehand. The scene
// function reads that number when the scene is built; setting it after load has no effect until
// the next load.
struct SoundScene : ::testing::Test {
    sd::Engine engine;
    sd::AudioSystem* audio = nullptr;
    int managers = 1;

    void SetUp() override {
        audio = engine.addSystem<sd::AudioSystem>();
        engine.registerScene(0, "sounds", [this](sd::Scene& scene) {
            for (int i = 0; i < managers; ++i)
                scene.createObject("Sounds" + std::to_string(i))->addComponent<SoundMananger>()->sounds = gameSounds();
        });
    }
    // The frame after loading lets the managers start, which gives the sounds their sources and
    // removes a surplus manager.
    void load() {
        engine.loadSceneImmediately(0);
        engine.frame();
    }
    // Valid after load, since it dereferences the live instance.
    SoundMananger& sounds() { return *SoundMananger::instance; }
};

TEST_F(SoundScene, EachSoundGetsItsOwnSourceWithItsClipAndVolume) {
    load();
    auto& m = sounds();
    // One source per name lets different sounds play at the same time, while each restarts on its
    // own.
    ASSERT_EQ(m.object().getComponents<sd::AudioSource>().size(), kGameSoundNames.size());
    for (const auto& s : m.sounds) {
        ASSERT_TRUE(s.source) << s.name;
        EXPECT_EQ(s.source->clip(), s.clip);
        EXPECT_FLOAT_EQ(s.source->volume(), s.volume);
    }
}

TEST_F(SoundScene, PlayingASoundAgainRestartsItInsteadOfLayering) {
    load();
    sd::AudioRecorder ear(*audio);
    sounds().Play("Coin", 1);
    // The frame lets the first play get under way, so the second meets a running voice.
    engine.frame();
    sounds().Play("Coin", 1);
    EXPECT_EQ(ear.plays("Coin"), 2);
    ASSERT_NE(ear.lastPlay("Coin"), nullptr);
    EXPECT_TRUE(ear.lastPlay("Coin")->restarted);
    // Two plays but one voice: the second took over the first one's source.
    EXPECT_EQ(audio->activeVoices("Coin"), 1);
}

TEST_F(SoundScene, PlayKeepsThePitchOfItsLastPlayAndPlayLoopLoops) {
    load();
    sd::AudioRecorder ear(*audio);
    sounds().Play("Backflip", 1.3f);
    EXPECT_FLOAT_EQ(sounds().find("Backflip")->pitch, 1.3f);
    EXPECT_FLOAT_EQ(ear.lastPlay("Backflip")->pitch, 1.3f);
    EXPECT_FALSE(ear.lastPlay("Backflip")->loop);

    Sound* music = sounds().PlayLoop("Music2", 1);
    ASSERT_NE(music, nullptr);
    // PlayLoop returns the manager's own entry and not a copy, so its source can be steered
    // afterwards.
    EXPECT_EQ(music, sounds().find("Music2"));
    EXPECT_TRUE(ear.lastPlay("Music2")->loop);
    // At 60 frames a second this runs half a second past the clip's end: a 10 s clip gives 630
    // frames. A one-shot would have stopped by then, as "Backflip" has.
    engine.runFrames(int(music->clip->duration() * 60) + 30);
    EXPECT_TRUE(music->source->isPlaying()) << "a loop outlives its clip's length";
    EXPECT_FALSE(sounds().find("Backflip")->source->isPlaying());
}

TEST_F(SoundScene, MissingNameIsReportedOnceAndPlaysNothing) {
    load();
    sd::AudioRecorder ear(*audio);
    sd::LogCapture log;
    sounds().Play("Kazoo", 1);
    sounds().Play("Kazoo", 1);
    EXPECT_EQ(sounds().PlayLoop("coin", 1), nullptr) << "names are case-sensitive";
    // The capture spans both calls for "Kazoo", so a count of 1 means the second stayed silent.
    // "coin" is a name of its own and gets its own report.
    EXPECT_EQ(log.count("\"Kazoo\""), 1);
    EXPECT_EQ(log.count("\"coin\""), 1);
    EXPECT_TRUE(ear.events().empty());
}

TEST_F(SoundScene, SecondManagerDestroysItsOwnObject) {
    // Has to come before load, which builds the scene with this many managers.
    managers = 2;
    load();
    EXPECT_NE(engine.scene()->find("Sounds0"), nullptr);
    // The manager created first keeps the instance; the later one is already gone after load's
    // single frame.
    EXPECT_EQ(engine.scene()->find("Sounds1"), nullptr);
    EXPECT_EQ(&sounds().object(), engine.scene()->find("Sounds0"));
}

TEST_F(SoundScene, ReloadedSceneHasAFreshLiveManager) {
    load();
    // The id is kept as a value because the first manager does not survive the reload.
    sd::ObjectId first = SoundMananger::instance.id();
    engine.loadScene(0);
    engine.frame();
    ASSERT_TRUE(SoundMananger::instance);
    EXPECT_NE(SoundMananger::instance.id(), first);
    // Attached after the reload, so the play counted below can come from the new manager alone.
    sd::AudioRecorder ear(*audio);
    sounds().Play("ButtonPress", 1);
    EXPECT_EQ(ear.plays("ButtonPress"), 1);
}

} // namespace
