#pragma once
// The program's icon: the first craft on its round badge, as the skins screen shows it, drawn on a
// transparent square of any size. The desktop icons and the browser's manifest icons are all
// written by this one function at build time, so every icon follows the game's own art.
#include <cstdint>
#include <string>
#include <vector>

// The icon's straight-alpha ARGB pixels, row by row; empty (and a log line) when it cannot be drawn.
std::vector<uint32_t> iconPixels(int size);

// Writes the icon as a PNG `size` pixels square; false (and a log line) when it cannot.
bool writeIcon(int size, const std::string& path);
