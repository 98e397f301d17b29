/*
 * Builds one key table per record type and walks it to fill records from JSON, complete them from
 * another copy and list missing keys. mappings() finds the table or builds it by running
 * AddMappings(), whose declarations are appended to the table t_building points to. Filling and
 * completing recurse into nested records through the closures stored in each mapping, carrying a
 * dotted path for the report. The registry is shared by all threads behind a mutex, while
 * t_building is per thread.
 */
#include "settings/server_object.hpp"

#include <cmath>
#include <limits>
#include <mutex>
#include <typeinfo>
#include <unordered_map>

namespace {

// Tables are built under this lock (server answers are read on a worker thread); building a
// table builds its nested records' tables, hence recursive.
std::recursive_mutex& registryMutex() {
    static std::recursive_mutex m;
    return m;
}
// Tables are held by pointer so that their addresses stay fixed when the map rehashes; nested
// mappings and callers keep references to them.
std::unordered_map<std::type_index, std::unique_ptr<MappingTable>>& registry() {
    static std::unordered_map<std::type_index, std::unique_ptr<MappingTable>> tables;
    return tables;
}
// The table that the running AddMappings() declares into.
thread_local MappingTable* t_building = nullptr;

// The library's type_name() says "number" for integers and fractions alike, so integers are
// singled out here.
const char* jsonKind(const nlohmann::json& v) {
    if (v.is_number_integer() || v.is_number_unsigned()) return "integer";
    return v.type_name();
}

} // namespace

std::string FillReport::summary() const {
    std::string out;
    auto list = [&out](const char* label, const std::vector<std::string>& items) {
        if (items.empty()) return;
        if (!out.empty()) out += "; ";
        out += label;
        for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : " ") + items[i];
    };
    list("unsuitable values ignored:", unsuitable);
    list("absent records or lists taken from the local settings:", completed);
    return out;
}

namespace server_object_detail {

void Walk::unsuitable(std::string_view key, const nlohmann::json& value) const {
    if (report) report->unsuitable.push_back(at(key) + " (got " + jsonKind(value) + ")");
}

std::optional<int32_t> toInt32(const nlohmann::json& value) {
    constexpr auto lo = std::numeric_limits<int32_t>::min();
    constexpr auto hi = std::numeric_limits<int32_t>::max();
    // Unsigned must be tested first, because is_number_integer() is true for unsigned values too.
    // Read as int64_t, 18446744073709551615 would become -1 and pass the range check.
    if (value.is_number_unsigned()) {
        uint64_t u = value.get<uint64_t>();
        return u <= uint64_t(hi) ? std::optional<int32_t>(int32_t(u)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        int64_t i = value.get<int64_t>();
        return i >= lo && i <= hi ? std::optional<int32_t>(int32_t(i)) : std::nullopt;
    }
    if (value.is_number_float()) {
        // Converting a double outside int's range is undefined, so such a value is unsuitable.
        double d = std::round(value.get<double>());
        // The range is tested after rounding: 2147483647.4 rounds to 2147483647 and fits, while
        // 2147483647.5 rounds to 2147483648 and is refused.
        if (!std::isfinite(d) || d < double(lo) || d > double(hi)) return std::nullopt;
        return int32_t(d);
    }
    return std::nullopt;
}

std::optional<float> toFloat(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) return std::nullopt;
    return float(d);
}

// An empty array gives an empty list, which is distinct from the nothing returned for a non-array.
std::optional<std::vector<int32_t>> toIntList(const nlohmann::json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<int32_t> out;
    out.reserve(value.size());
    for (const auto& element : value) {
        // One bad price would shift every later one, so the whole list is refused.
        auto v = toInt32(element);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

} // namespace server_object_detail

const Mapping* MappingTable::find(std::string_view key) const {
    for (const auto& m : mappings)
        if (m.key == key) return &m;
    return nullptr;
}

const MappingTable& ServerObjectBase::mappings() const {
    std::lock_guard lock(registryMutex());
    // typeid gives the dynamic type, so a derived record gets its own table, separate from its
    // base's.
    std::type_index type(typeid(*this));
    auto& tables = registry();
    if (auto it = tables.find(type); it != tables.end()) return *it->second;

    auto table = std::make_unique<MappingTable>(type);
    MappingTable* raw = table.get();
    tables.emplace(type, std::move(table));
    // Builds nest: declaring "time" in UpgradeSettings builds Time's table midway. Without
    // restoring the outer pointer afterwards, the "time" mapping itself would land in Time's
    // table.
    MappingTable* outer = t_building;
    t_building = raw;
    // AddMappings() only declares member pointers; it reads and writes no field of this object.
    const_cast<ServerObjectBase*>(this)->AddMappings();
    t_building = outer;
    return *raw;
}

void ServerObjectBase::addMapping(Mapping mapping) {
    if (!t_building) return; // AddMapping outside AddMappings(): nothing to declare into
    if (t_building->find(mapping.key)) return; // the first declaration of a key wins
    t_building->mappings.push_back(std::move(mapping));
}

void ServerObjectBase::fillFrom(const nlohmann::json& serverObject, FillReport* report) {
    fillWith(serverObject, server_object_detail::Walk{report, ""});
}

void ServerObjectBase::fillWith(const nlohmann::json& object, const server_object_detail::Walk& walk) {
    if (!object.is_object()) return;
    // The loop runs over the declared keys, so unknown keys in the JSON are ignored.
    for (const Mapping& m : mappings().mappings) {
        auto it = object.find(m.key);
        if (it == object.end() || it->is_null()) continue; // absent or null: the field keeps its value
        m.fill(*this, *it, walk);
    }
}

void ServerObjectBase::completeFrom(const ServerObjectBase& source, FillReport* report) {
    // The closures static_cast the source to the declaring class, so the types must match exactly;
    // otherwise nothing is copied or reported.
    if (typeid(source) != typeid(*this)) return;
    completeWith(source, server_object_detail::Walk{report, ""});
}

void ServerObjectBase::completeWith(const ServerObjectBase& source, const server_object_detail::Walk& walk) {
    // Only record and list mappings have a complete closure; numbers and booleans keep their
    // current values.
    for (const Mapping& m : mappings().mappings)
        if (m.complete) m.complete(*this, source, walk);
}

std::vector<std::string> ServerObjectBase::missingKeys(const nlohmann::json& object, const MappingTable& table) {
    std::vector<std::string> out;
    // The lambda takes itself as a parameter because it cannot name itself inside its own
    // initializer.
    auto walk = [&out](auto& self, const nlohmann::json& obj, const MappingTable& t, const std::string& path) -> void {
        for (const Mapping& m : t.mappings) {
            auto it = obj.is_object() ? obj.find(m.key) : obj.end();
            // An absent record is listed once under its own key, such as "upgradeSettings.time",
            // without its inner keys.
            if (!obj.is_object() || it == obj.end() || it->is_null()) {
                out.push_back(path + m.key);
                continue;
            }
            // A non-object under a record key counts as present here; fillFrom() is what reports
            // it as unsuitable.
            if (m.nested && it->is_object()) self(self, *it, *m.nested, path + m.key + ".");
        }
    };
    walk(walk, object, table, "");
    return out;
}
