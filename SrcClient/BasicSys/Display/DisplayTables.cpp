/*
 * Reads the display tables into maps keyed by id and answers lookups from them. LoadByPath sends
 * each text table to its loader, which copies the cells into records; creature types and creatures
 * come from object scripts that stay loaded, because GetFrameSort still reads draw orders from one
 * on demand. Parts must be loaded before their particles. The request functions at the end turn an
 * id into a file path, through a table row or a default folder, and hand it to the resource
 * requester.
 */
#include "Display/DisplayTables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "IClientGlobal.h"
#include "ITrace.h"
#include "Map/OccupantTileDiamond.h"
#include "StringUtil.h"
#include "anim/AniGroup.h"
#include "script/IResScript.h"
#include "script/IScriptUpdateManager.h"
#include "tables/CsvScriptWrapper.h"

// LoadByPath recognises a table by its file name, so renaming one of the text files here means
// changing the match there as well.
const char* const DisplayTables::kStaticTable = "Data/Configs/Static.txt";
const char* const DisplayTables::kMagicTable = "Data/Configs/Magic.txt";
const char* const DisplayTables::kPartTable = "Data/Configs/Part.txt";
const char* const DisplayTables::kParticleTable = "Data/Configs/Particle.txt";
const char* const DisplayTables::kShakeTable = "Data/Configs/ShakeScreen.txt";
const char* const DisplayTables::kActionSoundTable = "Data/Configs/CreatureActionSound.txt";
const char* const DisplayTables::kCreatureTypeScript = "Data/Configs/CreatureType.scp";
const char* const DisplayTables::kCreatureScript = "Data/Configs/Creature.scp";

namespace {

// The position is the part index used for CreatureViewConfig::parts and in the draw orders, so the
// order must not change.
const char* const kPartNames[4] = {"body", "weapon", "backEquip", "rideEquip"};

// Cell readers over one table row.
std::string Text(ICsvRow* row, int c) { return static_cast<std::string>((*row)[c]); }
long Long(ICsvRow* row, int c) { return static_cast<long>((*row)[c]); }
bool Bool(ICsvRow* row, int c) { return static_cast<bool>((*row)[c]); }
XPoint Point(ICsvRow* row, int c) { return static_cast<XPoint>((*row)[c]); }

// A row that cannot be used: traced with where it is, then skipped.
void RowSkipped(const char* file, int row, int column, const std::string& what) {
    // This only writes the trace; the caller still has to leave the row with continue.
    if (g_pTrace)
        g_pTrace->TraceErrorLn("%s (%s row %d, column %d): row skipped", what, std::string(file), row, column);
}

void TraceError(const std::string& text) {
    if (g_pTrace) g_pTrace->TraceErrorLn(XStringData(text));
}

// An empty pointer, or a resource of another type, comes back as an empty pointer.
boost::shared_ptr<AniGroup> AsAniGroup(const boost::shared_ptr<IResource>& r) {
    return boost::dynamic_pointer_cast<AniGroup>(r);
}

}  // namespace

int PartNameToIndex(const char* name) {
    // A null name gives 4 like an unknown one. The comparison is case-sensitive, so "Body" gives 4
    // too.
    if (name)
        for (int i = 0; i < 4; ++i)
            if (std::strcmp(name, kPartNames[i]) == 0) return i;
    return 4;
}

const char* PartIndexToName(int index) { return index >= 0 && index < 4 ? kPartNames[index] : ""; }

// Checks an id that is about to be joined into a path below a data folder. The id may contain a
// separator, as in "boss/wing", but may not start with one or climb with "..", and "a..b" is
// refused as well.
bool IsSafeResourceId(const std::string& id) {
    if (id.empty()) return false;
    if (id[0] == '/' || id[0] == '\\') return false;
    if (id.find("..") != std::string::npos) return false;
    if (id.find(':') != std::string::npos) return false;  // drive letters and URLs
    // A std::string can carry a zero byte, while a C file call would stop at it and lose the
    // extension added behind the id.
    if (id.find('\0') != std::string::npos) return false;
    return true;
}

