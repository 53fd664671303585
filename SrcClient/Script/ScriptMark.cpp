#include "ScriptMark.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct MarkRegistry {
    std::mutex mutex;
    std::unordered_map<const void*, std::vector<std::string>> kinds;
};

MarkRegistry& Registry() {
    static MarkRegistry* registry = new MarkRegistry;  // outlives every static object
    return *registry;
}

}  // namespace

intptr_t MakeMark(const void* obj) { return reinterpret_cast<intptr_t>(obj); }

void RegisterMark(const void* obj, const char* kind) {
    if (obj == nullptr || kind == nullptr) return;
    MarkRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<std::string>& list = r.kinds[obj];
    if (std::find(list.begin(), list.end(), kind) == list.end()) list.emplace_back(kind);
}

void UnregisterMark(const void* obj) {
    if (obj == nullptr) return;
    MarkRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.kinds.erase(obj);
}

void* LookupMark(intptr_t mark, const char* kind) {
    if (mark == 0 || kind == nullptr) return nullptr;
    const void* obj = reinterpret_cast<const void*>(mark);
    MarkRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.kinds.find(obj);
    if (it == r.kinds.end()) return nullptr;
    for (const std::string& k : it->second)
        if (k == kind) return const_cast<void*>(obj);
    return nullptr;
}
