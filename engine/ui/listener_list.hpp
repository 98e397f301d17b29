#pragma once
// ListenerList: the ordered listeners of a button or toggle. Listeners removed while the list is
// being called are not called afterwards; listeners added meanwhile wait for the next call. A
// listener that throws is reported and the others still run.
#include "engine/core/log.hpp"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace sd {

using ListenerId = uint32_t;

template <class... Args>
class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    ListenerId add(Listener listener) {
        if (!listener) return 0;
        ListenerId id = m_next++;
        m_entries.push_back({id, std::move(listener)});
        return id;
    }

    bool remove(ListenerId id) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->id == id && it->listener) {
                if (m_calling) it->listener = nullptr;
                else m_entries.erase(it);
                return true;
            }
        return false;
    }

    void clear() {
        if (!m_calling) {
            m_entries.clear();
            return;
        }
        for (auto& e : m_entries) e.listener = nullptr;
    }

    size_t size() const {
        size_t n = 0;
        for (const auto& e : m_entries) n += e.listener ? 1 : 0;
        return n;
    }

    void call(const char* what, Args... args) {
        ++m_calling;
        size_t count = m_entries.size();
        for (size_t i = 0; i < count && i < m_entries.size(); ++i) {
            if (!m_entries[i].listener) continue;
            Listener listener = m_entries[i].listener; // the list may grow while it runs
            try {
                listener(args...);
            } catch (const std::exception& e) {
                Log::error(std::string(what) + " listener failed: " + e.what());
            }
        }
        if (--m_calling == 0) std::erase_if(m_entries, [](const Entry& e) { return !e.listener; });
    }

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    std::vector<Entry> m_entries;
    ListenerId m_next = 1;
    int m_calling = 0;
};

} // namespace sd
