/*
 * Keeps one owned object per device service in a single registry and lets callers swap each one.
 * Accessors hand out plain references into it, while the setters go through swapIn and give the
 * previous object back. TestPlatform builds on those setters: it parks the replaced services in
 * Saved and returns them in its destructor.
 */
#include "engine/platform/platform.hpp"

namespace sd {

namespace {
struct Registry {
    std::unique_ptr<Haptics> haptics = std::make_unique<RecordingHaptics>();
    std::unique_ptr<UrlOpener> urls = std::make_unique<RecordingUrlOpener>(true);
    std::unique_ptr<Reachability> reachability = std::make_unique<SystemReachability>();
    std::unique_ptr<WallClock> clock = std::make_unique<SystemClock>();
    std::unique_ptr<Locales> locales = std::make_unique<SystemLocales>();
};
// Built on the first call, so use during static initialisation does not depend on the order of
// source files. Only that construction is guarded against races; swapping a slot is not.
Registry& registry() {
    static Registry r;
    return r;
}
// Refusing null keeps each slot filled, which is why the accessors dereference without a check.
// After the swap, next holds the old service; if the caller drops it, references taken earlier
// dangle.
template <class T>
std::unique_ptr<T> swapIn(std::unique_ptr<T>& slot, std::unique_ptr<T> next) {
    if (!next) return nullptr;
    std::swap(slot, next);
    return next;
}
} // namespace

Haptics& Platform::haptics() { return *registry().haptics; }
UrlOpener& Platform::urlOpener() { return *registry().urls; }
Reachability& Platform::reachability() { return *registry().reachability; }
WallClock& Platform::clock() { return *registry().clock; }
Locales& Platform::locales() { return *registry().locales; }

std::unique_ptr<Haptics> Platform::setHaptics(std::unique_ptr<Haptics> h) { return swapIn(registry().haptics, std::move(h)); }
std::unique_ptr<UrlOpener> Platform::setUrlOpener(std::unique_ptr<UrlOpener> u) { return swapIn(registry().urls, std::move(u)); }
std::unique_ptr<Reachability> Platform::setReachability(std::unique_ptr<Reachability> r) {
    return swapIn(registry().reachability, std::move(r));
}
std::unique_ptr<WallClock> Platform::setClock(std::unique_ptr<WallClock> c) { return swapIn(registry().clock, std::move(c)); }
std::unique_ptr<Locales> Platform::setLocales(std::unique_ptr<Locales> l) { return swapIn(registry().locales, std::move(l)); }

// The setters' results are discarded, so the previous services are destroyed here and no reference
// to them may be kept across this call.
void Platform::installSystem(const Config& config) {
    if (config.headless) {
        setHaptics(std::make_unique<RecordingHaptics>());
        setUrlOpener(std::make_unique<RecordingUrlOpener>(true));
    } else {
        setHaptics(std::make_unique<ControllerHaptics>());
        setUrlOpener(std::make_unique<SystemUrlOpener>());
    }
    setReachability(std::make_unique<SystemReachability>(config.offline));
    setClock(std::make_unique<SystemClock>());
    setLocales(std::make_unique<SystemLocales>());
}

struct TestPlatform::Saved {
    std::unique_ptr<Haptics> haptics;
    std::unique_ptr<UrlOpener> urls;
    std::unique_ptr<Reachability> reachability;
    std::unique_ptr<WallClock> clock;
    std::unique_ptr<Locales> locales;
};

namespace {
// The caller names T, and Base is deduced from the setter. The reference is taken before ownership
// moves and stays valid while the registry holds the object.
template <class T, class Base>
T& installInto(std::unique_ptr<Base> (*set)(std::unique_ptr<Base>), std::unique_ptr<Base>& saved) {
    auto fresh = std::make_unique<T>();
    T& ref = *fresh;
    saved = set(std::move(fresh));
    return ref;
}
} // namespace

TestPlatform::TestPlatform()
    : m_saved(std::make_unique<Saved>()),
      haptics(installInto<RecordingHaptics>(&Platform::setHaptics, m_saved->haptics)),
      urls(installInto<RecordingUrlOpener>(&Platform::setUrlOpener, m_saved->urls)),
      reachability(installInto<SettableReachability>(&Platform::setReachability, m_saved->reachability)),
      clock(installInto<TestClock>(&Platform::setClock, m_saved->clock)),
      locales(installInto<FixedLocales>(&Platform::setLocales, m_saved->locales)) {}

// Each setter returns the test double, which is destroyed at once, so the public references end
// here. Nested instances must be destroyed in reverse order, or an outer set is restored too
// early.
TestPlatform::~TestPlatform() {
    Platform::setHaptics(std::move(m_saved->haptics));
    Platform::setUrlOpener(std::move(m_saved->urls));
    Platform::setReachability(std::move(m_saved->reachability));
    Platform::setClock(std::move(m_saved->clock));
    Platform::setLocales(std::move(m_saved->locales));
}

} // namespace sd
