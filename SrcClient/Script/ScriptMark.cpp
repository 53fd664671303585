#include "ScriptMark.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Marks of registrations carry this bit, which no user-space address has; the counter
// below it only grows, so a mark is never handed out twice.
constexpr intptr_t kMarkBit = intptr_t(1) << (sizeof(intptr_t) * 8 - 2);

struct Registration {
    const void* obj = nullptr;
    std::vector<std::string> kinds;
};

struct MarkRegistry {
    std::mutex mutex;
    std::unordered_map<intptr_t, Registration> byMark;
    std::unordered_map<const void*, intptr_t> byObject;
    uintptr_t issued = 0;
};

MarkRegistry& Registry() {
    static MarkRegistry* registry = new MarkRegistry;  // outlives every static object
    return *registry;
}

}  // namespace

intptr_t MakeMark(const void* obj) {
    if (obj == nullptr) return 0;
    MarkRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byObject.find(obj);
    return it != r.byObject.end() ? it->second : reinterpret_cast<intptr_t>(obj);
}

void RegisterMark(const void* obj, const char* kind) {
    if (obj == nullptr || kind == nullptr) return;
    MarkRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byObject.find(obj);
    if (it == r.byObject.end()) {
        const intptr_t mark = kMarkBit | static_cast<intptr_t>(++r.issued);  // 2^62 registrations never come
        it = r.byObject.emplace(obj, mark).first;
        r.byMark[mark].obj = obj;
    }
    std::vector<std::string>& list = r.byMark[it->second].kinds;
    if (std::find(list.begin(), list.end(), kind) == list.end()) list.emplace_back(kind);
}

void UnregisterMark(const void* obj) {
    if (obj == nullptr) return;
    MarkRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byObject.find(obj);
    if (it == r.byObject.end()) return;
    r.byMark.erase(it->second);
    r.byObject.erase(it);
}

void* LookupMark(intptr_t mark, const char* kind) {
    if ((mark & kMarkBit) == 0 || mark < 0 || kind == nullptr) return nullptr;
    MarkRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byMark.find(mark);
    if (it == r.byMark.end()) return nullptr;
    for (const std::string& k : it->second.kinds)
        if (k == kind) return const_cast<void*>(it->second.obj);
    return nullptr;
}