CreatureTypeConfig::CreatureTypeConfig() : anchor(327, 259) {
    // Even directions start enabled and odd ones disabled, giving 1, 0, 1, 0 and so on.
    for (int i = 0; i < 8; ++i) dirEnable[i] = (i % 2 == 0) ? 1 : 0;
    for (int i = 0; i < kCreatureActionCount; ++i) actionDelayLevel[i] = 130;
    // A key frame of -1 stands for none, since 0 is a valid frame number.
    for (auto& list : keyFrames)
        for (long& f : list) f = -1;
}

DisplayTables::DisplayTables()
    : m_parts(11), m_typeParts(11), m_shakes(11), m_actionSounds(11), m_creatureTypes(11), m_creatures(11) {}

DisplayTables::~DisplayTables() {}

// --- loaders

bool DisplayTables::LoadByPath(ICsvScript* table, const char* path) {
    // The name is searched for anywhere in the path, so the folder in front and its slashes do not
    // matter, but case does. "Particle.txt" does not contain "Part.txt", so the first test cannot
    // catch it. An unknown path returns false.
    if (!path) return false;
    const std::string p(path);
    if (p.find("Part.txt") != std::string::npos) return LoadCreaturePartScript(table);
    if (p.find("Particle.txt") != std::string::npos) return LoadCreatureParticleScript(table);
    if (p.find("Magic.txt") != std::string::npos) return LoadMagicScript(table);
    if (p.find("Static.txt") != std::string::npos) return LoadStaticObjectScript(table);
    if (p.find("ShakeScreen.txt") != std::string::npos) return LoadShakeConfig(table);
    if (p.find("CreatureActionSound.txt") != std::string::npos) return LoadCreatureActionSoundScript(table);
    return false;
}

bool DisplayTables::LoadStaticObjectScript(ICsvScript* table) {
    // The old rows go first, so a reload also drops objects removed from the table; pointers
    // returned by earlier lookups end here.
    m_staticObjects.clear();
    CsvScriptWrapper rows(table);
    // Reading starts at row 1, leaving out row 0.
    for (int r = 1; r < rows.Bound(); ++r) {
        ICsvRow* row = rows[r];
        if (!row) continue;
        StaticObjectConfig c;
        c.category = Text(row, 0);
        c.resId = Text(row, 1);
        c.path = Text(row, 2);
        c.anchor = Point(row, 3);
        c.layer = Long(row, 4);
        // A layer of 0 is treated as not given and becomes 100, the default of the record.
        if (c.layer == 0) c.layer = 100;
        c.sortOff1 = Point(row, 5);
        c.sortOff2 = Point(row, 6);
        c.occType = Long(row, 7);
        // Only type 2 carries a shape in column 8. Data the shape refuses costs the whole object,
        // not just its occupancy.
        if (c.occType == 2) {
            boost::shared_ptr<OccupantTileDiamond> shape(new OccupantTileDiamond());
            if (!shape->Unserialize(static_cast<std::vector<int>>((*row)[8]))) {
                RowSkipped(kStaticTable, r, 8, "static object [" + c.resId + "] occupancy data refused");
                continue;
            }
            c.occupant = shape;
        }
        // A repeated id overwrites the earlier row, so the last one wins. The copy shares the
        // shape with the local record through the shared pointer.
        m_staticObjects[c.resId] = c;
    }
    return true;
}

