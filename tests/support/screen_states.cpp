/*
 * Builds a table of named screens, each with the harness options to boot with and a function that
 * plays the game to that screen and says whether it got there. openScreenState() looks after one
 * run: it sets the language, boots a harness, runs the function and hands the harness over still
 * standing on the screen. Most functions combine a seeded store with the shared helpers below,
 * which take shortcuts by writing the player's position, velocity and timer directly.
 */
#include "screen_states.hpp"

#include "app/autopilot.hpp"
#include "gameplay/player.hpp"
#include "gameplay/world/spawnable_object.hpp"
#include "progression/saved_keys.hpp"
#include "services/varosh.hpp"

#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/platform/wall_clock.hpp"


namespace {

// Waits are counted in frames, so 9 * kSecond steps 540 of them.
constexpr int kSecond = 60;

// Null when the scene has no Player, as in any scene that lacks one; callers that have not been
// through airborne() check it or rely on the play scene.
Player* player(PlayHarness& h) { return h.component<Player>(); }

// A returning player: a few plays behind them, a record, gold to spend.
std::function<void(sd::PrefsStore&)> returning(int gold, int plays = 4, std::function<void(sd::PrefsStore&)> more = {}) {
    return [gold, plays, more](sd::PrefsStore& s) {
        s.setInt(SavedKeys::GoldAmount.name, gold);
        s.setInt(SavedKeys::PLAY_COUNT.name, plays);
        // Rounds down to a multiple of five: 4 plays give 0, 6 give 5 and 12 give 10.
        s.setInt(SavedKeys::NUMBER_FOR_TIMESUP_STAMPS.name, (plays / 5) * 5);
        s.setFloat(SavedKeys::maxHeigthRecord.name, 129.0f);
        s.setInt(SavedKeys::CAN_SHOW_UPGRADE.name, 1);
        // Runs last, so a state can override any value set above.
        if (more) more(s);
    };
}

HarnessOptions game(std::function<void(sd::PrefsStore&)> seed, std::string ads = "fill", bool offline = false) {
    HarnessOptions o;
    o.scene = 1;
    o.seedStore = std::move(seed);
    o.ads = std::move(ads);
    o.offline = offline;
    return o;
}

// Returns true so that a reach function can return it directly or chain it with && before a tap.
bool steps(PlayHarness& h, int frames) {
    h.step(frames);
    return true;
}

// The autopilot plays until the craft has left the water and climbed a little.
bool airborne(PlayHarness& h, float above = 4) {
    installAutopilot(h.engine());
    Player* p = player(h);
    // Gives up after 1200 frames. The height is measured from the water line, not from zero.
    return p && h.stepUntil([&] { return p->outOutWater && p->altitude() > p->waterHeigth + above; }, 20 * kSecond);
}

// A play that runs out of time under water with some gold and height to show; the end screen
// settles and `then` runs. (The autopilot would collect the gold and close the popups.)
bool playedToTheEnd(PlayHarness& h, const std::function<bool(PlayHarness&)>& then = {}) {
    Player* p = player(h);
    if (!p) return false;
    h.step(9 * kSecond); // the banner comes in during the Ready state
    // A 20-frame press and its release start the play; canCount then has 120 frames to turn true
    // before the state is given up.
    h.hold({540, 1000});
    h.step(20);
    h.release();
    if (!h.stepUntil([&] { return p->canCount; }, 2 * kSecond)) return false;
    // Placed under water and at rest before the timer is cut, so the play does not end in
    // mid-flight.
    p->rb->setPosition({p->transform().position().x, -4});
    p->rb->setVelocity({});
    p->goldCollected = 230;
    p->maxHeigth = 57;
    // A tenth of a second is about six frames at 60 a second, well inside the 300 allowed for the
    // end.
    p->timerCurrent = 0.1f;
    if (!h.stepUntil([&] { return p->gameEnded; }, 5 * kSecond)) return false;
    h.step(kSecond);
    // Without a `then`, reaching the settled end screen is enough.
    return !then || then(h);
}

// A crash in the air, a few frames on: the impact has burst, the panel is on its way in.
bool crashed(PlayHarness& h) {
    if (!airborne(h)) return false;
    // No null check is needed, since airborne() returns true only when there is a player.
    player(h)->die();
    h.step(14);
    return true;
}

// The settle frames come on top of the two that tap() steps itself, and give the opened screen
// time to arrive.
bool tapped(PlayHarness& h, const char* name, int settle = 30) {
    if (!h.tap(name)) return false;
    h.step(settle);
    return true;
}

// Counts back from the test clock's default time, not the real one, so the stamp is the same on
// every run. kYearOne is the milliseconds from the start of year 1 to 1970. For 195 minutes,
// 11,700,000 is taken off; the int64_t cast keeps large minute counts from overflowing int.
std::string stampMinutesAgo(int minutes) {
    constexpr int64_t kYearOne = 62135596800000;
    return std::to_string(sd::TestClock::kDefaultUtcMillis + kYearOne - int64_t(minutes) * 60 * 1000);
}

std::vector<ScreenState> buildStates() {
    std::vector<ScreenState> s;
    HarnessOptions title;
    title.scene = 0;
    s.push_back({"title_first_start", title, [](PlayHarness& h) { return steps(h, 90); }, {}});
    HarnessOptions titleGold = title;
    // The copy keeps scene 0 from the options above and adds only the seeded store.
    titleGold.seedStore = returning(1250);
    s.push_back({"title_with_gold", titleGold, [](PlayHarness& h) { return steps(h, 90); }, {}});

    // The banner comes in a few seconds into the Ready state.
    // A returning player: the services have counted their plays, so the other game's card shows.
    s.push_back({"ready_with_cards", game(returning(600)),
                 [](PlayHarness& h) {
                     h.step(2);
                     for (int i = 0; i < 4; ++i) Varosh::Core.GetUseStats().RecordANewPlay();
                     // A missing container is not a failure: the card is skipped and the state
                     // still counts as reached.
                     if (sd::SceneObject* holder = h.find("AmbientContainer"))
                         Varosh::CrossPromotion.TryShowCrossPromotionAmbient(holder->transform());
                     return steps(h, 9 * kSecond);
                 },
                 {}});
    s.push_back({"flight_low", game(returning(0)), [](PlayHarness& h) { return airborne(h); }, {}});
    s.push_back({"flight_high", game(returning(0)),
                 [](PlayHarness& h) {
                     if (!airborne(h)) return false;
                     Player* p = player(h);
                     // 160 lies above the record of 129 that returning() stores.
                     p->rb->setPosition({p->transform().position().x, 160});
                     p->rb->setVelocity({2, 14});
                     h.step(20);
                     return true;
                 },
                 {}});
    // The record line and a drone right behind the timer and the altitude readouts.
    s.push_back({"world_under_hud", game(returning(0)),
                 [](PlayHarness& h) {
                     if (!airborne(h)) return false;
                     Player* p = player(h);
                     sd::Camera* cam = sd::Camera::main(h.engine());
                     if (!cam) return false;
                     float unit = 2 * cam->orthographicSize() / sd::kCanvasHeight; // world units per canvas pixel
                     // With an orthographic size of 9.6 and a canvas 1920 high, a pixel is 0.01
                     // units and the timer, at 1770, sits 8.1 above the centre. For a record of
                     // 129 the craft goes to 120.9, which brings the line up behind the timer when
                     // the view is centred on it.
                     float timerAbove = (1770 - sd::kCanvasHeight / 2) * unit;
                     p->rb->setPosition({p->transform().position().x, p->maxHeigthRecord - timerAbove});
                     p->rb->setVelocity({2, 3});
                     h.step(10);
                     // Read after the ten steps, because the drones are placed relative to where
                     // the camera is by then.
                     sd::Vec2 view = cam->viewCentre();
                     int drones = 0;
                     for (sd::Component* c : h.engine().scene()->orderedComponents()) {
                         auto* spawn = dynamic_cast<SpawnableObject*>(c);
                         // Takes the first two destructible objects in component order and leaves
                         // the others where they are.
                         if (!spawn || !spawn->isDestructible || drones == 2) continue;
                         float x = drones == 0 ? 540 : 250, y = drones == 0 ? 1770 : 1620;
                         // Turns canvas pixels into an offset from the view centre, 540, 960. At
                         // 0.01 units a pixel, the second drone at 250, 1620 lands 2.9 left and
                         // 6.6 up.
                         spawn->transform().setPosition({view.x + (x - 540) * unit, view.y + (y - 960) * unit, 0});
                         ++drones;
                     }
                     h.step(1);
                     // Fails when the scene holds fewer than two objects to move.
                     return drones == 2;
                 },
                 {}});
    s.push_back({"perfect_entry", game(returning(0)),
                 [](PlayHarness& h) {
                     installAutopilot(h.engine());
                     Player* p = player(h);
                     // The autopilot has 1200 frames for its first perfect dive; stopping 8 frames
                     // later keeps the effect of the entry fresh.
                     if (!h.stepUntil([&] { return p->totalPerfectDives > 0; }, 20 * kSecond)) return false;
                     h.step(8);
                     return true;
                 },
                 {}});
    s.push_back({"deep_dive", game(returning(0)),
                 [](PlayHarness& h) {
                     if (!airborne(h)) return false;
                     Player* p = player(h);
                     p->rb->setPosition({p->transform().position().x, -28});
                     p->rb->setVelocity({3, -6});
                     h.step(10);
                     return true;
                 },
                 {}});
    s.push_back({"crash", game(returning(0)), crashed, {}}); // the panel is still on its way in
    s.push_back({"end_x2", game(returning(0)), [](PlayHarness& h) { return playedToTheEnd(h); }, {"GameEndedScreen"}});
    // Differs from end_x2 only in this one stored count.
    s.push_back({"end_x3", game(returning(0, 4, [](sd::PrefsStore& st) {
                     st.setInt(SavedKeys::PLAYS_WITHOT_REWARDED.name, 50);
                 })),
                 [](PlayHarness& h) { return playedToTheEnd(h); },
                 {"GameEndedScreen"}});
    s.push_back({"end_no_video", game(returning(0), "none"), [](PlayHarness& h) { return playedToTheEnd(h); },
                 {"GameEndedScreen"}});
    // The mediated network loads its video in the Ready state, so the end screen can offer it.
    s.push_back({"video_overlay", game(returning(0), "mediate"),
                 [](PlayHarness& h) {
                     // The wait comes before the play, since the end screen needs the video to be
                     // ready by the time it appears.
                     if (!h.stepUntil([] { return Varosh::Ads.CanShowRewardAd("double_game_over"); }, 30 * kSecond))
                         return false;
                     return playedToTheEnd(h, [](PlayHarness& h) {
                         if (!h.tap("DoubleRestartButton")) return false;
                         h.step(kSecond);
                         // The tap alone proves little, so the overlay object itself must be there
                         // a second later.
                         return h.find("VaroshAd") != nullptr;
                     });
                 },
                 {"VaroshAd"}});
    s.push_back({"new_skin", game(returning(0, 10, [](sd::PrefsStore& st) {
                     st.setInt(SavedKeys::SHOW_NEW_SKIN.name, 2);
                 })),
                 [](PlayHarness& h) { return steps(h, kSecond); },
                 {"NewSkinsScreen"}});
    s.push_back({"skins", game(returning(0, 12)), [](PlayHarness& h) { return steps(h, 10) && tapped(h, "SkinsButton"); },
                 {"SkinsScreen"}});
    s.push_back({"offline_earnings", game(returning(200, 6, [](sd::PrefsStore& st) {
                     st.setString(SavedKeys::LAST_OPEN.name, stampMinutesAgo(195));
                 })),
                 [](PlayHarness& h) { return steps(h, kSecond); },
                 {"OfflineEarnings"}});
    // The rating prompt asks after a few recorded plays.
    s.push_back({"rating_prompt", game(returning(0)),
                 [](PlayHarness& h) {
                     h.step(10);
                     for (int i = 0; i < 5; ++i) Varosh::Core.GetUseStats().RecordANewPlay();
                     Varosh::Rating.TryShowRatingPopUp();
                     h.step(30);
                     // The request gives no answer used here, so the popup is looked for by name
                     // after 30 frames.
                     return h.find("VaroshPopup_rating") != nullptr;
                 },
                 {"VaroshPopup_rating"}});
    s.push_back({"settings", game(returning(0)), [](PlayHarness& h) { return steps(h, 10) && tapped(h, "SettingsButton"); },
                 {"SettingsPanel"}});
    // Booted offline, so the tap on the doubling button is expected to lead to the offline screen
    // instead of a video.
    s.push_back({"no_connection", game(returning(0), "fill", true),
                 [](PlayHarness& h) {
                     return playedToTheEnd(h, [](PlayHarness& h) { return tapped(h, "DoubleRestartButton"); });
                 },
                 {"OfflineScreen"}});
    s.push_back({"challenge_banner", game(returning(0)),
                 [](PlayHarness& h) {
                     // Held for 60 frames and let go, then left just 10 more.
                     h.hold({540, 1000});
                     h.step(kSecond);
                     h.release();
                     h.step(10);
                     return true;
                 },
                 {}});
    s.push_back({"challenge_pill", game(returning(0, 4, [](sd::PrefsStore& st) {
                     st.setInt(SavedKeys::REDEEEM_LAST_CHALLENGE.name, 1);
                 })),
                 [](PlayHarness& h) { return steps(h, kSecond); },
                 {}});
    return s;
}

} // namespace

