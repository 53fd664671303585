#pragma once
// Holder of one reference-counted engine object: retains on hold, releases on drop.

template <class T>
class EngineObjectPtr {
public:
    EngineObjectPtr() : m_p(nullptr) {}
    explicit EngineObjectPtr(T* p) : m_p(p) {
        if (m_p) m_p->retain();
    }
    EngineObjectPtr(const EngineObjectPtr& o) : m_p(o.m_p) {
        if (m_p) m_p->retain();
    }
    ~EngineObjectPtr() {
        if (m_p) m_p->release();
    }

    EngineObjectPtr& operator=(const EngineObjectPtr& o) {
        Reset(o.m_p);
        return *this;
    }

    // Nothing when p is already held; else drops the old object and holds p.
    void Reset(T* p = nullptr) {
        if (p == m_p) return;
        if (p) p->retain();
        T* old = m_p;
        m_p = p;
        if (old) old->release();
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    bool operator!() const { return m_p == nullptr; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p;
};
