#include "app/autopilot.hpp"

#include "gameplay/player.hpp"
#include "progression/gold_system.hpp"
#include "progression/saved_keys.hpp"
#include "progression/upgrade_system.hpp"

#include "engine/physics/rigidbody_2d.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_element.hpp"
#include "engine/ui/ui_raycast.hpp"
#include "engine/ui/ui_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

namespace autopilot {

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kMaxFlightFrames = 3000;
constexpr float kMinLaunch = 20, kMaxLaunch = 86;
constexpr float kBackflipValue = 60;
constexpr std::array<float, 4> kVerdictValue{1000, 300, 40, -1e6f}; // by Verdict
// Where the pointer rests while it turns the craft, tried in order until one is over no button.
constexpr std::array<sd::Vec2, 5> kHoldPoints{{{540, 1100}, {300, 1000}, {780, 1000}, {540, 640}, {200, 1300}}};
constexpr uint64_t kTapGap = 40;         // frames between presses of the same kind of button
constexpr uint64_t kCollectDelay = 120;  // frames spent looking at the end screen
constexpr uint64_t kStartDelay = 40;     // frames before pressing start on the title
constexpr uint64_t kPopupCheck = 10;     // frames between looks for a popup
constexpr uint64_t kShopStart = 20;      // frames before the pilot looks at the upgrade panel
constexpr std::array<const char*, 3> kGamePopupButtons{"NewSkinLater", "CollectButton", "OkButton"};
constexpr const char* kPopupPrefix = "VaroshPopup_";
constexpr const char* kAdPrefix = "VaroshAd";
constexpr const char* kAdClose = "VaroshAdClose";
// What the screen shows around the craft (the camera sits on it), in world units.
constexpr float kViewHalfWidth = 5.0f, kViewHalfHeight = 9.0f;
// How close an airplane may come to the craft's path: half its hull and half the craft, with room.
constexpr float kMissX = 3.6f, kMissY = 1.3f;
constexpr float kRecycleSpan = 40.0f; // an object 20 behind the craft comes back 20 ahead
constexpr float kAssumedPlaneSpeed = -3.75f;
constexpr float kLowestLaunch = 40.0f, kLaunchStep = 4.0f;
constexpr int kLaunchRethink = 6; // frames between fresh looks at the launch angle

bool shown(const sd::Ref<sd::SceneObject>& o) { return o && o->activeInHierarchy(); }

sd::Vec2 direction(float degrees) {
    float r = degrees * sd::kDegToRad;
    return {std::cos(r), std::sin(r)};
}

float dot(sd::Vec2 a, sd::Vec2 b) { return a.x * b.x + a.y * b.y; }

} // namespace

// ---- the rules ----

float entryDifference(float angle, float exitAngle) {
    float mirrored = sd::wrapAngle(360.0f - sd::wrapAngle(angle));
    return std::fabs(mirrored - exitAngle);
}

namespace {

// A verdict's tolerances at one height, worked out once for every candidate of a plan.
struct Tolerances {
    float deathLo, deathHi, perfect, ok, bad;
    Tolerances(float maxHeight, const Rules& r)
        : deathLo(r.deathMin - r.margin), deathHi(r.deathMax + r.margin),
          perfect(std::max(r.perfectInit * (std::max(r.heightScale - maxHeight, 1.0f) / r.heightScale), r.perfectEnd) -
                  r.margin),
          ok(std::max(r.okInit * (std::max(r.heightScale - maxHeight, 1.0f) / r.heightScale), r.okEnd) - r.margin),
          bad(r.bad - r.margin) {}
};

// `wrapped` in [0, 360), `d` its entry difference.
Verdict judge(float wrapped, float d, const Tolerances& t) {
    if (wrapped >= t.deathLo && wrapped <= t.deathHi) return Verdict::Crash;
    if (d <= t.perfect) return Verdict::Perfect;
    if (d <= t.ok) return Verdict::Acceptable;
    if (d <= t.bad) return Verdict::Bad;
    return Verdict::Crash;
}

// sd::wrapAngle's answer without a division over the turns a plan spans: below 2^26 every step
// of 360 off a float is exact, so the result is fmod's to the bit.
float wrapTurns(float deg) {
    if (!(deg >= 0.0f && deg < 360.0f * 64)) return sd::wrapAngle(deg);
    while (deg >= 360.0f) deg -= 360.0f;
    return deg;
}

} // namespace

