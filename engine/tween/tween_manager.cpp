/*
 * Runs tweens kept in reusable slots. add() fills a slot and returns a handle made of its index
 * and generation; step() advances the live ones, and begin() reads the start value and fixes the
 * end value once the delay is over. Values then go to the target until complete() or a kill
 * retires the slot. Callbacks, getters and setters may call back into the manager, so a retired
 * slot is cleared only when the outermost Scope closes, and the generation is checked again after
 * calling out.
 */
#include "engine/tween/tween_manager.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

#include <algorithm>
#include <exception>
#include <string>

namespace sd {

namespace {
// Frame durations are floats summed in doubles: without a little slack a 0.2 s tween at 60 fps
// could take a 13th frame.
constexpr double kTimeEpsilon = 1e-6;

// Stops an exception from a tween's callback, getter or setter here, so the loop that called it
// goes on to the other tweens.
template <class F>
void guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::error(std::string("tween ") + what + " failed: " + e.what());
    } catch (...) {
        Log::error(std::string("tween ") + what + " failed");
    }
}

Vec3 toVec3(const std::array<float, 4>& v) { return {v[0], v[1], v[2]}; }

// Axes outside the mask keep the target's current value, so one tween can drive x while something
// else moves y.
Vec3 withAxes(Vec3 current, const std::array<float, 4>& v, uint8_t axes) {
    if (axes & TweenProperty::kX) current.x = v[0];
    if (axes & TweenProperty::kY) current.y = v[1];
    if (axes & TweenProperty::kZ) current.z = v[2];
    return current;
}

// Tested once in add(), which lets read() and write() use the pointers and functions without a
// null test.
bool wellFormed(const TweenProperty& p) {
    switch (p.kind) {
    case TweenKind::Position:
    case TweenKind::LocalPosition:
    case TweenKind::RotationZ:
    case TweenKind::Scale: return p.object != nullptr;
    case TweenKind::Color:
    case TweenKind::Alpha: return p.tintable != nullptr;
    case TweenKind::Fill: return p.fillable != nullptr;
    case TweenKind::Float: return p.getter && p.setter;
    }
    return false;
}
} // namespace

TweenManager::TweenManager() {
    m_slots.resize(kReservedSlots);
    m_free.reserve(kReservedSlots);
    m_pendingRelease.reserve(kReservedSlots);
    // Highest first, so slots are taken in the order they would have been made.
    for (uint32_t i = kReservedSlots; i-- > 0;) m_free.push_back(i);
}

TweenManager* TweenManager::current() {
    Engine* engine = Engine::current();
    TweenManager* manager = engine ? engine->system<TweenManager>() : nullptr;
    if (!manager) Log::error("tween requested but the engine has no tween manager");
    return manager;
}

TweenManager::Scope::~Scope() {
    // An inner Scope leaves the queue alone, because a caller further up the stack may still be
    // working on a retired slot.
    if (--manager.m_depth == 0) manager.releasePending();
}

Tween TweenManager::add(TweenProperty property, std::array<float, 4> end, float duration) {
    // A target destroyed this frame is routine in game code, not a fault.
    if (!property.target || !property.target->alive()) return {};
    if (!wellFormed(property)) {
        Log::warn("tween ignored: its property has no object to animate");
        return {};
    }
    uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = uint32_t(m_slots.size());
        m_slots.emplace_back();
    }
    // A slot from the free list was reset to its defaults in releasePending(), so just the fields
    // that differ are set here.
    Slot& s = m_slots[index];
    s.used = true;
    // Serials only go up, which lets a running loop tell tweens made since it began from older
    // ones, even in a reused slot.
    s.serial = m_nextSerial++;
    s.duration = duration > 0 ? duration : 0; // also turns NaN into an instant tween
    s.target = property.target->objectId();
    s.property = std::move(property);
    s.value = end;
    ++m_active;
    return Tween(this, index, s.generation);
}

void TweenManager::step(float dt, float unscaledDt) {
    Scope scope(*this);
    const uint64_t limit = m_nextSerial; // tweens made during this step wait for the next one
    // Slots appended during the loop lie beyond this count; new tweens in reused slots below it
    // are caught by the serial test.
    const size_t count = m_slots.size();
    for (uint32_t i = 0; i < count; ++i) {
        const Slot& s = m_slots[i];
        if (!s.used || s.serial >= limit) continue;
        double t = s.unscaled ? unscaledDt : dt;
        // With a time scale of 0 a scaled tween stands still, its delay included, and so does an
        // instant one.
        if (t > 0) advance(i, t);
    }
}

