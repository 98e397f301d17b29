#pragma once
// Button: calls its listeners, in the order they were added, when clicked. press() calls them
// from code whether or not the button is interactable (as a scripted invoke does); a pointer
// click only reaches an interactable, active button. Listeners removed during a press are not
// called afterwards.
#include "engine/ui/listener_list.hpp"
#include "engine/ui/selectable.hpp"

namespace sd {

class Button : public Selectable {
public:
    Button() = default;
    Button(const Button&) = default;
    std::unique_ptr<Component> clone() const override { return std::make_unique<Button>(*this); }

    ListenerId addListener(std::function<void()> listener) { return m_listeners.add(std::move(listener)); }
    bool removeListener(ListenerId id) { return m_listeners.remove(id); }
    void removeAllListeners() { m_listeners.clear(); }
    size_t listenerCount() const { return m_listeners.size(); }

    void press() { m_listeners.call("button"); }
    void click() override { press(); }

private:
    ListenerList<> m_listeners;
};

} // namespace sd
