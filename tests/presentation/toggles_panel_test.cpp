// The settings panel in the game level: its first opening sets the switches from the store
// (only a difference runs a handler), the switches apply, store and report, later openings
// leave them alone, and the two web links come from the service configuration.
#include "presentation/toggles.hpp"
#include "services/services_startup.hpp"
#include "support/play_harness.hpp"
#include "support/temp_dir.hpp"

#include "gameplay/player.hpp"
#include "progression/saved_keys.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/core.hpp"
#include "engine/ui/ui.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

using nlohmann::json;

// Plays the settings panel inside the full game level through a harness: a test boots with an
// optionally seeded store, opens the panel with a tap, then compares the switches, the volume, the
// player's haptics flag, the store and the reported events. This helper builds the expected
// parameters of a switch event, a list of name and value pairs, so "off" gives [["status","off"]].
// The link test at the end of the group works without the harness, on a bare engine with its own
// configuration.
json status(const char* value) { return json::array({json::array({"status", value})}); }

class SettingsPanel : public ::testing::Test {
protected:
    std::unique_ptr<PlayHarness> h;

    // The seed goes in with the harness options, so the values are in place when the level starts.
    // Writing them after boot would test a different case, a store that changes during play.
    void boot(std::function<void(sd::PrefsStore&)> seed = nullptr) {
        HarnessOptions options;
        options.seedStore = std::move(seed);
        h = std::make_unique<PlayHarness>(options);
        h->step(2);
    }
    sd::SceneObject* panel() { return h->find("SettingsPanel"); }
    sd::Toggle* toggle(const char* name) { return h->component<sd::Toggle>(name); }
    float volume() { return h->engine().system<sd::AudioSystem>()->masterVolume(); }
    // A missing key reads as -1, which cannot be mistaken for a stored 0 (off) or 1 (on).
    int stored(const IntKey& key) { return h->store().getInt(key.name, -1); }
    // The extra step matters: the switches are set from the store in the panel's first active
    // frame, so a check made straight after the tap would come too early. A failed ASSERT here
    // leaves only this helper, not the calling test.
    void open() {
        ASSERT_TRUE(h->tap("SettingsButton"));
        h->step(); // the panel's first frame
        ASSERT_TRUE(panel()->activeSelf());
    }
};

TEST_F(SettingsPanel, StaysClosedUntilTheSettingsButtonOpensIt) {
    boot();
    ASSERT_NE(panel(), nullptr);
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_EQ(h->component<Toggles>()->player.get(), h->component<Player>());
    open();
    EXPECT_EQ(h->events("settings_pressed").size(), 1u);
    EXPECT_TRUE(h->tap("SettingsCloseButton"));
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_EQ(h->events("settings_pressed").size(), 1u) << "closing reports nothing";
}

TEST_F(SettingsPanel, StoredSoundOffTurnsTheOnSwitchOffThroughItsHandler) {
    // Only the sound key is seeded. The sound switch starts on, so a stored 0 is a difference and
    // runs the handler once, while the vibrations switch has nothing to correct and stays on.
    boot([](sd::PrefsStore& s) { s.setInt(SavedKeys::AUDIO_TOGGLE.name, 0); });
    sd::AudioListener::setVolume(1); // so the handler, not the start of the play, is seen to mute
    open();
    EXPECT_FALSE(toggle("AudioToggle")->isOn());
    EXPECT_TRUE(toggle("VibrationsToggle")->isOn());
    EXPECT_EQ(volume(), 0.0f);
    EXPECT_EQ(stored(SavedKeys::AUDIO_TOGGLE), 0);
    auto sound = h->events("sound_toggled");
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(sound[0]["params"], status("off"));
    EXPECT_TRUE(h->events("haptics_toggled").empty()) << "the matching switch sends nothing";
}

TEST_F(SettingsPanel, StoredValuesThatMatchTheSwitchesSendNothing) {
    boot([](sd::PrefsStore& s) {
        s.setInt(SavedKeys::AUDIO_TOGGLE.name, 1);
        s.setInt(SavedKeys::VIBRATIONS_TOGGLE.name, 1);
    });
    open();
    EXPECT_TRUE(h->events("sound_toggled").empty());
    EXPECT_TRUE(h->events("haptics_toggled").empty());
    EXPECT_EQ(volume(), 1.0f);
}

TEST_F(SettingsPanel, EachSwitchAppliesStoresAndReportsItsState) {
    boot();
    open();
    // The same Player that the panel refers to, so a change of hapticsOn shows that the switch
    // reached the game and not just the store.
    Player* player = h->component<Player>();
    ASSERT_TRUE(player->hapticsOn);

    ASSERT_TRUE(h->tap("AudioToggle"));
    EXPECT_EQ(volume(), 0.0f);
    EXPECT_EQ(stored(SavedKeys::AUDIO_TOGGLE), 0);
    ASSERT_TRUE(h->tap("AudioToggle"));
    EXPECT_EQ(volume(), 1.0f);
    EXPECT_EQ(stored(SavedKeys::AUDIO_TOGGLE), 1);
    auto sound = h->events("sound_toggled");
    // ASSERT rather than EXPECT, because the next lines index the list and would read past its end
    // if an event were missing.
    ASSERT_EQ(sound.size(), 2u);
    EXPECT_EQ(sound[0]["params"], status("off"));
    EXPECT_EQ(sound[1]["params"], status("on"));

    ASSERT_TRUE(h->tap("VibrationsToggle"));
    EXPECT_FALSE(player->hapticsOn);
    EXPECT_EQ(stored(SavedKeys::VIBRATIONS_TOGGLE), 0);
    auto haptics = h->events("haptics_toggled");
    ASSERT_EQ(haptics.size(), 1u);
    EXPECT_EQ(haptics[0]["params"], status("off"));
}

