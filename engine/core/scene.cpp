/*
 * Owns a scene's objects, keeps their components in execution order and drives their life cycle
 * hooks. registerComponent sorts a new component in and wakes it at once, unless the scene is
 * building or its object is inactive; endBuild wakes those held back by a build. instantiate
 * borrows the building flag so that hooks wait until the copy is complete. Destruction has two
 * stages: a request queues what is already marked dead, and flushDestroyed later runs hooks and
 * frees memory.
 */
#include "engine/core/scene.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

#include <algorithm>

namespace sd {

Scene::Scene(Engine& engine, int buildIndex, std::string name)
    : m_engine(&engine), m_buildIndex(buildIndex), m_name(std::move(name)) {
    // Room for the objects a play destroys in one frame, so a destroy allocates nothing.
    constexpr size_t kBatch = 32;
    m_pendingObjects.reserve(kBatch);
    m_pendingComponents.reserve(kBatch);
    m_flushLists.components.reserve(kBatch);
    m_flushLists.roots.reserve(kBatch);
    m_flushLists.freeing.reserve(kBatch);
    m_flushLists.subtree.reserve(kBatch);
}

// Running this in the destructor body matters: hooks may still use the scene's members, which are
// destroyed after the body ends.
Scene::~Scene() { destroyAllNow(); }

SceneObject* Scene::createObject(std::string name, SceneObject* parent) {
    m_objects.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject* o = m_objects.back().get();
    if (parent) {
        o->m_parent = parent;
        parent->m_children.push_back(o);
        o->m_hierarchyActive = parent->m_hierarchyActive;
    }
    return o;
}

// Depth first, with a parent placed before its children; instantiate depends on that order. The
// root is added without a check, while dead children are skipped.
void Scene::collectSubtree(SceneObject* root, std::vector<SceneObject*>& out) const {
    out.push_back(root);
    for (auto* c : root->m_children)
        if (c->alive()) collectSubtree(c, out);
}

// Copies in two passes. The first creates the objects and fills the remap table, reserving a slot
// for each living component; the second clones the components with that table active. Waking comes
// last, so hooks meet a finished copy.
SceneObject* Scene::instantiate(const SceneObject& source, SceneObject* parent) {
    std::vector<SceneObject*> sources;
    collectSubtree(const_cast<SceneObject*>(&source), sources);

    ObjectRegistry::RemapTable remap;
    std::vector<SceneObject*> copies;
    copies.reserve(sources.size());
    for (SceneObject* s : sources) {
        SceneObject* newParent = (s == &source) ? parent : nullptr;
        if (s != &source) {
            // The parent was copied in an earlier round of this loop, so its entry is already in
            // the table.
            ObjectId mappedParent = remap.at(s->m_parent->objectId().index);
            newParent = static_cast<SceneObject*>(ObjectRegistry::resolve(mappedParent));
        }
        SceneObject* c = createObject(s->m_name, newParent);
        c->m_tag = s->m_tag;
        c->m_active = s->m_active;
        // createObject took over the parent's activity before m_active was copied, so the
        // effective state is worked out again.
        c->refreshHierarchyActive();
        c->m_transform.m_localPosition = s->m_transform.m_localPosition;
        c->m_transform.m_localAngle = s->m_transform.m_localAngle;
        c->m_transform.m_localScale = s->m_transform.m_localScale;
        remap[s->objectId().index] = c->objectId();
        copies.push_back(c);
        // Reserving ids before any clone exists lets a Ref be redirected to a component that is
        // cloned later than the Ref's owner.
        for (auto& comp : s->m_components)
            if (comp->alive()) remap[comp->objectId().index] = ObjectRegistry::reserve();
    }

    bool wasBuilding = m_building;
    // Keeps attach from waking a clone while its neighbours are still missing.
    m_building = true;
    std::vector<Component*> added;
    ObjectRegistry::setActiveRemap(&remap);
    for (size_t i = 0; i < sources.size(); ++i) {
        for (auto& comp : sources[i]->m_components) {
            if (!comp->alive()) continue;
            std::unique_ptr<Component> copy = comp->clone();
            if (!copy) {
                // Releasing the reserved slot raises its generation, so Refs already redirected to
                // the missing component resolve to null.
                ObjectRegistry::release(remap[comp->objectId().index]);
                Log::warn("a component of \"" + sources[i]->m_name + "\" cannot be copied; the copy goes without it");
                continue;
            }
            added.push_back(copies[i]->attach(std::move(copy)));
        }
    }
    ObjectRegistry::setActiveRemap(nullptr);
    m_building = wasBuilding;
    // If the scene was already building, the clones stay asleep here and endBuild wakes them with
    // the others.
    if (!m_building)
        for (Component* c : added)
            if (c->alive() && !c->m_awoken && c->object().activeInHierarchy()) wake(c);
    return copies.front();
}

SceneObject* Scene::find(std::string_view name) const {
    for (auto& o : m_objects)
        if (o->alive() && o->m_name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

SceneObject* Scene::findIncludingInactive(std::string_view name) const {
    for (auto& o : m_objects)
        if (o->alive() && o->m_name == name) return o.get();
    return nullptr;
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
    for (auto& o : m_objects)
        if (o->alive() && o->m_tag == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : m_objects)
        if (o->alive() && o->m_tag == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

void Scene::registerComponent(Component* c) {
    // The sequence number breaks ties, so components of equal execution order keep the order of
    // registration. With orders 0, 0, 10 in the list, a new 0 goes in third place, before the 10.
    // It must be set before the search, which compares it.
    c->m_sequence = ++m_sequence;
    auto pos = std::upper_bound(m_ordered.begin(), m_ordered.end(), c, [](const Component* a, const Component* b) {
        if (a->m_executionOrder != b->m_executionOrder) return a->m_executionOrder < b->m_executionOrder;
        return a->m_sequence < b->m_sequence;
    });
    m_ordered.insert(pos, c);
    if (!m_building && c->object().activeInHierarchy()) wake(c);
}

void Scene::wake(Component* c) {
    // Set before the hook runs, so that toggling the object's activity inside awake() does not
    // wake the component a second time.
    c->m_awoken = true;
    c->awake();
    // All conditions are read after awake(), which may have destroyed, disabled or deactivated the
    // component, or already caused onEnable through a toggle.
    if (c->alive() && c->m_enabled && !c->m_enabledCalled && c->object().activeInHierarchy()) {
        c->m_enabledCalled = true;
        c->onEnable();
    }
}

void Scene::endBuild() {
    m_building = false;
    // Works on a copy because hooks may add components and so change m_ordered. Building is
    // already off, so components added to active objects wake on registration.
    std::vector<Component*> order = m_ordered;
    for (Component* c : order)
        if (c->alive() && !c->m_awoken && c->object().activeInHierarchy()) wake(c);
}

void Scene::requestDestroy(SceneObject* root) { m_pendingObjects.push_back(root); }

void Scene::requestDestroy(Component* c) {
    // A component that is already dead is not queued again, so it is erased from its owner once.
    if (!c->alive()) return;
    c->markForDestroy();
    m_pendingComponents.push_back(c);
}

// Each pass runs the hooks, then removes the plain pointers to what is going, and frees memory
// after that. Changing this order would leave hooks or lists with dangling pointers.
void Scene::flushDestroyed() {
    auto finalizeComponent = [](Component* c) {
        // A component that never woke gets no hooks, and onDisable runs only to match an earlier
        // onEnable. The callers clear m_awoken afterwards, so the hooks are not repeated.
        if (!c->m_awoken) return;
        c->stopAllRoutines();
        c->cancelAllInvokes();
        if (c->m_enabledCalled) {
            c->m_enabledCalled = false;
            c->onDisable();
        }
        c->onDestroy();
    };
    // Hooks may request more destruction; another pass handles it within the same flush.
    while (hasPendingDestroy()) {
        // The batch takes the pending lists; requests made by its hooks go to the spare ones.
        FlushLists lists = std::move(m_flushLists);
        lists.components.clear();
        lists.roots.clear();
        lists.freeing.clear();
        std::swap(lists.components, m_pendingComponents);
        std::swap(lists.roots, m_pendingObjects);
        const std::vector<Component*>& comps = lists.components;
        std::vector<SceneObject*>& freeing = lists.freeing;
        for (SceneObject* root : lists.roots) {
            // The same root can be queued twice, since destroyAllNow also adds roots that
            // destroy() has already queued. The flag lets it into the batch once.
            if (root->m_freeing) continue;
            std::vector<SceneObject*>& subtree = lists.subtree;
            subtree.clear();
            collectSubtree(root, subtree);
            for (SceneObject* o : subtree)
                if (!o->m_freeing) {
                    o->m_freeing = true;
                    freeing.push_back(o);
                }
        }
        // Hooks first, while every object of the batch is still in place.
        for (Component* c : comps)
            if (!c->object().m_freeing) {
                // Components whose owner is being freed are left to the next loop, which goes
                // through the owner's own list.
                finalizeComponent(c);
                c->m_awoken = false;
            }
        for (SceneObject* o : freeing)
            for (auto& c : o->m_components) {
                finalizeComponent(c.get());
                c->m_awoken = false;
            }

        // This also drops components that a hook has just marked dead; their memory stays until a
        // later pass.
        std::erase_if(m_ordered, [](const Component* c) { return !c->alive(); });
        for (Component* c : comps) {
            SceneObject& owner = c->object();
            // The owner's destructor will delete this component, so it is not erased separately.
            if (owner.m_freeing) continue;
            std::erase_if(owner.m_components, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        // A surviving parent must lose its pointer to the object. A parent in the same batch goes
        // too, so its list is left alone.
        for (SceneObject* o : freeing)
            if (o->m_parent && !o->m_parent->m_freeing) std::erase(o->m_parent->m_children, o);
        std::erase_if(m_objects, [](const std::unique_ptr<SceneObject>& o) { return o->m_freeing; });
        // Hands the vectors back with their capacity, ready for the next pass or flush.
        m_flushLists = std::move(lists);
    }
}

void Scene::destroyAllNow() {
    for (auto& o : m_objects)
        if (!o->m_parent) {
            if (o->alive()) o->markSubtreeDestroyed();
            m_pendingObjects.push_back(o.get());
        }
    flushDestroyed();
}

// Hands ownership to the target scene. The root must belong to this scene. Objects keep their
// addresses and ids, so pointers and Refs to them still hold.
void Scene::moveRootTo(SceneObject* root, Scene& target) {
    if (&target == this) return;
    // The parent stays behind in this scene, so the root is detached first and keeps its world
    // pose.
    if (root->m_parent) root->setParent(nullptr, true);
    std::vector<SceneObject*> subtree;
    collectSubtree(root, subtree);
    for (SceneObject* o : subtree) {
        auto it = std::find_if(m_objects.begin(), m_objects.end(), [o](auto& p) { return p.get() == o; });
        target.m_objects.push_back(std::move(*it));
        m_objects.erase(it);
        o->m_scene = &target;
        for (auto& c : o->m_components) {
            std::erase(m_ordered, c.get());
            bool wasBuilding = target.m_building;
            target.m_building = true; // already awake: only re-register the order
            // Registration assigns a new sequence number from the target, so a moved component
            // goes behind those already there with the same execution order.
            target.registerComponent(c.get());
            target.m_building = wasBuilding;
        }
    }
}

} // namespace sd