Verdict verdictFor(float angle, float exitAngle, float maxHeight, const Rules& r) {
    float a = sd::wrapAngle(angle);
    return judge(a, entryDifference(a, exitAngle), Tolerances(maxHeight, r));
}

int framesToWater(float y, float vy, float waterLine, float gravity, float dt, int limit) {
    for (int j = 1; j <= limit; ++j) {
        vy -= gravity * dt;
        y += vy * dt;
        if (y <= waterLine) return j;
    }
    return limit;
}

FlightPlan planFlight(float angle, float exitAngle, float turned, int framesLeft, float step, float maxHeight,
                      const Rules& rules) {
    FlightPlan best;
    float bestScore = -std::numeric_limits<float>::infinity();
    const Tolerances tolerances(maxHeight, rules);
    for (int k = 0; k <= std::max(framesLeft, 0); ++k) {
        // verdictFor and entryDifference of the candidate, sharing one wrap.
        float w = wrapTurns(angle + step * float(k));
        float d = entryDifference(w, exitAngle);
        Verdict v = judge(w, d, tolerances);
        int backflips = int((2.0f * exitAngle + turned + step * float(k)) / 360.0f);
        float score = kVerdictValue[size_t(v)] + kBackflipValue * float(backflips) - 0.5f * d;
        if (score > bestScore) {
            bestScore = score;
            best = {k, v, backflips, d};
        }
    }
    return best;
}

float bestLaunchAngle(float alongHeading, float drift) {
    float a = std::atan2(alongHeading, drift) * sd::kRadToDeg;
    return std::clamp(a, kMinLaunch, kMaxLaunch);
}

bool stillAhead(float angle, float target, float step) {
    float ahead = sd::wrapAngle(target - angle);
    return ahead >= step * 0.5f && ahead < 320.0f;
}

Surfacing surfacing(float y, float vy, float angle, float target, float along, float drift, float step,
                    float waterLine, bool turn, int limit) {
    for (int j = 1; j <= limit; ++j) {
        y += vy * kDt; // the frame's physics step, with last frame's velocity
        if (y > waterLine) return {j, sd::wrapAngle(angle)};
        float r = angle * sd::kDegToRad; // the water branch sets it from the heading...
        vy = along * std::sin(r) + drift * std::cos(r);
        if (turn && stillAhead(angle, target, step)) angle += step; // ...then the touch turns it
    }
    return {limit, sd::wrapAngle(angle)};
}

// ---- the system ----

Autopilot& installAutopilot(sd::Engine& engine) {
    if (auto* existing = engine.system<Autopilot>()) return *existing;
    return *engine.addSystem<Autopilot>();
}

void Autopilot::sceneLoaded(sd::Engine&, sd::Scene&) {
    m_craft.reset();
    m_body.reset();
    m_canvas.reset();
    m_overlay.reset();
    m_water.reset();
    m_endScreen.reset();
    m_collect.reset();
    m_start.reset();
    m_sceneFrames = 0;
    m_inPlay = m_recorded = false;
    m_shopped = 0;
    m_endSeenAt = 0;
    m_held = false;
    m_tapStage = 0;
    m_lastTap = 0;
    m_haveLast = m_heldLast = m_inAir = m_leftWaterBefore = m_tapped = false;
    m_scheme = Scheme::Free;
    m_turned = m_maxHeight = 0;
    m_clock = 0;
    m_airplanes.clear();
    m_lookedForAirplanes = false;
    m_launchAge = 1000;
    m_shopDone = false;
    m_shopPresses = 0;
    std::fill(std::begin(m_freeTried), std::end(m_freeTried), false);
}

