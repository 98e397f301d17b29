#pragma once
// ServerObjectBase: a record that a server object (a JSON table from key to value) can fill.
// Each record type declares its keys once, in AddMappings(), with AddMapping<T>(key, field,
// uploadable); the resulting table belongs to the type, is built at the type's first use and is
// shared by every instance. The first declaration of a key wins, and declaring a field of a
// record type builds that type's table too. Filling never throws: a value the field cannot take
// leaves the field as it was and is noted in the FillReport.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

// A list of 32-bit integers; shared and immutable, so a component may keep it after the
// settings object that carried it has been replaced. Null: no list was supplied.
using IntList = std::shared_ptr<const std::vector<int32_t>>;

enum class FieldKind { Int, Float, Bool, IntList, Record };

// What filling or completing a record found, as dotted key paths ("upgradeSettings.time.cost").
struct FillReport {
    std::vector<std::string> unsuitable; // "path (got string)": the field kept its value
    std::vector<std::string> completed;  // absent records and lists taken from another copy
    bool clean() const { return unsuitable.empty() && completed.empty(); }
    // One readable clause for a diagnostic line.
    std::string summary() const;
};

class ServerObjectBase;
struct MappingTable;

namespace server_object_detail {
struct Walk {
    FillReport* report;
    std::string path; // "" at the root, else "a.b."
    std::string at(std::string_view key) const { return path + std::string(key); }
    void unsuitable(std::string_view key, const nlohmann::json& value) const;
};
} // namespace server_object_detail

struct Mapping {
    using Walk = server_object_detail::Walk;
    std::string key;
    bool uploadable = false;
    FieldKind kind = FieldKind::Int;
    const MappingTable* nested = nullptr; // the record type's table (FieldKind::Record)
    std::function<void(ServerObjectBase&, const nlohmann::json&, const Walk&)> fill;
    // Records and lists: an absent field takes the source's (same record type), deeply.
    std::function<void(ServerObjectBase&, const ServerObjectBase&, const Walk&)> complete;
};

struct MappingTable {
    explicit MappingTable(std::type_index t) : type(t) {}
    std::type_index type;
    std::vector<Mapping> mappings; // in declaration order
    const Mapping* find(std::string_view key) const;
};

class ServerObjectBase {
public:
    virtual ~ServerObjectBase() = default;

    // The key table of this object's type (built on first use, once per type).
    const MappingTable& mappings() const;
    // The table of T, built now if needed.
    template <class T> static const MappingTable& mappingsOf();

    // Fills this record from a server object by the record rules; a non-object is ignored.
    void fillFrom(const nlohmann::json& serverObject, FillReport* report = nullptr);
    // Gives every absent nested record and list the one of `source` (a record of the same type).
    void completeFrom(const ServerObjectBase& source, FillReport* report = nullptr);

    // Keys (dotted paths) of `table` that `object` lacks or holds as null, nested tables included.
    static std::vector<std::string> missingKeys(const nlohmann::json& object, const MappingTable& table);

protected:
    ServerObjectBase() = default;
    ServerObjectBase(const ServerObjectBase&) = default;
    ServerObjectBase& operator=(const ServerObjectBase&) = default;

    // Declares this type's keys; runs once per type. Overrides call their base's first.
    virtual void AddMappings() {}

    // T names the field's type: int32_t, float, bool, std::vector<int32_t> (an IntList field)
    // or a record type R (a std::optional<R> field).
    template <class T, class C, class F>
    void AddMapping(std::string key, F C::*field, bool uploadable);

private:
    template <class T> struct Traits;
    void addMapping(Mapping mapping);
    void fillWith(const nlohmann::json& object, const server_object_detail::Walk& walk);
    void completeWith(const ServerObjectBase& source, const server_object_detail::Walk& walk);
};

// ---- number and value conversion (rule 4 of the record rules) ----
namespace server_object_detail {
// A number that fits a 32-bit int (a fraction rounds to the nearest); nothing otherwise.
std::optional<int32_t> toInt32(const nlohmann::json& value);
// A finite number within float's range; nothing otherwise.
std::optional<float> toFloat(const nlohmann::json& value);
// A list of int-convertible numbers; nothing if any element is not.
std::optional<std::vector<int32_t>> toIntList(const nlohmann::json& value);
} // namespace server_object_detail