TEST_F(SettingsPanel, OnlyTheFirstOpeningSetsTheSwitchesFromTheStore) {
    boot();
    open();
    ASSERT_TRUE(h->tap("SettingsCloseButton"));
    // Makes the store disagree with the switch on purpose. If the second opening read the store
    // again, the switch would go off and a sound_toggled event would appear.
    h->store().setInt(SavedKeys::AUDIO_TOGGLE.name, 0);
    open();
    EXPECT_TRUE(toggle("AudioToggle")->isOn());
    EXPECT_TRUE(h->events("sound_toggled").empty());
    EXPECT_EQ(h->events("settings_pressed").size(), 2u);
}

TEST_F(SettingsPanel, TheWebLinksOpenTheConfiguredPages) {
    boot();
    open();
    auto services = ServicesRuntime::current();
    ASSERT_NE(services, nullptr);
    // The expected addresses are taken from the running configuration, so changing a page there
    // does not break the test.
    const json& links = services->context.section("links");
    std::string publisher = links.value(Toggles::kPublisherPageKey, "");
    std::string privacy = links.value(Toggles::kPrivacyPageKey, "");
    // rfind with position 0 can match only at the start of the string, so this is a prefix test. A
    // missing key gives an empty string and fails it.
    ASSERT_EQ(publisher.rfind("https://", 0), 0u) << "the shipped configuration has the publisher's page";
    ASSERT_EQ(privacy.rfind("https://", 0), 0u) << "and the privacy page";

    ASSERT_TRUE(h->tap("TarvexBanner"));
    EXPECT_EQ(h->events("publish_pressed").size(), 1u);
    // Comparing the total number of events catches a report under any name, which a count of one
    // event name would miss.
    size_t before = h->analytics().size();
    ASSERT_TRUE(h->tap("PrivacyPolicy"));
    EXPECT_EQ(h->analytics().size(), before) << "the privacy page is not reported";
    EXPECT_EQ(h->platform().urls.opened(), (std::vector<std::string>{publisher, privacy}));
}

// A configuration without usable links: nothing is opened, each press says why.
TEST(SettingsLinks, AMissingOrForeignAddressOpensNothing) {
    sd::TestPlatform platform;
    sd::Engine engine;
    engine.registerScene(0, "panel", [](sd::Scene&) {});
    // A scene has to be loaded first, since the Toggles component is attached to an object created
    // in the current scene.
    engine.loadSceneImmediately(0);
    TempDir dir;
    ServiceContext ctx;
    ctx.engine = &engine;
    ctx.dataDir = dir.path;
    // One entry covers both cases: the publisher's address has a scheme other than https, and the
    // privacy address is absent. Both presses must log the key concerned and open nothing.
    ctx.config = {{"links", {{Toggles::kPublisherPageKey, "file:///etc/passwd"}}}};
    auto services = startServices(ctx);
    auto* toggles = engine.scene()->createObject("Panel")->addComponent<Toggles>();

    sd::LogCapture log;
    toggles->TarvexBanner();
    toggles->PrivacyPolicy();
    EXPECT_TRUE(platform.urls.opened().empty());
    EXPECT_EQ(log.count("links.publisherPage"), 1);
    EXPECT_EQ(log.count("links.privacyPage"), 1);
    services.reset();
    Varosh::reset();
}

} // namespace

TEST_F(SettingsPanel, TheFullScreenButtonFlipsTheWindowsWishAndLeavesTheSwitchesAlone) {
    boot();
    open();
    // Fullscreen goes from false to true and back to false, so the button is shown to flip the
    // state and not merely to set it. The switches and their events are checked afterwards because
    // they sit on the same panel.
    ASSERT_FALSE(h->engine().fullscreen());
    EXPECT_TRUE(h->tap("FullscreenButton"));
    EXPECT_TRUE(h->engine().fullscreen());
    EXPECT_TRUE(h->tap("FullscreenButton"));
    EXPECT_FALSE(h->engine().fullscreen());
    EXPECT_TRUE(panel()->activeSelf()) << "the panel stays open";
    EXPECT_TRUE(toggle("AudioToggle")->isOn());
    EXPECT_TRUE(toggle("VibrationsToggle")->isOn());
    EXPECT_TRUE(h->events("sound_toggled").empty());
    EXPECT_TRUE(h->events("haptics_toggled").empty());
}
