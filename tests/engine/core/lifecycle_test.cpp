// The lifecycle contracts the game relies on: wake, first frame, order, late update, destroy.
#include "engine/core/core.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sd;

namespace {
// Log of hook calls in the order they ran. Probe and the behaviours local to some tests append to
// it, so one exact list can pin the order across several objects.
std::vector<std::string> g_calls;

struct Probe : Behaviour<Probe> {
    std::string label;
    explicit Probe(std::string l = "p", int order = 0) : label(std::move(l)) { setExecutionOrder(order); }
    void awake() override { g_calls.push_back(label + ".awake"); }
    void start() override { g_calls.push_back(label + ".start"); }
    void update() override { g_calls.push_back(label + ".update"); }
    void lateUpdate() override { g_calls.push_back(label + ".late"); }
    void onDestroy() override { g_calls.push_back(label + ".destroy"); }
    void onAppPause(bool paused) override { g_calls.push_back(label + (paused ? ".paused" : ".resumed")); }
};

struct LifecycleTest : ::testing::Test {
    Engine engine;
    void SetUp() override { g_calls.clear(); }
    // Loads without running a frame: the awakes are already in g_calls on return, but no start or
    // update has run.
    Scene& load(Engine::SceneBuilder builder) {
        engine.registerScene(0, "test", std::move(builder));
        engine.loadSceneImmediately(0);
        return *engine.scene();
    }
};
} // namespace

// The object with order -10 is created second yet wakes first, so waking waits until the builder
// is done instead of happening inside addComponent. In the frame, both starts finish before the
// first update, and both updates before the first late update.
TEST_F(LifecycleTest, BuildWakesInExecutionOrderThenStartsBeforeFirstUpdate) {
    load([](Scene& s) {
        s.createObject("a")->addComponent<Probe>("player", 0);
        s.createObject("b")->addComponent<Probe>("upgrades", -10);
    });
    EXPECT_EQ(g_calls, (std::vector<std::string>{"upgrades.awake", "player.awake"}));
    g_calls.clear();
    engine.frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"upgrades.start", "player.start", "upgrades.update",
                                                 "player.update", "upgrades.late", "player.late"}));
}

// Deactivating inside the builder comes before the wake pass, so three frames record nothing.
// Activation then calls awake on the spot, while start waits for the next frame and lands at index
// 1, after the awake still in the list.
TEST_F(LifecycleTest, InactiveObjectWakesAndStartsAtFirstActivation) {
    Scene& s = load([](Scene& s) {
        auto* panel = s.createObject("panel");
        panel->addComponent<Probe>("panel");
        panel->setActive(false);
    });
    engine.runFrames(3);
    EXPECT_TRUE(g_calls.empty());
    s.findIncludingInactive("panel")->setActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"panel.awake"}));
    engine.frame();
    EXPECT_EQ(g_calls[1], "panel.start");
}

// Only the root is switched off, yet the child stops updating, drops out of find and reports
// itself inactive in the hierarchy.
TEST_F(LifecycleTest, InactiveParentHidesSubtree) {
    Scene& s = load([](Scene& s) {
        auto* root = s.createObject("root");
        s.createObject("child", root)->addComponent<Probe>("child");
    });
    engine.frame();
    SceneObject* root = s.find("root");
    root->setActive(false);
    g_calls.clear();
    engine.frame();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(s.find("child"), nullptr);
    EXPECT_NE(s.findIncludingInactive("child"), nullptr);
    EXPECT_FALSE(s.findIncludingInactive("child")->activeInHierarchy());
}

TEST_F(LifecycleTest, ObjectsCreatedDuringUpdateStartNextFrame) {
    struct Spawner : Behaviour<Spawner> {
        bool done = false;
        void update() override {
            if (done) return;
            done = true;
            g_calls.push_back("spawner.update");
            object().scene().createObject("spawned")->addComponent<Probe>("spawned");
        }
    };
    load([](Scene& s) { s.createObject("s")->addComponent<Spawner>(); });
    engine.frame();
    // With the scene already built, addComponent wakes the probe at once, within the spawner's
    // update, but its start and update wait for the next frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"spawner.update", "spawned.awake"}));
    engine.frame();
    EXPECT_EQ(g_calls[2], "spawned.start");
    EXPECT_EQ(g_calls[3], "spawned.update");
}

TEST_F(LifecycleTest, DestroyIsDeferredButReadsDeadAtOnce) {
    Scene& s = load([](Scene& s) {
        s.createObject("victim")->addComponent<Probe>("victim");
        s.createObject("other")->addComponent<Probe>("other");
    });
    engine.frame();
    SceneObject* victim = s.find("victim");
    // Both refs are taken before destroy, because find no longer returns the victim afterwards.
    // They read empty at once, though onDestroy has yet to run.
    Ref<SceneObject> weak(victim);
    Ref<Probe> weakProbe(victim->getComponent<Probe>());
    victim->destroy();
    EXPECT_FALSE(weak);
    EXPECT_FALSE(weakProbe);
    EXPECT_EQ(s.find("victim"), nullptr);
    g_calls.clear();
    engine.frame();
    // The destroyed one no longer updates; its onDestroy runs at the end of the frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"other.update", "other.late", "victim.destroy"}));
    EXPECT_EQ(s.objectCount(), 1u);
}

