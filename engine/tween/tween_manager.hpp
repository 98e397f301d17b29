#pragma once
// TweenManager: the engine system that runs every tween, in the frame's animate step (after
// routines, before late update). Rules it keeps:
// - a tween belongs to a target Object, held by id: a tween whose target is no longer alive
//   stops by itself before touching it, and never fires its completion;
// - several tweens may run on one target; kill(target) stops them all, and only a kill with
//   completion (or the natural end) fires completion; the last step writes the end value exactly;
// - a tween counts its delay and duration on its own clock: scaled tweens stand still, delay
//   included, while the time scale is 0; unscaled ones run on;
// - callbacks may kill any tween or start new ones: tweens made during a step first run on the
//   next frame, and a slot is reused only after the step that freed it;
// - slots are pooled, so a steady frame allocates nothing.
#include "engine/core/engine.hpp"
#include "engine/core/tintable.hpp"
#include "engine/tween/tween.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace sd {

enum class TweenKind { Position, LocalPosition, RotationZ, Scale, Color, Alpha, Fill, Float };

// What a tween animates. Built by the sd::tween functions; `target` must be the object that owns
// the property (the scene object of a transform, the component behind a Tintable or Fillable).
struct TweenProperty {
    static constexpr uint8_t kX = 1, kY = 2, kZ = 4, kXYZ = 7;

    TweenKind kind = TweenKind::Float;
    Object* target = nullptr;
    SceneObject* object = nullptr; // transform kinds
    Tintable* tintable = nullptr;  // Color, Alpha
    Fillable* fillable = nullptr;  // Fill
    uint8_t axes = kXYZ;           // position kinds: the axes that move
    RotateMode rotateMode = RotateMode::Shortest;
    std::function<float()> getter; // Float
    std::function<void(float)> setter;
};

class TweenManager : public EngineSystem {
public:
    TweenManager();

    // The manager of the current engine; null (with an error line) when it has none.
    static TweenManager* current();

    // end: up to four channels (x y z, r g b a, or one value), used as offsets when relative.
    Tween add(TweenProperty property, std::array<float, 4> end, float duration);

    void animate(Engine&, float dt, float unscaledDt) override { step(dt, unscaledDt); }
    void step(float dt, float unscaledDt);

    // Every tween on the target; returns how many were stopped.
    int kill(ObjectId target, bool complete = false);
    int kill(const Object& target, bool complete = false) { return kill(target.objectId(), complete); }
    void killAll(bool complete = false);

    size_t activeCount() const { return m_active; }
    size_t countOn(ObjectId target) const;
    bool isTweening(const Object& target) const { return countOn(target.objectId()) != 0; }

private:
    friend class Tween;

    struct Slot {
        uint32_t generation = 1;
        bool used = false;
        bool started = false;
        bool relative = false;
        bool unscaled = false;
        LoopType loopType = LoopType::Restart;
        Ease ease = kDefaultEase;
        int loops = 1;
        int64_t loopsDone = 0;
        uint64_t serial = 0;
        float duration = 0;
        double delayLeft = 0;
        double elapsed = 0;
        ObjectId target;
        TweenProperty property;
        std::array<float, 4> value{}, from{}, to{};
        std::function<void()> onStart, onComplete;
    };

    // Keeps slot storage untouched until the outermost call into the manager returns.
    struct Scope {
        explicit Scope(TweenManager& m) : manager(m) { ++manager.m_depth; }
        ~Scope();
        TweenManager& manager;
    };

    Slot* slotFor(const Tween& handle);
    bool valid(const Slot& s, uint32_t generation) const { return s.used && s.generation == generation; }
    bool targetAlive(const Slot& s) const;
    void advance(uint32_t index, double dt);
    bool begin(uint32_t index);      // false when the tween ended meanwhile
    void finishNow(uint32_t index);  // kill with completion
    void complete(uint32_t index);
    void retire(uint32_t index);
    void releasePending();

    int channels(const Slot& s) const;
    void read(const Slot& s, std::array<float, 4>& out) const;
    void write(Slot& s, const std::array<float, 4>& values);
    void writeAt(Slot& s, double progress, bool backwards);
    void writeFinal(Slot& s);

    // More tweens than a play runs at once: the pool and its lists are made once, up front.
    static constexpr uint32_t kReservedSlots = 64;

    // Stable addresses: a callback or setter that is running lives in a slot that never moves.
    std::deque<Slot> m_slots;
    std::vector<uint32_t> m_free;
    std::vector<uint32_t> m_pendingRelease;
    uint64_t m_nextSerial = 1;
    size_t m_active = 0;
    int m_depth = 0;
};

} // namespace sd
