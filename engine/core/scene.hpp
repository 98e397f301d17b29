#pragma once
// Scene: owns its scene objects and keeps its components in execution order.
// A scene is built by a level function in one go; its components wake when the build ends, in
// execution order. Objects created later wake at once (or at their first activation).
#include "engine/core/scene_object.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sd {

class Engine;

class Scene {
public:
    Scene(Engine& engine, int buildIndex, std::string name);
    Scene(const Scene&) = delete;
    ~Scene();

    Engine& engine() const { return *m_engine; }
    int buildIndex() const { return m_buildIndex; }
    const std::string& name() const { return m_name; }

    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    // Deep copy of `source` and its subtree under `parent`. Components keep the source's field
    // values; Refs that point into the source's subtree point into the copy.
    SceneObject* instantiate(const SceneObject& source, SceneObject* parent = nullptr);

    SceneObject* find(std::string_view name) const; // active in hierarchy only
    SceneObject* findIncludingInactive(std::string_view name) const;
    SceneObject* findWithTag(std::string_view tag) const; // active in hierarchy only
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    template <class T> T* findComponent(bool includeInactive = false) const;

    size_t objectCount() const { return m_objects.size(); }
    const std::vector<Component*>& orderedComponents() const { return m_ordered; }

    // Build mode: components added meanwhile wake when endBuild() runs.
    void beginBuild() { m_building = true; }
    void endBuild();
    bool building() const { return m_building; }

    // Destroys one component at the end of the frame; it reads as not alive at once.
    void destroyComponent(Component* c) { requestDestroy(c); }

    // Deferred destruction, run by the engine at the end of every frame.
    void flushDestroyed();
    bool hasPendingDestroy() const { return !m_pendingObjects.empty() || !m_pendingComponents.empty(); }

private:
    friend class SceneObject;
    friend class Component;
    friend class Engine;

    void registerComponent(Component* c);
    void wake(Component* c);
    void requestDestroy(SceneObject* root);
    void requestDestroy(Component* c);
    void destroyAllNow();
    void moveRootTo(SceneObject* root, Scene& target);
    void collectSubtree(SceneObject* root, std::vector<SceneObject*>& out) const;

    Engine* m_engine;
    int m_buildIndex;
    std::string m_name;
    bool m_building = false;
    uint64_t m_sequence = 0;
    std::vector<std::unique_ptr<SceneObject>> m_objects;
    std::vector<Component*> m_ordered;
    std::vector<SceneObject*> m_pendingObjects;
    std::vector<Component*> m_pendingComponents;
    // A flush's working lists, handed back when it ends: destroying during play reuses them.
    struct FlushLists {
        std::vector<Component*> components;
        std::vector<SceneObject*> roots, freeing, subtree;
    };
    FlushLists m_flushLists;
};

inline void destroy(SceneObject* object) {
    if (object) object->destroy();
}
inline void destroy(Component* component) {
    if (component && component->alive()) component->scene().destroyComponent(component);
}

template <class T>
T* Scene::findComponent(bool includeInactive) const {
    for (auto* c : m_ordered) {
        if (!c->alive()) continue;
        if (!includeInactive && !c->object().activeInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
}

} // namespace sd
