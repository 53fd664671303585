/*
 * Holds one script object as a tree node: a name, a type, string properties and the ids of its
 * children, together with the text store that a loaded file's objects share. Loading places names,
 * keys, values and property lists in the store's blocks; a later change copies its texts to the
 * heap, and ownership flags record which is which. Properties form one linked list in which
 * entries of the same bucket lie side by side, and a bucket table is added once the list is long.
 * Children and parents are reached by id through the owning script, so an object must be in the
 * script's map before it is listed.
 */
#include "script/ResObject.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include <boost/container_hash/hash.hpp>
#include <boost/lexical_cast.hpp>

#include "ITrace.h"
#include "Xutil.h"
#include "script/ResScript.h"

namespace {

// The element texts of the array readers are cut to this many bytes.
constexpr size_t kMaxElementText = 2047;

// Throws boost::bad_lexical_cast unless the whole text is a number: "12x", "12 " and "" all throw,
// where atol would give 12, 12 and 0.
long long StrictInt64(const std::string& text) { return boost::lexical_cast<long long>(text); }

// Writes enough digits to read back as the same double, so 0.1 can come out as
// 0.10000000000000001.
std::string FloatText(double value) { return boost::lexical_cast<std::string>(value); }

}  // namespace

namespace {

// Stands for an absent name or type. No own bit goes with it, so it is not passed to delete[].
const char kEmpty[] = "";
// Set when the name or type is a heap copy of this object; clear when the text lies in the shared
// store or is kEmpty.
constexpr uint8_t kOwnName = 1, kOwnType = 2;
// The property list lies in the text's entry blocks (not to be freed on its own).
constexpr uint8_t kEntriesInText = 4;
// 11 buckets asked for: a power of two, as the table grows.
constexpr uint32_t kFirstBuckets = 16;
// The bucket count for n entries: the least power of two above n, at least 4.
uint32_t BucketsFor(size_t n) {
    // 3 entries give 4 buckets, 4 give 8 and 24 give 32. The power of two is what lets a bucket be
    // picked as hash & (count - 1).
    size_t count = 4;
    while (count < n + 1) count <<= 1;
    return static_cast<uint32_t>(count);
}
// More properties than this in one object are refused (a link keeps 30 bits).
constexpr uint32_t kMaxProperties = 1u << 29;

// The caller owns the result and frees it with delete[]. An empty view may have a null pointer,
// hence the test before memcpy.
char* CopyText(std::string_view text) {
    char* p = new char[text.size() + 1];
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    return p;
}

// A key as an object keeps it: its key hash in the 8 bytes before the text.
char* CopyKey(std::string_view text, size_t hash) {
    // The pointer handed back is past the hash, so the memory must be freed from sizeof(size_t)
    // bytes before it, as FreeTexts does. ScriptText::WithKeyHash lays its keys out the same way.
    char* p = new char[sizeof(size_t) + text.size() + 1];
    std::memcpy(p, &hash, sizeof hash);
    if (!text.empty()) std::memcpy(p + sizeof hash, text.data(), text.size());
    p[sizeof hash + text.size()] = '\0';
    return p + sizeof hash;
}

}  // namespace

// boost::hash of the key's bytes, mixed as the table mixes it before taking its low bits.
size_t ResObject::KeyHash(std::string_view key) {
    // Bucket choice looks at the low bits alone, so these steps carry the high bits down into
    // them. Buckets also decide where a new entry goes in the list: changing a step changes the
    // order in which properties are listed.
    uint64_t h = boost::hash_range(key.begin(), key.end());
    h = (~h) + (h << 21);
    h = h ^ (h >> 24);
    h = (h + (h << 3)) + (h << 8);
    h = h ^ (h >> 14);
    h = (h + (h << 2)) + (h << 4);
    h = h ^ (h >> 28);
    h = h + (h << 31);
    return static_cast<size_t>(h);
}

namespace {

// Text blocks double from 4 KB to 1 MB.
constexpr size_t kFirstBlock = 4 * 1024;
constexpr size_t kLastBlock = 1024 * 1024;

}  // namespace

