#pragma once
// ConfigRead: typed reads from one section of the service configuration. A missing value takes
// its default silently; a value of the wrong type or out of range takes the default with one
// diagnostic line naming the section and the key, so a typo never stops the services.
#include <nlohmann/json.hpp>

#include <string>

class ConfigRead {
public:
    ConfigRead(std::string section, const nlohmann::json& values) : m_section(std::move(section)), m_values(values) {}

    double number(const char* key, double def, double min, double max) const;
    int integer(const char* key, int def, int min, int max) const;
    bool boolean(const char* key, bool def) const;
    std::string text(const char* key, const std::string& def) const;
    // The object under `key`, or an empty object.
    const nlohmann::json& object(const char* key) const;
    const nlohmann::json& array(const char* key) const;

private:
    const nlohmann::json* find(const char* key) const;
    void reject(const char* key, const char* expected) const;

    std::string m_section;
    const nlohmann::json& m_values;
};
