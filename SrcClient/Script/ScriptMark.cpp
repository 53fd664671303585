#include "ScriptMark.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A mark is kMarkBit | generation << kSlotBits | slot. No user-space address has
// kMarkBit. A slot's generation grows each time the slot is given to a new object, and a
// slot whose generation runs out is retired, so a mark is never handed out twice.
constexpr intptr_t kMarkBit = intptr_t(1) << (sizeof(intptr_t) * 8 - 2);
constexpr int kSlotBits = 28;  // up to 2^28 live registrations
constexpr uint64_t kSlotMask = (uint64_t(1) << kSlotBits) - 1;
constexpr uint64_t kMaxGeneration = (uint64_t(1) << (sizeof(intptr_t) * 8 - 2 - kSlotBits)) - 1;
constexpr size_t kBitKinds = 64;  // kinds held in a registration's bit set; the rest aside

struct Slot {
    const void* obj = nullptr;  // null while free
    uint64_t generation = 0;
    uint64_t kinds = 0;  // bit k: kind k of the kind table
};

struct MarkRegistry {
    std::mutex mutex;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    std::unordered_map<const void*, uint32_t> byObject;
    std::vector<std::string> kindNames;                               // interned, never removed
    std::unordered_map<uint32_t, std::vector<uint32_t>> extraKinds;   // kinds past kBitKinds, by slot

    intptr_t MarkOf(uint32_t slot) const {
        return kMarkBit | static_cast<intptr_t>(slots[slot].generation << kSlotBits | slot);
    }
    // The kind's number, interned when `add`; -1 for an unknown kind otherwise.
    long KindId(const char* kind, bool add) {
        for (size_t i = 0; i < kindNames.size(); ++i)
            if (std::strcmp(kindNames[i].c_str(), kind) == 0) return long(i);
        if (!add) return -1;
        kindNames.emplace_back(kind);
        return long(kindNames.size() - 1);
    }
    bool NewSlot(uint32_t* out) {
        if (!freeSlots.empty()) {
            *out = freeSlots.back();
            freeSlots.pop_back();
            return true;
        }
        if (slots.size() > kSlotMask) return false;
        slots.emplace_back();
        *out = uint32_t(slots.size() - 1);
        return true;
    }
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
    return it != r.byObject.end() ? r.MarkOf(it->second) : reinterpret_cast<intptr_t>(obj);
}

void RegisterMark(const void* obj, const char* kind) {
    if (obj == nullptr || kind == nullptr) return;
    MarkRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byObject.find(obj);
    if (it == r.byObject.end()) {
        uint32_t slot = 0;
        if (!r.NewSlot(&slot)) return;  // 2^28 live registrations never come
        Slot& s = r.slots[slot];
        s.obj = obj;
        s.kinds = 0;
        ++s.generation;
        it = r.byObject.emplace(obj, slot).first;
    }
    const uint32_t slot = it->second;
    const long id = r.KindId(kind, true);
    if (size_t(id) < kBitKinds) {
        r.slots[slot].kinds |= uint64_t(1) << id;
        return;
    }
    std::vector<uint32_t>& extra = r.extraKinds[slot];
    for (uint32_t k : extra)
        if (k == uint32_t(id)) return;
    extra.push_back(uint32_t(id));
}

void UnregisterMark(const void* obj) {
    if (obj == nullptr) return;
    MarkRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byObject.find(obj);
    if (it == r.byObject.end()) return;
    const uint32_t slot = it->second;
    r.byObject.erase(it);
    Slot& s = r.slots[slot];
    s.obj = nullptr;
    s.kinds = 0;
    r.extraKinds.erase(slot);
    if (s.generation < kMaxGeneration) r.freeSlots.push_back(slot);  // else retired
}

void* LookupMark(intptr_t mark, const char* kind) {
    if ((mark & kMarkBit) == 0 || mark < 0 || kind == nullptr) return nullptr;
    const uint64_t bits = uint64_t(mark & ~kMarkBit);
    const uint64_t slot = bits & kSlotMask;
    const uint64_t generation = bits >> kSlotBits;
    MarkRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (slot >= r.slots.size()) return nullptr;
    const Slot& s = r.slots[slot];
    if (s.obj == nullptr || s.generation != generation) return nullptr;
    const long id = r.KindId(kind, false);
    if (id < 0) return nullptr;
    if (size_t(id) < kBitKinds) return (s.kinds >> id) & 1 ? const_cast<void*>(s.obj) : nullptr;
    auto extra = r.extraKinds.find(uint32_t(slot));
    if (extra == r.extraKinds.end()) return nullptr;
    for (uint32_t k : extra->second)
        if (k == uint32_t(id)) return const_cast<void*>(s.obj);
    return nullptr;
}