// The call that takes the count from 1 to 0 deletes the store. Acquire-release order makes the
// writes of other threads that let go earlier visible before the delete.
void ScriptText::Release() {
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// Text blocks and entry blocks are both in m_blocks, so every pointer the store gave out ends
// here.
ScriptText::~ScriptText() {
    for (char* block : m_blocks) std::free(block);
}

// Hands out bytes for texts from the current block, without alignment; nothing is given back
// before the store is deleted.
char* ScriptText::Room(size_t size) {
    if (size > m_left) {
        // A long text gets a block of its own; the current block stays in use.
        const size_t next = m_blocks.empty() ? kFirstBlock : std::min(m_blockSize * 2, kLastBlock);
        // With a next block of 4096 bytes, a text needing 1025 bytes or more is given its own
        // allocation.
        const bool own = size > next / 4;
        const size_t block = own ? size : next;
        char* p = static_cast<char*>(std::malloc(block));
        if (!p) throw std::bad_alloc();
        m_blocks.push_back(p);
        if (own) return p;
        // The rest of the old block is given up here. It was smaller than size, which is at most a
        // quarter of the new block, so little is lost.
        m_blockSize = block;
        m_next = p;
        m_left = block;
    }
    char* p = m_next;
    m_next += size;
    m_left -= size;
    return p;
}

// Property lists have blocks apart from the texts. Keys and values copied between two properties
// therefore leave the growing list as the last piece taken, which GrowLast needs.
void* ScriptText::TakeEntries(size_t size) {
    // Rounded up to a multiple of 8, for example 20 to 24, so the next piece stays aligned for the
    // pointers in an entry.
    size = (size + 7) & ~size_t(7);
    if (size > m_entryLeft) {
        // A list larger than the planned block gets a block of exactly its size.
        const size_t block = std::max(size, m_entryBlock ? std::min(m_entryBlock * 2, kLastBlock) : kFirstBlock);
        char* p = static_cast<char*>(std::malloc(block));
        if (!p) throw std::bad_alloc();
        m_blocks.push_back(p);
        m_entryBlock = block;
        m_entryNext = p;
        m_entryLeft = block;
    }
    char* p = m_entryNext;
    m_entryNext += size;
    m_entryLeft -= size;
    return p;
}

// Extends a piece in place, which works only while nothing was taken after it. Both sizes are
// rounded as in TakeEntries so that the end of the piece can be compared with m_entryNext; grown
// must not be below size. On false nothing has changed.
bool ScriptText::GrowLast(void* piece, size_t size, size_t grown) {
    size = (size + 7) & ~size_t(7);
    grown = (grown + 7) & ~size_t(7);
    if (static_cast<char*>(piece) + size != m_entryNext || grown - size > m_entryLeft) return false;
    m_entryNext += grown - size;
    m_entryLeft -= grown - size;
    return true;
}

// The reverse of GrowLast: returns the unused end of the last piece to the block. When another
// piece follows it answers false and the space stays with its owner.
bool ScriptText::ShrinkLast(void* piece, size_t size, size_t fitted) {
    size = (size + 7) & ~size_t(7);
    fitted = (fitted + 7) & ~size_t(7);
    if (static_cast<char*>(piece) + size != m_entryNext) return false;
    m_entryNext -= size - fitted;
    m_entryLeft += size - fitted;
    return true;
}

// Makes a new copy on each call, unlike Intern, and is meant for texts that seldom repeat, such as
// values. The copy lives as long as the store.
const char* ScriptText::Copy(std::string_view text) {
    char* p = Room(text.size() + 1);
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    return p;
}

// Finds or adds a text in an open-addressing index with linear probing, and gives its key hash
// along with the copy. While the index has room, equal texts give the same pointer, which lets
// ResObject compare loaded keys by address.
const char* ScriptText::Intern(std::string_view text, size_t& keyHash) {
    if (m_keptCount >= kMaxKept) {
        // A file of this many distinct keys gets a copy per key rather than a larger index.
        keyHash = ResObject::KeyHash(text);
        return WithKeyHash(text, keyHash);
    }
    // Kept at most half full, so a probe is sure to meet a free slot. With 64 slots, 32 texts fit;
    // the next call doubles the table to 128.
    if (2 * (m_keptCount + 1) > m_kept.size()) {
        std::vector<Kept> grown(m_kept.empty() ? 64 : m_kept.size() * 2, Kept{nullptr, 0, 0, 0});
        for (const Kept& k : m_kept)
            if (k.text) {
                // The stored hash is used again, so moving to the larger table reads no text.
                size_t i = k.hash & (grown.size() - 1);
                while (grown[i].text) i = (i + 1) & (grown.size() - 1);
                grown[i] = k;
            }
        m_kept.swap(grown);
    }
    // A quicker hash finds the text; the slower key hash is worked out once per text.
    uint64_t hash = text.size() * 0x9E3779B97F4A7C15ull;
    size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        uint64_t word;
        // Copied rather than read through a pointer, since the text can start at an odd address.
        std::memcpy(&word, text.data() + at, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    if (at < text.size()) {
        uint64_t word = 0;
        // The last one to seven bytes are packed from the low end: "abc" becomes 0x636261.
        for (size_t k = 0; at + k < text.size(); ++k) word |= uint64_t(static_cast<unsigned char>(text[at + k])) << (8 * k);
        hash = (hash ^ word) * 0xC4CEB9FE1A85EC53ull;
        hash ^= hash >> 29;
    }
    size_t i = hash & (m_kept.size() - 1);
    // Hash and length are compared first, so the bytes are compared only when a match is likely.
    for (; m_kept[i].text; i = (i + 1) & (m_kept.size() - 1))
        if (m_kept[i].hash == hash && m_kept[i].size == text.size() &&
            (text.empty() || std::memcmp(m_kept[i].text, text.data(), text.size()) == 0)) {
            keyHash = m_kept[i].keyHash;
            return m_kept[i].text;
        }
    keyHash = ResObject::KeyHash(text);
    const char* copy = WithKeyHash(text, keyHash);
    // The probe stopped at this free slot and the table has not changed since, so the new text
    // belongs here.
    m_kept[i] = Kept{copy, text.size(), hash, keyHash};
    ++m_keptCount;
    return copy;
}

// Room gives no alignment, so the hash in front of the text has to be written by memcpy and not
// through a size_t pointer.
const char* ScriptText::WithKeyHash(std::string_view text, size_t keyHash) {
    char* room = Room(sizeof(size_t) + text.size() + 1);
    std::memcpy(room, &keyHash, sizeof keyHash);
    char* copy = room + sizeof keyHash;
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void ScriptText::EndLoad() {
    m_loading = false;
    // Swapping with an empty vector frees the index memory, which clear() would keep. The texts
    // themselves stay in their blocks.
    std::vector<Kept>().swap(m_kept);
    m_keptCount = 0;
}

// The ids lie in one block whose first word is the count and second word the room, with the ids
// after them. Pointers into the list taken before the call may be dead afterwards; the result
// points to the new id.
uint32_t* ChildIds::insert(uint32_t* at, uint32_t id) {
    // Worked out before the realloc below, which can move the block and leave the pointer behind.
    const size_t index = static_cast<size_t>(at - begin());
    const size_t count = size();
    if (!m_block || count == m_block[1]) {
        if (count >= UINT32_MAX / 2 - 2) throw std::bad_alloc();
        // Room goes 2, 4, 8 and so on.
        const size_t room = count < 2 ? 2 : count * 2;
        uint32_t* grown = static_cast<uint32_t*>(std::realloc(m_block, sizeof(uint32_t) * (room + 2)));
        if (!grown) throw std::bad_alloc();
        // Only a first block needs its count set; realloc carries the old count over.
        if (!m_block) grown[0] = 0;
        grown[1] = static_cast<uint32_t>(room);
        m_block = grown;
    }
    uint32_t* ids = m_block + 2;
    std::memmove(ids + index + 1, ids + index, sizeof(uint32_t) * (count - index));
    ids[index] = id;
    ++m_block[0];
    return ids + index;
}

uint32_t* ChildIds::erase(uint32_t* first, uint32_t* last) {
    // An empty range returns before m_block is touched, as an empty list may have no block at all.
    if (first == last) return first;
    const size_t tail = static_cast<size_t>(end() - last);
    std::memmove(first, last, sizeof(uint32_t) * tail);
    m_block[0] -= static_cast<uint32_t>(last - first);
    return first;
}

// The bucket count is set though no table exists yet: it already decides how entries are grouped
// in the list. Without a script, look-ups by id give null.
ResObject::ResObject() : m_name(kEmpty), m_type(kEmpty), m_bucketCount(kFirstBuckets), m_script(nullptr) {}

ResObject::ResObject(ResScript* script)
    : m_name(kEmpty), m_type(kEmpty), m_bucketCount(kFirstBuckets), m_script(script) {}

ResObject::~ResObject() {
    ClearProperties();
    SetName(m_name, nullptr, kOwnName);
    SetName(m_type, nullptr, kOwnType);
    // The store goes last, because ClearProperties still reads the property list, which can lie in
    // the store's blocks.
    if (m_text) m_text->Release();
}

// Frees the old text if this object owned it and takes the new one as not owned. A caller passing
// a heap copy must set the own bit afterwards.
void ResObject::SetName(const char*& field, const char* text, uint8_t ownBit) {
    if (m_flags & ownBit) delete[] field;
    m_flags &= static_cast<uint8_t>(~ownBit);
    field = text ? text : kEmpty;
}

void ResObject::Share(ScriptText* text) {
    // The reference is added before the old one is dropped, so passing the store already held
    // cannot delete it.
    text->AddRef();
    if (m_text) m_text->Release();
    m_text = text;
}

void ResObject::SetObjectInfo(const char* name, const char* typeName) {
    if (name && *name) {
        // Copied before SetName frees the old name, so the argument may be the object's present
        // name. A null or empty argument leaves the field as it was.
        char* copy = CopyText(name);
        SetName(m_name, copy, kOwnName);
        m_flags |= kOwnName;
    }
    if (typeName && *typeName) {
        char* copy = CopyText(typeName);
        SetName(m_type, copy, kOwnType);
        m_flags |= kOwnType;
    }
}

// Keeps the pointers without copying, so a name or type that is not empty must lie in the given
// store; Retain is what holds them alive.
void ResObject::SetLoadedInfo(ScriptText* text, const char* name, const char* typeName) {
    Retain(text);
    if (name && *name) SetName(m_name, name, kOwnName);
    if (typeName && *typeName) SetName(m_type, typeName, kOwnType);
}

IResObject* ResObject::GetResObject(unsigned long id) { return m_script ? m_script->GetResObject(id) : nullptr; }

// The parent is kept as an id and looked up each time, so there is no pointer to renew when the
// object under that id is replaced.
IResObject* ResObject::GetParentObject() { return m_script ? m_script->GetResObject(m_parentId) : nullptr; }

IResScript* ResObject::GetResScript() { return m_script; }

// Frees this object and everything below it and answers true. The caller's pointer is dead
// afterwards.
bool ResObject::Release() {
    // Depth first without recursion, so a deep tree cannot exhaust the stack. A child taken
    // off the list of an object that is itself going needs no search in that list.
    std::vector<ResObject*> stack{this};
    while (!stack.empty()) {
        ResObject* object = stack.back();
        if (!object->m_children.empty()) {
            // The id leaves the list before its child is visited, so each pass shortens the list
            // and the object comes up for deletion once it is empty.
            const uint32_t childId = object->m_children.back();
            object->m_children.pop_back();
            ResObject* child =
                object->m_script ? static_cast<ResObject*>(object->m_script->GetResObject(childId)) : nullptr;
            // A child that names this object as its parent is handled on the stack. One that names
            // another parent is released by its own call, which also takes it off that parent's
            // list.
            if (child && child != object && child->m_parentId == object->m_id) stack.push_back(child);
            else if (child && child != object) child->Release();
            continue;
        }
        stack.pop_back();
        if (ResScript* script = object->m_script) {
            // Taken out of the map before the delete, so no look-up can find a freed object.
            script->EraseFromHashMap(object->m_id);
            if (object == this) {
                // Only the object Release was called on needs this; the ids of those below it were
                // popped from their parents' lists on the way.
                if (ResObject* parent = static_cast<ResObject*>(GetParentObject())) parent->RemoveID(m_id);
            }
        }
        // This object lies at the bottom of the stack, so it is deleted last and no member is used
        // after it.
        delete object;
    }
    return true;
}

// Removes many ids in one pass and keeps the order of the rest. The children themselves are not
// released.
void ResObject::DropChildIDs(const std::unordered_set<uint32_t>& ids) {
    m_children.erase(std::remove_if(m_children.begin(), m_children.end(), [&](uint32_t id) { return ids.count(id) != 0; }),
                     m_children.end());
}

// Does not look for the id in the list, which AddSubObject does at a cost that grows with the
// list. The child must already have its id, and that id must not be listed here.
void ResObject::AppendChild(ResObject* child) {
    child->SetParentID(m_id);
    m_children.push_back(static_cast<uint32_t>(child->GetID()));
}

IResObject* ResObject::CreateSubObject(int position, int id) {
    // With 3 children, 0 to 2 insert before that child, and -1 or 3 append.
    if (position < -1 || position > static_cast<int>(m_children.size())) return nullptr;
    ResObject* object = new ResObject(m_script);
    object->SetParentID(m_id);
    if (m_script) m_script->AddToHashMap(static_cast<uint32_t>(id), object);
    else object->SetID(static_cast<uint32_t>(id));
    // Read back from the object, since an id of 0 asks the script to choose one.
    const uint32_t childId = static_cast<uint32_t>(object->GetID());
    if (position == -1 || position == static_cast<int>(m_children.size())) m_children.push_back(childId);
    else m_children.insert(m_children.begin() + position, childId);
    return object;
}

IResObject* ResObject::GetSubObjectByIndex(int index, bool create) {
    if (index < 0) return nullptr;
    if (static_cast<size_t>(index) >= m_children.size()) {
        if (!create) return nullptr;
        // Adds a single child at the end, so with 3 children an index of 3 gives the new one.
        CreateSubObject(-1, 0);
        if (static_cast<size_t>(index) >= m_children.size()) return nullptr;
    }
    return GetResObject(m_children[static_cast<size_t>(index)]);
}

IResObject* ResObject::GetSubObjectByName(const char* name, bool create) {
    const int count = static_cast<int>(m_children.size());
    // A null name stands for the last child.
    if (!name) return count ? GetSubObjectByIndex(count - 1, create) : nullptr;
    for (uint32_t id : m_children) {
        IResObject* child = GetResObject(id);
        if (child && Xstricmp(child->GetObjectName(), name) == 0) return child;
    }
    return create ? CreateSubObject(count - 1, 0) : nullptr;
}

bool ResObject::AddSubObject(IResObject* child) {
    // An id of 0 means the object has not been given one, so there is nothing to list.
    if (!child || child->GetID() == 0) return false;
    const uint32_t id = static_cast<uint32_t>(child->GetID());
    if (std::find(m_children.begin(), m_children.end(), id) != m_children.end()) {
        if (g_pTrace) g_pTrace->TraceLn("ID(%d) same, name=%s!", id, m_name);
        return false;
    }
    // The id stays in the list of an earlier parent, if there was one; Release tells the two apart
    // by the parent id set here.
    static_cast<ResObject*>(child)->SetParentID(m_id);
    m_children.push_back(id);
    return true;
}

bool ResObject::EraseSubObjectByName(const char* name) {
    // A null name erases the last child. With no children the index is -1, which
    // EraseSubObjectByIndex refuses.
    if (!name) return EraseSubObjectByIndex(static_cast<int>(m_children.size()) - 1);
    IResObject* child = GetSubObjectByName(name, false);
    return child ? child->Release() : false;
}

bool ResObject::EraseSubObjectByIndex(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_children.size()) return false;
    IResObject* child = GetResObject(m_children[static_cast<size_t>(index)]);
    // Release also takes the id off this list, through the child's parent id, so it is not erased
    // here as well.
    return child ? child->Release() : false;
}

bool ResObject::EraseSubObjectByID(int id) {
    if (!m_script) return false;
    // The search covers the whole script; the object need not be a child of this one.
    IResObject* object = m_script->GetResObject(static_cast<uint32_t>(id));
    return object ? object->Release() : false;
}

void ResObject::ChangeSubObjectIDPos(const std::string& moved, const std::string& before) {
    IResObject* a = GetSubObjectByName(moved.c_str(), false);
    IResObject* b = GetSubObjectByName(before.c_str(), false);
    if (!a || !b || a == b) return;
    const uint32_t movedId = static_cast<uint32_t>(a->GetID());
    auto it = std::find(m_children.begin(), m_children.end(), movedId);
    if (it == m_children.end()) return;
    m_children.erase(it);
    // Looked up after the erase, which shifts positions and makes earlier ones stale. Moving 1
    // before 3 in 1, 2, 3 leaves 2, 3, where 3 is now second, and gives 2, 1, 3.
    auto at = std::find(m_children.begin(), m_children.end(), static_cast<uint32_t>(b->GetID()));
    m_children.insert(at, movedId);
}

// Takes the id off the list without freeing the object. An empty list counts as success, a missing
// id does not.
bool ResObject::RemoveID(unsigned long id) {
    if (m_children.empty()) return true;
    auto it = std::find(m_children.begin(), m_children.end(), static_cast<uint32_t>(id));
    if (it == m_children.end()) return false;
    m_children.erase(it);
    return true;
}

// Copies name, type, ids and properties but not the list of children. The copy is not entered in a
// script's map here, and a script that is not a ResScript leaves it without one.
IResObject* ResObject::Duplicate(IResScript* script, bool newId) {
    ResScript* target = script ? dynamic_cast<ResScript*>(script) : m_script;
    ResObject* copy = new ResObject(target);
    // Texts that are not owned are shared by pointer below, so the copy needs its own hold on the
    // store.
    copy->Retain(m_text);
    copy->m_id = m_id;
    copy->m_parentId = m_parentId;
    if (m_flags & kOwnName) copy->SetObjectInfo(m_name, nullptr);
    else copy->m_name = m_name;
    if (m_flags & kOwnType) copy->SetObjectInfo(nullptr, m_type);
    else copy->m_type = m_type;
    // As a map assigned to a fresh one: sized for the count, filled in listing order.
    if (m_count) {
        // Set before the first Link, because the bucket of each entry depends on it.
        copy->m_bucketCount = BucketsFor(m_count);
        copy->m_entries = static_cast<Entry*>(std::malloc(sizeof(Entry) * m_count));
        if (!copy->m_entries) {
            delete copy;
            throw std::bad_alloc();
        }
        // There is a slot for every property to be copied, so NewSlot below does not have to grow
        // the list.
        copy->m_capacity = m_count;
        if (m_count > kListedOnly) copy->BuildBuckets();
        for (uint32_t i = m_head; i != kNone; i = NextIn(m_entries[i])) {
            const Entry& e = m_entries[i];
            const uint32_t slot = copy->NewSlot();
            Entry& c = copy->m_entries[slot];
            c.key = (e.meta & kOwnKey) ? CopyKey(e.key, KeyHashOf(e.key)) : e.key;
            c.value = (e.meta & kOwnValue) ? CopyText(e.value) : e.value;
            c.meta = (e.meta & (kOwnKey | kOwnValue)) | kLinkMask;
            copy->Link(slot, static_cast<uint32_t>(KeyHashOf(c.key) & (copy->m_bucketCount - 1)));
        }
    }
    if (newId && m_script) copy->m_id = static_cast<uint32_t>(m_script->NextMaxID());
    return copy;
}

// --- properties

namespace {

// The second test refuses a longer stored key: looking for "ab" in "abc" passes strncmp but finds
// 'c' where the end should be.
bool SameKey(const char* stored, std::string_view key) {
    return std::strncmp(stored, key.data(), key.size()) == 0 && stored[key.size()] == '\0';
}

}  // namespace

// Gives the link before the bucket's first entry: kHead when the bucket starts the list, otherwise
// the index of the entry in front, and kNone when the bucket is empty. Without a table the list is
// walked for the same answer.
uint32_t ResObject::BucketLink(uint32_t b) const {
    if (m_buckets) return m_buckets[b];
    uint32_t link = kHead;
    for (uint32_t i = m_head; i != kNone; link = i, i = NextIn(m_entries[i]))
        if (BucketOf(i) == b) return link;
    return kNone;
}

uint32_t ResObject::Find(std::string_view key, size_t hash, const char* kept) const {
    // A kept key is the one copy of its text: an entry that does not own its key holds the
    // same pointer or another text.
    auto same = [&](const Entry& e) {
        if (kept && e.key == kept) return true;
        return (!kept || (e.meta & kOwnKey)) && SameKey(e.key, key);
    };
    if (!m_buckets) {
        for (uint32_t i = m_head; i != kNone; i = NextIn(m_entries[i]))
            if (same(m_entries[i])) return i;
        return kNone;
    }
    const uint32_t b = static_cast<uint32_t>(hash & (m_bucketCount - 1));
    const uint32_t link = m_buckets[b];
    if (link == kNone) return kNone;
    // Entries of one bucket are neighbours, so the first entry of another bucket ends the search.
    for (uint32_t i = Next(link); i != kNone && BucketOf(i) == b; i = NextIn(m_entries[i]))
        if (same(m_entries[i])) return i;
    return kNone;
}

uint32_t ResObject::Find(std::string_view key) const {
    if (!m_count) return kNone;
    // Without a table the hash is not used, so it is not worked out.
    return Find(key, m_buckets ? KeyHash(key) : 0);
}

// The value can be freed when the property is next set or erased, so callers should not hold on to
// the pointer.
const char* ResObject::FindValue(const char* key) const {
    if (!key) return nullptr;
    const uint32_t i = Find(std::string_view(key));
    return i == kNone ? nullptr : m_entries[i].value;
}

// Reuses a slot that Unlink freed before taking a new one. Growing can move the entries, so
// references to an Entry do not outlast this call; links are indexes and stay good.
uint32_t ResObject::NewSlot() {
    if (m_free != kNone) {
        const uint32_t i = m_free;
        m_free = NextIn(m_entries[i]);
        return i;
    }
    if (m_slots == m_capacity) {
        // Capacity goes 4, 8, 16 and so on.
        const uint32_t capacity = m_capacity < 4 ? 4 : m_capacity * 2;
        const bool inText = m_flags & kEntriesInText;
        Entry* grown = nullptr;
        if (m_text && m_text->Loading() && (inText || !m_entries)) {
            // While the file is read, the list lies in the text's entry blocks: grown in place
            // when it is the last piece taken, moved otherwise.
            if (inText && m_text->GrowLast(m_entries, sizeof(Entry) * m_capacity, sizeof(Entry) * capacity)) {
                grown = m_entries;
            } else {
                grown = static_cast<Entry*>(m_text->TakeEntries(sizeof(Entry) * capacity));
                // The old piece stays behind in its block until the store is deleted.
                if (m_slots) std::memcpy(grown, m_entries, sizeof(Entry) * m_slots);
            }
            m_flags |= kEntriesInText;
        } else if (inText) {
            // A list inside a block of the store cannot be passed to realloc, so the first growth
            // after loading copies it to the heap and clears the flag.
            grown = static_cast<Entry*>(std::malloc(sizeof(Entry) * capacity));
            if (!grown) throw std::bad_alloc();
            if (m_slots) std::memcpy(grown, m_entries, sizeof(Entry) * m_slots);
            m_flags &= static_cast<uint8_t>(~kEntriesInText);
        } else {
            grown = static_cast<Entry*>(std::realloc(m_entries, sizeof(Entry) * capacity));
            if (!grown) throw std::bad_alloc();
        }
        m_entries = grown;
        m_capacity = capacity;
    }
    return m_slots++;
}

void ResObject::Link(uint32_t i, uint32_t b) { LinkAt(i, BucketLink(b), b); }

// A bucket that has entries takes the new one at the front of its run, and an empty bucket takes
// it at the head of the list. Adding a, b and c with buckets 3, 5 and 3 gives a, then b a, then b
// c a. Each run stays unbroken, which Find relies on.
void ResObject::LinkAt(uint32_t i, uint32_t link, uint32_t b) {
    Entry& e = m_entries[i];
    if (link == kNone) {
        // An empty bucket: the entry starts the list, and the run that started it now
        // follows this entry.
        if (m_head != kNone) SetBucketLink(BucketOf(m_head), i);
        SetBucketLink(b, kHead);
        SetNextIn(e, m_head);
        m_head = i;
    } else {
        SetNextIn(e, Next(link));
        SetNext(link, i);
    }
    ++m_count;
}

// Removes a linked entry and puts its slot on the free list; i must be in the list.
void ResObject::Unlink(uint32_t i) {
    Entry& e = m_entries[i];
    const uint32_t b = BucketOf(i);
    uint32_t prev = BucketLink(b);
    while (Next(prev) != i) prev = Next(prev);
    const uint32_t after = NextIn(e);
    SetNext(prev, after);
    if (m_buckets) {
        bool stillUsed = false;
        if (after != kNone) {
            const uint32_t b2 = BucketOf(after);
            // The next bucket's run had i in front of it; now it has prev.
            if (b2 == b) stillUsed = true;
            else m_buckets[b2] = prev;
        }
        // The bucket is empty only if i was both first and last in its run: its link is prev, and
        // the entry after belongs elsewhere.
        if (!stillUsed && m_buckets[b] == prev) m_buckets[b] = kNone;
    }
    // A listing that stands on the erased entry ends here, and GetNextProperty then gives an empty
    // string.
    if (m_cursor == i) m_cursor = kNone;
    --m_count;
    FreeTexts(e);
    // A null key marks the slot as free for ClearProperties.
    e.key = nullptr;
    SetNextIn(e, m_free);
    m_free = i;
}

void ResObject::Rehash(uint32_t buckets) {
    // Allocated before the old table is freed, so running out of memory leaves the object as it
    // was.
    uint32_t* table = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * buckets));
    if (!table) throw std::bad_alloc();
    std::fill(table, table + buckets, kNone);
    std::free(m_buckets);
    m_buckets = table;
    m_bucketCount = buckets;
    // Walk the list; an entry whose new bucket is taken moves to the front of its run.
    uint32_t prev = kHead;
    while (Next(prev) != kNone) {
        const uint32_t n = Next(prev);
        Entry& e = m_entries[n];
        const uint32_t b = static_cast<uint32_t>(KeyHashOf(e.key) & (buckets - 1));
        if (table[b] == kNone) {
            table[b] = prev;
            prev = n;
        } else {
            // Hashes 1, 17 and 33 share bucket 1 of 16 but fall into 1, 17 and 1 of 32. The third
            // is taken out and put at the front of its run, giving 33, 1, 17. prev stays put, as
            // its next entry has changed.
            const uint32_t after = NextIn(e);
            SetNextIn(e, Next(table[b]));
            SetNext(table[b], n);
            SetNext(prev, after);
        }
    }
}