void Autopilot::endFrame(sd::Engine& engine) {
    sd::Scene* scene = engine.scene();
    if (!scene) return;
    ++m_sceneFrames;
    if (m_tapStage) return continueTap(engine);
    if (m_sceneFrames % kPopupCheck == 0 && dismissPopups(engine)) return;
    if (scene->buildIndex() == 0) {
        if (!m_start && m_sceneFrames % kPopupCheck == 0) m_start = engine.find("StartButton");
        if (m_sceneFrames > kStartDelay && m_sceneFrames - m_lastTap > kTapGap && shown(m_start))
            tapShown(engine, m_start.get());
        return;
    }
    if (!m_craft) {
        m_craft = engine.find("Player");
        m_body = m_craft ? m_craft->getComponent<sd::Rigidbody2D>() : nullptr;
        m_water = engine.find("WaterSurface");
        m_endScreen = engine.findIncludingInactive("GameEndedScreen");
        m_collect = engine.findIncludingInactive("RestartButton");
        if (m_water) m_waterLine = m_water->transform().position().y;
        if (Player* p = m_craft ? m_craft->getComponent<Player>() : nullptr)
            m_scheme = !p->autoWater ? Scheme::Free : p->autoSpin ? Scheme::AutoSpin : Scheme::Air;
    }
    recordPlay(engine);
    if (shown(m_endScreen)) {
        hold(engine, false);
        if (!m_endSeenAt) m_endSeenAt = m_sceneFrames;
        if (m_sceneFrames - m_endSeenAt > kCollectDelay && m_sceneFrames - m_lastTap > kTapGap && shown(m_collect))
            tapShown(engine, m_collect.get());
        return;
    }
    if (shop(engine)) return;
    Seen now;
    if (!see(engine, now)) return;
    fly(engine, now);
}

// Before its first touch of a play the pilot spends its gold as a player would: one press on each
// upgrade card the panel shows (a card it cannot afford does nothing, or offers a free video).
// Only free steering waits for that touch; in the other schemes the first leap comes by itself.
bool Autopilot::shop(sd::Engine& engine) {
    if (m_policy != Policy::EachOnce) return shopByPolicy(engine);
    static constexpr const char* kCards[] = {"UpgradeSPEED", "UpgradeEARNINGS", "UpgradeTIME"};
    if (m_scheme != Scheme::Free) return false;
    while (m_shopped < std::size(kCards)) {
        if (m_sceneFrames < kShopStart || m_sceneFrames - m_lastTap <= kTapGap) return true;
        sd::SceneObject* card = engine.find(kCards[m_shopped++]);
        if (card && tapShown(engine, card)) return true;
    }
    return false;
}

// A buying policy presses card after card while it picks one; a free offer (the video badge) is
// always taken, once a play.
bool Autopilot::shopByPolicy(sd::Engine& engine) {
    static constexpr const char* kCards[] = {"UpgradeSPEED", "UpgradeTIME", "UpgradeEARNINGS"}; // by upgrade
    constexpr int kMaxPresses = 30;
    if (m_shopDone) return false;
    if (m_sceneFrames < kShopStart || m_sceneFrames - m_lastTap <= kTapGap) return true;
    UpgradeSystem* upgrades = UpgradeSystem::instance.get();
    GoldSystem* wallet = GoldSystem::instance.get();
    if (!upgrades || !wallet || m_shopPresses >= kMaxPresses) {
        m_shopDone = true;
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        sd::SceneObject* card = engine.find(kCards[i]);
        sd::SceneObject* badge = card ? card->findDescendant("VideoBadge") : nullptr;
        if (!m_freeTried[i] && badge && badge->activeInHierarchy()) {
            m_freeTried[i] = true;
            ++m_shopPresses;
            if (tapShown(engine, card)) return true;
        }
    }
    int32_t levels[3], costs[3];
    const int32_t caps[3] = {upgrades->speedButtonCap, upgrades->timeButtonCap, upgrades->earningsButtonCap};
    for (int i = 0; i < 3; ++i) {
        levels[i] = SavedKeys::UPGRADE_LEVEL[size_t(i)].get();
        costs[i] = levels[i] >= caps[i] ? 0 : upgrades->getUpgradeCost(i, levels[i]);
    }
    int pick = nextPurchase(m_policy, levels, costs, wallet->getGold());
    sd::SceneObject* card = pick >= 0 ? engine.find(kCards[pick]) : nullptr;
    ++m_shopPresses;
    if (card && tapShown(engine, card)) return true;
    m_shopDone = true;
    return false;
}

bool Autopilot::see(sd::Engine&, Seen& out) {
    sd::SceneObject* craft = m_craft.get();
    if (!craft) return false;
    out.position = craft->transform().position().xy();
    out.angle = craft->transform().eulerZ();
    sd::Rigidbody2D* body = m_body.get();
    out.velocity = body ? body->velocity() : sd::Vec2{};
    return true;
}

