#pragma once
// Screenshots for tests: where to write them (SPLASHDOWN_SCREENSHOT_DIR to keep them, else the
// harness's data folder) and a cheap check that a picture shows something.
#include <cstddef>
#include <string>

class PlayHarness;

std::string screenshotPath(const PlayHarness& harness, const std::string& name);
// Distinct colours on a coarse grid: a blank or single-colour frame has one or two.
size_t distinctColours(const std::string& pngPath);
