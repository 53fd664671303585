/*
 * Starts the display layer and then serves as its factory and switchboard. Create queues the debug
 * icon, picks a sound engine and loads the tables; the script manager is given this object as its
 * sink, and OnScriptLoad passes each table on to m_tables. Map items are made in two stages:
 * CreateMapObject picks the class and stamps the id, then CreateItem fills the bare view from a
 * buffer or a context and drops it if that fails. Draw flags and the hide mask are shared state
 * that SetDrawFlag keeps in step for IsMask to read.
 */
#include "Display/DisplayMgr.h"

#include <algorithm>
#include <cstring>

#include "ICanvas.h"
#include "IClientGlobal.h"
#include "IRenderSystem.h"
#include "IMapView.h"
#include "ITrace.h"
#include "Effect/StaticObjectCopies.h"
#include "Goods/GoodsArticle.h"
#include "Magic/AttachMagicObject.h"
#include "Magic/FlyMagicObject.h"
#include "MapItem/MapItem.h"
#include "MapView/MapView.h"
#include "PerfTimer.h"
#include "ScreenEffect/ScreenEffect.h"
#include "Sound/SoundEngine.h"
#include "Creature/ArmatureCreatureView.h"
#include "Creature/CreaturePreview.h"
#include "StaticObject/StaticObject.h"
#include "memory/HeapMgr.h"
#include "resource/ResourceLoadThread.h"

namespace {

// Pool-allocated view under shared ownership, with the heap manager's deferred deletion.
template <class R, class T>
boost::shared_ptr<R> xnew() {
    // The pointer is built as shared_ptr<T> and converted on return, so its deleter still destroys
    // a T although callers see only R.
    boost::shared_ptr<T> object(new T());
    HeapMgr::GetInstance()->PushDeleteList(object);
    return object;
}

void TraceError(const char* text) {
    if (g_pTrace) g_pTrace->TraceErrorLn(XStringData(text));
}

// Hide-mask bits kept in step with draw flags.
const struct {
    // SetDrawFlag walks these pairs: while the flag is set its hide bit is set too, otherwise the
    // bit is cleared. Flag 0x20, for example, drives hide bit 0x04. Hide bits absent from this
    // list are never touched there.
    unsigned long flag;
    unsigned long hide;
} kHideBits[] = {{0x20, 0x04}, {0x10, 0x10}, {0x40, 0x01}, {0x80, 0x08}};

}  // namespace

// The manager is loaded before out is looked at, so a call with a null out still runs Create and
// then returns 0. On failure *out is left unwritten.
extern "C" int CreateDisplayMgr(int, IDisplayMgr** out) {
    if (g_pTrace) g_pTrace->TraceLn("Create [Render Engine]");
    DisplayMgr* mgr = DisplayMgr::GetInstance();
    if (!mgr->Create()) {
        TraceError("fail to create display mgr!");
        return false;
    }
    if (!out) return false;
    *out = mgr;
    return *out != nullptr;
}

// Without a map view the screen point is handed back unchanged, so callers always get both outputs
// filled.
void ConvertScreenToWorld(int x, int y, int& worldX, int& worldY) {
    IMapView* view = gp ? gp->GetMapView() : nullptr;
    if (!view) {
        worldX = x;
        worldY = y;
        return;
    }
    IRenderSystem* render = GetRenderSystem();
    ICanvas* screen = render ? render->GetCanvas() : nullptr;
    // The y axis is flipped before the view converts the point: on a canvas 600 high, y 100
    // becomes 500. Without a canvas y goes in as given.
    if (screen) y = screen->GetHeight() - y;
    const XPoint world = view->ScreenToWorld(XPoint(x, y));
    worldX = world.x;
    worldY = world.y;
}

// The instance is made on the first call, and its constructor loads nothing; the tables stay empty
// until Create runs.
DisplayMgr* DisplayMgr::GetInstance() {
    static DisplayMgr instance;
    return &instance;
}

DisplayMgr::DisplayMgr()
    : m_sound(nullptr), m_mapView(nullptr), m_drawFlags(0), m_hideMask(0x40), m_excludeMask(0) {
    // Objects carrying either of the two top bits are exempt from hiding until RemoveExcludeMask
    // takes the bits out again.
    AddExcludeMask(0xC0000000);
    // Neither 0x800 nor 0x008 appears in kHideBits, so the hide mask keeps its starting value 0x40
    // after this call.
    SetDrawFlag(0x808, 0);
}

DisplayMgr::~DisplayMgr() {}

