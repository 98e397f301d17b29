#pragma once
// LanguageService: the localised texts behind Varosh.Localisation. One JSON file per language,
// assets/lang/<code>.json, whose nested objects are addressed by "."-separated paths. The
// language is --lang, else the first of the system's preferred locales that a file serves
// ("pt" finds "pt-BR", "fr_CA" finds "fr"), else English. A missing or malformed file gives one
// diagnostic line and English. A path that does not end at a text gives "-KEY NOT FOUND-".
#include "services/service_context.hpp"
#include "services/varosh.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class LanguageService : public LocalisationService {
public:
    static constexpr const char* kFallback = "en";

    explicit LanguageService(const ServiceContext& ctx);

    std::string getLocalisedString(const std::string& key) override;
    const std::string& language() const { return m_language; }

    // The first wanted locale that one of the available codes serves, else English.
    static std::string pickLanguage(const std::vector<std::string>& wanted, const std::vector<std::string>& available);
    // Codes of the language files in a folder, sorted.
    static std::vector<std::string> availableLanguages(const std::string& langDir);
    // The system's preferred locales, most preferred first (the platform's list).
    static std::vector<std::string> systemLocales();

private:
    bool load(const std::string& code);

    std::string m_langDir;
    std::string m_language;
    nlohmann::json m_texts = nlohmann::json::object();
};
