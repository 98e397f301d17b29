// The preferred locales: cleaned-up names, and "en" when the system names none.
#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "support/scoped_env.hpp"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

using namespace sd;

namespace {
using List = std::vector<std::string>;

// The locale variables for one test; SDL's locale hint is reset from the restored ones.
struct EnvScope : ScopedEnv {
    ~EnvScope() {
        // This body runs before the base class's destructor, so the variables are put back here
        // first: SDL_ResetHint takes the hint's value from the environment.
        restore();
        SDL_ResetHint(SDL_HINT_PREFERRED_LOCALES);
    }
};
} // namespace

// Encoding and modifier are cut, the underscore becomes a hyphen and letter case is evened out
// before repeats are looked for: "fr_CA.UTF-8" and "fr-CA" both give "fr-CA", so one is kept.
TEST(PlatformLocale, NamesAreCleanedUpAndRepeatsDropped) {
    const struct { List raw; List tags; } cases[] = {
        {{"pt_BR", "fr"}, {"pt-BR", "fr"}},
        {{"fr_CA.UTF-8", "fr-CA", "de_DE@euro"}, {"fr-CA", "de-DE"}},
        {{"EN_us", "es-419"}, {"en-US", "es-419"}},
        {{"C", "sv"}, {"sv"}},
    };
    for (const auto& c : cases) EXPECT_EQ(FixedLocales(c.raw).preferred(), c.tags) << c.raw.front();
}

TEST(PlatformLocale, NoLanguageNamedFallsBackToEnglish) {
    // The warning comes once for a list, not once for a name: "POSIX" and "C.UTF-8" together still
    // log a single line.
    const List cases[] = {{}, {"C"}, {"POSIX", "C.UTF-8"}, {"", "1234"}};
    for (const auto& raw : cases) {
        LogCapture log;
        EXPECT_EQ(FixedLocales(raw).preferred(), List{"en"});
        EXPECT_EQ(log.count("names no language"), 1);
    }
}

TEST(PlatformLocale, SystemLocalesComeFromSdl) {
    EnvScope env;
    SDL_SetHint(SDL_HINT_PREFERRED_LOCALES, "de_AT,fr");
    EXPECT_EQ(SystemLocales().preferred(), (List{"de-AT", "fr"}));
}

TEST(PlatformLocale, SystemThatNamesNoneGivesEnglish) {
    EnvScope env;
    SDL_ResetHint(SDL_HINT_PREFERRED_LOCALES);
    env.set("SDL_PREFERRED_LOCALES", nullptr);
    env.set("LC_ALL", nullptr);
    env.set("LC_MESSAGES", nullptr);
    env.set("LANGUAGE", nullptr);
    // With the hint and the other variables out of the way, "C" is what remains, and it names no
    // language.
    env.set("LANG", "C");
    EXPECT_EQ(SystemLocales().preferred(), List{"en"});
}
