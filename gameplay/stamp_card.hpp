#pragma once
// The stamp card of the end screen as the end of a play fills it: every five plays ended by time
// fill a card, and each full card unlocks the next skin, up to SkinsSystem::kLastSkin. The end
// screen is built before the ending play is counted, so these read the store as it stands then.
#include <string>

namespace stampcard {

// The skin the current card unlocks (1 to the last skin), from the stored milestone, clamped:
// the store may lie.
int skinOnCard();
// The card's caption before its fifth stamp: how many timed plays are left to fill it (1 to 5),
// counting the one that is ending (the end sequence turns it into the unlocked text at the fifth).
std::string caption();

} // namespace stampcard