// LinkAt keeps the runs together even without a table, so noting the link before the first entry
// of each bucket is enough.
void ResObject::BuildBuckets() {
    uint32_t* table = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * m_bucketCount));
    if (!table) throw std::bad_alloc();
    std::fill(table, table + m_bucketCount, kNone);
    uint32_t link = kHead;
    for (uint32_t i = m_head; i != kNone; link = i, i = NextIn(m_entries[i]))
        if (table[BucketOf(i)] == kNone) table[BucketOf(i)] = link;
    m_buckets = table;
}

void ResObject::FreeTexts(Entry& e) {
    if (e.meta & kOwnKey) delete[] (e.key - sizeof(size_t));
    if (e.meta & kOwnValue) delete[] e.value;
    // Drops the own bits but keeps the link, so the list can still be followed through the entry.
    e.meta &= kLinkMask;
}

void ResObject::SetValue(Entry& e, std::string_view value, const char* valueText, bool own) {
    // Copied before the old value is freed, because the new one may be a view of it, as when a
    // property is set to its own current text.
    const char* text = own ? CopyText(value) : valueText;
    if (e.meta & kOwnValue) delete[] e.value;
    e.value = text;
    e.meta = own ? (e.meta | kOwnValue) : (e.meta & ~kOwnValue);
}