TEST_F(LifecycleTest, DestroyedDuringUpdateIsSkippedFromThenOn) {
    struct Killer : Behaviour<Killer> {
        Ref<SceneObject> target;
        void update() override {
            if (target) target->destroy();
        }
    };
    load([](Scene& s) {
        auto* k = s.createObject("killer")->addComponent<Killer>();
        // Puts the killer ahead of the target's probe, which has order 0, so the target dies
        // before its own update in the same frame. It still gets its one onDestroy before that
        // frame returns.
        k->setExecutionOrder(-1);
        auto* t = s.createObject("target");
        t->addComponent<Probe>("target");
        k->target = t;
    });
    engine.frame();
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "target.update"), 0);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "target.destroy"), 1);
}

TEST_F(LifecycleTest, DestroysAskedForByOnDestroyFollowInTheSameFrameFlushAfterFlush) {
    struct Chain : Behaviour<Chain> {
        Ref<SceneObject> next;
        void onDestroy() override {
            g_calls.push_back(object().name() + ".destroy");
            // Asks for another destroy while destroys are being carried out: a's hook takes b, b's
            // takes c, and the one frame must handle all three.
            if (next) next->destroy();
        }
    };
    Scene& s = load([](Scene&) {});
    engine.frame();
    for (int round = 0; round < 3; ++round) {
        std::vector<Chain*> links;
        for (const char* name : {"a", "b", "c"}) links.push_back(s.createObject(name)->addComponent<Chain>());
        links[0]->next = &links[1]->object();
        links[1]->next = &links[2]->object();
        s.createObject("bystander");
        engine.frame();
        g_calls.clear();
        links[0]->object().destroy();
        engine.frame();
        EXPECT_EQ(g_calls, (std::vector<std::string>{"a.destroy", "b.destroy", "c.destroy"})) << round;
        // One bystander survives per round: round 0 makes four objects and loses three, leaving 1;
        // after round 2 there are 3.
        EXPECT_EQ(s.objectCount(), size_t(round + 1)) << "only the bystanders are left";
    }
}

TEST_F(LifecycleTest, WeakRefToReusedSlotStaysEmpty) {
    Scene& s = load([](Scene& s) { s.createObject("a"); });
    Ref<SceneObject> old(s.find("a"));
    s.find("a")->destroy();
    engine.frame();
    // The frame has carried out the destroy, so these eight objects may take over the freed slot;
    // the old ref must not start pointing at a newcomer.
    for (int i = 0; i < 8; ++i) s.createObject("b" + std::to_string(i));
    EXPECT_FALSE(old);
}

TEST_F(LifecycleTest, SceneLoadDiscardsObjectsButKeepsPersistentOnes) {
    engine.registerScene(0, "zero", [](Scene& s) {
        s.createObject("level0")->addComponent<Probe>("level0");
        auto* keeper = s.createObject("services");
        keeper->addComponent<Probe>("services");
    });
    engine.registerScene(1, "one", [](Scene& s) { s.createObject("level1"); });
    engine.loadSceneImmediately(0);
    engine.find("services")->dontDestroyOnLoad();
    Ref<SceneObject> level0(engine.find("level0"));
    engine.frame();
    // Takes effect in the next frame, not here. Clearing the list afterwards drops the earlier
    // frame's calls, so level0.destroy must lead the switching frame, in which the surviving
    // services object still gets its one update.
    engine.loadScene(1);
    g_calls.clear();
    engine.frame();
    EXPECT_FALSE(level0);
    EXPECT_EQ(g_calls.front(), "level0.destroy");
    EXPECT_NE(engine.find("services"), nullptr);
    EXPECT_NE(engine.find("level1"), nullptr);
    EXPECT_EQ(engine.scene()->buildIndex(), 1);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "services.update"), 1);
}

TEST_F(LifecycleTest, AppPauseReachesComponents) {
    load([](Scene& s) { s.createObject("a")->addComponent<Probe>("a"); });
    engine.frame();
    g_calls.clear();
    engine.setAppPaused(true);
    // Repeating the current state is not passed on, hence one paused entry for two calls. No frame
    // runs in between, so components hear of it inside setAppPaused.
    engine.setAppPaused(true);
    engine.setAppPaused(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.paused", "a.resumed"}));
}

TEST_F(LifecycleTest, FindByNameTagAndChildren) {
    Scene& s = load([](Scene& s) {
        auto* player = s.createObject("Player");
        for (int i = 0; i < 4; ++i) s.createObject("child" + std::to_string(i), player);
        s.createObject("canvas")->setTag("Canvas");
    });
    SceneObject* player = s.find("Player");
    // Stops the test here if the count is wrong, before child(3) is asked for. Children keep
    // creation order, so child2 sits at index 2.
    ASSERT_EQ(player->childCount(), 4u);
    EXPECT_EQ(player->child(3)->name(), "child3");
    EXPECT_EQ(s.findWithTag("Canvas")->name(), "canvas");
    EXPECT_EQ(player->findChild("child2"), player->child(2));
}
