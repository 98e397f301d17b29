#include "progression/gold_system.hpp"

void GoldSystem::awake() {
    if (instance && instance.get() != this) {
        object().destroy();
        return;
    }
    instance = this;
}
void GoldSystem::changeGold(int32_t amount) { goldAmount = amount + goldAmount < 0 ? 0 : goldAmount + amount; }
