#pragma once
// OfflineEarningsScreen: the popup offering gold earned while away. Placeholder until its owner
// writes it.
#include "engine/core/core.hpp"

#include <cstdint>

class OfflineEarningsScreen : public sd::Behaviour<OfflineEarningsScreen> {
public:
    int64_t secondsElapsed = 0;
    int32_t earnedMoney = 0;
};