bool DisplayTables::LoadMagicScript(ICsvScript* table) {
    m_magic.clear();
    CsvScriptWrapper rows(table);
    for (int r = 1; r < rows.Bound(); ++r) {
        ICsvRow* row = rows[r];
        if (!row) continue;
        const std::string id = Text(row, 0);
        // Here the first row with an id wins and later ones are skipped. The test must come before
        // the [] below, which creates the entry.
        if (GetMagicConfig(id)) {
            RowSkipped(kMagicTable, r, 0, "magic config exist id [" + id + "]");
            continue;
        }
        MagicObjectConfig& c = m_magic[id];
        c.id = id;
        c.aniPath = Text(row, 1);
        c.value = Long(row, 2);
        c.picOffset = Point(row, 3);
        c.frameInterval = Long(row, 4);
        c.drawMode = Long(row, 5);
        c.directional = Bool(row, 6);
        c.rotated = Bool(row, 7);
        c.playCount = Long(row, 8);
        c.tileOffset = Point(row, 9);
        // The frame comes before the id in the table: column 10 is the frame, column 11 the shake.
        c.shakeFrame = Long(row, 10);
        c.shakeId = Long(row, 11);
        c.soundKey = Text(row, 12);
        c.fallSpeed = Long(row, 13);
        c.halfHeight = Bool(row, 14);
        c.fullHeight = Bool(row, 15);
        c.endEffects = static_cast<std::vector<std::string>>((*row)[16]);
        c.startFrame = Long(row, 17);
        c.drawWhileHidden = Bool(row, 18);
        // Up to eight pairs of file name and offset follow, from columns 19 and 20 for j = 0 to 33
        // and 34 for j = 7, which leaves column 35 for the scale. The first empty name or an
        // offset with fewer than two numbers ends the list.
        for (int j = 0; j < 8; ++j) {
            SParticleFile p;
            p.fileName = Text(row, 19 + 2 * j);
            if (p.fileName.empty()) break;
            const std::vector<long> offset = static_cast<std::vector<long>>((*row)[20 + 2 * j]);
            if (offset.size() < 2) break;
            p.offset = XPoint(offset[0], offset[1]);
            c.particles.push_back(p);
        }
        // An empty scale cell keeps the scale 1 instead of hiding the effect.
        if (!Text(row, 35).empty()) c.scale = static_cast<float>((*row)[35]);
    }
    return true;
}

// m_partOrder remembers the order of the table, which m_parts is not relied on for. The test has
// to precede the assignment: a repeated id then replaces the record but keeps its first place and
// is not listed twice.
void DisplayTables::PutPart(const SCreaturePartParam& part) {
    if (m_parts.find(part.resId) == m_parts.end()) m_partOrder.push_back(part.resId);
    m_parts[part.resId] = part;
}

bool DisplayTables::LoadCreaturePartScript(ICsvScript* table) {
    m_parts.clear();
    m_partOrder.clear();
    m_typeParts.clear();
    CsvScriptWrapper rows(table);
    for (int r = 1; r < rows.Bound(); ++r) {
        ICsvRow* row = rows[r];
        if (!row) continue;
        SCreaturePartParam p;
        p.resId = Text(row, 0);
        p.path = Text(row, 1);
        p.baseName = StringUtil::ExtractFileBaseName(p.path);
        p.partType = Long(row, 2);
        p.creatureTypes = static_cast<std::vector<long>>((*row)[3]);
        // Each creature type gets its own copy of the part, so later changes to the record in
        // m_parts do not reach these.
        for (long type : p.creatureTypes) m_typeParts[type].push_back(p);
        PutPart(p);
    }
    return true;
}

// Adds particles to parts already in m_parts, so the part table has to be loaded first.
bool DisplayTables::LoadCreatureParticleScript(ICsvScript* table) {
    CsvScriptWrapper rows(table);
    // Row 0 is read too; a row whose first cell names no known part is passed over anyway.
    for (int r = 0; r < rows.Bound(); ++r) {
        ICsvRow* row = rows[r];
        if (!row) continue;
        auto it = m_parts.find(Text(row, 0));
        if (it == m_parts.end()) continue;
        // Name and offset alternate from column 1 on, with no fixed limit, until a name cell is
        // empty. Unlike in the magic table, an offset without exactly two numbers does not end the
        // list: the particle is kept with its default offset.
        for (int c = 1; !Text(row, c).empty(); c += 2) {
            SParticleFile p;
            p.fileName = Text(row, c);
            const std::vector<long> offset = static_cast<std::vector<long>>((*row)[c + 1]);
            if (offset.size() == 2) p.offset = XPoint(offset[0], offset[1]);
            it->second.particles.push_back(p);
        }
    }
    return true;
}

