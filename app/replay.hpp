#pragma once
// Replays: `--record FILE` writes what a run needs to happen again (the seed, the options that
// shape it, the local settings in force, the store at start) and, before every frame, the outside
// inputs that frame sees: its duration, the pointer as the sources left it, app pause, the wall
// clock and the connection. At the end it adds the run's end state (the last play's outcome and
// the whole store). `--replay FILE` plays it headless from the same start, frame by frame, and
// checks it ends in that state. docs/replay-format.md is the format.
#include "app/options.hpp"

#include <memory>
#include <string>

namespace sd {
class Engine;
class EngineSystem;
} // namespace sd

class ReplayRecorder;

// Installs the recorder (after the store is open, before any scene): a frame clock in place of the
// platform's, so everything within a frame reads the one instant the record keeps. Throws
// StartupError when FILE cannot be written.
ReplayRecorder* startRecording(sd::Engine& engine, const Options& options, const std::string& settingsPath,
                               const std::string& dataDir);
// Before every frame of a recording run.
void recordFrame(ReplayRecorder& recorder, sd::Engine& engine, double seconds);
// Writes the end state now and stops recording (a run that never shuts down: the page). Shutdown
// does it otherwise.
void finishRecording(ReplayRecorder& recorder, sd::Engine& engine);

// Plays FILE headless; 0 when the run ends as recorded, 1 when it does not (the differences on
// `err`), 2 when the file is not a replay.
int runReplay(const Options& options, std::ostream& out, std::ostream& err);
