#pragma once
// Identity of engine objects (scene objects and components) and the weak handle to them.
// Every Object owns a slot in one registry: an index plus a generation. A Ref resolves the slot
// at each use, so a destroyed object reads as empty at once and a reused slot never aliases.
// While a template is being copied, Refs into the template's subtree are redirected to the copy.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <unordered_map>

namespace sd {

struct ObjectId {
    uint32_t index = 0; // 0 is never a live slot
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr explicit operator bool() const { return index != 0; }
};

class Object;

class ObjectRegistry {
public:
    static ObjectId allocate(Object* object);
    // A slot for an object that will exist shortly (template copies reserve the whole subtree first).
    static ObjectId reserve();
    static void bind(ObjectId id, Object* object);
    static void markDead(ObjectId id);
    static void release(ObjectId id);
    static Object* resolve(ObjectId id); // null unless the slot still holds that live object
    static size_t liveCount();

    // Copy scope: maps old ids to reserved new ids for Refs and Objects copied meanwhile.
    using RemapTable = std::unordered_map<uint32_t, ObjectId>;
    static const RemapTable* activeRemap();
    static void setActiveRemap(const RemapTable* table);
};

class Object {
public:
    Object();
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();
    ObjectId objectId() const { return m_id; }
    // False from the moment destruction is requested, even though the memory lives to frame end.
    bool alive() const { return !m_dead; }
protected:
    void markDestroyed();
private:
    ObjectId m_id;
    bool m_dead = false;
};

// Weak handle to an Object subclass. Copying it inside a template copy redirects it into the copy.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_id(object ? static_cast<const Object*>(object)->objectId() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : m_id(other.id()) {}
    Ref(const Ref& other) : m_id(remapped(other.m_id)) {}
    Ref& operator=(const Ref& other) { m_id = other.m_id; return *this; }
    Ref& operator=(T* object) { *this = Ref(object); return *this; }

    T* get() const { return static_cast<T*>(ObjectRegistry::resolve(m_id)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return m_id == o.m_id; }
    bool operator==(const T* o) const { return get() == o; }
    ObjectId id() const { return m_id; }
    void reset() { m_id = {}; }
private:
    static ObjectId remapped(ObjectId id) {
        if (auto* table = ObjectRegistry::activeRemap()) {
            auto it = table->find(id.index);
            if (it != table->end()) return it->second;
        }
        return id;
    }
    ObjectId m_id;
};

} // namespace sd
