#pragma once
// Base of shared objects whose destruction the heap manager defers to the main loop.
#include <atomic>
#include <cstdint>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

class XHeapObject : public boost::enable_shared_from_this<XHeapObject> {
public:
    XHeapObject() : m_oid(++s_oid) {}
    XHeapObject(const XHeapObject&) : XHeapObject() {}
    XHeapObject& operator=(const XHeapObject&) { return *this; }
    virtual ~XHeapObject() {}

    uint32_t GetOID() const { return m_oid; }

    // Last id handed out; the first object gets 1.
    static std::atomic<uint32_t> s_oid;

private:
    uint32_t m_oid;
};

typedef boost::shared_ptr<XHeapObject> XHeapObjectPtr;