// The one way properties are written. An existing key keeps its place and gets the new value; a
// new one gets a slot and is linked into its bucket's run. With ownKey or ownValue the text is
// copied, otherwise keyText or valueText is stored as it is and must outlive the entry.
void ResObject::Set(std::string_view key, size_t hash, const char* keyText, bool ownKey, std::string_view value,
                    const char* valueText, bool ownValue) {
    const char* kept = ownKey ? nullptr : keyText;
    uint32_t found = kNone;
    // A short list without growth ahead is walked once, for the key and for the link before
    // the key's bucket.
    uint32_t run = kNone;
    // The link found in this walk is used after the slot is taken, so it must not be used when a
    // rehash may come between.
    const bool oneWalk = !m_buckets && m_count + 1 <= m_bucketCount;
    if (oneWalk) {
        const uint32_t b = static_cast<uint32_t>(hash & (m_bucketCount - 1));
        uint32_t link = kHead;
        for (uint32_t i = m_head; i != kNone; link = i, i = NextIn(m_entries[i])) {
            const Entry& e = m_entries[i];
            if ((kept && e.key == kept) || ((!kept || (e.meta & kOwnKey)) && SameKey(e.key, key))) {
                found = i;
                break;
            }
            if (run == kNone && BucketOf(i) == b) run = link;
        }
    } else if (m_count) {
        found = Find(key, hash, kept);
    }
    if (found != kNone) {
        SetValue(m_entries[found], value, valueText, ownValue);
        return;
    }
    if (m_count >= kMaxProperties) throw std::bad_alloc();
    // Grown as the table grows: past one entry per bucket, to half as many again.
    if (m_count + 1 > m_bucketCount) {
        // At 16 entries in 16 buckets the 17th asks for room for 24, which gives 32 buckets.
        const uint32_t buckets = BucketsFor(std::max<size_t>(m_count + 1, m_count + (m_count >> 1)));
        if (buckets != m_bucketCount) Rehash(buckets);
    }
    const uint32_t slot = NewSlot();
    Entry& e = m_entries[slot];
    // The slot holds old or unset bytes. Cleared fields keep SetValue from freeing a stray pointer
    // and let ClearProperties skip the slot if copying the key throws.
    e.key = nullptr;
    e.value = nullptr;
    e.meta = kLinkMask;
    e.key = ownKey ? CopyKey(key, hash) : keyText;
    if (ownKey) e.meta |= kOwnKey;
    SetValue(e, value, valueText, ownValue);
    const uint32_t b = static_cast<uint32_t>(hash & (m_bucketCount - 1));
    // NewSlot may have moved the entries, but run is an index and still holds.
    LinkAt(slot, oneWalk ? run : BucketLink(b), b);
    if (!m_buckets && m_count > kListedOnly) BuildBuckets();
}