bool DisplayTables::LoadShakeConfig(ICsvScript* table) {
    m_shakes.clear();
    CsvScriptWrapper rows(table);
    for (int r = 1; r < rows.Bound(); ++r) {
        ICsvRow* row = rows[r];
        if (!row) continue;
        ScreenShakeConfig c;
        // The id is in column 1; column 0 is not read.
        c.id = Long(row, 1);
        // The table gives y before x, for the amplitude here and for the decay below.
        c.amplitude.y = Long(row, 2);
        c.amplitude.x = Long(row, 3);
        c.holdTicks = Long(row, 4);
        c.interval = Long(row, 5);
        c.decayY = static_cast<float>((*row)[6]);
        c.decayX = static_cast<float>((*row)[7]);
        m_shakes[c.id] = c;
    }
    return true;
}

bool DisplayTables::LoadCreatureActionSoundScript(ICsvScript* table) {
    m_actionSounds.clear();
    CsvScriptWrapper rows(table);
    for (int r = 1; r < rows.Bound(); ++r) {
        ICsvRow* row = rows[r];
        if (!row) continue;
        const long type = Long(row, 0);
        // Type 0 is refused as invalid; a cell that reads as 0 is therefore skipped rather than
        // stored.
        if (type == 0) {
            RowSkipped(kActionSoundTable, r, 0, "生物动作声音配置:生物类型无效");
            continue;
        }
        CreatureActionSoundConfig& c = m_actionSounds[type];
        c.excluded = static_cast<std::vector<std::string>>((*row)[1]);
        // Only actions 4 to 10 have columns, each one to the left of its number: action 4 reads
        // column 3 and action 10 reads column 9. The other actions keep an empty sound.
        for (int a = 4; a <= 10; ++a) c.sounds[a] = Text(row, a - 1);
    }
    return true;
}

// The manager of the running client is preferred; the global one serves when there is no client or
// it has none.
IScriptUpdateManager* DisplayScriptManager() {
    IScriptUpdateManager* m = gp ? gp->GetScriptManager() : nullptr;
    return m ? m : GetScriptManager();
}

// The root of an object script loaded and kept in `kept`; null, traced, when it cannot be loaded.
static IResObject* LoadKeptScript(const char* path, boost::shared_ptr<IResScript>& kept) {
    // The script is stored in the caller's member rather than a local, so it stays loaded after
    // this returns. On failure the member is emptied, and later code can test it to see whether
    // there is a script.
    kept = DisplayScriptManager()->LoadResScript(path, false, false, false, false);
    IResObject* root = kept ? kept->GetResObjectRoot() : nullptr;
    if (!root) {
        kept.reset();
        TraceError(std::string("ERROR: Init Filesystem, script load failed[") + path + "]");
    }
    return root;
}

