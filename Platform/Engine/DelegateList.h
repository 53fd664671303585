#pragma once
// An ordered list of input delegates that stays safe while a delegate adds or removes
// delegates from inside its own callback.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

template <class D>
class DelegateList {
public:
    // Lower priority numbers are served first; equal ones in the order they were added.
    // Refuses null and a delegate that is already in the list.
    bool add(D* d, int priority = 0) {
        if (!d || contains(d)) return false;
        Entry e{d, priority, ++m_serial};
        auto at = std::upper_bound(m_entries.begin(), m_entries.end(), e,
                                   [](const Entry& a, const Entry& b) { return a.priority < b.priority; });
        m_entries.insert(at, e);
        return true;
    }

    bool remove(D* d) {
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [d](const Entry& e) { return e.d == d; });
        if (it == m_entries.end()) return false;
        m_entries.erase(it);
        return true;
    }

    void clear() { m_entries.clear(); }
    bool contains(const D* d) const {
        return std::any_of(m_entries.begin(), m_entries.end(), [d](const Entry& e) { return e.d == d; });
    }
    size_t size() const { return m_entries.size(); }

    // Calls fn(delegate) for every delegate registered when the call began, in order;
    // one removed meanwhile is skipped, one added meanwhile waits for the next call.
    template <class Fn>
    void forEach(Fn fn) {
        const std::vector<Entry> snapshot = m_entries;
        for (const Entry& e : snapshot) {
            if (stillThere(e)) fn(e.d);
        }
    }

private:
    struct Entry {
        D* d;
        int priority;
        uint64_t serial;  // tells a re-added delegate from the one that was removed
    };

    bool stillThere(const Entry& e) const {
        return std::any_of(m_entries.begin(), m_entries.end(),
                           [&e](const Entry& x) { return x.serial == e.serial; });
    }

    std::vector<Entry> m_entries;
    uint64_t m_serial = 0;
};

}  // namespace engine
