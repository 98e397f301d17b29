/*
 * Chooses a language code, loads that language's JSON file into memory and answers text lookups
 * from it. The constructor lists the files, matches the requested or system locales against them,
 * and tries English if the chosen file fails to load. Texts and language change together, and only
 * after a successful parse, so a failed load leaves the earlier state alone.
 */
#include "services/localisation/language_service.hpp"

#include "engine/core/log.hpp"

#include "engine/platform/platform.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    // The unsigned char parameter matters: std::tolower() is undefined for negative values other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// "fr_CA.UTF-8@euro" -> "fr-ca"
std::string normalised(std::string code) {
    code = code.substr(0, code.find_first_of(".@"));
    std::replace(code.begin(), code.end(), '_', '-');
    return lower(code);
}

std::string baseOf(const std::string& code) { return code.substr(0, code.find('-')); }

} // namespace

LanguageService::LanguageService(const ServiceContext& ctx)
    : m_langDir((fs::path(ctx.assetsDir) / "lang").string()) {
    auto available = availableLanguages(m_langDir);
    std::string wanted = ctx.options.lang;
    std::string code;
    if (!wanted.empty()) {
        code = pickLanguage({wanted}, available);
        // Another region of the requested language passes quietly: "fr-CA" served by "fr" has the
        // base "fr" on both sides. The warning is for a fallback to a different language.
        if (normalised(code) != normalised(wanted) && baseOf(normalised(code)) != baseOf(normalised(wanted)))
            sd::Log::warn("no language file for --lang " + wanted + "; using English");
    } else {
        code = pickLanguage(systemLocales(), available);
    }
    if (load(code)) return;
    if (code != kFallback && load(kFallback)) return;
    sd::Log::error("no usable language file in " + m_langDir + "; every text reads " + LocalisationAccess::kKeyNotFound);
    m_language = kFallback;
}

bool LanguageService::load(const std::string& code) {
    fs::path path = fs::path(m_langDir) / (code + ".json");
    std::ifstream in(path);
    if (!in) {
        sd::Log::warn("language file " + path.string() + " is missing; falling back to English");
        return false;
    }
    // With false as the last argument, a syntax error gives a discarded value instead of an
    // exception.
    auto texts = nlohmann::json::parse(in, nullptr, false);
    if (texts.is_discarded() || !texts.is_object()) {
        sd::Log::warn("language file " + path.string() + " is not a JSON object of texts; falling back to English");
        return false;
    }
    m_texts = std::move(texts);
    m_language = code;
    return true;
}

std::string LanguageService::getLocalisedString(const std::string& key) {
    const nlohmann::json* node = &m_texts;
    std::string_view rest = key;
    while (true) {
        size_t dot = rest.find('.');
        // Takes the path one step at a time: "UI.RatingTitle" looks up "UI", then "RatingTitle"
        // inside it. With no dot left, substr() takes all that remains.
        std::string_view step = rest.substr(0, dot);
        // Reached when the path goes on past a text, which has no members to search.
        if (!node->is_object()) return LocalisationAccess::kKeyNotFound;
        auto it = node->find(step);
        if (it == node->end()) return LocalisationAccess::kKeyNotFound;
        node = &*it;
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    return node->is_string() ? node->get<std::string>() : LocalisationAccess::kKeyNotFound;
}

std::string LanguageService::pickLanguage(const std::vector<std::string>& wanted,
                                          const std::vector<std::string>& available) {
    // The order of wanted locales outranks the quality of a match: a regional match for the first
    // wins over an exact match for the second. The code is returned as the file spells it, because
    // load() builds the file name from it.
    for (const auto& raw : wanted) {
        std::string want = normalised(raw);
        // "C" and "POSIX" name no language; "C.UTF-8" is already reduced to "c" here.
        if (want.empty() || want == "c" || want == "posix") continue;
        for (const auto& code : available)
            if (normalised(code) == want) return code;
        // Same language, another region: the plain language first ("fr" for "fr-CA"), else any.
        std::string base = baseOf(want);
        for (const auto& code : available)
            if (normalised(code) == base) return code;
        // The first match wins, so with a sorted list "pt" picks "pt-BR" before "pt-PT".
        for (const auto& code : available)
            if (baseOf(normalised(code)) == base) return code;
    }
    return kFallback;
}

std::vector<std::string> LanguageService::availableLanguages(const std::string& langDir) {
    std::vector<std::string> codes;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception, and pickLanguage() then returns English.
    for (const auto& entry : fs::directory_iterator(langDir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") codes.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting keeps the choice between regions the same from run
    // to run.
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::vector<std::string> LanguageService::systemLocales() { return sd::Platform::locales().preferred(); }
