#include "gameplay/control_scheme.hpp"

#include "gameplay/initial_heading.hpp"
#include "gameplay/player.hpp"

void applyControlScheme(const std::string& scheme, Player& player, InitialHeading& heading) {
    player.autoWater = scheme != "free";
    player.autoSpin = scheme == "auto-spin";
    if (player.autoWater) heading.heading = player.startAngle;
    // The field starts set, as if this flight's spin had been stopped: the first flight would not
    // spin, fall back nose up and crash with nothing a tap could do.
    if (player.autoSpin) player.autoSpinRightAngle = false;
}
