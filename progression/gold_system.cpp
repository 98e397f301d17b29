/*
 * Keeps the gold balance in memory, in the store and on screen in step. awake loads it once, and
 * each changeGold then clamps, saves and shows it.
 */
#include "progression/gold_system.hpp"

#include "engine/ui/ui_text.hpp"
#include "progression/saved_keys.hpp"

#include <algorithm>
#include <limits>
#include <string>

void GoldSystem::awake() {
    if (instance && instance.get() != this) {
        object().destroy();
        return;
    }
    instance = this;
    goldAmount = SavedKeys::GoldAmount.get();
    if (goldAmount < 0) {
        // No play writes a negative balance: the store was damaged or edited.
        sd::Log::warn("wallet: stored GoldAmount " + std::to_string(goldAmount) + " is negative; reading it as 0");
        // Corrected in memory only; the store keeps the negative value until the next saveData.
        goldAmount = 0;
    }
    showGold();
}

void GoldSystem::changeGold(int32_t amount) {
    // Added in 64 bits, as the sum may not fit in 32. A balance of 50 changed by -80 ends at 0.
    int64_t sum = int64_t(goldAmount) + amount;
    goldAmount = int32_t(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
    saveData();
    showGold();
}

void GoldSystem::saveData() {
    SavedKeys::GoldAmount.set(goldAmount);
    SavedKeys::flush();
}

void GoldSystem::showGold() {
    if (auto* text = goldText.get()) text->setText(std::to_string(goldAmount));
}
