#include "progression/upgrade_system.hpp"

void UpgradeSystem::awake() {
    if (instance && instance.get() != this) {
        object().destroy();
        return;
    }
    instance = this;
}
void UpgradeSystem::UpdateInterface(bool) {}