bool DisplayTables::LoadCreatureTypeConfig() {
    IResObject* root = LoadKeptScript(kCreatureTypeScript, m_creatureTypeScript);
    if (!root) return false;
    for (int i = 0; i < root->GetSubObjectCount(); ++i) {
        IResObject* o = root->GetSubObjectByIndex(i, false);
        // A missing object ends the reading, but the types read so far stay and the load still
        // counts as successful.
        if (!o) break;
        // The map is not cleared beforehand, so on a repeated load this may be an existing record;
        // that is why the arrays below are filled with defaults again.
        CreatureTypeConfig& c = m_creatureTypes[static_cast<long>(o->GetID())];
        c.name = o->GetObjectName() ? o->GetObjectName() : "";
        c.id = static_cast<long>(o->GetID());
        // Filled in advance so that elements the script call does not write keep the default
        // anchor.
        long anchor[2] = {327, 259};
        o->GetArrayLong("Anchor", anchor, 2);
        c.anchor = XPoint(anchor[0], anchor[1]);
        o->GetPropertyLong("nHalfHeightOffset", c.halfHeightOffset, 0);
        o->GetPropertyLong("nHeightOffset", c.heightOffset, 0);
        o->GetPropertyLong("nBloodLength", c.bloodLength, 0);
        o->GetPropertyLong("corpseTime", c.corpseTime, 0);
        o->GetPropertyLong("nDieAni", c.dieAni, 0);
        long flag = 0;
        o->GetPropertyLong("EnableShadow", flag, 0);
        // Only the value 1 switches the shadow on; any other number leaves it off. The armature
        // flag follows the same rule.
        c.shadow = flag == 1;
        o->GetPropertyLong("is_armature", flag, 0);
        c.armature = flag == 1;
        double speed = 0.0;
        o->GetPropertyFloat("runSpeed", speed, 0.0);
        c.runSpeed = static_cast<float>(speed);
        for (short& d : c.actionDelayLevel) d = 130;
        o->GetArrayShort("actionDelayLevel", c.actionDelayLevel, kCreatureActionCount);
        for (int d = 0; d < 8; ++d) c.dirEnable[d] = (d % 2 == 0) ? 1 : 0;
        o->GetArrayByte("dirEnable", c.dirEnable, 8);
        // The script counts from 1 while the array counts from 0: keyFrames[0] comes from
        // "KeyFrame1" and keyFrames[9] from "KeyFrame10".
        for (int k = 0; k < 10; ++k) {
            for (long& f : c.keyFrames[k]) f = -1;
            const std::string key = "KeyFrame" + std::to_string(k + 1);
            o->GetArrayLong(key.c_str(), c.keyFrames[k], kCreatureActionCount);
        }
    }
    return true;
}

bool DisplayTables::LoadCreatureConfig() {
    IResObject* root = LoadKeptScript(kCreatureScript, m_creatureScript);
    if (!root) return false;
    for (int i = 0; i < root->GetSubObjectCount(); ++i) {
        IResObject* o = root->GetSubObjectByIndex(i, false);
        if (!o) break;
        // The creature is built in a local and stored only once all its parts are read, so a bad
        // one leaves no half-filled record in the map.
        CreatureViewConfig c;
        c.scriptId = static_cast<long>(o->GetID());
        c.resId = o->GetObjectName() ? o->GetObjectName() : "";
        o->GetPropertyLong("creatureType", c.creatureType, 0);
        // A creature with a bad part is traced and left out; the others still load.
        std::string error;
        // Remembers the part being read, so the trace after the loop can name it.
        int bad = 0;
        for (int k = 0; k < o->GetSubObjectCount() && error.empty(); ++k) {
            IResObject* part = o->GetSubObjectByIndex(k, false);
            bad = k;
            if (!part) {
                error = "ERROR: Init Filesystem, load part failed[]";
                break;
            }
            long index = -1;
            // PartIndex chooses the slot, so the parts may stand in any order in the script. The
            // range check protects the four-element array indexed next.
            if (!part->GetPropertyLong("PartIndex", index, -1) || index < 0 || index > 3) {
                error = "ERROR: Init Filesystem, load PartIndex failed[]";
                break;
            }
            CreaturePartConfig& pc = c.parts[index];
            const char* resId = part->GetPropertyString("ResID", "");
            pc.resId = resId ? resId : "";
            if (pc.resId.empty()) {
                error = "ERROR: Init Filesystem, load ResID failed[]";
                break;
            }
            part->GetArrayLong("Pal", pc.pal, 3);
        }
        if (!error.empty()) {
            if (g_pTrace)
                g_pTrace->TraceErrorLn("%s (%s creature [%s] id %d, part %d): creature skipped", error,
                                       std::string(kCreatureScript), c.resId, c.scriptId, bad);
            continue;
        }
        m_creatures[c.resId] = c;
    }
    return true;
}

// --- lookups

const StaticObjectConfig* DisplayTables::GetStaticObjectConfig(const std::string& resId) const {
    // A single shared default serves all misses, so the result is never null, but its resId is
    // empty and its layer 100.
    static const StaticObjectConfig kDefault;
    auto it = m_staticObjects.find(resId);
    return it == m_staticObjects.end() ? &kDefault : &it->second;
}

