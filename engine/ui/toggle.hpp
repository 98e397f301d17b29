#pragma once
// Toggle: an on/off switch. setIsOn notifies the listeners (with the new state) only when the
// state changes; setIsOnWithoutNotify never does. A click flips it. `graphic` is shown while on
// and `offGraphic` while off (either may be empty).
#include "engine/core/object.hpp"
#include "engine/ui/listener_list.hpp"
#include "engine/ui/selectable.hpp"

namespace sd {

class SceneObject;

class Toggle : public Selectable {
public:
    Toggle() = default;
    Toggle(const Toggle&) = default;
    std::unique_ptr<Component> clone() const override { return std::make_unique<Toggle>(*this); }

    bool isOn() const { return m_on; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    ListenerId addListener(std::function<void(bool)> listener) { return m_listeners.add(std::move(listener)); }
    bool removeListener(ListenerId id) { return m_listeners.remove(id); }
    void removeAllListeners() { m_listeners.clear(); }
    size_t listenerCount() const { return m_listeners.size(); }

    void click() override { setIsOn(!m_on); }
    void awake() override { showState(); }

    Ref<SceneObject> graphic;
    Ref<SceneObject> offGraphic;

private:
    void showState();
    bool m_on = true;
    ListenerList<bool> m_listeners;
};

} // namespace sd
