#pragma once
// DemoDirector: the engine demo's own account. It counts its updates, the steps of a routine
// that wakes every 0.25 s and the timed invocations that spawn eight bubbles, 0.5 s apart, which
// rise and pop above y = 2, so a headless run can tell what the frame loop did.
#include "engine/core/core.hpp"

class DemoDirector : public sd::Behaviour<DemoDirector> {
public:
    int ticks = 0;
    int routineSteps = 0;
    int invocations = 0;
    int spawned = 0;
    int destroyed = 0;

    void start() override;
    void update() override { ++ticks; }

private:
    sd::Routine pulse();
    void spawnBubble();
};
