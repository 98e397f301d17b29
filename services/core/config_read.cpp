/*
 * Looks up a key in one configuration section, checks type and range, and falls back to the
 * default through reject. The getters share find, so a missing key and a null value are treated
 * alike. The section is held by reference, so the caller's JSON must outlive the reader.
 */
#include "services/core/config_read.hpp"

#include "engine/core/log.hpp"

#include <cmath>

// Null stands for no value, also when the section itself is not an object. The pointer leads into
// the section's own JSON.
const nlohmann::json* ConfigRead::find(const char* key) const {
    if (!m_values.is_object()) return nullptr;
    auto it = m_values.find(key);
    return it == m_values.end() || it->is_null() ? nullptr : &*it;
}

void ConfigRead::reject(const char* key, const char* expected) const {
    sd::Log::warn("services: configuration " + m_section + "." + key + " is not " + expected + "; using the default");
}

double ConfigRead::number(const char* key, double def, double min, double max) const {
    const nlohmann::json* v = find(key);
    if (!v) return def;
    // The type is tested first because get throws on a text. The finite test is needed as well:
    // NaN compares false with both bounds and would pass the range check.
    if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < min || v->get<double>() > max) {
        reject(key, ("a number from " + std::to_string(min) + " to " + std::to_string(max)).c_str());
        return def;
    }
    return v->get<double>();
}

int ConfigRead::integer(const char* key, int def, int min, int max) const {
    const nlohmann::json* v = find(key);
    if (!v) return def;
    // A value written 3.0 is refused, as JSON holds it as a float. The range is checked in 64
    // bits, so 3000000000 is rejected before it could be narrowed to int.
    if (!v->is_number_integer() || v->get<int64_t>() < min || v->get<int64_t>() > max) {
        reject(key, ("a whole number from " + std::to_string(min) + " to " + std::to_string(max)).c_str());
        return def;
    }
    return int(v->get<int64_t>());
}

bool ConfigRead::boolean(const char* key, bool def) const {
    const nlohmann::json* v = find(key);
    if (!v) return def;
    if (!v->is_boolean()) {
        reject(key, "true or false");
        return def;
    }
    return v->get<bool>();
}

std::string ConfigRead::text(const char* key, const std::string& def) const {
    const nlohmann::json* v = find(key);
    if (!v) return def;
    if (!v->is_string()) {
        reject(key, "a text");
        return def;
    }
    return v->get<std::string>();
}

const nlohmann::json& ConfigRead::object(const char* key) const {
    // Static, so the returned reference stays valid after the call.
    static const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json* v = find(key);
    if (!v) return empty;
    if (!v->is_object()) {
        reject(key, "an object");
        return empty;
    }
    return *v;
}

const nlohmann::json& ConfigRead::array(const char* key) const {
    static const nlohmann::json empty = nlohmann::json::array();
    const nlohmann::json* v = find(key);
    if (!v) return empty;
    if (!v->is_array()) {
        reject(key, "a list");
        return empty;
    }
    return *v;
}
