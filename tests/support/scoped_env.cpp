/*
 * Saves a variable's value the first time it is set, with nullopt for unset, so setting it twice
 * still brings back what was there before.
 */
#include "scoped_env.hpp"

#include <cstdlib>

void ScopedEnv::set(const std::string& name, const char* value) {
    if (!m_saved.count(name)) {
        const char* old = std::getenv(name.c_str());
        m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) ::setenv(name.c_str(), value, 1);
    else ::unsetenv(name.c_str());
}

void ScopedEnv::restore() {
    for (const auto& [name, value] : m_saved) {
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
    m_saved.clear();
}
