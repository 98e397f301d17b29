/*
 * Maps ids of index and generation to object pointers and ties each object to one slot of that
 * table. A slot is reserved, bound to its object, marked dead when destruction is requested, and
 * released by the object's destructor, which lets a later reserve take it again. The active remap
 * table, set while a template is copied, steers copied objects into slots reserved for them
 * beforehand.
 */
#include "engine/core/object.hpp"

#include <cassert>
#include <vector>

namespace sd {
namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
    bool live = false;
    bool used = false;
};
struct Registry {
    std::vector<Slot> slots{Slot{}}; // index 0 stays empty
    std::vector<uint32_t> freeList;
    size_t live = 0;
    const ObjectRegistry::RemapTable* remap = nullptr;
};
// Engine objects live on the main thread only; the registry needs no lock.
Registry& reg() {
    static Registry r;
    return r;
}
} // namespace

ObjectId ObjectRegistry::reserve() {
    auto& r = reg();
    uint32_t index;
    if (!r.freeList.empty()) {
        index = r.freeList.back();
        r.freeList.pop_back();
    } else {
        index = uint32_t(r.slots.size());
        r.slots.emplace_back();
        // Every slot can come back at once; growing the free list on a release would allocate
        // in the frame that destroys objects.
        if (r.freeList.capacity() < r.slots.capacity()) r.freeList.reserve(r.slots.capacity());
    }
    // Until bind runs, the id is valid but resolves to null, because the slot is not live.
    Slot& s = r.slots[index];
    s.used = true;
    s.live = false;
    s.object = nullptr;
    return {index, s.generation};
}

ObjectId ObjectRegistry::allocate(Object* object) {
    ObjectId id = reserve();
    bind(id, object);
    return id;
}

void ObjectRegistry::bind(ObjectId id, Object* object) {
    Slot& s = reg().slots[id.index];
    assert(s.generation == id.generation);
    s.object = object;
    // Counts only the step from not live to live, so binding a live slot again leaves the count
    // right.
    if (!s.live) ++reg().live;
    s.live = true;
}

void ObjectRegistry::markDead(ObjectId id) {
    auto& r = reg();
    if (!id || id.index >= r.slots.size()) return;
    Slot& s = r.slots[id.index];
    if (s.generation != id.generation || !s.live) return;
    s.live = false;
    --r.live;
}

void ObjectRegistry::release(ObjectId id) {
    auto& r = reg();
    if (!id || id.index >= r.slots.size()) return;
    Slot& s = r.slots[id.index];
    if (s.generation != id.generation) return;
    // An object marked dead has already left the count; one deleted without markDead has not.
    if (s.live) --r.live;
    // Raising the generation cuts off old ids. If {5, 1} is released, slot 5 holds generation 2,
    // so {5, 1} resolves to null and the next user of the slot gets {5, 2}.
    s = Slot{nullptr, id.generation + 1, false, false};
    r.freeList.push_back(id.index);
}

Object* ObjectRegistry::resolve(ObjectId id) {
    auto& r = reg();
    if (!id || id.index >= r.slots.size()) return nullptr;
    const Slot& s = r.slots[id.index];
    return (s.generation == id.generation && s.live) ? s.object : nullptr;
}

size_t ObjectRegistry::liveCount() { return reg().live; }
const ObjectRegistry::RemapTable* ObjectRegistry::activeRemap() { return reg().remap; }
void ObjectRegistry::setActiveRemap(const RemapTable* table) { reg().remap = table; }

Object::Object() : m_id(ObjectRegistry::allocate(this)) {}

Object::Object(const Object& other) {
    // A copy made inside a template copy takes the slot reserved for it.
    if (auto* table = ObjectRegistry::activeRemap()) {
        // The table is keyed by the source's index alone. A source that is not part of the
        // template falls through to a fresh slot.
        auto it = table->find(other.m_id.index);
        if (it != table->end()) {
            m_id = it->second;
            ObjectRegistry::bind(m_id, this);
            return;
        }
    }
    m_id = ObjectRegistry::allocate(this);
}

Object::~Object() { ObjectRegistry::release(m_id); }

void Object::markDestroyed() {
    if (m_dead) return;
    m_dead = true;
    ObjectRegistry::markDead(m_id);
}

} // namespace sd
