/*
 * Hides the start button in awake() and shows it once the app events are ready: with a fade when
 * the initialisation calls back, or at once when they were initialised earlier. Coming back from a
 * pause takes the same path again. Separately, start() fills the challenge panel, creating a new
 * challenge only if the saved first press is set.
 */
#include "presentation/title_screen.hpp"

#include "progression/challenge_system.hpp"
#include "progression/saved_keys.hpp"
#include "services/app_events/app_events.hpp"
#include "services/varosh.hpp"

#include "engine/tween/tweens.hpp"
#include "engine/ui/ui_image.hpp"

namespace {
sd::UIImage* imageOf(const sd::Ref<sd::SceneObject>& object) {
    auto* o = object.get();
    // A missing object or image gives null, and the callers then leave the button alone.
    return o ? o->getComponent<sd::UIImage>() : nullptr;
}
} // namespace

std::string TitleScreen::gameName() {
    std::string name = Varosh::Localisation.GetLocalisedString("Generic.GameName");
    return name == LocalisationAccess::kKeyNotFound ? "Splashdown" : name;
}

void TitleScreen::awake() {
    setButtonOpacity(0);
    startAppEvents();
}

void TitleScreen::start() {
    auto* challenges = ChallengeSystem::instance.get();
    if (!challenges) {
        sd::Log::warn("title: no challenge system in the scene; no challenge panel");
        return;
    }
    if (SavedKeys::startPressed.get() != 0) challenges->createNewChallange();
    if (challenges->currentChallenge) challenges->onPopulateUI();
}

void TitleScreen::onAppPause(bool paused) {
    if (!paused) startAppEvents();
}

void TitleScreen::startAppEvents() {
    if (AppEvents::isInitialized()) {
        AppEvents::activateApp();
        // Only an initialisation fades the button in; one that happened earlier in this run
        // would leave it invisible for good.
        auto* tweens = scene().engine().system<sd::TweenManager>();
        // A running fade may still be at opacity 0, so a tween in progress is left to finish.
        if (auto* image = imageOf(startButton); image && image->color().a == 0 && !(tweens && tweens->isTweening(*image)))
            setButtonOpacity(1);
        return;
    }
    // The callback may run after this screen is gone, so it checks a Ref before fading;
    // activateApp() runs either way.
    sd::Ref<TitleScreen> self = this;
    AppEvents::init([self] {
        AppEvents::activateApp();
        if (auto* title = self.get()) title->fadeButtonIn();
    });
}

void TitleScreen::setButtonOpacity(float alpha) {
    if (auto* image = imageOf(startButton)) image->setColor(image->color().withAlpha(alpha));
}

void TitleScreen::fadeButtonIn() {
    if (auto* image = imageOf(startButton)) sd::tween::fade(*image, 1.0f, kFadeInSeconds);
}