bool TweenManager::targetAlive(const Slot& s) const { return ObjectRegistry::resolve(s.target) != nullptr; }

void TweenManager::advance(uint32_t index, double dt) {
    Slot& s = m_slots[index];
    const uint32_t gen = s.generation;
    if (!targetAlive(s)) {
        retire(index);
        return;
    }
    if (!s.started) {
        // With 0.010 s of delay left and a 0.016 s frame, delayLeft becomes -0.006 and the tween
        // starts with 0.006 s already elapsed.
        s.delayLeft -= dt;
        if (s.delayLeft > kTimeEpsilon) return;
        dt = std::max(0.0, -s.delayLeft); // the rest of the frame already counts for the tween
        s.delayLeft = 0;
        if (!begin(index)) return;
    }
    // Keeps a zero duration out of the divisions below. Such a tween writes its final value once
    // and completes, whatever its loop count.
    if (s.duration <= 0) {
        writeFinal(s);
        // The write may run a setter that kills this very tween; completing it again would retire
        // the slot twice.
        if (valid(s, gen)) complete(index);
        return;
    }
    s.elapsed += dt;
    if (s.elapsed + kTimeEpsilon >= s.duration) {
        // A long frame can pass several loops: at duration 0.2 and elapsed 0.5, passed is 2 and
        // 0.1 s is carried into the next loop. With loops set to 2 the tween would end here
        // instead.
        auto passed = int64_t((s.elapsed + kTimeEpsilon) / s.duration);
        if (s.loops >= 0 && s.loopsDone + passed >= s.loops) {
            writeFinal(s);
            if (valid(s, gen)) complete(index);
            return;
        }
        s.loopsDone += passed;
        // The slack can count a loop just before its end, which would leave a tiny negative
        // remainder; max() holds it at 0.
        s.elapsed = std::max(0.0, s.elapsed - double(passed) * s.duration);
    }
    bool backwards = s.loopType == LoopType::Yoyo && (s.loopsDone % 2) == 1;
    writeAt(s, s.elapsed / s.duration, backwards);
}

// Returns false when the tween ended on the way, in which case the caller must leave the slot
// alone.
bool TweenManager::begin(uint32_t index) {
    Slot& s = m_slots[index];
    const uint32_t gen = s.generation;
    read(s, s.from);
    if (!valid(s, gen)) return false; // a getter killed it
    // The end is stored as start plus turn, so it may lie outside one circle. From 350 to an
    // absolute 10, Shortest turns by 20 and ends at 370, while Beyond360 turns by -340 and ends at
    // 10.
    if (s.property.kind == TweenKind::RotationZ) {
        float from = s.from[0], v = s.value[0], turn;
        if (s.property.rotateMode == RotateMode::Shortest)
            turn = s.relative ? deltaAngle(0, v) : deltaAngle(from, v);
        else
            turn = s.relative ? v : v - from;
        s.to[0] = from + turn;
    } else {
        for (int k = 0; k < channels(s); ++k) s.to[k] = s.relative ? s.from[k] + s.value[k] : s.value[k];
    }
    // Set before the callback runs, so delay(), relative() and onStart() called from inside it no
    // longer change this tween.
    s.started = true;
    if (s.onStart) {
        // Moved out: the callback may replace the tween's own callbacks while it runs.
        auto callback = std::move(s.onStart);
        s.onStart = nullptr;
        guarded("start callback", callback);
        if (!valid(s, gen)) return false;
        // The callback may have destroyed the target, and the writes that follow would use the
        // property's pointer to it.
        if (!targetAlive(s)) {
            retire(index);
            return false;
        }
    }
    return true;
}

void TweenManager::finishNow(uint32_t index) {
    Slot& s = m_slots[index];
    const uint32_t gen = s.generation;
    if (!targetAlive(s)) {
        retire(index);
        return;
    }
    // A tween still in its delay begins first, so its start and end values are resolved and its
    // start callback runs before completion.
    if (!s.started) {
        s.delayLeft = 0;
        if (!begin(index)) return;
    }
    writeFinal(s);
    if (valid(s, gen)) complete(index);
}

void TweenManager::complete(uint32_t index) {
    Slot& s = m_slots[index];
    auto callback = std::move(s.onComplete);
    s.onComplete = nullptr;
    // Retired first, so a kill of its target from inside the callback cannot complete it twice.
    retire(index);
    // The final value is already written and the handle inactive by now, so the callback can start
    // a new tween on the same target.
    if (callback) guarded("completion callback", callback);
}