// ---- flying ----

void Autopilot::fly(sd::Engine& engine, const Seen& now) {
    m_clock += kDt;
    if (!m_lookedForAirplanes) {
        m_lookedForAirplanes = true;
        for (sd::Component* c : engine.scene()->orderedComponents())
            if (c->object().name() == "airplane" &&
                std::none_of(m_airplanes.begin(), m_airplanes.end(),
                             [&](const Sighting& s) { return s.plane == &c->object(); }))
                m_airplanes.push_back({&c->object()});
    }
    watchAirplanes(now);
    learn(now);
    bool inAir = now.position.y > m_waterLine;
    if (inAir && !m_inAir) {
        // Just out of the water: the angle it left at is the one before this frame's turn.
        m_exitAngle = m_leftWaterBefore ? m_last.angle : m_rules.firstExitAngle;
        m_leftWaterBefore = true;
        m_turned = m_haveLast ? std::fabs(sd::deltaAngle(m_last.angle, now.angle)) : 0.0f;
        beginFlight();
    } else if (inAir && m_haveLast) {
        m_turned += std::fabs(sd::deltaAngle(m_last.angle, now.angle));
    }
    if (!inAir) m_tapped = false;
    bool want = false;
    if (inAir) want = m_scheme == Scheme::AutoSpin ? spinFrame(now) : airFrame(now);
    else if (m_scheme == Scheme::Free) want = waterFrame(now); // the other schemes do not steer there
    hold(engine, want);
    m_last = now;
    m_haveLast = true;
    m_heldLast = want;
    m_inAir = inAir;
}

void Autopilot::learn(const Seen& now) {
    m_maxHeight = std::max(m_maxHeight, now.position.y);
    if (!m_haveLast) return;
    float turn = sd::deltaAngle(m_last.angle, now.angle);
    bool bothInAir = m_inAir && now.position.y > m_waterLine && m_last.position.y > m_waterLine;
    // Auto-spin turns while nothing is held (and speeds up after good taps); the others while held.
    bool turnedByItself = m_scheme == Scheme::AutoSpin && !m_heldLast && bothInAir;
    bool turnedByTouch = m_scheme != Scheme::AutoSpin && m_heldLast;
    if ((turnedByItself || turnedByTouch) && turn > 1 && turn < 20) m_step = turn;
    if (bothInAir) {
        float g = -(now.velocity.y - m_last.velocity.y) / kDt;
        if (g > 5 && g < 15) m_gravity = g;
    }
}

bool Autopilot::airFrame(const Seen& now) {
    // The entry frame judges before it turns: turning can go on until the frame before it.
    int left = framesToWater(now.position.y, now.velocity.y, m_waterLine, m_gravity, kDt, kMaxFlightFrames);
    float apex = now.velocity.y > 0 ? now.position.y + now.velocity.y * now.velocity.y / (2.0f * m_gravity)
                                    : now.position.y;
    float judgedAt = std::max(m_maxHeight, apex);
    FlightPlan plan = planFlight(now.angle + m_flightError, m_exitAngle, m_turned, left - 1, m_step, judgedAt, m_rules);
    if (m_skill.plain()) return plan.holdFrames > 0;
    return withFaults(plan);
}

// ---- the simulated player ----

void Autopilot::setPlayer(const Skill& skill, Policy policy, uint64_t seed) {
    m_skill = skill;
    m_policy = policy;
    m_random = PilotRandom(seed);
}

void Autopilot::beginFlight() {
    if (m_skill.plain()) return;
    double sign = m_random.uniform() < 0.5 ? -1 : 1;
    m_flightError = float(sign * (0.5 + m_random.uniform())) * m_skill.angleErrorDeg;
    m_hesitateLeft = m_random.uniform() < double(m_skill.hesitation) ? m_skill.hesitationFrames : 0;
    m_drawnLag = m_random.upTo(2 * m_skill.reactionFrames);
    m_lag = -1;
    m_letGo = false;
}

