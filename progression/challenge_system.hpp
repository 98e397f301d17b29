#pragma once
// ChallengeSystem: the running challenge. Placeholder until its owner writes it.
#include "engine/core/core.hpp"

class ChallengeSystem : public sd::Behaviour<ChallengeSystem> {
public:
    static inline sd::Ref<ChallengeSystem> instance;
    void awake() override;
    void init();
    void close();
    void onPopulateUI();
};
