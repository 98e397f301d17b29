#pragma once
// Environment variables set or cleared for one test and put back as they were when it ends.
#include <map>
#include <optional>
#include <string>

class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const std::string& name, const char* value) { set(name, value); }
    ~ScopedEnv() { restore(); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // A null value clears the variable.
    void set(const std::string& name, const char* value);
    // Puts every variable back now (for a test that must read the restored state); idempotent.
    void restore();

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};
