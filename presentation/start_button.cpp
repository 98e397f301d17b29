/*
 * Wires the button to restart(), which uses a saved flag to tell the first press from later ones.
 */
#include "presentation/start_button.hpp"

#include "presentation/sound_mananger.hpp"
#include "progression/saved_keys.hpp"
#include "services/app_events/app_events.hpp"

#include "engine/ui/button.hpp"

void StartButton::start() {
    if (auto* button = startButton.get()) button->addListener([this] { restart(); });
    else sd::Log::warn("title: the start button has no button to listen to");
}

void StartButton::restart() {
    if (SavedKeys::startPressed.get() == 0) {
        // TitleScreen::start() also reads this flag and creates a new challenge once it is
        // non-zero.
        SavedKeys::startPressed.set(1);
        AppEvents::logAppEvent("startPressed");
    }
    if (auto* sounds = SoundMananger::instance.get()) sounds->Play("ButtonPress", 1);
    sd::SceneManager::loadScene(kGameScene);
}