// The new generation makes existing handles stale at once. The slot's contents stay, since one of
// its own functions may be running, and it cannot be reused until releasePending() has cleared it.
// Callers hold a Scope, whose end empties the queue.
void TweenManager::retire(uint32_t index) {
    Slot& s = m_slots[index];
    s.used = false;
    ++s.generation;
    --m_active;
    m_pendingRelease.push_back(index);
}

void TweenManager::releasePending() {
    // Releasing drops captured state, whose destructors may call back into the manager.
    ++m_depth;
    // The raised depth keeps a Scope closed by such a destructor from entering this function
    // again; whatever it retires joins the queue and is taken by this loop.
    while (!m_pendingRelease.empty()) {
        uint32_t index = m_pendingRelease.back();
        m_pendingRelease.pop_back();
        Slot& s = m_slots[index];
        uint32_t gen = s.generation;
        s = Slot{};
        // The generation outlives the reset; starting again from the default would let an old
        // handle match a new tween.
        s.generation = gen;
        // Freed last, so a tween started by a destructor during the reset cannot take the slot
        // while it is being cleared.
        m_free.push_back(index);
    }
    --m_depth;
}

// Counts the tweens it ends, including those still in their delay. A null id ends none and returns
// 0.
int TweenManager::kill(ObjectId target, bool complete) {
    if (!target) return 0;
    Scope scope(*this);
    const uint64_t limit = m_nextSerial; // tweens a completion starts are not part of this kill
    const size_t count = m_slots.size();
    int killed = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const Slot& s = m_slots[i];
        if (!s.used || s.serial >= limit || !(s.target == target)) continue;
        ++killed;
        if (complete)
            finishNow(i);
        else
            retire(i);
    }
    return killed;
}

void TweenManager::killAll(bool complete) {
    Scope scope(*this);
    // As in kill(), tweens started by completion callbacks are left running.
    const uint64_t limit = m_nextSerial;
    const size_t count = m_slots.size();
    for (uint32_t i = 0; i < count; ++i) {
        const Slot& s = m_slots[i];
        if (!s.used || s.serial >= limit) continue;
        if (complete)
            finishNow(i);
        else
            retire(i);
    }
}

size_t TweenManager::countOn(ObjectId target) const {
    size_t n = 0;
    for (const Slot& s : m_slots)
        if (s.used && s.target == target) ++n;
    return n;
}

// Returns null for a handle whose tween is over, which is what turns the handle's calls into
// no-ops.
TweenManager::Slot* TweenManager::slotFor(const Tween& handle) {
    if (handle.m_index >= m_slots.size()) return nullptr;
    Slot& s = m_slots[handle.m_index];
    return valid(s, handle.m_generation) ? &s : nullptr;
}

int TweenManager::channels(const Slot& s) const {
    switch (s.property.kind) {
    case TweenKind::Position:
    case TweenKind::LocalPosition:
    case TweenKind::Scale: return 3;
    case TweenKind::Color: return 4;
    // Rotation, alpha, fill and float tweens use the first channel alone.
    default: return 1;
    }
}

void TweenManager::read(const Slot& s, std::array<float, 4>& out) const {
    const TweenProperty& p = s.property;
    auto put = [&out](Vec3 v) { out = {v.x, v.y, v.z, 0}; };
    switch (p.kind) {
    case TweenKind::Position: put(p.object->transform().position()); break;
    case TweenKind::LocalPosition: put(p.object->transform().localPosition()); break;
    case TweenKind::RotationZ: out = {p.object->transform().eulerZ(), 0, 0, 0}; break;
    case TweenKind::Scale: put(p.object->transform().localScale()); break;
    case TweenKind::Color: {
        Color c = p.tintable->color();
        out = {c.r, c.g, c.b, c.a};
        break;
    }
    case TweenKind::Alpha: out = {p.tintable->color().a, 0, 0, 0}; break;
    case TweenKind::Fill: out = {p.fillable->fillAmount(), 0, 0, 0}; break;
    case TweenKind::Float: {
        // A getter that throws leaves 0 as the start value.
        float v = 0;
        guarded("getter", [&] { v = p.getter(); });
        out = {v, 0, 0, 0};
        break;
    }
    }
}

