#include "script/ResScript.h"

#include <climits>
#include <vector>

#include <boost/pointer_cast.hpp>

#include "FileSystem/IoServer.h"
#include "FileSystem/XFS.h"
#include "ITrace.h"
#include "resource/ResourceLoadThread.h"
#include "script/ResDecoder.h"
#include "script/ResObject.h"

ResScript::ResScript()
    : m_objectCount(0), m_root(nullptr), m_objects(11), m_maxId(0), m_autoId(false), m_createIfMissing(false),
      m_resourceSize(0) {}

ResScript::ResScript(const std::string& path, bool autoId, bool createIfMissing)
    : ResourceObject<IResScript>("", path), m_objectCount(0), m_root(nullptr), m_fileName(path), m_objects(11),
      m_maxId(0), m_autoId(autoId), m_createIfMissing(createIfMissing), m_resourceSize(0) {}

ResScript::~ResScript() { Empty(); }

// --- the tree and its id table

bool ResScript::Create(int maxId) {
    Empty();
    m_root = new ResObject(this);
    m_root->SetObjectInfo("Root", "");
    m_root->SetID(0);
    m_objects[0] = m_root;
    m_objectCount = 1;
    m_root->SetPropertyLong("MaxID", maxId);
    return true;
}

IResObject* ResScript::GetResObject(unsigned long id) {
    if (id == 0) return m_root;
    auto it = m_objects.find(static_cast<uint32_t>(id));
    return it == m_objects.end() ? nullptr : it->second;
}

bool ResScript::HasID(unsigned long id) const {
    if (id == 0 && m_root) return true;
    return m_objects.find(static_cast<uint32_t>(id)) != m_objects.end();
}

bool ResScript::AddToHashMap(unsigned long id, IResObject* object) {
    if (!object) return false;
    ResObject* obj = static_cast<ResObject*>(object);
    uint32_t key = static_cast<uint32_t>(id);
    if (key == 0) key = static_cast<uint32_t>(NextMaxID());
    m_objects[key] = obj;
    obj->SetID(key);
    if (m_maxId < key) m_maxId = key;
    if (!obj->GetScript()) obj->BindScript(this);
    ++m_objectCount;
    return true;
}

bool ResScript::EraseFromHashMap(unsigned long id) {
    auto it = m_objects.find(static_cast<uint32_t>(id));
    if (it == m_objects.end()) return false;
    if (it->second == m_root) m_root = nullptr;
    m_objects.erase(it);
    --m_objectCount;
    return true;
}

unsigned long ResScript::NextMaxID() {
    uint32_t id;
    if (m_maxId < UINT32_MAX) {
        id = ++m_maxId;
    } else {
        // The counter is spent: take the lowest free id rather than wrap onto the root's 0.
        id = 1;
        while (m_objects.find(id) != m_objects.end() && id < UINT32_MAX) ++id;
    }
    if (m_root) m_root->SetPropertyLong("MaxID", static_cast<long>(id));
    return id;
}

void ResScript::Empty() {
    if (m_root) m_root->Release();
    m_root = nullptr;
    m_objectCount = 0;
    m_objects.clear();
}

// --- loading

IFileStreamPtr ResScript::LoadScript(const std::string& path, bool /*autoId*/, bool createIfMissing, bool packaged) {
    m_fileName = XFS::NormalizePath(path);
    IIoServer* io = GetIOServer();
    if (!io) return IFileStreamPtr();
    IFileStreamPtr stream = io->OpenFile(m_fileName, FILE_FLAG_READ, packaged);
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
    m_objects[0] = m_root;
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
    if (GetResourceState() == RS_READY) return true;
    boost::shared_ptr<SCPAsyncContext> scp = boost::dynamic_pointer_cast<SCPAsyncContext>(context);
    const bool ok = scp && LoadScript(scp->stream, m_autoId);
    SetResourceState(RS_READY);
    return ok;
}

// --- writing

namespace {

void Append(std::string& out, int depth, const std::string& text) {
    out.append(static_cast<size_t>(depth), '\t');
    out += text;
}

}  // namespace

bool ResScript::SaveScript(const char* path) {
    const std::string target = path ? std::string(path) : m_fileName;
    IIoServer* io = GetIOServer();
    IFileStreamPtr stream = io ? io->OpenFile(target, FILE_FLAG_WRITE, false) : IFileStreamPtr();
    if (!stream) {
        if (g_pTrace) g_pTrace->TraceErrorLn(" can not open file: %s", target);
        return false;
    }
    static const char kBom[3] = {'\xEF', '\xBB', '\xBF'};
    stream->Write(kBom, 3);
    if (!m_root) return true;
    std::string text;
    for (std::string key = m_root->GetFirstProperty(); !key.empty(); key = m_root->GetNextProperty())
        text += key + " = " + m_root->GetPropertyString(key.c_str(), "") + "\n";
    if (!text.empty()) stream->Write(text.data(), text.size());
    WriteResObject(m_root, stream);
    return true;
}

bool ResScript::WriteResObject(IResObject* object, IFileStreamPtr stream) {
    return WriteObjects(object, stream, 0);
}

bool ResScript::WriteObjects(IResObject* object, IFileStreamPtr& stream, int depth) {
    // Depth first with an explicit stack; each frame lists the children of one object.
    struct Frame {
        IResObject* object;
        int next;
        int depth;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{object, 0, depth});
    bool result = true;
    std::string out;
    while (!stack.empty()) {
        Frame& frame = stack.back();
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
                if (stack.size() == 1) result = false;
                done = true;
            }
        }
        if (done) {
            stack.pop_back();
            if (!stack.empty()) Append(out, d - 1, "}\n");
            continue;
        }
        const int32_t id = static_cast<int32_t>(child->GetID());
        const std::string name = child->GetObjectName();
        const std::string type = child->GetTypeName();
        out += "\n";
        Append(out, d, "Object " + name + (type.empty() ? "" : ":" + type) + " = " + std::to_string(id) + "\n");
        Append(out, d, "{\n");
        for (std::string key = child->GetFirstProperty(); !key.empty(); key = child->GetNextProperty())
            Append(out, d, "\t" + key + " = " + child->GetPropertyString(key.c_str(), "") + "\n");
        if (child->GetSubObjectCount() > 0)
            stack.push_back(Frame{child, 0, d + 1});
        else
            Append(out, d, "}\n");
        if (out.size() >= 65536) {
            stream->Write(out.data(), out.size());
            out.clear();
        }
    }
    if (!out.empty()) stream->Write(out.data(), out.size());
    return result;
}