// The plan as a person carries it out: late to start now and then, letting go early by its usual
// delay and then late or early by the delay it really has; once it has let go it stays off.
bool Autopilot::withFaults(const FlightPlan& plan) {
    if (m_hesitateLeft > 0) {
        --m_hesitateLeft;
        return false;
    }
    if (m_letGo) return false;
    if (m_lag < 0) {
        if (plan.holdFrames > m_skill.reactionFrames) return true;
        if (!m_heldLast) {
            m_letGo = true;
            return false;
        }
        m_lag = m_drawnLag;
    }
    if (m_lag-- > 0) return true;
    m_letGo = true;
    return false;
}

// The craft spins by itself: the tap goes down in the frame after which no more turning is
// wanted, and stays down until the water (a tap outside the game's window is judged later).
bool Autopilot::spinFrame(const Seen& now) {
    if (m_tapped || airFrame(now)) return m_tapped;
    m_tapped = true;
    return true;
}

bool Autopilot::waterFrame(const Seen& now) {
    // Under water the velocity is set along the heading the craft had before this frame's turn.
    float heading = m_haveLast ? m_last.angle : now.angle;
    float along = dot(now.velocity, direction(heading));
    float drift = dot(now.velocity, direction(heading + 90));
    float target = along > 0.5f ? launchAngle(now, along, drift) : 60.0f;
    if (!stillAhead(now.angle, target, m_step)) return false;
    // Turning up now is right when the nose gets round before the craft surfaces; otherwise it
    // keeps its heading and dives deeper first, as long as that heading still goes down.
    Surfacing up = surfacing(now.position.y, now.velocity.y, now.angle, target, along, drift, m_step, m_waterLine,
                             true, kMaxFlightFrames);
    if (std::fabs(sd::deltaAngle(up.exitAngle, target)) < m_step) return true;
    float r = now.angle * sd::kDegToRad;
    bool sinking = along * std::sin(r) + drift * std::cos(r) < 0;
    return !sinking;
}

// ---- airplanes ----

void Autopilot::watchAirplanes(const Seen& now) {
    for (Sighting& s : m_airplanes) {
        sd::SceneObject* plane = s.plane.get();
        if (!plane) continue;
        sd::Vec2 at = plane->transform().position().xy();
        bool inView = std::fabs(at.x - now.position.x) < kViewHalfWidth && std::fabs(at.y - now.position.y) < kViewHalfHeight;
        if (!inView) continue;
        double dt = m_clock - s.time;
        // Two looks a moment apart give its drift; a jump means it came round again.
        if (s.seen && dt > 0.1 && std::fabs(at.x - s.at.x) < 10) {
            s.speed = float((at.x - s.at.x) / dt);
            s.hasSpeed = true;
        }
        if (!s.seen || dt > 0.1) {
            s.at = at;
            s.time = m_clock;
        }
        s.seen = true;
    }
}

// The highest-leaping heading whose flight misses every airplane the pilot has seen.
float Autopilot::launchAngle(const Seen& now, float along, float drift) {
    float best = bestLaunchAngle(along, drift);
    if (++m_launchAge < kLaunchRethink && m_launchTarget > 0) return m_launchTarget;
    m_launchAge = 0;
    m_launchTarget = best;
    float lowestBand = std::numeric_limits<float>::max();
    for (const Sighting& s : m_airplanes)
        if (s.seen && s.plane) lowestBand = std::min(lowestBand, s.at.y - kMissY);
    float reach = std::sqrt(along * along + drift * drift);
    if (m_waterLine + reach * reach / (2.0f * m_gravity) < lowestBand) return best; // no leap gets that high
    for (float target = best; target >= kLowestLaunch; target -= kLaunchStep) {
        if (!leapHits(now, target, along, drift, lowestBand)) {
            m_launchTarget = target;
            return target;
        }
    }
    return best; // no way round: leap as high as it can
}