void ResObject::ClearProperties() {
    // Goes by slots and not by the list, so a slot that was taken but not yet linked is freed too.
    for (uint32_t i = 0; i < m_slots; ++i)
        if (m_entries[i].key) FreeTexts(m_entries[i]);
    if (!(m_flags & kEntriesInText)) std::free(m_entries);
    m_flags &= static_cast<uint8_t>(~kEntriesInText);
    std::free(m_buckets);
    m_entries = nullptr;
    m_buckets = nullptr;
    m_count = m_slots = m_capacity = 0;
    m_free = m_head = m_cursor = kNone;
}

// Gives back unused slots once an object is read: 5 properties in room for 8 return 3. A list in
// the store can shrink only while it is the last piece taken, and a list with freed slots is left
// alone.
void ResObject::Compact() {
    if (m_free != kNone || m_slots == m_capacity || m_slots == 0) return;
    if (m_flags & kEntriesInText) {
        if (m_text->ShrinkLast(m_entries, sizeof(Entry) * m_capacity, sizeof(Entry) * m_slots)) m_capacity = m_slots;
    } else if (Entry* fitted = static_cast<Entry*>(std::realloc(m_entries, sizeof(Entry) * m_slots))) {
        m_entries = fitted;
        // Reached only when realloc succeeds; if it fails, the old list and capacity remain valid.
        m_capacity = m_slots;
    }
}

