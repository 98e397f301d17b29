// The settings hand-out: the three components the services call back into, the registration
// order of "game", and the subscription that game components keep.
#include "settings_fixture.hpp"

#include "engine/core/core.hpp"
#include "services/game_settings_subscription.hpp"
#include "settings/project_game_settings_interface.hpp"
#include "settings/project_server_interface.hpp"
#include "settings/project_ui_interface.hpp"
#include "engine/ui/canvas.hpp"
#include "settings/server_object_factory.hpp"

#include <gtest/gtest.h>

using namespace settings_test;

namespace {

// Counts the events it receives through a pointer, so the tally outlives the component. It joins
// in start(), which is why a freshly loaded scene has no subscriber until the first frame.
class Subscriber : public sd::Behaviour<Subscriber> {
public:
    int* calls = nullptr;
    void start() override { m_updates.join(this, [this] { ++*calls; }); }

private:
    // Held by value, so the subscription ends together with the component. A copied component has
    // to join for itself in its own start().
    GameSettingsSubscription m_updates;
};

} // namespace

TEST(SettingsHandout, TheSettingsInterfaceHandsOutTheAssetsObjectAndKeepsItAlive) {
    ProjectGameSettingsInterface handout;
    EXPECT_EQ(handout.GetGameSettings(), nullptr);

    handout.m_projectGameSettingsScriptable = ProjectGameSettingsScriptable::load(shippedSettingsPath());
    // Weak, so that watching the asset does not itself keep it alive.
    std::weak_ptr<ProjectGameSettingsScriptable> asset = handout.m_projectGameSettingsScriptable;
    std::shared_ptr<GameSettings> settings = handout.GetGameSettings();
    EXPECT_EQ(settings.get(), &asset.lock()->gameSettings);
    // From here only the returned settings pointer can keep the asset alive. The settings are a
    // member of the asset, so that pointer has to share ownership of the whole asset, or it would
    // dangle.
    handout.m_projectGameSettingsScriptable.reset();
    EXPECT_FALSE(asset.expired());
    EXPECT_TRUE(dynamic_cast<ProjectGameSettings&>(*settings).complete());
}

TEST(SettingsHandout, TheGamesRegistrationOfGameComesFirstAndWins) {
    ServerObjectFactory::clear();
    ProjectServerInterface().RegisterServerObjects();
    ServerObjectFactory::RegisterType<GameSettings>("game"); // the services' own, afterwards
    EXPECT_NE(dynamic_cast<ProjectGameSettings*>(ServerObjectFactory::create("game").get()), nullptr);

    // The reverse order as a control: with the bare type registered first, the game's own comes
    // too late. Order decides, not the more derived type.
    ServerObjectFactory::clear();
    ServerObjectFactory::RegisterType<GameSettings>("game");
    ProjectServerInterface().RegisterServerObjects();
    auto bare = ServerObjectFactory::create("game");
    EXPECT_EQ(dynamic_cast<ProjectGameSettings*>(bare.get()), nullptr);
    // The table is process-wide, so nothing is left behind for later tests.
    ServerObjectFactory::clear();
}

