/*
 * Builds the demo scene from the counting director and the presentation, registers it, and prints
 * the director's counters on request.
 */
#include "app/demo_level.hpp"

#include "app/demo_director.hpp"
#include "app/demo_presentation.hpp"
#include "engine/core/core.hpp"

#include <ostream>

namespace {

void buildDemo(sd::Scene& scene) {
    scene.createObject("director")->addComponent<DemoDirector>();
    addPresentationDemo(scene);
}

} // namespace

void registerDemoLevel(sd::Engine& engine) {
    engine.registerScene(kDemoSceneIndex, "demo", buildDemo);
    // Until the game's levels exist the demo is every scene the program can open.
    if (!engine.hasScene(0)) engine.registerScene(0, "demo", buildDemo);
}

void printDemoAccount(sd::Engine& engine, std::ostream& out) {
    auto* d = engine.findComponent<DemoDirector>();
    // A scene without a DemoDirector prints nothing. The counters are read as they stand, so a
    // bubble still rising counts as spawned but not yet as popped.
    if (!d) return;
    out << "Demo: " << d->ticks << " updates, " << d->routineSteps << " routine steps, " << d->invocations
        << " timed invocations, " << d->spawned << " objects spawned, " << d->destroyed << " popped, " << engine.scene()->objectCount()
        << " objects alive.\n";
}
