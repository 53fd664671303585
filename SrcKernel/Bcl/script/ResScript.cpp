/*
 * Keeps a tree of script objects reachable by id, reads it from a file and writes it back. Loading
 * takes two steps: __AsyncLoadIntoMemory opens the stream and leaves it in the shared context,
 * then __AsyncLoadFromMemory has CResDecoder fill a fresh root from it. The tree, the id table and
 * m_objectCount have to agree, so code that registers, erases or replaces an object must keep all
 * three in step. The table holds plain pointers and frees no objects. SaveScript writes the root's
 * properties first, then WriteObjects walks the children.
 */
#include "script/ResScript.h"

#include <algorithm>
#include <climits>
#include <new>
#include <unordered_set>
#include <vector>

#include <sys/mman.h>

#include <boost/pointer_cast.hpp>

#include "FileSystem/IoServer.h"
#include "FileSystem/XFS.h"
#include "ITrace.h"
#include "resource/ResourceLoadThread.h"
#include "script/ResDecoder.h"
#include "script/ResObject.h"

ResScript::ResScript()
    : m_objectCount(0), m_root(nullptr), m_maxId(0), m_autoId(false), m_createIfMissing(false),
      m_resourceSize(0) {}

ResScript::ResScript(const std::string& path, bool autoId, bool createIfMissing)
    : ResourceObject<IResScript>("", path), m_objectCount(0), m_root(nullptr), m_fileName(path), m_maxId(0), m_autoId(autoId), m_createIfMissing(createIfMissing), m_resourceSize(0) {}

ResScript::~ResScript() { Empty(); }

// --- the id table

void ScriptObjectTable::Grow(size_t slots) {
    const size_t page = 4096;
    // Rounds up to whole pages: with 8-byte pointers, 1 slot becomes 4096 bytes and so 512 slots.
    const size_t bytes = (slots * sizeof(ResObject*) + page - 1) / page * page;
    const size_t old = m_denseSize * sizeof(ResObject*);
    // Fresh anonymous pages read as zero, which Find and Put take for an empty slot, so the added
    // part needs no clearing. The array may change address, so no pointer into it may be kept
    // across a Grow.
    void* p = m_dense ? mremap(m_dense, old, bytes, MREMAP_MAYMOVE)
                      : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    m_dense = static_cast<ResObject**>(p);
    m_denseSize = bytes / sizeof(ResObject*);
}

