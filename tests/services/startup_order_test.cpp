// The services' start-up: its order, the access objects it installs, its frame-start delivery,
// and the start-up object that outlives scene loads and tolerates no second one.
#include "engine/core/core.hpp"
#include "engine/platform/platform.hpp"
#include "services/core/play_stats.hpp"
#include "services/server/server_manager.hpp"
#include "services/services_startup.hpp"
#include "services/varosh.hpp"
#include "support/services_test_doubles.hpp"
#include "settings/game_settings.hpp"
#include "settings/server_object_factory.hpp"
#include "settings/settings_sdk_bases.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {
using VideoResult = AdsManager::VideoResult;

// Declares no keys of its own, so only its dynamic type sets it apart. The tests use dynamic_cast
// to tell the game's settings object from a bare GameSettings.
struct GameRecord : GameSettings {
    void AddMappings() override {}
};

// Gives each test a fresh engine, data directory and context, plus an event list that the hooks
// and probes write to. Tests that start services themselves hold the runtime in a local, so it
// goes before TearDown runs. Where a start-up object holds it, it lives until the engine member is
// destroyed, after TearDown.
struct StartupTest : ::testing::Test {
    sd::TestPlatform platform;
    TempDir dir;
    sd::Engine engine;
    ServiceContext ctx;
    std::vector<std::string> events;

    StartupTest() {
        std::ifstream in(std::string(SPLASHDOWN_SOURCE_DIR) + "/assets/config/services.json");
        ctx.config = nlohmann::json::parse(in);
        ctx.config["settings"] = nlohmann::json::object(); // no server to ask
        ctx.engine = &engine;
        ctx.dataDir = dir.path;
        ctx.assetsDir = std::string(SPLASHDOWN_SOURCE_DIR) + "/assets";
        ctx.options.headless = true;
        ctx.options.adsMode = "fill";
        ctx.options.lang = "en";
    }
    void TearDown() override {
        // The facade and the factory are process-wide. Without both resets a later test would find
        // an old player ID or the name "game" already taken, and its event list would differ.
        Varosh::reset();
        ServerObjectFactory::clear();
    }
    // The callbacks double as witnesses of the start order: an empty player ID means the server's
    // access object is not installed yet. They capture the fixture, so the returned hooks must not
    // be used after the test ends.
    ServicesHooks hooks() {
        ServicesHooks h;
        h.registerServerObjects = [this] {
            events.push_back(ServerObjectFactory::isRegistered("game") ? "register: game taken" : "register: game free");
            // Pushed only if the server came before registration. The exact comparison of the
            // event list then fails on the extra entry.
            if (!Varosh::Server.GetPlayerID().empty()) events.push_back("server installed too early");
            ServerObjectFactory::RegisterType<GameRecord>("game");
        };
        h.localSettings = [this] {
            events.push_back(Varosh::Server.GetPlayerID().empty() ? "settings before server" : "local settings");
            // Read when the hook runs, not when hooks() builds it, so a test can change the member
            // first.
            return local;
        };
        h.popups = std::make_shared<RecordingPopups>();
        h.adScreen = std::make_shared<RecordingAdScreen>();
        h.cards = std::make_shared<RecordingCards>();
        return h;
    }
    std::shared_ptr<GameSettings> local = std::make_shared<GameRecord>();
};

// A game component that notes what it finds of the services when it wakes and updates.
struct Probe : sd::Behaviour<Probe> {
    // Set by the scene builder right after addComponent. awake() dereferences it unchecked, so the
    // builder must have finished before the component wakes.
    std::vector<std::string>* log = nullptr;
    void awake() override { log->push_back(Varosh::Server.GetPlayerID().empty() ? "awake: no services" : "awake: services"); }
    void update() override { log->push_back("update " + std::to_string(sd::Time::frameCount())); }
};
} // namespace

TEST_F(StartupTest, ServicesStartInOrderEachInstallingItsAccessObject) {
    auto rt = startServices(ctx, hooks());
    EXPECT_EQ(rt->startOrder, (std::vector<std::string>{"server", "settings", "core", "localisation", "analytics", "ads",
                                                        "crossPromotion", "rating"}));
    // Exact equality also shows that each hook ran once. "local settings" rather than "settings
    // before server" means the player ID was already available when the settings were asked for.
    EXPECT_EQ(events, (std::vector<std::string>{"register: game free", "local settings"}));
    EXPECT_NE(dynamic_cast<GameRecord*>(ServerObjectFactory::create("game").get()), nullptr)
        << "the game's registration wins the name";

    // Compares addresses: the facade hands out the very object the hook returned, not a copy of
    // it.
    EXPECT_EQ(&Varosh::GameSettings.GetGameSettings(), local.get());
    EXPECT_EQ(Varosh::Server.GetPlayerID(), rt->server->getPlayerID());
    EXPECT_NE(Varosh::Localisation.GetLocalisedString("Generic.GameName"), "-KEY NOT FOUND-");
    EXPECT_TRUE(Varosh::Ads.CanShowRewardAd("double_game_over"));
    EXPECT_TRUE(Varosh::Core.CheckForConnectionToPlay());
    // Recorded through the facade but counted in the runtime's own stats, which shows that both
    // reach the same object.
    Varosh::Core.GetUseStats().RecordANewPlay();
    EXPECT_EQ(rt->stats->playsRecorded(), 1);
}

TEST_F(StartupTest, DroppingTheRuntimeDetachesTheFacade) {
    auto rt = startServices(ctx, hooks());
    // The checks below hold only if this destroys the runtime, so nothing else may keep a strong
    // reference to it. The facade must then fall back to neutral answers instead of reaching dead
    // services.
    rt.reset();
    EXPECT_FALSE(Varosh::Ads.CanShowRewardAd("double_game_over"));
    EXPECT_EQ(Varosh::Server.GetPlayerID(), "");
    EXPECT_NE(&Varosh::GameSettings.GetGameSettings(), local.get());
    engine.frame(); // the ticker holds nothing any more
}