const StaticObjectConfig* DisplayTables::FindStaticObjectConfig(const std::string& resId) const {
    auto it = m_staticObjects.find(resId);
    return it == m_staticObjects.end() ? nullptr : &it->second;
}

// The pointer leads into the map and is writable; it ends when the magic table is loaded again.
MagicObjectConfig* DisplayTables::GetMagicConfig(const std::string& id) {
    auto it = m_magic.find(id);
    return it == m_magic.end() ? nullptr : &it->second;
}

const CreatureTypeConfig* DisplayTables::GetCreatureTypeConfig(long type) const {
    auto it = m_creatureTypes.find(type);
    return it == m_creatureTypes.end() ? nullptr : &it->second;
}

std::vector<long> DisplayTables::GetCreatureTypeIDList() const {
    std::vector<long> ids;
    for (const auto& t : m_creatureTypes) ids.push_back(t.first);
    // Sorted so that the list does not depend on the order in which the map happens to hold the
    // types.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Unlike the type ids, these come in the order of the map; callers that need a fixed order must
// sort them.
std::vector<std::string> DisplayTables::GetCreatureIDList(long type) const {
    std::vector<std::string> ids;
    for (const auto& c : m_creatures)
        if (c.second.creatureType == type) ids.push_back(c.first);
    return ids;
}

// A miss is traced as an error, so this is not meant for merely testing whether a creature exists.
CreatureViewConfig* DisplayTables::GetCreaturveViewConfig(const std::string& resId) {
    auto it = m_creatures.find(resId);
    if (it != m_creatures.end()) return &it->second;
    if (g_pTrace) g_pTrace->TraceErrorLn("ERROR: DisplayMgr CreatureViewConfig, creatureID:%s", resId);
    return nullptr;
}

SCreaturePartParam* DisplayTables::GetCreaturePartConfig(const std::string& resId) {
    auto it = m_parts.find(resId);
    return it == m_parts.end() ? nullptr : &it->second;
}

std::vector<SCreaturePartParam>* DisplayTables::GetTypePartParam(long type) {
    auto it = m_typeParts.find(type);
    return it == m_typeParts.end() ? nullptr : &it->second;
}

std::vector<PartResParam> DisplayTables::GetAvailPartList(long type, int part) const {
    std::vector<PartResParam> out;
    // An unknown creature type gets an empty list even if parts name it.
    if (!GetCreatureTypeConfig(type)) return out;
    for (const std::string& id : m_partOrder) {
        // at() throws for a missing id, so m_partOrder and m_parts must always change together, as
        // in PutPart.
        const SCreaturePartParam& p = m_parts.at(id);
        if (p.partType != part) continue;
        for (long t : p.creatureTypes)
            if (t == type) out.push_back(PartResParam{p.resId, p.baseName});
    }
    return out;
}

const ScreenShakeConfig* DisplayTables::GetShakeInfo(long id) const {
    auto it = m_shakes.find(id);
    return it == m_shakes.end() ? nullptr : &it->second;
}

std::string DisplayTables::GetCreatureActionSound(long type, const std::string& resId, int action) const {
    // Checked before anything else because the action indexes a fixed array at the end.
    if (action < 0 || action >= kCreatureActionCount) return std::string();
    auto it = m_actionSounds.find(type);
    if (it == m_actionSounds.end()) return std::string();
    // A creature on the exclusion list gets no sound for any action, even though its type has
    // some.
    for (const std::string& ex : it->second.excluded)
        if (ex == resId) return std::string();
    return it->second.sounds[action];
}

// Looks for the order in the cache, then in the kept script, and falls back to the plain order 0,
// 1, 2, 3. The default is returned without being cached, so a frame that has no entry is looked up
// again on each call.
const FrameDrawOrder& DisplayTables::GetFrameSort(long type, int action, int dir, unsigned char frame) {
    static const FrameDrawOrder kDefault = [] {
        FrameDrawOrder o;
        for (int k = 0; k < 4; ++k) o.order[k] = static_cast<int8_t>(k);
        return o;
    }();
    auto t = m_creatureTypes.find(type);
    if (t == m_creatureTypes.end()) return kDefault;
    // Action 2, direction 3 and frame 5 give 0x20305, and the property name below is "s2d3f5".
    // Direction must fit in eight bits, or it would run into the action.
    const unsigned long key = MakeKey(action, dir, frame);
    auto cached = t->second.frameOrders.find(key);
    if (cached != t->second.frameOrders.end()) return cached->second;
    IResObject* o = m_creatureTypeScript ? m_creatureTypeScript->GetResObject(static_cast<unsigned long>(type)) : nullptr;
    if (!o) return kDefault;
    char name[64];
    std::snprintf(name, sizeof name, "s%dd%df%d", action, dir, static_cast<int>(frame));
    unsigned char values[4] = {0, 0, 0, 0};
    const int n = o->GetArrayByte(name, values, 4);
    if (n <= 0) return kDefault;
    // The entry is made only after the script gave values, so the cache holds no empty orders.
    FrameDrawOrder& entry = t->second.frameOrders[key];
    // Places the script leaves out keep their own index: two values 3 and 1 give the order 3, 1,
    // 2, 3.
    for (int k = 0; k < 4; ++k) entry.order[k] = static_cast<int8_t>(k < n ? values[k] : k);
    return entry;
}

// --- animation groups

boost::shared_ptr<AniGroup> DisplayTables::RequestAniGroup(const std::string& resId) {
    if (resId.empty()) return boost::shared_ptr<AniGroup>();
    std::string path;
    const std::vector<SParticleFile>* particles = nullptr;
    // A known part brings its own path and particles. Any other id is taken as a file name, so
    // "sword" becomes Data\Part\sword.plist without particles.
    auto it = m_parts.find(resId);
    if (it != m_parts.end()) {
        path = it->second.path;
        particles = &it->second.particles;
    } else {
        // Only this branch checks the id, because only here does it become part of the path.
        if (!IsSafeResourceId(resId)) {
            if (g_pTrace) g_pTrace->TraceErrorLn("RequestAniGroup: refused part id [%s]", resId);
            return boost::shared_ptr<AniGroup>();
        }
        path = "Data\\Part\\" + resId + ".plist";
    }
    IResourceRequester* mgr = GetResourceRequester();
    if (!mgr) return boost::shared_ptr<AniGroup>();
    return AsAniGroup(mgr->RequestResource(RT_PART_ANI, path, false, resId, false, particles, false, false, false));
}

// The magic table decides the path first; an id without a row is looked for in the effect folder,
// after the same check as for parts. The flag is passed through to the requester.
boost::shared_ptr<AniGroup> DisplayTables::RequestEffect(const std::string& id, bool flag) {
    std::string path;
    if (const MagicObjectConfig* c = GetMagicConfig(id)) {
        path = c->aniPath;
    } else {
        if (!IsSafeResourceId(id)) {
            if (g_pTrace) g_pTrace->TraceErrorLn("RequestEffect: refused magic id [%s]", id);
            return boost::shared_ptr<AniGroup>();
        }
        path = "Data\\Effect\\" + id + ".plist";
    }
    IResourceRequester* mgr = GetResourceRequester();
    if (!mgr) return boost::shared_ptr<AniGroup>();
    return AsAniGroup(mgr->RequestResource(RT_MAGIC_ANI, path, false, id, flag, nullptr, false, false, false));
}

// The path is used exactly as given, with no table lookup and no check of its form; the id only
// goes along with the request.
boost::shared_ptr<AniGroup> DisplayTables::RequestEffect(const std::string& path, const std::string& id) {
    IResourceRequester* mgr = GetResourceRequester();
    if (!mgr) return boost::shared_ptr<AniGroup>();
    return AsAniGroup(mgr->RequestResource(RT_MAGIC_ANI, path, false, id, false, nullptr, false, false, false));
}