void ScriptObjectTable::Put(uint32_t id, ResObject* object) {
    // With one object stored and 512 slots, id 600 is below 2 * 1 + 1024 and grows the array to
    // 1024 slots, while id 5000 goes to the hash map.
    if (id >= m_denseSize && id < 2 * m_count + 1024) {
        // Ids this near the count get array slots; hashed ones below the new end move over.
        Grow(std::max<size_t>(size_t(id) + 1, m_denseSize * 2));
        // Find looks only in the array for ids below m_denseSize, so an entry left in the hash map
        // under such an id would be lost.
        for (auto it = m_sparse.begin(); it != m_sparse.end();) {
            if (it->first < m_denseSize) {
                m_dense[it->first] = it->second;
                it = m_sparse.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (id < m_denseSize) {
        // Replacing an object leaves the count alone and does not free the earlier one; that is up
        // to the caller.
        if (!m_dense[id]) ++m_count;
        m_dense[id] = object;
    } else {
        ResObject*& slot = m_sparse[id];
        if (!slot) ++m_count;
        slot = object;
    }
}

ResObject* ScriptObjectTable::Take(uint32_t id) {
    ResObject* object = nullptr;
    if (id < m_denseSize) {
        object = m_dense[id];
        m_dense[id] = nullptr;
    } else {
        auto it = m_sparse.find(id);
        if (it != m_sparse.end()) {
            object = it->second;
            m_sparse.erase(it);
        }
    }
    if (object) --m_count;
    return object;
}

void ScriptObjectTable::Clear() {
    if (m_dense) munmap(m_dense, m_denseSize * sizeof(ResObject*));
    m_dense = nullptr;
    m_denseSize = 0;
    m_sparse.clear();
    m_count = 0;
}

// --- the tree and its id table

bool ResScript::Create(int maxId) {
    Empty();
    m_root = new ResObject(this);
    m_root->SetObjectInfo("Root", "");
    m_root->SetID(0);
    // The root is entered directly, since AddToHashMap takes id 0 as a request for an automatic
    // id.
    m_objects.Put(0, m_root);
    m_objectCount = 1;
    m_root->SetPropertyLong("MaxID", maxId);
    return true;
}

IResObject* ResScript::GetResObject(unsigned long id) {
    if (id == 0) return m_root;
    return m_objects.Find(static_cast<uint32_t>(id));
}

bool ResScript::HasID(unsigned long id) const {
    if (id == 0 && m_root) return true;
    return m_objects.Find(static_cast<uint32_t>(id)) != nullptr;
}

bool ResScript::AddToHashMap(unsigned long id, IResObject* object) {
    if (!object) return false;
    ResObject* obj = static_cast<ResObject*>(object);
    uint32_t key = static_cast<uint32_t>(id);
    if (key == 0) key = static_cast<uint32_t>(NextMaxID());
    m_objects.Put(key, obj);
    obj->SetID(key);
    // Keeps the counter at or above the ids registered here: once 50 is the highest, the next
    // automatic id is 51, without a lookup.
    if (m_maxId < key) m_maxId = key;
    if (!obj->GetScript()) obj->BindScript(this);
    // Counts even when the id already had an object, because the earlier one still exists;
    // DropReplaced takes it off again.
    ++m_objectCount;
    return true;
}

// Only unregisters; deleting the object is left to the caller. When the root goes, m_root is
// cleared too, so GetResObject(0) stops handing it out.
bool ResScript::EraseFromHashMap(unsigned long id) {
    ResObject* object = m_objects.Take(static_cast<uint32_t>(id));
    if (!object) return false;
    if (object == m_root) m_root = nullptr;
    --m_objectCount;
    return true;
}

// Climbs the parents from object, which itself counts as enclosed. The match is tested before the
// stop at the root, so the root encloses whatever lies below it.
bool ResScript::Encloses(IResObject* outer, IResObject* object) {
    while (object) {
        if (object == outer) return true;
        if (object == m_root) return false;
        object = object->GetParentObject();
    }
    return false;
}

// Collects first and deletes afterwards, since child lists and parent ids must be read while the
// objects exist. If earlier has child 6, and 6 has child 7, all three are deleted and the count
// falls by three.
void ResScript::DropReplaced(ResObject* earlier) {
    // Only objects that still name their lister as parent are below it: a list entry whose
    // id was taken over leads elsewhere.
    std::vector<ResObject*> below;
    std::vector<ResObject*> pending{earlier};
    while (!pending.empty()) {
        ResObject* object = pending.back();
        pending.pop_back();
        for (uint32_t id : object->GetChildIDs()) {
            ResObject* child = m_objects.Find(id);
            if (!child) continue;
            if (child == object || child == earlier || child->GetParentID() != object->GetID()) continue;
            below.push_back(child);
            pending.push_back(child);
        }
    }
    std::unordered_set<uint32_t> freed;
    for (ResObject* object : below) {
        freed.insert(static_cast<uint32_t>(object->GetID()));
        EraseFromHashMap(object->GetID());
        delete object;
    }
    // The id of earlier now leads to the later object, so no table entry is taken out and only the
    // count is corrected.
    delete earlier;
    --m_objectCount;
    // An id freed here may still be named by a list outside (one whose entry was taken
    // over by a freed object): such entries would lead nowhere.
    if (!freed.empty())
        m_objects.ForEach([&](ResObject* object) { object->DropChildIDs(freed); });
}

unsigned long ResScript::NextMaxID() {
    uint32_t id;
    if (m_maxId < static_cast<uint32_t>(INT32_MAX)) {
        id = ++m_maxId;
    } else {
        // The counter has reached the largest id a file can hold: take the lowest free one
        // rather than one that reads back negative, or the root's 0.
        id = 1;
        while (m_objects.Find(id) && id < static_cast<uint32_t>(INT32_MAX)) ++id;
    }
    if (m_root) m_root->SetPropertyLong("MaxID", static_cast<long>(id));
    return id;
}

// Releases the root while the id table is still filled, then drops the table. m_maxId is not
// reset, so automatic ids go on from the earlier high mark. It also works with no root, as after a
// failed load.
void ResScript::Empty() {
    if (m_root) m_root->Release();
    m_root = nullptr;
    m_objectCount = 0;
    m_objects.Clear();
}

// --- loading

IFileStreamPtr ResScript::LoadScript(const std::string& path, bool /*autoId*/, bool createIfMissing, bool packaged) {
    m_fileName = XFS::NormalizePath(path);
    IIoServer* io = GetIOServer();
    if (!io) return IFileStreamPtr();
    IFileStreamPtr stream = io->OpenFile(m_fileName, FILE_FLAG_READ, packaged);
    // Writes a script holding just a root with MaxID 0 and opens that; if it cannot be written,
    // the second open decides the result.
    if (!stream && createIfMissing) {
        ResScript empty;
        empty.Create(0);
        empty.SaveScript(m_fileName.c_str());
        stream = io->OpenFile(m_fileName, FILE_FLAG_READ, packaged);
    }
    if (!stream) return stream;
    const int64_t length = stream->GetLength();
    m_resourceSize = length > INT_MAX ? INT_MAX : static_cast<int>(length);
    return stream;
}

bool ResScript::LoadScript(IFileStreamPtr stream, bool autoId) {
    Empty();
    m_root = new ResObject(this);
    m_root->SetObjectInfo("Root", "");
    m_root->SetPropertyString("MaxID", "0");
    m_objects.Put(0, m_root);
    ++m_objectCount;
    CResDecoder decoder(this, m_root);
    if (decoder.ParseFile(stream, autoId)) return true;
    Empty();
    return false;
}

bool ResScript::Open(bool packaged) {
    ResourceLoadReq request;
    request.resource = m_self;
    request.context.reset(new SCPAsyncContext(packaged, GetName()));
    // Set before the request is handed over: the loader may run its steps before AddLoadRequest
    // returns, and setting it later would overwrite the state they left.
    SetResourceState(RS_QUEUED);
    ResourceLoadThread::GetInstance()->AddLoadRequest(request);
    return true;
}

bool ResScript::__AsyncLoadIntoMemory(boost::shared_ptr<ResourceAsyncContext> context) {
    boost::shared_ptr<SCPAsyncContext> scp = boost::dynamic_pointer_cast<SCPAsyncContext>(context);
    if (!scp) return false;
    scp->stream = LoadScript(scp->path, m_autoId, m_createIfMissing, scp->packaged);
    if (!scp->stream) {
        if (g_pTrace) g_pTrace->TraceErrorLn("scp read error %s", scp->path);
        return false;
    }
    SetResourceState(RS_IN_MEMORY);
    return true;
}

bool ResScript::__AsyncLoadFromMemory(boost::shared_ptr<ResourceAsyncContext> context) {
    // A second call must not parse again, as LoadScript would first empty the tree that others may
    // already point into.
    if (GetResourceState() == RS_READY) return true;
    boost::shared_ptr<SCPAsyncContext> scp = boost::dynamic_pointer_cast<SCPAsyncContext>(context);
    const bool ok = scp && LoadScript(scp->stream, m_autoId);
    // Set whether or not parsing worked, so the outcome lies in the return value alone.
    SetResourceState(RS_READY);
    return ok;
}

// --- writing

namespace {

// Collects the text in pieces of bounded size and hands each to the stream; once a write
// fails nothing more is written.
class ScriptWriter {
public:
    explicit ScriptWriter(IFileStreamPtr& stream) : m_stream(stream) {}
    // Writes what is left, but the result is lost here; code that needs it calls Flush itself
    // first.
    ~ScriptWriter() { Flush(); }

    void Line(int depth, const std::string& text) {
        m_buffer.append(static_cast<size_t>(depth), '\t');
        m_buffer += text;
        if (m_buffer.size() >= kPiece) Flush();
    }
    // The buffer is cleared after a failure too, so it does not grow while callers go on adding
    // lines.
    bool Flush() {
        if (!m_buffer.empty() && m_ok) m_ok = m_stream->Write(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return m_ok;
    }
    bool Ok() const { return m_ok; }

private:
    static constexpr size_t kPiece = 64 * 1024;
    IFileStreamPtr& m_stream;
    std::string m_buffer;
    bool m_ok = true;
};

}  // namespace

bool ResScript::SaveScript(const char* path) {
    const std::string target = path ? std::string(path) : m_fileName;
    IIoServer* io = GetIOServer();
    IFileStreamPtr stream = io ? io->OpenFile(target, FILE_FLAG_WRITE, false) : IFileStreamPtr();
    if (!stream) {
        if (g_pTrace) g_pTrace->TraceErrorLn(" can not open file: %s", target);
        return false;
    }
    bool ok;
    {
        ScriptWriter writer(stream);
        writer.Line(0, "\xEF\xBB\xBF");
        // Every root property. One without a key would make a line the reader refuses, and
        // with it the whole file, so it is left out.
        if (m_root)
            m_root->ForEachProperty([&](const char* key, const char* value) {
                if (*key)
                    writer.Line(0, std::string(key) + " = " + value + "\n");
                else if (g_pTrace)
                    g_pTrace->TraceLn("%s: root property without a key not written (value %s)", target,
                                      std::string(value));
            });
        // Done before WriteObjects starts a writer of its own on the same stream, so that the root
        // properties come before the objects.
        ok = writer.Flush();
    }
    bool writeFailed = !ok;
    if (ok && m_root) WriteObjects(m_root, stream, 0, writeFailed);
    if (!writeFailed) writeFailed = !stream->Flush();
    if (writeFailed) {
        if (g_pTrace) g_pTrace->TraceErrorLn("write error, %s is incomplete", target);
        return false;
    }
    return true;
}

// Writes the children of object, not object itself. Unlike in SaveScript, a missing child directly
// under object also gives false, not just refused bytes.
bool ResScript::WriteResObject(IResObject* object, IFileStreamPtr stream) {
    bool writeFailed = false;
    const bool listed = WriteObjects(object, stream, 0, writeFailed);
    return listed && !writeFailed;
}

bool ResScript::WriteObjects(IResObject* object, IFileStreamPtr& stream, int depth, bool& writeFailed) {
    // Depth first with an explicit stack; each frame lists the children of one object.
    struct Frame {
        IResObject* object;
        int next;
        int depth;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{object, 0, depth});
    bool result = true;
    ScriptWriter out(stream);
    while (!stack.empty() && out.Ok()) {
        Frame& frame = stack.back();
        // Copied out of the frame, because the push_back below may move the stack's storage and
        // leave the reference dangling.
        IResObject* parent = frame.object;
        const int d = frame.depth;
        bool done = frame.next >= parent->GetSubObjectCount();
        IResObject* child = nullptr;
        if (!done) {
            const int index = frame.next++;
            child = parent->GetSubObjectByIndex(index, false);
            if (!child) {
                if (g_pTrace)
                    g_pTrace->TraceErrorLn(
                        "ERROR: ResScript::WriteResObject() catch error: the NO.%d subobject of object[\"%s\",ID=%d] "
                        "do not exist!",
                        index + 1, parent->GetObjectName(), static_cast<int32_t>(parent->GetID()));
                // A missing child ends its parent's list early. Only a gap directly under the
                // starting object changes the result; deeper down the parent is closed normally
                // and the walk goes on.
                if (stack.size() == 1) result = false;
                done = true;
            }
        }
        if (done) {
            stack.pop_back();
            // The frame's object had its header written one level up, so its brace goes at d - 1.
            // The starting object got no header and gets no brace.
            if (!stack.empty()) out.Line(d - 1, "}\n");
            continue;
        }
        const int32_t id = static_cast<int32_t>(child->GetID());
        const std::string name = child->GetObjectName();
        const std::string type = child->GetTypeName();
        out.Line(0, "\n");
        // Gives "Object Door:Gate = 7", or "Object Door = 7" when the type is empty.
        out.Line(d, "Object " + name + (type.empty() ? "" : ":" + type) + " = " + std::to_string(id) + "\n");
        out.Line(d, "{\n");
        // Walked by count: an empty key is a property like any other, not the end.
        const int properties = child->GetPropertyCount();
        for (int k = 0; k < properties; ++k) {
            const std::string key = k == 0 ? child->GetFirstProperty() : child->GetNextProperty();
            const std::string value = child->GetPropertyString(key.c_str(), "");
            if (!key.empty())
                out.Line(d, "\t" + key + " = " + value + "\n");
            else if (g_pTrace)  // the reader refuses such a line, and with it the whole file
                g_pTrace->TraceLn("object %s (id %d): property without a key not written (value %s)", name, id, value);
        }
        // An object with children stays open until its frame is popped; one without is closed at
        // once.
        if (child->GetSubObjectCount() > 0)
            stack.push_back(Frame{child, 0, d + 1});
        else
            out.Line(d, "}\n");
    }
    // Also reports a failure from an earlier piece, since m_ok stays false. writeFailed is not
    // reset here, so the caller starts it at false.
    if (!out.Flush()) writeFailed = true;
    return result;
}
