#pragma once
// ChallengeType: the ten kinds of challenge. A kind's value name is also a preference key: the
// running total of a cumulative kind and, after "Challenge_", the kind's level. The tables below
// are indexed by the kind's value, so a new kind is added at the end of every one of them.
#include <array>
#include <cstdint>
#include <string_view>

enum class ChallengeType : int32_t {
    REACH = 0,
    SPEED = 1,
    TOTAL_ALTITUDE = 2,
    BACKFLIPS = 3,
    TOTAL_BACKFLIPS = 4,
    LATERAL_MOVEMENT = 5,
    LATERAL_MOVEMENT_UNDERWATER = 6,
    HIT_DRONES = 7,
    REACH_MILESTONE = 8,
    PERFECT_DIVE = 9,
};

inline constexpr int kChallengeTypeCount = 10;

namespace challenge_type {

inline constexpr std::array<std::string_view, kChallengeTypeCount> kNames{
    "REACH",           "SPEED",      "TOTAL_ALTITUDE",  "BACKFLIPS",       "TOTAL_BACKFLIPS",
    "LATERAL_MOVEMENT", "LATERAL_MOVEMENT_UNDERWATER", "HIT_DRONES", "REACH_MILESTONE", "PERFECT_DIVE"};

// Localisation keys of the descriptions. BACKFLIPS and TOTAL_ALTITUDE really are crossed (3 and 4);
// REACH_MILESTONE has none and keeps the record's own text.
inline constexpr std::array<std::string_view, kChallengeTypeCount> kDescriptionKeys{
    "ResultsScreen.Challenge1", "ResultsScreen.Challenge2", "ResultsScreen.Challenge4",
    "ResultsScreen.Challenge3", "ResultsScreen.Challenge5", "ResultsScreen.Challenge6",
    "ResultsScreen.Challenge7", "ResultsScreen.Challenge8", "",
    "ResultsScreen.Challenge9"};

inline constexpr bool valid(ChallengeType t) {
    return int32_t(t) >= 0 && int32_t(t) < kChallengeTypeCount;
}
inline constexpr std::string_view name(ChallengeType t) { return valid(t) ? kNames[size_t(t)] : "REACH"; }
inline constexpr std::string_view descriptionKey(ChallengeType t) {
    return valid(t) ? kDescriptionKeys[size_t(t)] : "";
}

// Kinds whose progress is a total kept in the store under the kind's name.
inline constexpr bool storesRunningTotal(ChallengeType t) {
    switch (t) {
    case ChallengeType::TOTAL_ALTITUDE:
    case ChallengeType::TOTAL_BACKFLIPS:
    case ChallengeType::LATERAL_MOVEMENT:
    case ChallengeType::LATERAL_MOVEMENT_UNDERWATER:
    case ChallengeType::HIT_DRONES:
    case ChallengeType::PERFECT_DIVE: return true;
    default: return false;
    }
}

// Kinds whose stored total the results and title panels show as progress.
inline constexpr bool showsStoredProgress(ChallengeType t) {
    switch (t) {
    case ChallengeType::TOTAL_ALTITUDE:
    case ChallengeType::TOTAL_BACKFLIPS:
    case ChallengeType::HIT_DRONES:
    case ChallengeType::PERFECT_DIVE: return true;
    default: return false;
    }
}

} // namespace challenge_type
