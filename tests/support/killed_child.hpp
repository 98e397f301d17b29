#pragma once
// A child process killed with SIGKILL at a moment it chooses, for tests of what a kill leaves on
// disk (a flushed store, committed events).
#include <chrono>
#include <functional>

struct KilledChild {
    bool reported = false; // the child got to its report before anything else ended it
    bool ok = false;       // what it reported
    bool killed = false;   // SIGKILL is what ended it
};

// Runs `work` in a child process and kills it once it reports: `work` calls the `report` it is
// handed and goes on, so the kill lands `grace` later in whatever it does next, or stops in
// waitForKill(). A `work` that returns ends the child unreported.
KilledChild runKilled(const std::function<void(const std::function<void(bool ok)>& report)>& work,
                      std::chrono::milliseconds grace = std::chrono::milliseconds(0));

// In the child: waits, with everything it holds still open, for the kill.
[[noreturn]] void waitForKill();
