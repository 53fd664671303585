#pragma once
// One object of an object script: identity, string properties and the ids of its children.
// Children are reached through the owning script's id table.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "memory/PoolObject.h"
#include "script/IResScript.h"

class ResScript;

// The texts of one loaded file (names, keys, values), each ended by a zero byte, in
// blocks shared by the objects that point into them; freed with the last of them. Keys and
// type names are kept once each while the file is read.
class ScriptText {
public:
    static ScriptText* Create() { return new ScriptText(); }
    void AddRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    const char* Copy(std::string_view text);
    // The one copy of text, with its ResObject::KeyHash in the 8 bytes before it (as every
    // key an object holds has); keyHash is set to that hash.
    const char* Intern(std::string_view text, size_t& keyHash);
    // Ends the load: drops the look-up of the kept texts (the texts stay) and hands out no
    // more entry room.
    void EndLoad();
    bool Loading() const { return m_loading; }
    // Room for the property list of an object being loaded, 8-byte aligned; the last piece
    // taken can grow or shrink in place (false when it is not the last or has no room).
    void* TakeEntries(size_t size);
    bool GrowLast(void* piece, size_t size, size_t grown);
    bool ShrinkLast(void* piece, size_t size, size_t fitted);

private:
    ScriptText() = default;
    ~ScriptText();
    char* Room(size_t size);
    const char* WithKeyHash(std::string_view text, size_t keyHash);
    // Distinct texts kept once at most; past that each is copied.
    static constexpr size_t kMaxKept = 1u << 16;
    struct Kept {
        const char* text;
        size_t size;
        size_t hash;     // of the look-up
        size_t keyHash;  // ResObject::KeyHash
    };
    std::atomic<uint32_t> m_refs{1};
    std::vector<char*> m_blocks;
    size_t m_blockSize = 0;  // of the block texts are taken from
    char* m_entryNext = nullptr;
    size_t m_entryLeft = 0;
    size_t m_entryBlock = 0;
    bool m_loading = true;
    char* m_next = nullptr;
    size_t m_left = 0;
    std::vector<Kept> m_kept;  // open addressing, a power of two long
    size_t m_keptCount = 0;
};

// The ids of an object's children: one pointer, to a block that holds the count and room
// with the ids (null while there are none).
class ChildIds {
public:
    ChildIds() = default;
    ChildIds(const ChildIds&) = delete;
    ChildIds& operator=(const ChildIds&) = delete;
    ~ChildIds() { std::free(m_block); }

    size_t size() const { return m_block ? m_block[0] : 0; }
    bool empty() const { return size() == 0; }
    uint32_t* begin() { return m_block ? m_block + 2 : nullptr; }
    uint32_t* end() { return begin() + size(); }
    const uint32_t* begin() const { return m_block ? m_block + 2 : nullptr; }
    const uint32_t* end() const { return begin() + size(); }
    uint32_t operator[](size_t i) const { return m_block[2 + i]; }
    uint32_t back() const { return m_block[1 + m_block[0]]; }
    void pop_back() { --m_block[0]; }
    void push_back(uint32_t id) { insert(end(), id); }
    uint32_t* insert(uint32_t* at, uint32_t id);
    uint32_t* erase(uint32_t* at) { return erase(at, at + 1); }
    uint32_t* erase(uint32_t* first, uint32_t* last);

private:
    uint32_t* m_block = nullptr;  // count, room, ids
};

class ResObject : public IResObject, public PoolObject<0> {
public:
    ResObject();
    explicit ResObject(ResScript* script);
    virtual ~ResObject();

