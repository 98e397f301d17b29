#pragma once
// Reachability: whether the internet can be reached. The system answer is "reachable" unless the
// run was started with --offline (or, in the browser, the browser says it is offline);
// SettableReachability is the tests' switch. Both may be asked from any thread.
#include <atomic>

namespace sd {

class Reachability {
public:
    virtual ~Reachability() = default;
    virtual bool internetReachable() const = 0;
};

// The device's own word: always yes on the desktop, navigator.onLine in the browser.
bool deviceOnline();

class SystemReachability final : public Reachability {
public:
    explicit SystemReachability(bool forcedOffline = false) : m_offline(forcedOffline) {}
    bool internetReachable() const override { return !m_offline && deviceOnline(); }
    void setForcedOffline(bool offline) { m_offline = offline; }

private:
    std::atomic<bool> m_offline;
};

class SettableReachability final : public Reachability {
public:
    explicit SettableReachability(bool reachable = true) : m_reachable(reachable) {}
    bool internetReachable() const override { return m_reachable; }
    void setReachable(bool reachable) { m_reachable = reachable; }

private:
    std::atomic<bool> m_reachable;
};

} // namespace sd