const std::vector<ScreenState>& screenStates() {
    // Built on the first call and kept until the program ends, so the pointers findScreenState()
    // returns stay valid.
    static const std::vector<ScreenState> states = buildStates();
    return states;
}

// The name must match exactly; an unknown one gives null.
const ScreenState* findScreenState(const std::string& name) {
    for (const auto& s : screenStates())
        if (s.name == name) return &s;
    return nullptr;
}

const std::vector<std::string>& shippedLanguages() {
    static const std::vector<std::string> langs{"en", "fr", "es", "de", "pt-BR"};
    return langs;
}

std::unique_ptr<PlayHarness> openScreenState(const ScreenState& state, const std::string& lang, std::string& error) {
    // Works on a copy, so the shared table keeps its own language setting.
    HarnessOptions o = state.options;
    o.lang = lang;
    // This is a static that outlives each harness, so it has to be set again before the next one
    // boots.
    Player::newSession = true; // each state opens as the program's first scene
    auto h = std::make_unique<PlayHarness>(o);
    if (!state.reach(*h)) {
        // Written only on failure, when the harness is also destroyed; on success `error` keeps
        // what the caller had in it.
        error = "state " + state.name + " (" + lang + ") was not reached";
        return nullptr;
    }
    return h;
}

const std::vector<ScreenAspect>& screenAspects() {
    // Each size is portrait, whichever way its label reads: 19.5x9 is 540 by 1170, as 540 / 9 *
    // 19.5 = 1170, and 4x3 is 720 by 960.
    static const std::vector<ScreenAspect> aspects{{"9x16", 540, 960}, {"19.5x9", 540, 1170}, {"4x3", 720, 960}};
    return aspects;
}