    void SetObjectInfo(const char* name, const char* typeName) override;
    const char* GetObjectName() override { return m_name; }
    const char* GetTypeName() override { return m_type; }
    unsigned long GetID() override { return m_id; }
    void SetID(unsigned long id) override { m_id = static_cast<uint32_t>(id); }
    void Empty() override { ClearProperties(); }
    bool Release() override;
    IResObject* GetResObject(unsigned long id) override;
    unsigned long GetParentID() override { return m_parentId; }
    IResObject* GetParentObject() override;
    IResObject* CreateSubObject(int position, int id) override;
    int GetSubObjectCount() override { return static_cast<int>(m_children.size()); }
    IResObject* GetSubObjectByName(const char* name, bool create) override;
    IResObject* GetSubObjectByIndex(int index, bool create) override;
    bool AddSubObject(IResObject* child) override;
    bool EraseSubObjectByName(const char* name) override;
    bool EraseSubObjectByIndex(int index) override;
    bool EraseSubObjectByID(int id) override;
    void ChangeSubObjectIDPos(const std::string& moved, const std::string& before) override;
    int GetPropertyCount() override { return static_cast<int>(m_count); }
    bool AddProperty(const char* key, const char* value) override { return SetPropertyString(key, value); }
    bool EraseProperty(const char* key) override;
    const char* GetPropertyString(const char* key, const char* defaultValue) override;
    bool GetPropertyLong(const char* key, long& out, long defaultValue) override;
    bool GetPropertyShort(const char* key, short& out, short defaultValue) override;
    bool GetPropertyByte(const char* key, unsigned char& out, unsigned char defaultValue) override;
    bool GetPropertyFloat(const char* key, double& out, double defaultValue) override;
    bool GetPropertyInt64(const char* key, long long& out, long long defaultValue) override;
    bool SetPropertyString(const char* key, const char* value) override;
    bool SetPropertyLong(const char* key, long value) override;
    bool SetPropertyFloat(const char* key, double value) override;
    bool SetPropertyInt64(const char* key, long long& value) override;
    int GetArrayLong(const char* key, long* out, int max) override;
    int GetArrayFloat(const char* key, double* out, int max) override;
    int GetArrayByte(const char* key, unsigned char* out, int max) override;
    int GetArrayShort(const char* key, short* out, long max) override;
    int GetArrayInt64(const char* key, long long* out, long max) override;
    bool SetArrayLong(const char* key, long* values, int count) override;
    bool SetArrayFloat(const char* key, double* values, int count) override;
    bool SetArrayByte(const char* key, unsigned char* values, int count) override;
    bool SetArrayShort(const char* key, short* values, long count) override;
    bool SetArrayInt64(const char* key, long long* values, long count) override;
    IResObject* Duplicate(IResScript* script, bool newId) override;
    IResScript* GetResScript() override;
    bool Dump() override { return true; }
    std::string GetFirstProperty() override;
    std::string GetNextProperty() override;

    void SetParentID(unsigned long id) { m_parentId = static_cast<uint32_t>(id); }
    bool RemoveID(unsigned long id);
    // Appends a registered child whose id this list cannot hold yet.
    void AppendChild(ResObject* child);
    void BindScript(ResScript* script) { m_script = script; }
    ResScript* GetScript() const { return m_script; }
    const ChildIds& GetChildIDs() const { return m_children; }
    // Calls f(key, value) for each property, in listing order.
    template <class F>
    void ForEachProperty(F f) const {
        for (uint32_t i = m_head; i != kNone; i = NextIn(m_entries[i])) f(m_entries[i].key, m_entries[i].value);
    }
    // Takes every id of the set out of the child list.
    void DropChildIDs(const std::unordered_set<uint32_t>& ids);
    // SetPropertyString over texts that need not end in a zero.
    void SetProperty(std::string_view key, std::string_view value);
    // The reader's forms: texts that stay in text, each followed by a zero byte there.
    void SetLoadedInfo(ScriptText* text, const char* name, const char* typeName);
    void SetLoadedProperty(ScriptText* text, std::string_view key, size_t hash, const char* value);
    // The hash a key's place in the list is taken from.
    static size_t KeyHash(std::string_view key);
    // Gives back the spare room of the property list.
    void Compact();

