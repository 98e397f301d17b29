#pragma once
// Challenge: one record of the challenge rotation, set up by the level. Its kind's stored level
// picks the target and the reward from the two lists, so a kind gets harder and pays more each
// time it comes back. The lists are read at a level clamped into range, so a short reward list
// or a level set from outside never reads past an end (an empty list reads as 0).
#include "progression/challenge_type.hpp"

#include <cstdint>
#include <string>
#include <vector>

class Challenge {
public:
    ChallengeType type = ChallengeType::REACH;
    int32_t order = 0;
    std::string description; // the localised text once built; REACH_MILESTONE keeps its own
    std::vector<int32_t> taskAmount;
    std::vector<int32_t> taskReward;
    int32_t currentAmount = 0;
    bool cleared = false;
    int32_t level = 0;

    bool isCompleted() const { return currentAmount >= getTaskAmount(); }
    int32_t getTaskAmount() const { return at(taskAmount); }
    int32_t getTaskReward() const { return at(taskReward); }
    int32_t getTotalTasks() const { return int32_t(taskAmount.size()); }
    // Localises the description (all kinds but REACH_MILESTONE) and puts the target in "{0}".
    std::string getDescription();
    bool isAcomulativeTask() const { return challenge_type::showsStoredProgress(type); }

    int32_t getCurrentAmount() const { return currentAmount; }
    void setCurrentAmount(int32_t amount) { currentAmount = amount; }
    ChallengeType getChallengeType() const { return type; }
    void setLevel(int32_t value) { level = value; }

private:
    int32_t at(const std::vector<int32_t>& list) const;
};

// Every "{0}" of `text` replaced by `value` in plain decimal digits.
std::string replaceTarget(std::string text, int32_t value);

struct IntKey;
// The store key of a kind's running total (the kind's own name), or null for kinds without one.
const IntKey* runningTotalKey(ChallengeType type);
// The store key of a kind's level ("Challenge_" and the kind's name).
const IntKey& challengeLevelKey(ChallengeType type);
