/*
 * Switches a component on and off and runs its timed work: routines that advance tick by tick, and
 * named actions that fire after a delay. Both wait in lists on the component until tickRoutines()
 * and tickInvokes() are called with the current time. Either tick can run code that ends the
 * component, so each checks alive() afterwards and stops at once.
 */
#include "engine/core/component.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

#include <algorithm>
#include <exception>

namespace sd {

// A copy starts fresh: no object yet, not woken, no routines or invocations.
Component::Component(const Component& other)
    : Object(other), m_enabled(other.m_enabled), m_ownUpdate(other.m_ownUpdate), m_ownLateUpdate(other.m_ownLateUpdate),
      m_executionOrder(other.m_executionOrder) {}

Component::~Component() = default;

Transform& Component::transform() const { return m_object->transform(); }
Scene& Component::scene() const { return m_object->scene(); }

void Component::setEnabled(bool on) {
    if (m_enabled == on) return;
    m_enabled = on;
    // Without an object, before waking or in an inactive hierarchy, only the flag changes and no
    // callback runs here.
    if (!m_object || !m_awoken || !m_object->activeInHierarchy() || !alive()) return;
    // m_enabledCalled keeps the callbacks paired. It changes before the call, so an onEnable()
    // that disables the component again still gets its onDisable().
    if (on && !m_enabledCalled) {
        m_enabledCalled = true;
        onEnable();
    } else if (!on && m_enabledCalled) {
        m_enabledCalled = false;
        onDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return alive() && m_enabled && m_object && m_object->activeInHierarchy();
}

Component::RoutineId Component::startRoutine(Routine routine) {
    if (routine.done()) return 0;
    RoutineId id = m_nextRoutineId++;
    m_routines.push_back({id, std::move(routine)});
    return id;
}

void Component::stopRoutine(RoutineId id) {
    // Emptied but not erased, so the indices of a tickRoutines() pass under way still hold.
    for (auto& r : m_routines)
        if (r.id == id) r.routine.reset(); // removed at the next tick
}

void Component::stopAllRoutines() {
    for (auto& r : m_routines) r.routine.reset();
}

void Component::tickRoutines(double scaledTime, double unscaledTime, uint64_t frame) {
    // Routines started during this pass (a routine starting the next one) wait for the next frame.
    size_t count = m_routines.size();
    for (size_t i = 0; i < count && i < m_routines.size(); ++i) {
        m_routines[i].routine.tick(scaledTime, unscaledTime, frame);
        if (!alive()) return;
    }
    std::erase_if(m_routines, [](const RunningRoutine& r) { return r.routine.done(); });
}

void Component::invoke(std::string name, float delay, std::function<void()> action) {
    m_invokes.push_back({std::move(name), Time::time() + delay, std::move(action)});
}

void Component::cancelInvoke(const std::string& name) {
    // Names need not be unique: every pending invocation with this name goes.
    std::erase_if(m_invokes, [&](const Invocation& i) { return i.name == name; });
}

bool Component::isInvoking(const std::string& name) const {
    return std::any_of(m_invokes.begin(), m_invokes.end(), [&](const Invocation& i) { return i.name == name; });
}

void Component::tickInvokes(double scaledTime) {
    for (size_t i = 0; i < m_invokes.size();) {
        // The margin absorbs rounding: an action due at 2.0 fires at 1.9999995.
        if (scaledTime + 1e-6 >= m_invokes[i].at) {
            // Taken out of the list before it runs, because the action may itself call invoke()
            // and reallocate m_invokes. The next entry slides into slot i, so i stays.
            auto action = std::move(m_invokes[i].action);
            m_invokes.erase(m_invokes.begin() + long(i));
            try {
                if (action) action();
            } catch (const std::exception& e) {
                Log::error(std::string("timed invocation failed: ") + e.what());
            }
            if (!alive()) return;
        } else {
            ++i;
        }
    }
}

} // namespace sd
