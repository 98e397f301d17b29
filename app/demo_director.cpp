/*
 * A chain of timed invocations spawns the bubbles, and each bubble reports its own popping through
 * a pointer back to the director, while an endless routine counts its wake-ups beside them.
 */
#include "app/demo_director.hpp"

namespace {

// A bubble that rises and pops above y = 2, telling its director.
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

} // namespace

void DemoDirector::start() {
    startRoutine(pulse());
    invoke("Spawn", 0.5f, [this] { spawnBubble(); });
}

sd::Routine DemoDirector::pulse() {
    for (;;) {
        ++routineSteps;
        co_await sd::wait(0.25f);
    }
}

void DemoDirector::spawnBubble() {
    ++invocations;
    auto* bubble = scene().createObject("bubble");
    bubble->transform().setPosition({sd::Random::range(-3.0f, 3.0f), 0, 0});
    bubble->addComponent<Rising>()->director = this;
    ++spawned;
    // Tested after the increment, so the eighth bubble leaves spawned at 8 and the chain ends
    // there.
    if (spawned < 8) invoke("Spawn", 0.5f, [this] { spawnBubble(); });
}