void ResObject::SetProperty(std::string_view key, std::string_view value) {
    Set(key, KeyHash(key), nullptr, true, value, nullptr, true);
}

// Stores both texts without copying. The key must come from Intern, with its hash in front and a
// zero byte at the end, and the value must lie in the same store.
void ResObject::SetLoadedProperty(ScriptText* text, std::string_view key, size_t hash, const char* value) {
    Retain(text);
    Set(key, hash, key.data(), false, std::string_view(), value, false);
}

// Answers true also when the key is null or not there.
bool ResObject::EraseProperty(const char* key) {
    if (key) {
        const uint32_t i = Find(std::string_view(key));
        if (i != kNone) Unlink(i);
    }
    return true;
}

const char* ResObject::GetPropertyString(const char* key, const char* defaultValue) {
    const char* value = FindValue(key);
    // The default is for a missing property only; a property set to nothing gives "".
    return value ? value : defaultValue;
}

bool ResObject::GetPropertyLong(const char* key, long& out, long defaultValue) {
    const char* value = FindValue(key);
    // atol reads as far as it can: "12abc" gives 12 and "abc" gives 0, both reported as found.
    out = value ? std::atol(value) : defaultValue;
    return value != nullptr;
}

bool ResObject::GetPropertyShort(const char* key, short& out, short /*defaultValue*/) {
    long value = 0;
    // A missing property leaves out untouched.
    if (!GetPropertyLong(key, value, 0)) return false;
    // A number too large keeps its low 16 bits: 70000 becomes 4464.
    out = static_cast<short>(value);
    return true;
}