TEST_F(StartupTest, WithoutLocalSettingsABareObjectIsHandedOut) {
    // Has to come before startServices, because the hook returns whatever the member holds at that
    // moment.
    local = nullptr;
    auto rt = startServices(ctx, hooks());
    GameSettings& s = Varosh::GameSettings.GetGameSettings();
    EXPECT_EQ(dynamic_cast<GameRecord*>(&s), nullptr);
}

TEST_F(StartupTest, AnAdOutcomeArrivesAtTheNextFrameStartBeforeTheGameUpdates) {
    engine.registerScene(0, "game", [this](sd::Scene& s) { s.createObject("probe")->addComponent<Probe>()->log = &events; });
    engine.loadSceneImmediately(0);
    auto rt = startServices(ctx, hooks());
    engine.frame();
    // The first frame has already logged the probe's waking and update 1. Clearing leaves only
    // what follows the ad request.
    events.clear();
    Varosh::Ads.ShowRewardAd("double_game_over",
                             [this](VideoResult r) { events.push_back("video " + std::to_string(int(r)) + " frame " +
                                                                      std::to_string(sd::Time::frameCount())); });
    engine.frame();
    engine.frame();
    // The ad is requested between frames 1 and 2, and its callback is not run inside that call. It
    // arrives in frame 2 ahead of "update 2", and frame 3 has no video entry, so the outcome is
    // delivered once.
    EXPECT_EQ(events, (std::vector<std::string>{"video 3 frame 2", "update 2", "update 3"}));
}

TEST_F(StartupTest, TheStartupObjectWakesFirstSurvivesLoadsAndASecondOneDestroysItself) {
    // Both scenes use this builder, so loading the second one brings a second start-up object. The
    // probe is created before the start-up object, so finding services when it wakes cannot be
    // owed to creation order.
    auto buildScene = [this](sd::Scene& s) {
        s.createObject("probe")->addComponent<Probe>()->log = &events;
        auto* startup = s.createObject("VaroshStartup")->addComponent<ServicesStartup>();
        startup->context = ctx;
        auto* server = s.createObject("server")->addComponent<ServerInterface>();
        startup->serverInterface = server;
    };
    engine.registerScene(0, "title", buildScene);
    engine.registerScene(1, "game", buildScene);
    engine.loadSceneImmediately(0);
    engine.frame();
    ServicesStartup* first = ServicesStartup::instance();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->runtime, nullptr);
    EXPECT_EQ(events.front(), "awake: services");
    std::string player = Varosh::Server.GetPlayerID();

    engine.loadScene(1);
    engine.frame();
    engine.frame();
    EXPECT_EQ(ServicesStartup::instance(), first);
    int live = 0;
    // Survivors of a scene load are kept in the persistent scene. The alive() check leaves out a
    // component that is still listed but already destroyed.
    for (auto* c : engine.persistentScene().orderedComponents())
        if (c->alive() && dynamic_cast<ServicesStartup*>(c)) ++live;
    EXPECT_EQ(live, 1);
    EXPECT_EQ(engine.scene()->findComponent<ServicesStartup>(true), nullptr) << "the second one destroyed its object";
    EXPECT_EQ(engine.scene()->findIncludingInactive("VaroshStartup"), nullptr);
    EXPECT_EQ(Varosh::Server.GetPlayerID(), player) << "the same services run on";
}

TEST_F(StartupTest, AStartupObjectAdoptsServicesTheProgramStartedAlready) {
    auto rt = startServices(ctx, hooks());
    engine.registerScene(0, "title", [this](sd::Scene& s) {
        s.createObject("VaroshStartup")->addComponent<ServicesStartup>()->context = ctx;
    });
    engine.loadSceneImmediately(0);
    ASSERT_NE(ServicesStartup::instance(), nullptr);
    // Pointer equality matters here: equal-looking services started a second time would not pass.
    EXPECT_EQ(ServicesStartup::instance()->runtime, rt);
    EXPECT_EQ(ServicesRuntime::current(), rt) << "nothing was started twice";
}

TEST_F(StartupTest, AStartupObjectOfAnotherEngineStartsServicesOfItsOwn) {
    engine.registerScene(0, "title", [this](sd::Scene& s) {
        s.createObject("VaroshStartup")->addComponent<ServicesStartup>()->context = ctx;
    });
    engine.loadSceneImmediately(0);
    ServicesStartup* first = ServicesStartup::instance();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->runtime, nullptr);

    sd::Engine other;
    // Starts as a copy of the first context, then gets its own engine and data directory so that
    // the two runs share neither. The scene builder below captures it by reference, so it must
    // still exist when the scene loads.
    ServiceContext otherCtx = ctx;
    otherCtx.engine = &other;
    TempDir otherDir;
    otherCtx.dataDir = otherDir.path;
    other.registerScene(0, "title", [&](sd::Scene& s) {
        s.createObject("VaroshStartup")->addComponent<ServicesStartup>()->context = otherCtx;
    });
    other.loadSceneImmediately(0);
    ServicesStartup* second = ServicesStartup::instance();
    // instance() now answers with the newer object, though the first one and its runtime are still
    // alive in the other engine.
    ASSERT_NE(second, first) << "not taken for a second start-up object of the first run";
    ASSERT_NE(second->runtime, nullptr);
    EXPECT_NE(second->runtime, first->runtime);
    EXPECT_EQ(second->runtime->context.engine, &other);
    EXPECT_NE(other.persistentScene().findIncludingInactive("VaroshStartup"), nullptr) << "it kept its object";
}
