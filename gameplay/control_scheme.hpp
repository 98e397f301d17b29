#pragma once
// The control schemes a play runs under: "free" (touch turns the craft in the air and under
// water, as the shipped level steers), "air" (in the air only; the craft leaps by itself) and
// "auto-spin" (the craft spins by itself in the air; a tap stops it). A scheme sets Player's
// switches and, for the schemes that cannot steer under water, points the craft nose up.
#include <string>

class Player;
class InitialHeading;

void applyControlScheme(const std::string& scheme, Player& player, InitialHeading& heading);
