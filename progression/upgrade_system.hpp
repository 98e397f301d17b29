#pragma once
// UpgradeSystem: the upgrade panel. Placeholder until its owner writes it: the live instance,
// the percent per level of each upgrade, and a refresh that does nothing yet.
#include "engine/core/core.hpp"

#include <array>
#include <cstdint>

class UpgradeSystem : public sd::Behaviour<UpgradeSystem> {
public:
    static inline sd::Ref<UpgradeSystem> instance;
    std::array<int32_t, 3> ratios{15, 3, 100}; // speed, time, earnings
    void awake() override;
    void UpdateInterface(bool start);
    std::array<int32_t, 3> getRatios() const { return ratios; }
};