bool ResObject::GetPropertyByte(const char* key, unsigned char& out, unsigned char /*defaultValue*/) {
    long value = 0;
    if (!GetPropertyLong(key, value, 0)) return false;
    // Keeps the low 8 bits, so 300 becomes 44.
    out = static_cast<unsigned char>(value);
    return true;
}

bool ResObject::GetPropertyFloat(const char* key, double& out, double defaultValue) {
    const char* value = FindValue(key);
    out = value ? std::strtod(value, nullptr) : defaultValue;
    return value != nullptr;
}

bool ResObject::GetPropertyInt64(const char* key, long long& out, long long defaultValue) {
    const char* value = FindValue(key);
    if (!value) {
        out = defaultValue;
        return false;
    }
    // A value that is not a plain integer throws here; the default does not cover it.
    out = StrictInt64(value);
    return true;
}

bool ResObject::SetPropertyString(const char* key, const char* value) {
    if (!key) return false;
    const std::string_view k(key);
    // A null value is stored as an empty text, so the property exists afterwards.
    Set(k, KeyHash(k), nullptr, true, value ? value : "", nullptr, true);
    return true;
}

bool ResObject::SetPropertyLong(const char* key, long value) {
    return SetPropertyString(key, std::to_string(value).c_str());
}

bool ResObject::SetPropertyFloat(const char* key, double value) {
    return SetPropertyString(key, FloatText(value).c_str());
}

