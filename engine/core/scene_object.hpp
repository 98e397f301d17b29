#pragma once
// SceneObject: a named node of a scene with a transform, ordered children and components.
// Owned by its scene; destroyed through destroy(), which is deferred to the end of the frame
// but reads as "not alive" at once. An inactive object hides its whole subtree.
#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sd {

class Scene;

class SceneObject : public Object {
public:
    SceneObject(Scene& scene, std::string name);
    SceneObject(const SceneObject&) = delete;
    ~SceneObject() override;

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    Scene& scene() const { return *m_scene; }

    bool activeSelf() const { return m_active; }
    bool activeInHierarchy() const { return m_hierarchyActive; }
    void setActive(bool active);

    SceneObject* parent() const { return m_parent; }
    size_t childCount() const { return m_children.size(); }
    SceneObject* child(size_t index) const { return index < m_children.size() ? m_children[index] : nullptr; }
    const std::vector<SceneObject*>& children() const { return m_children; }
    // Moves this object under `parent` (null: to the root); keepWorld keeps its world placement.
    void setParent(SceneObject* parent, bool keepWorld = true);
    // Last among its parent's children, as if just made there: a canvas draws it above them.
    void setAsLastSibling();
    SceneObject* findChild(std::string_view name) const;      // direct children only
    SceneObject* findDescendant(std::string_view name) const; // depth first, any depth
    bool isDescendantOf(const SceneObject* other) const;

    template <class T, class... Args> T* addComponent(Args&&... args);
    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    void destroy();
    // Keeps the object (a root) alive across scene loads.
    void dontDestroyOnLoad();

private:
    friend class Scene;
    friend class Engine;
    Component* attach(std::unique_ptr<Component> component);
    void setActiveInternal(bool wasActive);
    void markSubtreeDestroyed();
    void refreshHierarchyActive(); // recomputes the cached flag down the subtree

    Scene* m_scene;
    std::string m_name;
    std::string m_tag = "Untagged";
    Transform m_transform;
    bool m_active = true;
    bool m_hierarchyActive = true; // m_active of this object and every parent, kept current
    bool m_freeing = false;
    SceneObject* m_parent = nullptr;
    std::vector<SceneObject*> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
};

template <class T, class... Args>
T* SceneObject::addComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    // A type that inherits Component's own (empty) update names it as Component's member.
    Component& base = *raw;
    base.m_ownUpdate = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
    base.m_ownLateUpdate = !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
    attach(std::move(component));
    return raw;
}

template <class T>
T* SceneObject::getComponent() const {
    for (auto& c : m_components)
        if (c->alive())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (auto& c : m_components)
        if (c->alive())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto* child : m_children) {
        if (!child->alive() || (!includeInactive && !child->m_active)) continue;
        if (auto* t = child->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    auto self = getComponents<T>();
    out.insert(out.end(), self.begin(), self.end());
    for (auto* child : m_children) {
        if (!child->alive() || (!includeInactive && !child->m_active)) continue;
        auto sub = child->getComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <class T>
T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->m_parent)
        if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
}

template <class T> T* Component::getComponent() const { return m_object->getComponent<T>(); }
template <class T> T* Component::getComponentInChildren(bool includeInactive) const {
    return m_object->getComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::getComponentInParent() const { return m_object->getComponentInParent<T>(); }

} // namespace sd
