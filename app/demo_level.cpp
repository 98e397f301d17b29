#include "app/demo_level.hpp"

#include "app/demo_presentation.hpp"
#include "engine/core/core.hpp"

#include <ostream>

namespace {

// Counts what happened in the demo so the headless account can tell it.
struct DemoDirector : sd::Behaviour<DemoDirector> {
    int ticks = 0;
    int routineSteps = 0;
    int invocations = 0;
    int spawned = 0;
    int destroyed = 0;

    void start() override {
        startRoutine(pulse());
        invoke("Spawn", 0.5f, [this] { spawnBubble(); });
    }
    void update() override { ++ticks; }

    sd::Routine pulse() {
        for (;;) {
            ++routineSteps;
            co_await sd::wait(0.25f);
        }
    }
    void spawnBubble();
};

// Bubbles rise and pop above y = 2.
struct Rising : sd::Behaviour<Rising> {
    float speed = 1.5f;
    DemoDirector* director = nullptr;
    void update() override {
        transform().translate({0, speed * sd::Time::deltaTime(), 0});
        if (transform().position().y > 2.0f) {
            if (director) ++director->destroyed;
            object().destroy();
        }
    }
};

void DemoDirector::spawnBubble() {
    ++invocations;
    auto* bubble = scene().createObject("bubble");
    bubble->transform().setPosition({sd::Random::range(-3.0f, 3.0f), 0, 0});
    bubble->addComponent<Rising>()->director = this;
    ++spawned;
    if (spawned < 8) invoke("Spawn", 0.5f, [this] { spawnBubble(); });
}

} // namespace

void registerDemoLevel(sd::Engine& engine) {
    engine.registerScene(kDemoSceneIndex, "demo", [](sd::Scene& scene) {
        scene.createObject("director")->addComponent<DemoDirector>();
        addPresentationDemo(scene);
    });
    // Until the game's levels exist the demo is every scene the program can open.
    if (!engine.hasScene(0)) engine.registerScene(0, "demo", [](sd::Scene& scene) {
        scene.createObject("director")->addComponent<DemoDirector>();
        addPresentationDemo(scene);
    });
}

void printDemoAccount(sd::Engine& engine, std::ostream& out) {
    auto* d = engine.findComponent<DemoDirector>();
    if (!d) return;
    out << "Demo: " << d->ticks << " updates, " << d->routineSteps << " routine steps, " << d->invocations
        << " timed invocations, " << d->spawned << " objects spawned, " << d->destroyed << " popped, " << engine.scene()->objectCount()
        << " objects alive.\n";
}
