#pragma once
// TitleScreen: the title's start-up. When it wakes it hides the start button's image (same
// colour, opacity 0) and starts the app-events SDK; the button fades in over 1 s when the SDK
// completes an initialisation. When the SDK is already running (the title woke again in the same
// run) the button is shown at once, so the player is never left without a visible way on. At its
// first frame it makes the stored challenge current and fills the challenge panel. Each resume
// reports the app's activation again.
#include "engine/core/core.hpp"

#include <string>

class TitleScreen : public sd::Behaviour<TitleScreen> {
public:
    static constexpr float kFadeInSeconds = 1.0f;

    sd::Ref<sd::SceneObject> startButton; // carries a UI image

    // The game's name in the player's language; the product's own where the language has none.
    static std::string gameName();

    void awake() override;
    void start() override;
    void onAppPause(bool paused) override;

private:
    void startAppEvents();
    void setButtonOpacity(float alpha);
    void fadeButtonIn();
};
