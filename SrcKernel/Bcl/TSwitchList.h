#pragma once
// Double-buffered hand-over list: producers push into the in-list under the lock;
// the single consumer swaps the lists and drains its out-list without the lock.
#include <deque>

#include "CritMutex.h"

template <class T>
class TSwitchList {
public:
    typedef std::deque<T> ListType;

    TSwitchList() : m_in(&m_second), m_out(&m_first) {}
    virtual ~TSwitchList() {}

    int Push(const T& v) {
        AutoLock lock(&m_mutex);
        m_in->push_back(v);
        return static_cast<int>(m_in->size());
    }

    // Whatever the out-list still holds becomes the front of the new in-list.
    void Switch() {
        AutoLock lock(&m_mutex);
        ListType* old = m_out;
        m_out = m_in;
        m_in = old;
    }

    unsigned GetOutListCount() {
        AutoLock lock(&m_mutex);
        return static_cast<unsigned>(m_out->size());
    }

    // Consumer thread only, between two switches.
    ListType& OutList() { return *m_out; }

private:
    ListType m_first;
    ListType m_second;
    ListType* m_in;
    ListType* m_out;
    CritMutex m_mutex;
};
