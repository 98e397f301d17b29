#include "progression/challenge_system.hpp"

void ChallengeSystem::awake() {
    if (instance && instance.get() != this) {
        object().destroy();
        return;
    }
    instance = this;
}
void ChallengeSystem::init() {}
void ChallengeSystem::close() {}
void ChallengeSystem::onPopulateUI() {}
