/*
 * Turns the language names the system reports into a short list of uniform tags. SystemLocales
 * copies SDL's list into raw strings, which preferred() passes one by one through normaliseLocale,
 * dropping unusable and repeated results. Nothing is cached, so each call asks the source again.
 */
#include "engine/platform/locale.hpp"

#include "engine/core/log.hpp"

#include <SDL.h>

#include <algorithm>

namespace sd {

namespace {
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAlnum(char c) { return isAlpha(c) || (c >= '0' && c <= '9'); }
} // namespace

std::string normaliseLocale(std::string_view name) {
    // npos is the largest size_t, so min() picks the earlier marker, or keeps the whole name when
    // neither occurs.
    name = name.substr(0, std::min(name.find('.'), name.find('@')));
    size_t sep = name.find_first_of("_-");
    std::string_view language = name.substr(0, sep);
    std::string_view region = sep == std::string_view::npos ? std::string_view{} : name.substr(sep + 1);
    if (language.size() < 2 || language.size() > 3 || !std::all_of(language.begin(), language.end(), isAlpha))
        return {}; // "C", "POSIX", garbage
    std::string out;
    for (char c : language) out += char(c | 0x20);
    // An unfit region is dropped but the language stays: "zh_Hant_TW" gives the region "Hant_TW",
    // whose '_' is not alphanumeric, so the result is "zh".
    if (!region.empty() && region.size() <= 8 && std::all_of(region.begin(), region.end(), isAlnum)) {
        out += '-';
        for (char c : region) out += (c >= 'a' && c <= 'z') ? char(c & ~0x20) : c;
    }
    return out;
}

std::vector<std::string> Locales::preferred() const {
    std::vector<std::string> out;
    for (const auto& raw : systemNames()) {
        std::string tag = normaliseLocale(raw);
        // Compared after the clean-up, so "en_GB.UTF-8" and "en-GB" become one entry at the
        // earlier position.
        if (!tag.empty() && std::find(out.begin(), out.end(), tag) == out.end()) out.push_back(std::move(tag));
    }
    if (out.empty()) {
        Log::info("locale: the system names no language; using " + std::string(kFallback));
        out.emplace_back(kFallback);
    }
    return out;
}

std::vector<std::string> SystemLocales::systemNames() const {
    std::vector<std::string> names;
    SDL_Locale* list = SDL_GetPreferredLocales();
    if (!list) return names;
    // The array ends at an entry whose language is null.
    for (const SDL_Locale* l = list; l->language; ++l) {
        std::string name = l->language;
        if (l->country) name += std::string("_") + l->country;
        names.push_back(std::move(name));
    }
    SDL_free(list);
    return names;
}

} // namespace sd