bool DisplayMgr::Create() {
    PerfTimer timer;
    // The icon is only queued for the background loader, before any switch to
    // synchronous loading, so no GL object is made on this thread.
    m_debugIcon.path = "Data\\Interfaces\\flags.png";
    m_debugIcon.NeedRequest(true, false);
    // Nothing in Create switches this back, so in editor mode loading stays synchronous
    // afterwards.
    if (gp && gp->IsEditorMode()) ResourceLoadThread::GetInstance()->SetSyncLoadMode(true);
    if (g_pTrace) g_pTrace->TraceLn("resouce %d ms", static_cast<long>(timer.GetMilliseconds()));

    // A sound engine that fails to start does not fail the start-up: the null engine takes its
    // place, so m_sound is non-null from here on and callers need no check.
    if (SoundEngine::GetInstance()->Create(512))
        m_sound = SoundEngine::GetInstance();
    else
        m_sound = new NullSoundEngine();
    if (g_pTrace) g_pTrace->TraceLn("[Render Engine] OK!");

    IScriptUpdateManager* scripts = DisplayScriptManager();
    // The order matters: particle rows are attached to parts already loaded and rows naming an
    // unknown part are dropped, so Part.txt must come before Particle.txt. The first failure ends
    // the start-up.
    const struct {
        const char* path;
        const char* error;
    } required[] = {
        {DisplayTables::kStaticTable, "fail to load Static.txt!"},
        {DisplayTables::kMagicTable, "fail to load Magic.txt!"},
        {DisplayTables::kPartTable, "fail to load Part.txt!"},
        {DisplayTables::kParticleTable, "fail to load Particle.txt!"},
    };
    for (const auto& t : required) {
        if (!scripts->LoadScript(t.path, this)) {
            TraceError(t.error);
            return false;
        }
    }
    // The results of these two are ignored: without them shake and sound lookups find nothing, and
    // the display still starts.
    scripts->LoadScript(DisplayTables::kShakeTable, this);
    scripts->LoadScript(DisplayTables::kActionSoundTable, this);
    if (g_pTrace) g_pTrace->TraceLn("csv %d ms", static_cast<long>(timer.GetMilliseconds()));

    // The two object scripts do not pass through OnScriptLoad; m_tables loads them itself and
    // keeps them open.
    if (!m_tables.LoadCreatureTypeConfig()) {
        TraceError("加载生物类型配置失败");
        return false;
    }
    if (g_pTrace) g_pTrace->TraceLn("load creaturetype ok");
    if (!m_tables.LoadCreatureConfig()) {
        TraceError("加载生物配置失败");
        return false;
    }
    if (g_pTrace) g_pTrace->TraceLn("load creature ok");
    return true;
}

// Only the sound engine is released here; the map view has its own ReleaseMapView. The check
// covers a manager whose Create never reached the sound step.
void DisplayMgr::Release() {
    if (m_sound) m_sound->Release();
}

bool DisplayMgr::OnScriptLoad(ICsvScript* table, IResScript*, const char* path) {
    return m_tables.LoadByPath(table, path);
}

// An update runs the same loader as the first load, so pointers into a table that its loader
// clears must not be kept across it.
bool DisplayMgr::OnScriptUpdate(ICsvScript* table, IResScript* script, const char* path) {
    return OnScriptLoad(table, script, path);
}

// --- factory

boost::shared_ptr<IMapItemView> DisplayMgr::CreateMapObject(enMapItemClassID id) {
    boost::shared_ptr<IMapItemView> item;
    // The cast to unsigned turns a negative id into a large number, which ends in the default
    // branch like any other unknown id.
    switch (static_cast<unsigned>(id)) {
        case MIC_STATIC_OBJECT:
            item = xnew<IMapItemView, StaticObject>();
            break;
        case MIC_RESOURCE_BOX:
            item = xnew<IMapItemView, StaticObjectResBox>();
            break;
        case MIC_MAGIC_OBJECT:
            item = xnew<IMapItemView, MagicObject>();
            break;
        case MIC_TRANSPORT:
            item = xnew<IMapItemView, AniObjectTransport>();
            break;
        case MIC_GOODS:
            item = xnew<IMapItemView, GoodsArticle>();
            break;
        case MIC_AFTER_IMAGE:
            item = xnew<IMapItemView, StaticObjectShadow>();
            break;
        case MIC_HURT_FLASH:
            item = xnew<IMapItemView, StaticObjectBlowUpHurt>();
            break;
        // Both ids make the same class; only the class id stamped below tells the two views apart.
        case MIC_CREATURE_3:
        case MIC_CREATURE:
            item = xnew<IMapItemView, CreatureView>();
            break;
        case MIC_ARMATURE_CREATURE:
            item = xnew<IMapItemView, ArmatureCreatureView>();
            break;
        default:
            if (g_pTrace) g_pTrace->TraceErrorLn("invalid cls id %d", static_cast<long>(static_cast<int>(id)));
            break;
    }
    // The id is set here, before CreateItem calls OnSerialize or Create, so a view can already
    // rely on it there.
    if (item) item->SetClassID(id);
    return item;
}

