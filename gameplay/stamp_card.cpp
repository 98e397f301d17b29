/*
 * Derives the card's skin and the plays still needed from two stored counters, read afresh on each
 * call and not written back.
 */
#include "gameplay/stamp_card.hpp"

#include "art/skin_art.hpp"
#include "progression/saved_keys.hpp"
#include "progression/skins_system.hpp"
#include "services/varosh.hpp"

#include <algorithm>
#include <cstdint>

static_assert(SkinsSystem::kLastSkin == kSkinCount - 1, "every skin that a card unlocks has its art");

namespace {

constexpr int kStamps = SkinsSystem::kPlaysPerSkin;

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

namespace stampcard {

int skinOnCard() {
    // At five stamps a card, a milestone of 0 to 4 gives skin 1 and 5 gives skin 2; the upper
    // clamp ends at kLastSkin.
    int m = std::clamp(SavedKeys::NUMBER_FOR_TIMESUP_STAMPS.get(), 0, kStamps * (SkinsSystem::kLastSkin - 1));
    return m / kStamps + 1;
}

std::string caption() {
    // With 7 plays counted and a milestone of 5, filled is 7 + 1 - 5 = 3, so 2 are left. In 64
    // bits the sum cannot overflow.
    int64_t filled = int64_t(std::max(0, SavedKeys::PLAY_COUNT.get())) + 1 - SavedKeys::NUMBER_FOR_TIMESUP_STAMPS.get();
    int64_t left = std::clamp<int64_t>(kStamps - filled, 1, kStamps);
    std::string text = Varosh::Localisation.GetLocalisedString("UnlockScreen.FinishGames");
    if (text == LocalisationAccess::kKeyNotFound) text = "Play {0} games to unlock";
    return replaced(text, "{0}", std::to_string(left));
}

} // namespace stampcard