void TweenManager::write(Slot& s, const std::array<float, 4>& v) {
    TweenProperty& p = s.property;
    switch (p.kind) {
    case TweenKind::Position: {
        Transform& t = p.object->transform();
        // With a full mask the current position need not be read back.
        t.setPosition(p.axes == TweenProperty::kXYZ ? toVec3(v) : withAxes(t.position(), v, p.axes));
        break;
    }
    case TweenKind::LocalPosition: {
        Transform& t = p.object->transform();
        t.setLocalPosition(p.axes == TweenProperty::kXYZ ? toVec3(v) : withAxes(t.localPosition(), v, p.axes));
        break;
    }
    case TweenKind::RotationZ: p.object->transform().setEulerZ(v[0]); break;
    case TweenKind::Scale: p.object->transform().setLocalScale(toVec3(v)); break;
    case TweenKind::Color: p.tintable->setColor({v[0], v[1], v[2], v[3]}); break;
    // Just the alpha is replaced, so a colour set by other code during the fade keeps its red,
    // green and blue.
    case TweenKind::Alpha: p.tintable->setColor(p.tintable->color().withAlpha(v[0])); break;
    case TweenKind::Fill: p.fillable->setFillAmount(v[0]); break;
    case TweenKind::Float: guarded("setter", [&] { p.setter(v[0]); }); break;
    }
}

void TweenManager::writeAt(Slot& s, double progress, bool backwards) {
    // Progress is turned round before easing, so the way back retraces the way out. At 0.75
    // backwards the curve is read at 0.25: OutQuad gives 0.4375, and a tween from 2 to 10 stands
    // at 5.5.
    float e = eased(s.ease, float(backwards ? 1.0 - progress : progress));
    std::array<float, 4> v{};
    for (int k = 0; k < channels(s); ++k) v[k] = s.from[k] + (s.to[k] - s.from[k]) * e;
    write(s, v);
}

void TweenManager::writeFinal(Slot& s) {
    // An even count of yo-yo loops ends back at the start.
    bool backAtStart = s.loopType == LoopType::Yoyo && s.loops > 0 && s.loops % 2 == 0;
    // An endless yo-yo has loops -1, so completing it by hand lands on the end value.
    write(s, backAtStart ? s.from : s.to);
}

// The handle.

Tween Tween::ease(Ease curve) const {
    if (auto* s = m_manager ? m_manager->slotFor(*this) : nullptr) s->ease = curve;
    return *this;
}

Tween Tween::delay(float seconds) const {
    // Once the tween has started its delay is spent, and a new one is ignored. A negative or NaN
    // delay becomes 0.
    if (auto* s = m_manager ? m_manager->slotFor(*this) : nullptr)
        if (!s->started) s->delayLeft = seconds > 0 ? seconds : 0;
    return *this;
}

Tween Tween::loops(int count, LoopType type) const {
    if (auto* s = m_manager ? m_manager->slotFor(*this) : nullptr) {
        // Any negative count is stored as -1, which advance() takes as endless, and 0 becomes 1.
        s->loops = count < 0 ? -1 : std::max(1, count);
        s->loopType = type;
    }
    return *this;
}

Tween Tween::relative(bool on) const {
    // The end value is resolved in begin(), so a change after that would have no effect and is not
    // stored.
    if (auto* s = m_manager ? m_manager->slotFor(*this) : nullptr)
        if (!s->started) s->relative = on;
    return *this;
}

Tween Tween::unscaled(bool on) const {
    if (auto* s = m_manager ? m_manager->slotFor(*this) : nullptr) s->unscaled = on;
    return *this;
}

Tween Tween::onStart(std::function<void()> callback) const {
    if (auto* s = m_manager ? m_manager->slotFor(*this) : nullptr)
        if (!s->started) s->onStart = std::move(callback);
    return *this;
}

Tween Tween::onComplete(std::function<void()> callback) const {
    // Accepted while the tween runs too; it replaces the earlier callback, so one completion
    // callback is kept.
    if (auto* s = m_manager ? m_manager->slotFor(*this) : nullptr) s->onComplete = std::move(callback);
    return *this;
}

void Tween::kill(bool complete) const {
    if (!m_manager || !m_manager->slotFor(*this)) return;
    // The slot is cleared when this Scope ends, or later if the call comes from inside a step or
    // another kill.
    TweenManager::Scope scope(*m_manager);
    if (complete)
        m_manager->finishNow(m_index);
    else
        m_manager->retire(m_index);
}

// Turns false as soon as the tween is retired, even inside its own completion callback.
bool Tween::active() const { return m_manager && m_manager->slotFor(*this) != nullptr; }

} // namespace sd
