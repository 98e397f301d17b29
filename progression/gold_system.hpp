#pragma once
// GoldSystem: the wallet. Placeholder until its owner writes it.
#include "engine/core/core.hpp"

#include <cstdint>

class GoldSystem : public sd::Behaviour<GoldSystem> {
public:
    static inline sd::Ref<GoldSystem> instance;
    void awake() override;
    void changeGold(int32_t amount);
    int32_t getGold() const { return goldAmount; }
    int32_t goldAmount = 0;
};