template <> struct ServerObjectBase::Traits<int32_t> {
    using Field = int32_t;
    static constexpr FieldKind kKind = FieldKind::Int;
    static std::optional<Field> convert(const nlohmann::json& v) { return server_object_detail::toInt32(v); }
};
template <> struct ServerObjectBase::Traits<float> {
    using Field = float;
    static constexpr FieldKind kKind = FieldKind::Float;
    static std::optional<Field> convert(const nlohmann::json& v) { return server_object_detail::toFloat(v); }
};
template <> struct ServerObjectBase::Traits<bool> {
    using Field = bool;
    static constexpr FieldKind kKind = FieldKind::Bool;
    static std::optional<Field> convert(const nlohmann::json& v) {
        return v.is_boolean() ? std::optional<bool>(v.get<bool>()) : std::nullopt;
    }
};
template <> struct ServerObjectBase::Traits<std::vector<int32_t>> {
    using Field = IntList;
    static constexpr FieldKind kKind = FieldKind::IntList;
    static std::optional<Field> convert(const nlohmann::json& v) {
        auto list = server_object_detail::toIntList(v);
        if (!list) return std::nullopt;
        return Field(std::make_shared<const std::vector<int32_t>>(std::move(*list)));
    }
};
template <class T> struct ServerObjectBase::Traits {
    static_assert(std::is_base_of_v<ServerObjectBase, T>,
                  "AddMapping<T>: T is int32_t, float, bool, std::vector<int32_t> or a record type");
    using Field = std::optional<T>;
    static constexpr FieldKind kKind = FieldKind::Record;
};

template <class T>
const MappingTable& ServerObjectBase::mappingsOf() {
    T instance;
    return instance.mappings();
}

template <class T, class C, class F>
void ServerObjectBase::AddMapping(std::string key, F C::*field, bool uploadable) {
    static_assert(std::is_base_of_v<ServerObjectBase, C>, "AddMapping names a field of a record");
    using Tr = Traits<T>;
    static_assert(std::is_same_v<F, typename Tr::Field>, "AddMapping<T>: the field does not hold a T");
    using Walk = server_object_detail::Walk;

    Mapping m;
    m.key = std::move(key);
    m.uploadable = uploadable;
    m.kind = Tr::kKind;
    if constexpr (Tr::kKind == FieldKind::Record) {
        m.nested = &mappingsOf<T>();
        m.fill = [field, k = m.key](ServerObjectBase& self, const nlohmann::json& value, const Walk& walk) {
            if (!value.is_object()) return walk.unsuitable(k, value);
            auto& slot = static_cast<C&>(self).*field;
            if (!slot) slot.emplace(); // a record already there is reused
            slot->fillWith(value, Walk{walk.report, walk.at(k) + "."});
        };
        m.complete = [field, k = m.key](ServerObjectBase& self, const ServerObjectBase& source, const Walk& walk) {
            auto& slot = static_cast<C&>(self).*field;
            const auto& from = static_cast<const C&>(source).*field;
            if (!from) return;
            if (!slot) {
                slot = from;
                if (walk.report) walk.report->completed.push_back(walk.at(k));
            } else {
                slot->completeWith(*from, Walk{walk.report, walk.at(k) + "."});
            }
        };
    } else {
        m.fill = [field, k = m.key](ServerObjectBase& self, const nlohmann::json& value, const Walk& walk) {
            if (auto v = Tr::convert(value)) static_cast<C&>(self).*field = std::move(*v);
            else walk.unsuitable(k, value);
        };
        if constexpr (Tr::kKind == FieldKind::IntList) {
            m.complete = [field, k = m.key](ServerObjectBase& self, const ServerObjectBase& source, const Walk& walk) {
                auto& slot = static_cast<C&>(self).*field;
                const auto& from = static_cast<const C&>(source).*field;
                if (slot || !from) return;
                slot = from;
                if (walk.report) walk.report->completed.push_back(walk.at(k));
            };
        }
    }
    addMapping(std::move(m));
}
