#pragma once
// Platform: the one registry of the device services (haptics, URL opener, reachability, wall
// clock, locales). Game and engine code reach them through the static accessors. Until a program
// installs the system set, the registry holds quiet stand-ins: recording haptics and URL opener,
// a reachable network, the system clock and locales. Install before any thread starts using them.
// TestPlatform puts recording doubles in place for one test and restores the previous set after.
#include "engine/platform/haptics.hpp"
#include "engine/platform/locale.hpp"
#include "engine/platform/reachability.hpp"
#include "engine/platform/url_opener.hpp"
#include "engine/platform/wall_clock.hpp"

#include <memory>

namespace sd {

class Platform {
public:
    static Haptics& haptics();
    static UrlOpener& urlOpener();
    static Reachability& reachability();
    static WallClock& clock();
    static Locales& locales();

    // Each returns the service it replaced; null leaves the current one in place.
    static std::unique_ptr<Haptics> setHaptics(std::unique_ptr<Haptics> haptics);
    static std::unique_ptr<UrlOpener> setUrlOpener(std::unique_ptr<UrlOpener> opener);
    static std::unique_ptr<Reachability> setReachability(std::unique_ptr<Reachability> reachability);
    static std::unique_ptr<WallClock> setClock(std::unique_ptr<WallClock> clock);
    static std::unique_ptr<Locales> setLocales(std::unique_ptr<Locales> locales);

    struct Config {
        bool headless = true; // no controller rumble, URLs only logged
        bool offline = false; // --offline
    };
    // The program's services: the real ones, with the headless exceptions above.
    static void installSystem(const Config& config);
};

class TestPlatform {
    struct Saved;
    std::unique_ptr<Saved> m_saved; // first: the members below are installed through it

public:
    TestPlatform();
    ~TestPlatform();
    TestPlatform(const TestPlatform&) = delete;
    TestPlatform& operator=(const TestPlatform&) = delete;

    RecordingHaptics& haptics;
    RecordingUrlOpener& urls;
    SettableReachability& reachability;
    TestClock& clock;
    FixedLocales& locales;
};

} // namespace sd