boost::shared_ptr<IMapItemView> DisplayMgr::CreateItem(enMapItemClassID id, basic_buffer& buffer) {
    if (static_cast<int>(id) > 10) {
        if (g_pTrace) g_pTrace->TraceLn("ERROR: DisplayMgr::CreateItem(archive) ,Unknow classID=%d", static_cast<long>(static_cast<int>(id)));
        return boost::shared_ptr<IMapItemView>();
    }
    // The next bytes are copied only for the error trace, and before OnSerialize reads the buffer.
    // At most 29 are taken, so the zeroed array stays terminated; with 12 bytes left, 12 are
    // copied.
    char name[30] = {0};
    const size_t left = buffer.avail_size();
    if (left > 0) std::memcpy(name, buffer.current(), std::min<size_t>(29, left));
    name[29] = 0;
    boost::shared_ptr<IMapItemView> item = CreateMapObject(id);
    if (!item || !item->OnSerialize(false, buffer)) {
        if (g_pTrace)
            g_pTrace->TraceLn("ERROR: DisplayMgr::CreateItem(archive), pItem(CID=%d,RID=%s) == NULL", static_cast<long>(static_cast<int>(id)),
                              std::string(name));
        return boost::shared_ptr<IMapItemView>();
    }
    return item;
}

boost::shared_ptr<IMapItemView> DisplayMgr::CreateItem(enMapItemClassID id, SMapItemViewCreateContext* context) {
    if (static_cast<int>(id) > 10) {
        if (g_pTrace) g_pTrace->TraceLn("ERROR: DisplayMgr::CreateItem(buf) ,Unknow classID=%d", static_cast<long>(static_cast<int>(id)));
        return boost::shared_ptr<IMapItemView>();
    }
    boost::shared_ptr<IMapItemView> item = CreateMapObject(id);
    if (!item) {
        if (g_pTrace) g_pTrace->TraceLn("ERROR: DisplayMgr::CreateItem(buf), pItem(CID=%d) == NULL", static_cast<long>(static_cast<int>(id)));
        return item;
    }
    // A null context counts as a failure, which is why the trace below falls back to an empty name
    // and zeros.
    if (!context || !item->Create(context)) {
        if (g_pTrace)
            g_pTrace->TraceLn("ERROR: DisplayMgr::CreateItem(buf), pItem(cxt=%s,%d,%d) == NULL",
                              context ? context->GetResID() : std::string(), context ? long(context->thingClass) : 0L,
                              context ? long(context->scriptObjId) : 0L);
        return boost::shared_ptr<IMapItemView>();
    }
    return item;
}

IScreenEffectMgr* DisplayMgr::GetScreenEffectMgr() { return ScreenEffectMgr::GetInstance(); }

boost::shared_ptr<ICreaturePreview> DisplayMgr::CreateCreaturePreview(const std::string& resource) {
    // A preview is no map item: it gets no class id.
    boost::shared_ptr<ICreaturePreview> preview = xnew<ICreaturePreview, CreaturePreview>();
    // The cast is valid because xnew has just made a CreaturePreview; the interface pointer is all
    // that is left of its type here.
    if (!static_cast<CreaturePreview*>(preview.get())->Create(resource)) return boost::shared_ptr<ICreaturePreview>();
    return preview;
}

boost::shared_ptr<IAnimationView> DisplayMgr::CreateMagicObject(const std::string& id, long loops) {
    return MakeMagicObject(id, loops);
}

boost::shared_ptr<FlyMagicObject> DisplayMgr::PlayFlyMagicObject(const FlyMagicInfo& info) {
    // The leading :: reaches the free function, which the member of the same name would otherwise
    // hide.
    return ::PlayFlyMagicObject(this, info);
}

void DisplayMgr::PlayFlyGroupMagicObject(const FlyMagicGroupInfo& info) { ::PlayFlyGroupMagicObject(this, info); }

boost::shared_ptr<AttachMagicObject> DisplayMgr::CreateAttachMagicObject(const std::string& id, CreatureView* owner,
                                                                     long loops) {
    return MakeAttachMagicObject(id, owner, loops);
}