bool ResObject::SetPropertyInt64(const char* key, long long& value) {
    return SetPropertyString(key, std::to_string(value).c_str());
}

// Starts a listing. Each object has one cursor, so two listings of the same object disturb each
// other, and properties added on the way can change the order.
std::string ResObject::GetFirstProperty() {
    m_cursor = m_head;
    return m_cursor == kNone ? std::string() : std::string(m_entries[m_cursor].key);
}

std::string ResObject::GetNextProperty() {
    if (m_cursor == kNone) return std::string();
    m_cursor = NextIn(m_entries[m_cursor]);
    return m_cursor == kNone ? std::string() : std::string(m_entries[m_cursor].key);
}

// --- arrays

template <class T, class Convert>
int ResObject::ReadArray(const char* key, T* out, long max, const char* what, Convert convert) {
    const char* text = FindValue(key);
    if (!text || !*text) return 0;
    const std::string_view whole(text);
    const std::string_view* value = &whole;
    // Without a buffer only the count is wanted: one more than the commas, so "1,2,,3" gives 4.
    if (!out) return static_cast<int>(std::count(value->begin(), value->end(), ',')) + 1;
    if (max < 1) {
        if (g_pTrace) g_pTrace->TraceLn(what, key, m_type, m_name);
        return 0;
    }
    long stored = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = value->find(',', start);
        const size_t end = comma == std::string::npos ? value->size() : comma;
        // An empty element is converted too: "5,,7" read as longs gives 5, 0, 7.
        out[stored++] = convert(std::string(value->substr(start, std::min(end - start, kMaxElementText))));
        // Stops at the buffer's end even if elements remain: "5,6,7" with max 2 stores 5 and 6.
        if (stored == max || comma == std::string::npos) return static_cast<int>(stored);
        start = comma + 1;
    }
}

static const char kArrayTrace[] = "欲读取长度为非正的数组：%s，类型为%s的对象%s";

int ResObject::GetArrayLong(const char* key, long* out, int max) {
    return ReadArray(key, out, max, kArrayTrace, [](const std::string& s) { return std::atol(s.c_str()); });
}

int ResObject::GetArrayFloat(const char* key, double* out, int max) {
    return ReadArray(key, out, max, kArrayTrace, [](const std::string& s) { return std::strtod(s.c_str(), nullptr); });
}

int ResObject::GetArrayByte(const char* key, unsigned char* out, int max) {
    return ReadArray(key, out, max, "欲读取长度为非正的字节数组：%s，类型为%s的对象%s",
                     [](const std::string& s) { return static_cast<unsigned char>(std::atoi(s.c_str())); });
}

int ResObject::GetArrayShort(const char* key, short* out, long max) {
    return ReadArray(key, out, max, kArrayTrace,
                     [](const std::string& s) { return static_cast<short>(std::atol(s.c_str())); });
}

int ResObject::GetArrayInt64(const char* key, long long* out, long max) {
    // An element that is not a whole number throws, and the elements before it are already in out.
    return ReadArray(key, out, max, kArrayTrace, StrictInt64);
}

template <class T, class ToText>
bool ResObject::WriteArray(const char* key, const T* values, long count, ToText toText) {
    std::string joined;
    for (long i = 0; values && i < count; ++i) {
        const std::string item = toText(values[i]);
        const size_t needed = item.size() + (joined.empty() ? 0 : 1);
        // Stops before an item that would pass the limit, so no number is cut in two; the items so
        // far are still stored.
        if (joined.size() + needed > kMaxArrayText) break;
        if (!joined.empty()) joined += ',';
        joined += item;
    }
    return SetPropertyString(key, joined.c_str());
}

bool ResObject::SetArrayLong(const char* key, long* values, int count) {
    return WriteArray(key, values, count, [](long v) { return std::to_string(v); });
}

bool ResObject::SetArrayFloat(const char* key, double* values, int count) {
    return WriteArray(key, values, count, FloatText);
}

bool ResObject::SetArrayByte(const char* key, unsigned char* values, int count) {
    // to_string takes the byte as a number, so 65 is written as "65" and not as a letter.
    return WriteArray(key, values, count, [](unsigned char v) { return std::to_string(v); });
}

bool ResObject::SetArrayShort(const char* key, short* values, long count) {
    return WriteArray(key, values, count, [](short v) { return std::to_string(v); });
}

bool ResObject::SetArrayInt64(const char* key, long long* values, long count) {
    return WriteArray(key, values, count, [](long long v) { return std::to_string(v); });
}
