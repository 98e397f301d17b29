/*
 * Implements the object tree: effective activity, parent links, name lookup, component ownership
 * and the start of destruction. An object is effectively active if it and all its ancestors are
 * active; that result is cached, and changes to it are first written through the subtree, then
 * announced by component hooks. The scene does the waking and the deferred freeing, while this
 * code decides which components are affected.
 */
#include "engine/core/scene_object.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"

#include <algorithm>

namespace sd {

SceneObject::SceneObject(Scene& scene, std::string name)
    : m_scene(&scene), m_name(std::move(name)), m_transform(*this) {}

SceneObject::~SceneObject() = default;

// Runs from the top down because a child reads its parent's cached flag, which must already be up
// to date. No hooks run here.
void SceneObject::refreshHierarchyActive() {
    m_hierarchyActive = m_active && (!m_parent || m_parent->m_hierarchyActive);
    for (auto* child : m_children) child->refreshHierarchyActive();
}

void SceneObject::setActive(bool active) {
    if (m_active == active) return;
    bool was = m_hierarchyActive;
    m_active = active;
    // The flags of the whole subtree are settled before the first hook runs. Under an inactive
    // parent the effective state does not change, so setActiveInternal returns without calling
    // hooks.
    refreshHierarchyActive();
    setActiveInternal(was);
}

// Wakes or enables (or disables) the subtree whose effective activity just changed.
void SceneObject::setActiveInternal(bool wasActive) {
    bool now = activeInHierarchy();
    if (now == wasActive || !alive()) return;
    // Indexed on purpose: a hook may attach components, and growing the vector would invalidate
    // iterators.
    for (size_t i = 0; i < m_components.size(); ++i) {
        Component* c = m_components[i].get();
        if (!c->alive()) continue;
        if (now) {
            if (!c->m_awoken) {
                // During a build the component is left asleep for endBuild, which wakes in
                // execution order.
                if (!m_scene->building()) m_scene->wake(c);
            } else if (c->m_enabled && !c->m_enabledCalled) {
                c->m_enabledCalled = true;
                c->onEnable();
            }
        } else {
            // Like a deactivated object elsewhere: its routines stop.
            c->stopAllRoutines();
            if (c->m_enabledCalled) {
                // Cleared before the hook, so a toggle inside onDisable does not see the component
                // as still enabled.
                c->m_enabledCalled = false;
                c->onDisable();
            }
        }
        // The nested call has already applied the newer state; going on would lay the older one
        // over it.
        if (activeInHierarchy() != now) return; // a hook toggled us back
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        SceneObject* child = m_children[i];
        // A child that is itself switched off was inactive before and remains so, which means its
        // subtree needs no hooks.
        if (child->m_active && child->alive()) child->setActiveInternal(wasActive);
    }
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
    if (parent == m_parent || parent == this) return;
    // Hanging an object below its own descendant would form a loop, and the recursive walks over
    // children would not end.
    if (parent && parent->isDescendantOf(this)) return;
    // The world pose is read while the old parent is still linked, since the relinking below
    // changes what it is derived from.
    Vec3 worldPos = m_transform.position();
    float worldAngle = m_transform.eulerZ();
    Vec3 worldScale = m_transform.lossyScale();
    bool was = m_hierarchyActive;
    if (m_parent) std::erase(m_parent->m_children, this);
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    refreshHierarchyActive();
    if (keepWorld) {
        m_transform.setPosition(worldPos);
        m_transform.setEulerZ(worldAngle);
        Vec3 ps = parent ? parent->transform().lossyScale() : Vec3::one();
        // A world scale of 6 under a parent scale of 2 becomes a local 3. An axis on which the
        // parent's scale is 0 gets 0 in place of a division by zero.
        m_transform.setLocalScale({ps.x ? worldScale.x / ps.x : 0, ps.y ? worldScale.y / ps.y : 0,
                                   ps.z ? worldScale.z / ps.z : 0});
    }
    // Hooks come last, when links, flags and pose all agree.
    if (activeInHierarchy() != was) setActiveInternal(was);
}

void SceneObject::setAsLastSibling() {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    auto at = std::find(siblings.begin(), siblings.end(), this);
    // Moves this object to the end and keeps the others in order: moving b in a, b, c, d gives a,
    // c, d, b.
    if (at != siblings.end()) std::rotate(at, at + 1, siblings.end());
}

SceneObject* SceneObject::findChild(std::string_view name) const {
    for (auto* c : m_children)
        if (c->alive() && c->m_name == name) return c;
    return nullptr;
}

// Searches depth first, so a match deep under the first child wins over a direct second child. A
// dead child hides everything below it.
SceneObject* SceneObject::findDescendant(std::string_view name) const {
    for (auto* c : m_children) {
        if (!c->alive()) continue;
        if (c->m_name == name) return c;
        if (auto* d = c->findDescendant(name)) return d;
    }
    return nullptr;
}

bool SceneObject::isDescendantOf(const SceneObject* other) const {
    for (const SceneObject* o = m_parent; o; o = o->m_parent)
        if (o == other) return true;
    return false;
}

Component* SceneObject::attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner must be set before registration, which reads it and may run awake() at once.
    raw->m_object = this;
    m_components.push_back(std::move(component));
    m_scene->registerComponent(raw);
    return raw;
}

void SceneObject::markSubtreeDestroyed() {
    markDestroyed();
    for (auto& c : m_components) c->markForDestroy();
    for (auto* child : m_children) child->markSubtreeDestroyed();
}

void SceneObject::destroy() {
    // A repeated call stops here, so the object is not queued again. Its memory remains until the
    // scene's flush.
    if (!alive()) return;
    markSubtreeDestroyed();
    m_scene->requestDestroy(this);
}

void SceneObject::dontDestroyOnLoad() { m_scene->engine().keepAcrossLoads(this); }

} // namespace sd