TEST(SettingsHandout, ASubscriberLeavesWhenDestroyedAndItsCopyDoesNotTakeItsPlace) {
    // The event is shared by the whole process; listeners left from elsewhere would upset the
    // counts below.
    GameSettingsEvents::GameSettingsUpdated.clear();
    sd::Engine engine;
    int originalCalls = 0, copyCalls = 0;
    sd::SceneObject* original = nullptr;
    engine.registerScene(0, "handout", [&](sd::Scene& scene) {
        original = scene.createObject("subscriber");
        original->addComponent<Subscriber>()->calls = &originalCalls;
    });
    engine.loadSceneImmediately(0);
    EXPECT_EQ(GameSettingsEvents::GameSettingsUpdated.count(), 0u); // joins at its first frame
    engine.frame();
    ASSERT_EQ(GameSettingsEvents::GameSettingsUpdated.count(), 1u);

    sd::SceneObject* copy = engine.scene()->instantiate(*original);
    // Redirected before the copy's first frame, so the two tallies cannot mix.
    copy->getComponent<Subscriber>()->calls = &copyCalls;
    engine.frame();
    EXPECT_EQ(GameSettingsEvents::GameSettingsUpdated.count(), 2u);
    sd::destroy(copy);
    engine.frame();
    // Raised after the copy is gone. One call for the original shows that the copy's leaving did
    // not remove the original's subscription; zero for the copy shows that its own did end.
    GameSettingsEvents::GameSettingsUpdated.raise();
    EXPECT_EQ(originalCalls, 1);
    EXPECT_EQ(copyCalls, 0);

    sd::destroy(original);
    engine.frame();
    EXPECT_EQ(GameSettingsEvents::GameSettingsUpdated.count(), 0u);
    GameSettingsEvents::GameSettingsUpdated.raise();
    EXPECT_EQ(originalCalls, 1);
}

TEST(SettingsHandout, ReadersSeeTheCurrentObjectOrACompleteStandIn) {
    auto service = std::make_shared<FakeSettings>();
    Varosh::GameSettings.install(service);
    EXPECT_EQ(&currentProjectGameSettings(), &service->asset->gameSettings);

    Varosh::reset(); // no services: the facade answers a bare GameSettings
    sd::LogCapture log;
    const ProjectGameSettings& standIn = currentProjectGameSettings();
    const ProjectGameSettings& again = currentProjectGameSettings();
    EXPECT_EQ(&standIn, &again);
    EXPECT_TRUE(standIn.complete());
    // The list is present but empty. complete() asks for presence only, so readers may dereference
    // it but must cope with having no prices.
    EXPECT_TRUE(standIn.upgradeSettings->speed->cost->empty());
    EXPECT_FLOAT_EQ(standIn.upgradeSettings->time->timerInitial, 20000.0f);
    static int runs = 0; // the line is written once per process
    EXPECT_EQ(log.count("not the game's complete settings"), runs++ == 0 ? 1 : 0);
}

TEST(SettingsHandout, TheUIInterfaceFindsTheCanvasOfTheLevelOnScreen) {
    sd::Engine engine;
    sd::Canvas* levelCanvas = nullptr;
    // Returns a scene builder that runs long after this call has ended. It therefore copies
    // withCanvas, but writes to the test's own levelCanvas by reference.
    auto level = [&levelCanvas](bool withCanvas) {
        return [&levelCanvas, withCanvas](sd::Scene& scene) {
            scene.createObject("Canvas")->addComponent<sd::Canvas>(); // not tagged: not the one
            if (!withCanvas) return;
            sd::SceneObject* tagged = scene.createObject("UI");
            tagged->setTag(ProjectUIInterface::kCanvasTag);
            levelCanvas = tagged->addComponent<sd::Canvas>();
        };
    };
    engine.registerScene(0, "with", level(true));
    engine.registerScene(1, "without", level(false));
    // Lives in the persistent scene, so the same component is asked before, between and after the
    // level loads.
    sd::SceneObject* startup = engine.persistentScene().createObject("services");
    auto* ui = startup->addComponent<ProjectUIInterface>();

    EXPECT_EQ(ui->GetCanvas(), nullptr);
    engine.loadSceneImmediately(0);
    EXPECT_EQ(ui->GetCanvas(), levelCanvas);
    engine.loadSceneImmediately(1);
    // The canvas found earlier went with its scene, so a remembered pointer must not be returned
    // here.
    EXPECT_EQ(ui->GetCanvas(), nullptr);
    engine.loadSceneImmediately(0); // a new load brings a new canvas
    EXPECT_NE(levelCanvas, nullptr);
    EXPECT_EQ(ui->GetCanvas(), levelCanvas);
}
