#include "IPY_COMM.h"

#include <cstring>
#include <vector>

#include "FileSystem/IIoServer.h"
#include "FileSystem/XFS.h"
#include "IClientGlobal.h"
#include "MapView/Directions.h"
#include "IRenderSystem.h"
#include "ITTFont.h"
#include "ITrace.h"
#include "StringUtil.h"
#include "TTick.h"
#include "XProfilerMgr.h"
#include "font/XFontMgr.h"

IPY_COMM::IPY_COMM() : m_buffer(new XNetBuffer<7>()) {}
IPY_COMM::~IPY_COMM() { delete m_buffer; }

std::string IPY_COMM::LoadGameData(const char* path) {
    IIoServer* io = gp ? gp->GetIoServer() : nullptr;
    if (io == nullptr || path == nullptr) return std::string();
    IFileStreamPtr stream = io->OpenFile(path, FILE_FLAG_READ, false);
    if (!stream) return std::string();
    const int64_t length = stream->GetLength();
    if (length < 0 || length >= (int64_t(1) << 32) || length > XNetBuffer<7>::kMaxSize) return std::string();
    m_buffer->Resize(length);
    if (length > 0 && stream->Read(m_buffer->GetBuffer(), static_cast<unsigned long>(length)) !=
                          static_cast<unsigned long>(length))
        return std::string();
    const char* data = m_buffer->GetBuffer();
    const void* zero = length > 0 ? std::memchr(data, 0, static_cast<size_t>(length)) : nullptr;
    const size_t size = zero ? static_cast<size_t>(static_cast<const char*>(zero) - data) : static_cast<size_t>(length);
    return std::string(data, size);
}

void IPY_COMM::TraceLn(const char* text) {
    if (g_pTrace && text) g_pTrace->TraceLn(XStringData(text));
}

void IPY_COMM::TraceError(const char* text) {
    if (g_pTrace && text) g_pTrace->TraceErrorLn(XStringData(text));
}

bool IPY_COMM::RegisterPyTimer(const char* name, int interval, const char* module, const char* function, int param,
                               int count, bool flag) {
    return gp && gp->RegisterPyTimer(name, interval, module, function, param, count, flag);
}

bool IPY_COMM::RegisterClassTimer(const char* name, int interval, PyObject* instance, const char* method, int param,
                                  int count, bool flag) {
    return gp && gp->RegisterClassTimer(name, interval, instance, method, param, count, flag);
}

bool IPY_COMM::DeleteTimer(const char* name) { return gp && gp->DeleteTimer(name); }

std::string IPY_COMM::GetCurPath() { return XFS::GetFullPath("Data", false); }
std::string IPY_COMM::GetWritablePath() { return XFS::ToInternalPath(""); }

int IPY_COMM::GetTick() { return static_cast<int>(static_cast<uint32_t>(XGetTickCount().ToInt64() & 0xFFFFFFFF)); }

// With the display manager started, the eight-way direction of the map; else 0.
int IPY_COMM::GetDirection(int x1, int y1, int x2, int y2) {
    if (!gp || !gp->GetDisplayMgr()) return 0;
    return ::GetDirection(XPoint(x1, y1), XPoint(x2, y2));
}

bool IPY_COMM::IsValidUtf8String(const char* text) {
    return text != nullptr && StringUtil::IsValidUtf8String(text, std::strlen(text));
}

int IPY_COMM::GetTextWidth(const char* fontName, const char* text) {
    boost::shared_ptr<ITTFont> font = XFontMgr::GetInstance()->GetFont(fontName ? fontName : "");
    if (!font || text == nullptr) return 0;
    return static_cast<int>(font->GetTextWidth(text, static_cast<long>(std::strlen(text))));
}

void IPY_COMM::ShowGameFps(bool on) {
    if (IRenderSystem* rs = GetRenderSystem()) rs->SetShowFps(on);
}

void IPY_COMM::EnableProfileSystem(bool on) { XProfilerMgr::GetInstance().EnableProfileMgr(on); }
namespace {

// Script sections nest at most this deep; deeper opens are traced and ignored, and so
// are as many closes.
constexpr int kMaxProfileDepth = 64;
int g_ignoredProfiles = 0;

int ProfileDepth() {
    int depth = 0;
    for (const XProfilerMgr::ProfilerNode* n = XProfilerMgr::GetInstance().Current(); n != nullptr && n->parent != nullptr;
         n = n->parent)
        ++depth;
    return depth;
}

}  // namespace

void IPY_COMM::BeginProfile(const char* name) {
    if (XProfilerMgr::GetInstance().IsEnable() && (g_ignoredProfiles > 0 || ProfileDepth() >= kMaxProfileDepth)) {
        if (g_ignoredProfiles++ == 0 && g_pTrace)
            g_pTrace->TraceErrorLn("BeginProfile %s: profiler sections nest deeper than %d; ignored until closed",
                                   name ? name : "", kMaxProfileDepth);
        return;
    }
    XBeginProfile(name ? name : "");
}

void IPY_COMM::EndProfile(const char* name) {
    if (g_ignoredProfiles > 0) {
        --g_ignoredProfiles;
        return;
    }
    XEndProfile(name ? name : "");
}
