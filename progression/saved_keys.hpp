#pragma once
// SavedKeys: the one table of every key the game keeps in the preferences store, with its type
// and the default a read returns when the key is missing. Every read and write of the game goes
// through these entries, so a key is spelled once. Sections are kept by the concern that writes
// the key; add a key to your own section only.
#include "engine/platform/prefs_store.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct IntKey {
    std::string_view name;
    int32_t def;
    int32_t get() const { return sd::Prefs::getInt(name, def); }
    void set(int32_t value) const { sd::Prefs::setInt(name, value); }
};

struct FloatKey {
    std::string_view name;
    float def;
    float get() const { return sd::Prefs::getFloat(name, def); }
    void set(float value) const { sd::Prefs::setFloat(name, value); }
};

struct StringKey {
    std::string_view name;
    std::string_view def;
    std::string get() const { return sd::Prefs::getString(name, def); }
    void set(std::string_view value) const { sd::Prefs::setString(name, value); }
};

namespace SavedKeys {

inline bool flush() { return sd::Prefs::flush(); }
// Every write made while one lives reaches the disk in the one flush at its end: a move of value
// (gold and what it bought) is stored whole or not at all.
struct Transaction {
    sd::PrefsStore::Transaction held{sd::Prefs::store()};
};
// The whole store, every key of this table included (the developer's reset switch).
inline void deleteAll() { sd::Prefs::deleteAll(); }

// ---- wallet ----
inline constexpr IntKey GoldAmount{"GoldAmount", 0};

// ---- play (start-up, record, stamp card, rewards) ----
inline constexpr FloatKey maxHeigthRecord{"maxHeigthRecord", 20.0f};
inline constexpr IntKey PLAY_COUNT{"PLAY_COUNT", 0};
inline constexpr IntKey DEATH_PLAY_COUNT{"DEATH_PLAY_COUNT", 0};
inline constexpr IntKey REVIEW_SHOWN{"REVIEW_SHOWN", 0};
inline constexpr IntKey NUMBER_FOR_TIMESUP_STAMPS{"NUMBER_FOR_TIMESUP_STAMPS", 0};
inline constexpr IntKey PLAYS_WITHOT_REWARDED{"PLAYS_WITHOT_REWARDED", 0};

// ---- upgrades ----
inline constexpr std::array<IntKey, 3> UPGRADE_LEVEL{
    IntKey{"UPGRADE_LEVEL_0", 0}, IntKey{"UPGRADE_LEVEL_1", 0}, IntKey{"UPGRADE_LEVEL_2", 0}};
inline constexpr std::array<IntKey, 3> STARTS_WITHOUT_ENOUGH_GOLD{
    IntKey{"STARTS_WITHOUT_ENOUGH_GOLD_0", 0}, IntKey{"STARTS_WITHOUT_ENOUGH_GOLD_1", 0},
    IntKey{"STARTS_WITHOUT_ENOUGH_GOLD_2", 0}};
inline constexpr std::array<IntKey, 3> STARTS_WITH_ENOUGH_GOLD{
    IntKey{"STARTS_WITH_ENOUGH_GOLD_0", 0}, IntKey{"STARTS_WITH_ENOUGH_GOLD_1", 0},
    IntKey{"STARTS_WITH_ENOUGH_GOLD_2", 0}};
inline constexpr IntKey CAN_SHOW_UPGRADE{"CAN_SHOW_UPGRADE", 0};

// ---- challenges ----
inline constexpr IntKey Current_Challenge{"Current_Challenge", 0};
inline constexpr IntKey REDEEEM_LAST_CHALLENGE{"REDEEEM_LAST_CHALLENGE", 0};
// Running totals, named after their challenge kinds.
inline constexpr IntKey TOTAL_ALTITUDE{"TOTAL_ALTITUDE", 0};
inline constexpr IntKey TOTAL_BACKFLIPS{"TOTAL_BACKFLIPS", 0};
inline constexpr IntKey LATERAL_MOVEMENT{"LATERAL_MOVEMENT", 0};
inline constexpr IntKey LATERAL_MOVEMENT_UNDERWATER{"LATERAL_MOVEMENT_UNDERWATER", 0};
inline constexpr IntKey HIT_DRONES{"HIT_DRONES", 0};
inline constexpr IntKey PERFECT_DIVE{"PERFECT_DIVE", 0};
// Level of each challenge kind (claims so far), indexed by the ChallengeType value.
inline constexpr std::array<IntKey, 10> Challenge_{
    IntKey{"Challenge_REACH", 0},           IntKey{"Challenge_SPEED", 0},
    IntKey{"Challenge_TOTAL_ALTITUDE", 0},  IntKey{"Challenge_BACKFLIPS", 0},
    IntKey{"Challenge_TOTAL_BACKFLIPS", 0}, IntKey{"Challenge_LATERAL_MOVEMENT", 0},
    IntKey{"Challenge_LATERAL_MOVEMENT_UNDERWATER", 0}, IntKey{"Challenge_HIT_DRONES", 0},
    IntKey{"Challenge_REACH_MILESTONE", 0}, IntKey{"Challenge_PERFECT_DIVE", 0}};

// ---- skins ----
inline constexpr IntKey SELECTED_SKIN{"SELECTED_SKIN", 0};
inline constexpr IntKey SHOW_NEW_SKIN{"SHOW_NEW_SKIN", 0};

// ---- offline earnings ----
inline constexpr StringKey LAST_OPEN{"LAST_OPEN", "0"};

// ---- device settings ----
inline constexpr IntKey AUDIO_TOGGLE{"AUDIO_TOGGLE", 1};
inline constexpr IntKey VIBRATIONS_TOGGLE{"VIBRATIONS_TOGGLE", 1};

// ---- title ----
inline constexpr IntKey startPressed{"startPressed", 0};

} // namespace SavedKeys
