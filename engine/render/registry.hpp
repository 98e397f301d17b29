#pragma once
#include <cstdint>
// Registry<T>: the live instances of one kind of engine component, so the render system reaches
// cameras, renderers and canvases without walking every object. A component enters when it wakes
// and leaves when it is freed; users still check the owning engine and activity at each use.
#include <algorithm>
#include <vector>

namespace sd {

// Creation order of drawn things (renderers, screen layers): the tie-break of equal sorting
// orders, so what was made later draws on top. Main thread only.
inline uint64_t nextDrawSequence() {
    static uint64_t s_next = 0;
    return ++s_next;
}


template <class T>
class Registry {
public:
    static std::vector<T*>& items() {
        static std::vector<T*> s_items;
        return s_items;
    }
    static void add(T* item) {
        auto& v = items();
        if (std::find(v.begin(), v.end(), item) == v.end()) v.push_back(item);
    }
    static void remove(T* item) {
        auto& v = items();
        auto it = std::find(v.begin(), v.end(), item);
        if (it != v.end()) v.erase(it);
    }
};

} // namespace sd
