/*
 * Drives the scene from the craft's height: each update hands the player's position to applyMix,
 * which gets its volumes from mixAt, and to placeBackdrops. The sources and the water line that
 * the mix uses are stored once in start. App-events start-up runs apart from this, on waking and
 * on each resume.
 */
#include "presentation/game_controller.hpp"

#include "gameplay/player.hpp"
#include "services/app_events/app_events.hpp"
#include "services/app_events/game_analytics_sdk.hpp"

#include <cmath>
#include <string>

namespace {

// Whole units of height, bounded before the conversion so a wild height cannot overflow it.
int wholeUnits(float y, int low, int high) {
    float t = std::trunc(y);
    // The negated test also catches NaN, which fails every comparison, so it returns `low` and
    // never reaches the integer conversion.
    if (!(t > float(low))) return low;
    if (t > float(high)) return high;
    return int(t);
}

} // namespace

MusicMix GameController::mixAt(float y, float waterHeigth) {
    MusicMix mix;
    if (y < waterHeigth) {
        int k = wholeUnits(y, -20, 1 << 24);
        // At y = -16.4, k is -16 and u is 0.2, so music1 is 0 and music2 0.02. From -20 down
        // music1 holds at 0.2 and music2 at 0. music3 is left unset.
        float u = std::fabs(float(-20 - k) / 20.0f);
        mix.music1 = 0.2f - u;
        mix.music2 = u / 10.0f;
    } else if (y > 90) {
        // Between 90 and 110 music2 gives way to music3: at y = 100.7, k is 100 and v is 0.5, so
        // they play at 0.05 and 0.5.
        int k = wholeUnits(y, 90, 110);
        float v = float(110 - k) / 20.0f;
        mix.music2 = v / 10.0f;
        mix.music3 = 1.0f - v;
    } else {
        mix.music1 = 0.0f;
        mix.music2 = 0.1f;
        mix.music3 = 0.0f;
    }
    return mix;
}

void GameController::awake() { startAppEvents(); }

void GameController::start() {
    scene().engine().setTargetFrameRate(kTargetFrameRate);
    if (auto* sounds = SoundMananger::instance.get()) {
        for (int i = 1; i <= 3; ++i) {
            Sound* music = sounds->PlayLoop("Music" + std::to_string(i), 1);
            if (!music) continue;
            if (music->source) music->source->setVolume(0);
            musics[size_t(i - 1)] = *music;
        }
    } else {
        sd::Log::warn("game controller: no sound manager in the scene; the music stays silent");
    }
    GameAnalyticsSdk::initialize();
    // Read once: a water line that changes on the player later is not followed here.
    if (auto* p = player.get())
        if (auto* component = p->getComponent<Player>()) waterHeigth = component->waterHeigth;
}

void GameController::update() {
    auto* p = player.get();
    if (!p) return;
    sd::Vec3 craft = p->transform().position();
    applyMix(craft.y);
    placeBackdrops(craft);
}

void GameController::applyMix(float y) {
    MusicMix mix = mixAt(y, waterHeigth);
    auto set = [this](size_t slot, const std::optional<float>& volume) {
        if (!volume) return;
        if (auto* source = musics[slot].source.get()) source->setVolume(*volume);
    };
    set(0, mix.music1);
    set(1, mix.music2);
    set(2, mix.music3);
}

void GameController::placeBackdrops(sd::Vec3 craft) {
    if (auto* sky = skyBG.get()) {
        float z = sky->transform().position().z;
        // The sky moves at half the craft's rate: a craft at 0 puts it at 76.5, one at 100 at
        // 126.5.
        sky->transform().setPosition({craft.x, 0.5f * craft.y + 76.5f, z});
    }
    if (auto* sea = seaBG.get()) {
        float z = sea->transform().position().z;
        sea->transform().setPosition({craft.x, -15.0f, z});
    }
}

void GameController::onAppPause(bool paused) {
    if (!paused) startAppEvents();
}

void GameController::startAppEvents() {
    // Once initialised, a resume only reports the activation; after a failed start it tries init
    // again.
    if (AppEvents::isInitialized()) {
        AppEvents::activateApp();
        return;
    }
    AppEvents::init([] {
        if (AppEvents::isInitialized()) {
            sd::Log::info("app events: initialised");
            AppEvents::activateApp();
        } else {
            sd::Log::warn("app events: initialisation failed");
        }
    });
}
