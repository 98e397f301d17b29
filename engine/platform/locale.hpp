#pragma once
// Locales: the user's preferred languages, most preferred first, as "ll" or "ll-CC" ("pt-BR",
// "fr"). The list is never empty: when the system names no language (or only "C"/"POSIX"), it is
// just "en". SystemLocales asks SDL_GetPreferredLocales; FixedLocales is the tests' stand-in and
// goes through the same clean-up, so "fr_CA.UTF-8" reads as "fr-CA" in both.
#include <string>
#include <string_view>
#include <vector>

namespace sd {

class Locales {
public:
    static constexpr std::string_view kFallback = "en";
    virtual ~Locales() = default;
    std::vector<std::string> preferred() const;

protected:
    // Raw names as the system gives them ("en_GB", "pt-BR", "de_DE.UTF-8").
    virtual std::vector<std::string> systemNames() const = 0;
};

// "fr_CA.UTF-8@euro" -> "fr-CA", "EN" -> "en"; empty for names that are no language.
std::string normaliseLocale(std::string_view name);

class SystemLocales final : public Locales {
protected:
    std::vector<std::string> systemNames() const override;
};

class FixedLocales final : public Locales {
public:
    explicit FixedLocales(std::vector<std::string> names = {std::string(kFallback)}) : m_names(std::move(names)) {}
    void set(std::vector<std::string> names) { m_names = std::move(names); }

protected:
    std::vector<std::string> systemNames() const override { return m_names; }

private:
    std::vector<std::string> m_names;
};

} // namespace sd