bool Autopilot::leapHits(const Seen& now, float target, float along, float drift, float apexFloor) const {
    // Under water, as the turn toward the target would go.
    float x = now.position.x, y = now.position.y, angle = now.angle;
    sd::Vec2 v = now.velocity;
    int frame = 0;
    for (; frame < kMaxFlightFrames && y <= m_waterLine; ++frame) {
        x += v.x * kDt;
        y += v.y * kDt;
        if (y > m_waterLine) break;
        v = direction(angle) * along + direction(angle + 90) * drift;
        if (stillAhead(angle, target, m_step)) angle += m_step;
    }
    if (m_waterLine + v.y * v.y / (2.0f * m_gravity) < apexFloor) return false;
    // Then the ballistic flight, against where each airplane will be.
    for (int k = 0; k < kMaxFlightFrames && y > m_waterLine; ++k, ++frame) {
        v.y -= m_gravity * kDt;
        x += v.x * kDt;
        y += v.y * kDt;
        if (y < apexFloor) continue;
        double t = m_clock + double(frame) * kDt;
        for (const Sighting& s : m_airplanes) {
            if (!s.seen || !s.plane || std::fabs(y - s.at.y) > kMissY) continue;
            float px = s.at.x + (s.hasSpeed ? s.speed : kAssumedPlaneSpeed) * float(t - s.time);
            while (px < x - kRecycleSpan * 0.5f) px += kRecycleSpan;
            if (std::fabs(px - x) < kMissX) return true;
        }
    }
    return false;
}

// ---- the pointer ----

void Autopilot::hold(sd::Engine& engine, bool on) {
    sd::Input& input = engine.input();
    if (!on) {
        if (m_held) input.pointerUp(m_pointer);
        m_held = false;
        return;
    }
    if (m_held && !sd::UIRaycast::isPointerOverUI(engine, m_pointer)) return;
    for (sd::Vec2 point : kHoldPoints) {
        if (sd::UIRaycast::isPointerOverUI(engine, point)) continue;
        m_pointer = point;
        if (m_held) input.pointerMove(point);
        else input.pointerDown(point);
        m_held = true;
        return;
    }
}

bool Autopilot::tapShown(sd::Engine& engine, sd::SceneObject* target) {
    if (!target || !target->activeInHierarchy()) return false;
    auto rect = sd::uiScreenRect(*target);
    if (!rect) return false;
    hold(engine, false);
    m_pointer = rect->centre();
    engine.input().pointerDown(m_pointer);
    m_tapStage = 1;
    m_lastTap = m_sceneFrames;
    return true;
}

void Autopilot::continueTap(sd::Engine& engine) {
    engine.input().pointerUp(m_pointer);
    m_tapStage = 0;
}

bool Autopilot::dismissPopups(sd::Engine& engine) {
    if (m_sceneFrames - m_lastTap <= kTapGap) return false;
    // The services put their popups and ad overlays on the level's canvas (or their own): the
    // quieter choice, or the close cross.
    if (!m_canvas) m_canvas = engine.findWithTag("Canvas");
    if (!m_overlay) m_overlay = engine.find("VaroshOverlay");
    for (sd::SceneObject* root : {m_canvas.get(), m_overlay.get()}) {
        if (!root) continue;
        for (sd::SceneObject* child : root->children()) {
            if (!child->alive() || !child->activeInHierarchy()) continue;
            const std::string& name = child->name();
            if (name.rfind(kPopupPrefix, 0) == 0) {
                std::string id = name.substr(std::string_view(kPopupPrefix).size());
                sd::SceneObject* choice = child->findDescendant(id + "_secondary");
                if (!choice) choice = child->findDescendant(id + "_primary");
                if (tapShown(engine, choice)) return true;
            } else if (name.rfind(kAdPrefix, 0) == 0) {
                if (tapShown(engine, child->findDescendant(kAdClose))) return true;
            }
        }
    }
    if (engine.scene()->buildIndex() == 0) return false;
    for (const char* name : kGamePopupButtons)
        if (sd::SceneObject* o = engine.find(name)) return tapShown(engine, o);
    return false;
}

// ---- reports ----

void Autopilot::recordPlay(sd::Engine&) {
    Player* p = m_craft ? m_craft->getComponent<Player>() : nullptr;
    if (!p) return;
    if (!m_inPlay) {
        m_inPlay = true;
        m_perfectsAtStart = p->totalPerfectDives;
    }
    if (m_recorded || !p->gameEnded) return;
    m_recorded = true;
    PlayRecord r;
    r.height = p->maxHeigth;
    r.backflips = p->currentSpins;
    r.entries = p->currentDives;
    r.perfects = p->totalPerfectDives - m_perfectsAtStart;
    r.crashed = p->dieText && p->dieText->activeSelf();
    bool lastDive = p->lastDive && p->lastDive->object().activeSelf();
    r.graded = r.entries - (lastDive && !r.crashed ? 1 : 0);
    r.frames = int(m_sceneFrames);
    m_plays.push_back(r);
}

} // namespace autopilot