// An id that makes no magic leaves no background and is not remembered.
boost::shared_ptr<MagicObject> DisplayMgr::GetHeadAniBackMagicObject(const std::string& id) {
    // One background is cached and shared by everyone who asks for the same id; asking for another
    // id replaces it. An empty id returns none and leaves the cache alone.
    if (id.empty()) return {};
    if (id != m_headAniBackId) {
        m_headAniBack = boost::dynamic_pointer_cast<MagicObject>(CreateMagicObject(id, -1));
        // After a failure the remembered id is empty, so the next request for the same id tries
        // again instead of returning the failure.
        m_headAniBackId = m_headAniBack ? id : std::string();
        if (m_headAniBack && !m_headAniBack->IsPlaying()) m_headAniBack->PlayAni(true);
    }
    return m_headAniBack;
}

// --- map view, flags, pictures

void DisplayMgr::ReleaseMapView() {
    if (!m_mapView) return;
    m_mapView->Release();
    m_mapView = nullptr;
}

void DisplayMgr::SetMapView(IMapView* view) {
    // The old view is released unless the same one is set again, since releasing that would leave
    // m_mapView pointing at a released view. Passing null releases the current view and leaves
    // none.
    if (view != m_mapView) ReleaseMapView();
    m_mapView = view;
}

IMapView* DisplayMgr::CreateMapView(MapCreateStruct* cs) {
    ReleaseMapView();
    MapView* view = new MapView();
    // The view is published before Create runs, so code called from there can already find it
    // through GetMapView. On failure the pointer is cleared before the release, and the previous
    // map view is gone either way.
    m_mapView = view;
    if (!view->Create(cs)) {
        m_mapView = nullptr;
        view->Release();
        return nullptr;
    }
    return view;
}

void DisplayMgr::OnDisplaySizeChanged(long width, long height, const XPoint* origin) {
    if (g_pTrace) g_pTrace->TraceLn("display size changed [%d, %d]", width, height);
    // A missing map view, or one that is not a MapView, makes the cast null and the size change is
    // not passed on.
    if (MapView* view = dynamic_cast<MapView*>(m_mapView)) view->NotifyViewportSizeChanged(width, height, origin);
}

boost::shared_ptr<PicResource> DisplayMgr::GetDebugIconBitmap() {
    // While no picture has arrived each call asks again, so the result may be empty at first and
    // callers should ask again later.
    if (!m_debugIcon.pic) m_debugIcon.NeedRequest(true, false);
    return m_debugIcon.pic;
}

// Clearing comes after setting, so a bit given in both arguments ends up cleared. The hide bits
// are then derived from the final flags: setting 0x20 while clearing 0x10 adds hide bit 0x04 and
// removes 0x10.
void DisplayMgr::SetDrawFlag(unsigned long set, unsigned long clear) {
    m_drawFlags |= set;
    if (clear) m_drawFlags &= ~clear;
    for (const auto& b : kHideBits) {
        if (IsDrawFlagSet(b.flag))
            m_hideMask |= b.hide;
        else
            m_hideMask &= ~b.hide;
    }
}

// One exclude bit outweighs any number of hide bits. With hide mask 0x40 an object flagged 0x40 is
// masked, but one flagged 0x80000040 is not while 0x80000000 is excluded.
bool DisplayMgr::IsMask(IMapItemView* view) {
    if (!view) return false;
    const unsigned long flags = view->GetObjectFlag();
    return (flags & m_hideMask) != 0 && (flags & m_excludeMask) == 0;
}

// The load mode is switched to synchronous for this one request and then put back to what it was,
// rather than to asynchronous, so an editor session stays synchronous.
boost::shared_ptr<AniGroup> DisplayMgr::SynLoadAniByPath(const std::string& path) {
    ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
    const bool mode = loader->GetLoadMode();
    loader->SetSyncLoadMode(true);
    // The string as second argument selects the overload that takes a file path and looks nothing
    // up.
    boost::shared_ptr<AniGroup> group = RequestEffect(path, std::string());
    loader->SetSyncLoadMode(mode);
    return group;
}

boost::shared_ptr<AniGroup> DisplayMgr::SynLoadAniByID(const std::string& id) {
    ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
    const bool mode = loader->GetLoadMode();
    loader->SetSyncLoadMode(true);
    // The bool as second argument selects the overload that resolves the id through the magic
    // table.
    boost::shared_ptr<AniGroup> group = RequestEffect(id, false);
    loader->SetSyncLoadMode(mode);
    return group;
}
