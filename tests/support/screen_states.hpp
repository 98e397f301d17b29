#pragma once
// The screen states a player meets, each as a way to bring a fresh headless program there: the
// store it starts from, the options it runs with and the steps that reach the state. The screen
// gallery draws them and the layout tests read their UI trees, so both look at the same states.
#include "play_harness.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ScreenState {
    std::string name;
    HarnessOptions options;          // scene, ads, connection, the stored progress
    std::function<bool(PlayHarness&)> reach; // false when the state could not be reached
    // Objects that are popups in this state: each covers the screen with a dim and an opaque card.
    std::vector<std::string> popups;
};

// Every listed state, in gallery order.
const std::vector<ScreenState>& screenStates();
const ScreenState* findScreenState(const std::string& name);

// The languages the game ships.
const std::vector<std::string>& shippedLanguages();

// A harness in `state` in `lang`; null (with a message in `error`) when the state was not reached.
std::unique_ptr<PlayHarness> openScreenState(const ScreenState& state, const std::string& lang, std::string& error);

// Output sizes the gallery and the layout tests run at: the window, a tall phone, a tablet.
struct ScreenAspect {
    std::string name;
    int width, height;
};
const std::vector<ScreenAspect>& screenAspects();