    // Longest joined text of the array setters; longer lists keep their whole leading values.
    static constexpr size_t kMaxArrayText = 2047;

private:
    // One property. Properties are listed in the order a chained hash table with one list
    // through all its buckets gives (boost's unordered_map of 1.74, started at 11 buckets):
    // a key whose bucket is empty goes to the front of the list, one whose bucket is not
    // goes to the front of that bucket's run; growing relinks the list bucket by bucket.
    // Saved files keep that order.
#pragma pack(push, 4)
    struct Entry {
        const char* key;  // null: a free slot; its key hash lies in the 8 bytes before it
        const char* value;
        uint32_t meta;    // the next in the list (or free slot), and which texts it owns
    };
#pragma pack(pop)
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr uint32_t kHead = 0xFFFFFFFEu;  // the link before the first entry
    static constexpr uint32_t kOwnKey = 1u << 31;
    static constexpr uint32_t kOwnValue = 1u << 30;
    static constexpr uint32_t kLinkMask = kOwnValue - 1;  // kNone is kept as this
    // Up to this many properties a look-up walks the list; with more, buckets are kept.
    static constexpr uint32_t kListedOnly = 16;

    // The entry of key, or kNone; kept is the key's one copy in the text being loaded.
    uint32_t Find(std::string_view key, size_t hash, const char* kept = nullptr) const;
    uint32_t Find(std::string_view key) const;
    const char* FindValue(const char* key) const;
    // Sets the value of key, as text that outlives the entry (owned false) or a copy.
    void Set(std::string_view key, size_t hash, const char* keyText, bool ownKey, std::string_view value,
             const char* valueText, bool ownValue);
    uint32_t NewSlot();
    void Link(uint32_t i, uint32_t bucket);
    // Link with the link before the bucket's first entry (kNone: the bucket is empty).
    void LinkAt(uint32_t i, uint32_t link, uint32_t bucket);
    void Unlink(uint32_t i);
    void Rehash(uint32_t buckets);
    void BuildBuckets();
    static uint32_t NextIn(const Entry& e) {
        const uint32_t n = e.meta & kLinkMask;
        return n == kLinkMask ? kNone : n;
    }
    static void SetNextIn(Entry& e, uint32_t i) { e.meta = (e.meta & ~kLinkMask) | (i == kNone ? kLinkMask : i); }
    static size_t KeyHashOf(const char* key) {
        size_t h;
        std::memcpy(&h, key - sizeof h, sizeof h);
        return h;
    }
    uint32_t Next(uint32_t link) const { return link == kHead ? m_head : NextIn(m_entries[link]); }
    void SetNext(uint32_t link, uint32_t i) {
        if (link == kHead) m_head = i;
        else SetNextIn(m_entries[link], i);
    }
    uint32_t BucketOf(uint32_t i) const {
        return static_cast<uint32_t>(KeyHashOf(m_entries[i].key) & (m_bucketCount - 1));
    }
    // The link before the first entry of bucket b, or kNone when b is empty.
    uint32_t BucketLink(uint32_t b) const;
    void SetBucketLink(uint32_t b, uint32_t link) {
        if (m_buckets) m_buckets[b] = link;
    }
    void FreeTexts(Entry& e);
    void SetValue(Entry& e, std::string_view value, const char* valueText, bool own);
    void ClearProperties();
    void SetName(const char*& field, const char* text, uint8_t ownBit);
    void Retain(ScriptText* text) {
        if (text && text != m_text) Share(text);
    }
    void Share(ScriptText* text);

    // Splits the value of key at ',' and converts each element; see GetArrayLong.
    template <class T, class Convert>
    int ReadArray(const char* key, T* out, long max, const char* what, Convert convert);
    template <class T, class ToText>
    bool WriteArray(const char* key, const T* values, long count, ToText toText);

    const char* m_name;
    const char* m_type;
    uint32_t m_id = 0;
    uint32_t m_parentId = 0;
    Entry* m_entries = nullptr;
    uint32_t* m_buckets = nullptr;  // kept once the list is long
    uint32_t m_count = 0;
    uint32_t m_slots = 0;     // entries in use or free
    uint32_t m_capacity = 0;
    uint32_t m_free = kNone;
    uint32_t m_head = kNone;
    uint32_t m_cursor = kNone;
    uint32_t m_bucketCount;
    uint8_t m_flags = 0;  // which names this object owns; where its list lies
    ChildIds m_children;
    ResScript* m_script;
    ScriptText* m_text = nullptr;
};
