#pragma once
// GoldSystem: the wallet, one balance of gold that never goes below 0, stored under "GoldAmount"
// and shown as plain digits in `goldText`. Every gain and expense goes through changeGold, which
// stores and flushes at once (inside a SavedKeys::Transaction, with the rest of the move at its
// end); a sum beyond the 32-bit range stays at the largest balance. One live instance per scene:
// a second one destroys its own object. A scene load makes a new wallet that reads the stored
// balance again; nothing is carried in memory across scenes.
#include "engine/core/core.hpp"

#include <cstdint>

namespace sd { class UIText; }

class GoldSystem : public sd::Behaviour<GoldSystem> {
public:
    static inline sd::Ref<GoldSystem> instance;

    sd::Ref<sd::UIText> goldText;
    int32_t goldAmount = 0;

    void awake() override;

    // Adds a signed amount, clamps at 0, stores, flushes and refreshes the text.
    void changeGold(int32_t amount);
    int32_t getGold() const { return goldAmount; }
    // Writes the balance and flushes the store.
    void saveData();

private:
    void showGold();
};
