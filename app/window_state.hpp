#pragma once
// The window's remembered state: its place and size when windowed, and whether it was full
// screen, kept as a small JSON file in the data folder between runs. A missing file is a first
// run; a damaged one gets one log line and the default window. Written whole or not at all.
#include "engine/render/window.hpp"

#include <string>

namespace window_state {

inline constexpr const char* kFile = "window.json";

// Fills `config.place` and `config.fullscreen` from the file in `dataDir`, where it holds sound values.
void load(const std::string& dataDir, sd::Window::Config& config);
// False (and a log line) when the file cannot be written.
bool save(const std::string& dataDir, const sd::Window::Place& place, bool fullscreen);

} // namespace window_state
