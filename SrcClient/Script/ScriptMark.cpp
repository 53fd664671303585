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

// The slots of registered objects by address: open addressing with linear probing in a
// power-of-two table at most half full, so a registration allocates nothing once the table
// has grown. Null is the empty cell (null is never registered).
class ObjectIndex {
public:
    // The slot of obj, or null.
    const uint32_t* Find(const void* obj) const {
        const size_t i = CellOf(obj);
        return i == kNone ? nullptr : &m_cells[i].slot;
    }
    // obj must not be in the index.
    void Insert(const void* obj, uint32_t slot) {
        if ((m_count + 1) * 2 > m_cells.size()) Grow();
        size_t i = Home(obj);
        while (m_cells[i].obj != nullptr) i = (i + 1) & Mask();
        m_cells[i] = Cell{obj, slot};
        ++m_count;
    }
    // Takes obj out with its slot; false when it is not in the index.
    bool Take(const void* obj, uint32_t* slot) {
        size_t hole = CellOf(obj);
        if (hole == kNone) return false;
        *slot = m_cells[hole].slot;
        // A later cell of the run moves into the hole unless its home lies after the hole.
        for (size_t i = (hole + 1) & Mask(); m_cells[i].obj != nullptr; i = (i + 1) & Mask()) {
            const size_t home = Home(m_cells[i].obj);
            const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
            if (stays) continue;
            m_cells[hole] = m_cells[i];
            hole = i;
        }
        m_cells[hole] = Cell{};
        --m_count;
        return true;
    }

private:
    struct Cell {
        const void* obj = nullptr;
        uint32_t slot = 0;
    };
    static constexpr size_t kNone = ~size_t(0);

    size_t CellOf(const void* obj) const {
        if (m_cells.empty()) return kNone;
        for (size_t i = Home(obj);; i = (i + 1) & Mask()) {
            if (m_cells[i].obj == obj) return i;
            if (m_cells[i].obj == nullptr) return kNone;
        }
    }
    size_t Mask() const { return m_cells.size() - 1; }
    size_t Home(const void* obj) const {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(obj)) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    void Grow() {
        std::vector<Cell> old;
        old.swap(m_cells);
        const size_t size = old.empty() ? 64 : old.size() * 2;
        m_cells.assign(size, Cell{});
        m_shift = 64;
        for (size_t s = size; s > 1; s >>= 1) --m_shift;
        m_count = 0;
        for (const Cell& c : old)
            if (c.obj) Insert(c.obj, c.slot);
    }

    std::vector<Cell> m_cells;
    size_t m_count = 0;
    int m_shift = 64;
};

struct MarkRegistry {
    std::mutex mutex;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    ObjectIndex byObject;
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
    const uint32_t* slot = r.byObject.Find(obj);
    return slot ? r.MarkOf(*slot) : reinterpret_cast<intptr_t>(obj);
}

void RegisterMark(const void* obj, const char* kind) {
    if (obj == nullptr || kind == nullptr) return;
    MarkRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    uint32_t slot = 0;
    if (const uint32_t* known = r.byObject.Find(obj)) {
        slot = *known;
    } else {
        if (!r.NewSlot(&slot)) return;  // 2^28 live registrations never come
        Slot& s = r.slots[slot];
        s.obj = obj;
        s.kinds = 0;
        ++s.generation;
        r.byObject.Insert(obj, slot);
    }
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
    uint32_t slot = 0;
    if (!r.byObject.Take(obj, &slot)) return;
    Slot& s = r.slots[slot];
    s.obj = nullptr;
    s.kinds = 0;
    if (!r.extraKinds.empty()) r.extraKinds.erase(slot);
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
