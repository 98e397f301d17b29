/*
 * Turns a challenge record's lists and level into its current target, reward and description, and
 * maps a kind to the store keys of its running total and level. Target and reward go through the
 * same clamped lookup, and the target is then filled into the description.
 */
#include "progression/challenge.hpp"

#include "progression/saved_keys.hpp"
#include "services/varosh.hpp"

int32_t Challenge::at(const std::vector<int32_t>& list) const {
    if (list.empty()) return 0;
    int32_t i = level < 0 ? 0 : level;
    // With targets {2, 3, 4}, level 1 reads 3, level 7 reads the last value 4 and level -1 reads
    // 2.
    return list[size_t(i) < list.size() ? size_t(i) : list.size() - 1];
}

std::string Challenge::getDescription() {
    if (type != ChallengeType::REACH_MILESTONE)
        description = Varosh::Localisation.GetLocalisedString(std::string(challenge_type::descriptionKey(type)));
    // The member keeps its "{0}" and only the returned copy is filled, so a later call at another
    // level shows the new target.
    return replaceTarget(description, getTaskAmount());
}

std::string replaceTarget(std::string text, int32_t value) {
    static constexpr std::string_view kSlot = "{0}";
    const std::string digits = std::to_string(value);
    for (size_t at = text.find(kSlot); at != std::string::npos; at = text.find(kSlot, at + digits.size()))
        text.replace(at, kSlot.size(), digits);
    return text;
}

const IntKey* runningTotalKey(ChallengeType type) {
    switch (type) {
    case ChallengeType::TOTAL_ALTITUDE: return &SavedKeys::TOTAL_ALTITUDE;
    case ChallengeType::TOTAL_BACKFLIPS: return &SavedKeys::TOTAL_BACKFLIPS;
    case ChallengeType::LATERAL_MOVEMENT: return &SavedKeys::LATERAL_MOVEMENT;
    case ChallengeType::LATERAL_MOVEMENT_UNDERWATER: return &SavedKeys::LATERAL_MOVEMENT_UNDERWATER;
    case ChallengeType::HIT_DRONES: return &SavedKeys::HIT_DRONES;
    case ChallengeType::PERFECT_DIVE: return &SavedKeys::PERFECT_DIVE;
    default: return nullptr;
    }
}

const IntKey& challengeLevelKey(ChallengeType type) {
    return SavedKeys::Challenge_[challenge_type::valid(type) ? size_t(type) : 0];
}
