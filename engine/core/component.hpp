#pragma once
// Component: a behaviour attached to a scene object. The engine calls its hooks:
//   awake()     once, when the object is first active (at creation, or its first activation)
//   start()     once, before its first update (its "first frame"), in execution order
//   update()    every frame while enabled and active; lateUpdate() after all other frame work
//   onDestroy() at the end of the frame in which it (or its object) was destroyed
//   onAppPause(paused) when the app goes to the background or comes back
// Routines and timed invocations belong to the component and die with it.
// Game components derive from Behaviour<T>, which makes them copyable for template copies.
#include "engine/core/contact.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sd {

class SceneObject;
class Transform;
class Scene;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    ~Component() override;

    SceneObject& object() const { return *m_object; }
    Transform& transform() const;
    Scene& scene() const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Lower runs first (awake, start, update, late update). Set it before the component is added.
    int executionOrder() const { return m_executionOrder; }
    void setExecutionOrder(int order) { m_executionOrder = order; }

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onAppPause(bool /*paused*/) {}
    virtual void onCollisionEnter(const ContactReport&) {}
    virtual void onTriggerEnter(const ContactReport&) {}

    // A copy of this component for a template copy; null when the type cannot be copied.
    virtual std::unique_ptr<Component> clone() const { return nullptr; }

    using RoutineId = uint64_t;
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();
    size_t runningRoutines() const { return m_routines.size(); }

    // Timed invocation by name: runs `action` after `delay` scaled seconds unless cancelled.
    void invoke(std::string name, float delay, std::function<void()> action);
    void cancelInvoke(const std::string& name);
    void cancelAllInvokes() { m_invokes.clear(); }
    bool isInvoking(const std::string& name) const;

    template <class T> T* getComponent() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;

    bool awoken() const { return m_awoken; }
    bool started() const { return m_started; }

private:
    friend class SceneObject;
    friend class Scene;
    friend class Engine;

    void tickRoutines(double scaledTime, double unscaledTime, uint64_t frame);
    void tickInvokes(double scaledTime);
    void markForDestroy() { markDestroyed(); }

    struct RunningRoutine {
        RoutineId id;
        Routine routine;
    };
    struct Invocation {
        std::string name;
        double at;
        std::function<void()> action;
    };

    SceneObject* m_object = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false;
    // The type has an update / late update of its own: the frame calls no empty one.
    bool m_ownUpdate = true, m_ownLateUpdate = true;
    int m_executionOrder = 0;
    uint64_t m_sequence = 0;
    std::vector<RunningRoutine> m_routines;
    std::vector<Invocation> m_invokes;
    RoutineId m_nextRoutineId = 1;
};

// Base of the game's components: gives them a copy for template copies.
template <class Derived>
class Behaviour : public Component {
public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

} // namespace sd
