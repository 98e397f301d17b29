#pragma once
// ServicesStore: the publisher services' own small key-value file in the data folder, apart
// from the game's preferences (player id, recorded plays, rating and cross-promotion state).
// Every change is written at once and atomically (temporary file, fsync, rename), so a crash
// leaves either the old or the new file. A damaged file (or one nested past kMaxDepth) is moved aside with one diagnostic line
// and the services start from empty. Without a data folder it keeps its values in memory only.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

class ServicesStore {
public:
    static constexpr const char* kFileName = "services_store.json";
    static constexpr int kMaxDepth = 32;

    explicit ServicesStore(const std::string& dataDir);

    int64_t getInt(const std::string& key, int64_t def) const;
    std::string getString(const std::string& key, const std::string& def) const;
    bool hasKey(const std::string& key) const { return m_values.contains(key); }

    void setInt(const std::string& key, int64_t value);
    void setString(const std::string& key, const std::string& value);

    const std::string& path() const { return m_path; }

private:
    void load();
    void save();

    std::string m_path;
    nlohmann::json m_values = nlohmann::json::object();
    bool m_writeFailed = false;
};
