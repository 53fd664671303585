#pragma once
// An object script as a loadable resource: the object tree, its id table and the
// automatic-id counter.
#include <cstdint>
#include <string>
#include <vector>

#include <boost/unordered_map.hpp>

#include "FileSystem/IFileStream.h"
#include "IResource.h"
#include "script/IResScript.h"

class ResObject;

// Objects by id: ids up to about twice the count in a plain array, others hashed. The
// array lies in mapped pages that grow in place, so only the pages of ids in use are
// touched.
class ScriptObjectTable {
public:
    ScriptObjectTable() = default;
    ScriptObjectTable(const ScriptObjectTable&) = delete;
    ScriptObjectTable& operator=(const ScriptObjectTable&) = delete;
    ~ScriptObjectTable() { Clear(); }

    ResObject* Find(uint32_t id) const {
        if (id < m_denseSize) return m_dense[id];
        if (m_sparse.empty()) return nullptr;
        auto it = m_sparse.find(id);
        return it == m_sparse.end() ? nullptr : it->second;
    }
    void Put(uint32_t id, ResObject* object);
    // The object the id led to, now taken out; null when there was none.
    ResObject* Take(uint32_t id);
    void Clear();
    template <class F>
    void ForEach(F f) const {
        for (size_t id = 0; id < m_denseSize; ++id)
            if (m_dense[id]) f(m_dense[id]);
        for (const auto& entry : m_sparse) f(entry.second);
    }

private:
    void Grow(size_t slots);

    ResObject** m_dense = nullptr;
    size_t m_denseSize = 0;  // slots, all zero until set
    boost::unordered_map<uint32_t, ResObject*> m_sparse;
    size_t m_count = 0;
};

// The load context of an object script: the stream opened by the first step.
class SCPAsyncContext : public ResourceAsyncContext {
public:
    SCPAsyncContext(bool packaged, const std::string& path) : ResourceAsyncContext(packaged, path) {}
    IFileStreamPtr stream;
};

class ResScript : public ResourceObject<IResScript> {
public:
    ResScript();
    ResScript(const std::string& path, bool autoId, bool createIfMissing);
    ~ResScript() override;

    // IResource
    using ResourceObject<IResScript>::Open;
    bool Open(bool packaged) override;
    bool __AsyncLoadIntoMemory(boost::shared_ptr<ResourceAsyncContext> context) override;
    bool __AsyncLoadFromMemory(boost::shared_ptr<ResourceAsyncContext> context) override;
    int GetResourceSize() override { return m_resourceSize; }
    enResourceType GetResourceType() override { return RT_RES_SCRIPT; }

    // IResScript
    bool Create(int maxId) override;
    bool SaveScript(const char* path) override;
    IResObject* GetResObjectRoot() override { return GetResObject(0); }
    IResObject* GetResObject(unsigned long id) override;
    int GetObjectCount() override { return m_objectCount; }
    const char* GetScriptFileName() override { return m_fileName.c_str(); }
    unsigned long GetMaxID() override { return m_maxId; }
    bool Dump() override { return true; }
    void SetScriptFileName(const std::string& name) override { m_fileName = name; }
    bool AddToHashMap(unsigned long id, IResObject* object) override;

    IFileStreamPtr LoadScript(const std::string& path, bool autoId, bool createIfMissing, bool packaged);
    bool LoadScript(IFileStreamPtr stream, bool autoId);
    bool WriteResObject(IResObject* object, IFileStreamPtr stream);
    bool EraseFromHashMap(unsigned long id);
    // The next automatic id: within 1 .. INT32_MAX, the range the file format carries, and
    // never one in use.
    unsigned long NextMaxID();
    void Empty();

    // True when id is registered (the root counts under 0 while it exists).
    bool HasID(unsigned long id) const;
    // True when outer is object or one of the objects above it.
    bool Encloses(IResObject* outer, IResObject* object);
    // Frees an object whose id was registered again for another one, with the objects
    // below it; the id table and the list entries that name the id now lead to the later
    // object and stay as they are.
    void DropReplaced(ResObject* earlier);

private:
    // Lists the children of object at depth; false when a child is missing. writeFailed is
    // set, and the listing stops, when the stream refuses bytes.
    bool WriteObjects(IResObject* object, IFileStreamPtr& stream, int depth, bool& writeFailed);

    int m_objectCount;
    ResObject* m_root;
    std::string m_fileName;
    ScriptObjectTable m_objects;
    uint32_t m_maxId;
    bool m_autoId;
    bool m_createIfMissing;
    int m_resourceSize;
};
