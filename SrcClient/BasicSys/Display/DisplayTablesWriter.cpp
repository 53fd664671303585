// Editing the creature, creature-type, part and static-object tables and writing them back.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Display/DisplayTables.h"
#include "FileSystem/IoServer.h"
#include "ITrace.h"
#include "Map/OccupantTileDiamond.h"
#include "StringUtil.h"
#include "script/IResScript.h"
#include "script/IScriptUpdateManager.h"
#include "tables/CsvWriter.h"

namespace {

void TraceError(const std::string& text) {
    if (g_pTrace) g_pTrace->TraceErrorLn(XStringData(text));
}

// A script that was never loaded gives false here, so callers need no null check of their own
// before saving.
bool Save(const boost::shared_ptr<IResScript>& script) { return script && script->SaveScript(nullptr); }

IResObject* Root(const boost::shared_ptr<IResScript>& script) {
    return script ? script->GetResObjectRoot() : nullptr;
}

// The count is read once and index 0 is erased that many times, because the remaining children
// move down after each erase. Three children mean three erases at index 0.
void EraseSubObjects(IResObject* o) {
    for (int n = o->GetSubObjectCount(); n > 0; --n) o->EraseSubObjectByIndex(0);
}

// A table writer that writes beside the target and replaces it only when every byte
// reached the disk, so a failed write leaves the old file as it was.
class SafeTxtWriter : public TxtWriter {
public:
    // The column count must match the cells written for each row, since the writers below put out
    // cells one after another and never end a row themselves.
    explicit SafeTxtWriter(int columns) : TxtWriter(columns) {}
    // An open m_file means that Finish did not run, so the half-written temporary file is closed
    // and deleted and the target is left alone.
    ~SafeTxtWriter() override {
        if (m_file) {
            std::fclose(m_file);
            m_file = nullptr;
            std::remove(m_tempDevice.c_str());
        }
    }

    bool Open(const std::string& path) override {
        m_target = path;
        m_targetDevice = XGetFullPath(path, false);
        // The temporary file is the target path with ".tmp" added, so it lies in the same
        // directory and the final rename does not have to move data.
        m_tempDevice = XGetFullPath(path + ".tmp", false);
        if (m_targetDevice.empty() || m_tempDevice.empty() || !TxtWriter::Open(path + ".tmp")) {
            TraceError("table writer: can not open file: " + path);
            return false;
        }
        return true;
    }

    // Closes and puts the file in place; false, with a trace line, when anything failed.
    bool Finish() {
        if (!m_file) return false;
        // Single cell writes are not checked by the callers. The stream's error flag collects
        // their failures, and it has to be read before the stream is closed.
        bool ok = std::fflush(m_file) == 0 && !std::ferror(m_file);
        // fclose stands first in the condition so that the file is closed even when the flush has
        // already failed.
        ok = (std::fclose(m_file) == 0) && ok;
        m_file = nullptr;
        if (ok) ok = std::rename(m_tempDevice.c_str(), m_targetDevice.c_str()) == 0;
        if (!ok) {
            // Kept before std::remove, which may set errno itself.
            const int err = errno;
            std::remove(m_tempDevice.c_str());
            TraceError("table writer: failed to write " + m_target + ": " + std::strerror(err));
        }
        return ok;
    }

private:
    std::string m_target;
    std::string m_targetDevice;
    std::string m_tempDevice;
};

}  // namespace

// --- creatures

bool DisplayTables::AddCreature(CreatureViewConfig& config) {
    IResObject* root = Root(m_creatureScript);
    IResObject* o = root ? root->CreateSubObject(-1, 0) : nullptr;
    if (!o) return false;
    // The id is also handed back to the caller through config. Later renames and saves find the
    // script object by this scriptId, not by ResID.
    config.scriptId = static_cast<long>(o->GetID());
    m_creatures[config.resId] = config;
    return Save(m_creatureScript);
}

// The two arguments are used independently: resId picks the table entry, objectId the script
// object. The caller must pass a pair that belongs together. An unknown resId is no error; the
// result is that of the script save.
bool DisplayTables::DeleteCreature(const std::string& resId, long objectId) {
    m_creatures.erase(resId);
    if (IResObject* root = Root(m_creatureScript)) root->EraseSubObjectByID(static_cast<int>(objectId));
    return Save(m_creatureScript);
}

bool DisplayTables::SetCreatureName(const std::string& oldResId, const std::string& newResId) {
    auto it = m_creatures.find(oldResId);
    if (it == m_creatures.end()) return false;
    // A full copy is needed because erasing the entry destroys the value the iterator refers to.
    // Erasing first also lets a rename to the same name work.
    CreatureViewConfig copy = it->second;
    m_creatures.erase(it);
    copy.resId = newResId;
    m_creatures[newResId] = copy;
    IResObject* o = m_creatureScript ? m_creatureScript->GetResObject(static_cast<unsigned long>(copy.scriptId)) : nullptr;
    if (!o) return false;
    o->SetObjectInfo(newResId.c_str(), "CreatureObj");
    Save(m_creatureScript);
    return true;
}

bool DisplayTables::SaveCreatureSetting(const CreatureViewConfig& config) {
    auto it = m_creatures.find(config.resId);
    if (it == m_creatures.end()) return false;
    // This overwrites scriptId too, so config must carry the id that AddCreature gave, or the
    // lookup below finds a different object or none.
    it->second = config;
    const CreatureViewConfig& c = it->second;
    IResObject* o = m_creatureScript ? m_creatureScript->GetResObject(static_cast<unsigned long>(c.scriptId)) : nullptr;
    if (!o) return false;
    // The parts are written as new children below, so the old ones must go first or each save
    // would add another set.
    EraseSubObjects(o);
    o->SetObjectInfo(c.resId.c_str(), "CreatureObj");
    o->SetPropertyLong("creatureType", c.creatureType);
    for (int k = 0; k < 4; ++k) {
        const CreaturePartConfig& part = c.parts[k];
        // Empty slots write nothing, which is why each child stores its slot in PartIndex. With
        // only slots 0 and 2 filled there are two children, holding PartIndex 0 and 2.
        if (part.resId.empty()) continue;
        IResObject* p = o->CreateSubObject(-1, 0);
        if (!p) continue;
        p->SetObjectInfo(PartIndexToName(k), "Part");
        p->SetPropertyLong("PartIndex", k);
        p->SetPropertyString("ResID", part.resId.c_str());
        if (part.HavePalSetting()) {
            long pal[3] = {part.pal[0], part.pal[1], part.pal[2]};
            p->SetArrayLong("Pal", pal, 3);
        }
    }
    Save(m_creatureScript);
    // The creature's type is saved along with it, which also writes out frame orders set through
    // SetFrameSort. The result is that of the type save, so it is false when the creature's type
    // is not in the table.
    return SaveCreatureTypeConfig(c.creatureType);
}

// --- creature types

bool DisplayTables::AddCreatureType(const std::string& name, long& typeId) {
    IResObject* root = Root(m_creatureTypeScript);
    IResObject* o = root ? root->CreateSubObject(-1, 0) : nullptr;
    if (!o) return false;
    // The script object's id doubles as the table key and the type id. typeId is left untouched
    // when creation fails.
    typeId = static_cast<long>(o->GetID());
    CreatureTypeConfig& c = m_creatureTypes[typeId];
    c = CreatureTypeConfig();
    o->SetObjectInfo(name.c_str(), "CreatureType");
    c.name = name;
    c.id = typeId;
    Save(m_creatureTypeScript);
    return true;
}

bool DisplayTables::DeleteCreatureType(long typeId) {
    // A type still used by a creature is refused before anything is changed.
    for (const auto& c : m_creatures)
        if (c.second.creatureType == typeId) return false;
    if (m_creatureTypes.erase(typeId) == 0) return false;
    if (IResObject* root = Root(m_creatureTypeScript)) root->EraseSubObjectByID(static_cast<int>(typeId));
    Save(m_creatureTypeScript);
    // With null parts this only takes the type out of the part table. It must come before the save
    // below so that the written file no longer lists the type.
    UpdatePartMap(typeId, nullptr);
    SaveCreaturePartConfig();
    return true;
}

bool DisplayTables::SetCreatureTypeName(long typeId, const std::string& name) {
    auto it = m_creatureTypes.find(typeId);
    if (it == m_creatureTypes.end()) return false;
    it->second.name = name;
    IResObject* o = m_creatureTypeScript ? m_creatureTypeScript->GetResObject(static_cast<unsigned long>(typeId)) : nullptr;
    if (!o) return false;
    o->SetObjectInfo(name.c_str(), "CreatureType");
    Save(m_creatureTypeScript);
    return true;
}

// Changes memory only; the order reaches the script when SaveCreatureTypeConfig runs for this
// type.
bool DisplayTables::SetFrameSort(long typeId, int action, int dir, unsigned char frame, const FrameDrawOrder& order) {
    auto it = m_creatureTypes.find(typeId);
    if (it == m_creatureTypes.end()) return false;
    it->second.frameOrders[MakeKey(action, dir, frame)] = order;
    return true;
}

// Needs both the table entry and the script object; if either is absent, nothing is written.
bool DisplayTables::SaveCreatureTypeConfig(long typeId) {
    auto it = m_creatureTypes.find(typeId);
    IResObject* o = m_creatureTypeScript ? m_creatureTypeScript->GetResObject(static_cast<unsigned long>(typeId)) : nullptr;
    if (it == m_creatureTypes.end() || !o) return false;
    CreatureTypeConfig& c = it->second;
    EraseSubObjects(o);
    o->SetObjectInfo(c.name.c_str(), "CreatureType");
    long anchor[2] = {c.anchor.x, c.anchor.y};
    o->SetArrayLong("Anchor", anchor, 2);
    o->SetPropertyLong("nHalfHeightOffset", c.halfHeightOffset);
    o->SetPropertyLong("nHeightOffset", c.heightOffset);
    o->SetPropertyLong("nBloodLength", c.bloodLength);
    o->SetPropertyLong("corpseTime", c.corpseTime);
    o->SetPropertyLong("nDieAni", c.dieAni);
    o->SetPropertyLong("EnableShadow", c.shadow ? 1 : 0);
    o->SetPropertyLong("is_armature", c.armature ? 1 : 0);
    o->SetPropertyFloat("runSpeed", c.runSpeed);
    o->SetArrayByte("dirEnable", c.dirEnable, 8);
    o->SetArrayShort("actionDelayLevel", c.actionDelayLevel, kCreatureActionCount);
    for (int k = 0; k < 10; ++k) {
        // Property names count from 1 while the array counts from 0, giving KeyFrame1 to
        // KeyFrame10.
        const std::string key = "KeyFrame" + std::to_string(k + 1);
        o->SetArrayLong(key.c_str(), c.keyFrames[k], kCreatureActionCount);
    }
    for (const auto& f : c.frameOrders) {
        char name[64];
        // Unpacks the key into action, direction and frame, the last two taking 8 bits each. Key
        // 131845 is 2 * 65536 + 3 * 256 + 5 and gives "s2d3f5". The "d" and "f" after each %lu are
        // literal letters.
        std::snprintf(name, sizeof name, "s%lud%luf%lu", f.first >> 16, (f.first >> 8) & 0xFF, f.first & 0xFF);
        std::string text;
        // The comma goes before each value but the first, so the order 2, 0, 1, 3 becomes
        // "2,0,1,3".
        for (int k = 0; k < 4; ++k) text += (k ? "," : "") + std::to_string(f.second.order[k]);
        o->SetPropertyString(name, text.c_str());
    }
    Save(m_creatureTypeScript);
    return true;
}

// --- parts

void DisplayTables::RebuildTypeParts() {
    m_typeParts.clear();
    for (const std::string& id : m_partOrder) {
        const SCreaturePartParam& p = m_parts.at(id);
        for (long t : p.creatureTypes) m_typeParts[t].push_back(p);
    }
}

// Replaces the type's whole part set: the type is first removed from each part, then added to
// those listed.
bool DisplayTables::UpdatePartMap(long typeId, const std::map<int, std::vector<std::string>>* parts) {
    for (size_t i = 0; i < m_partOrder.size();) {
        SCreaturePartParam& p = m_parts.at(m_partOrder[i]);
        const size_t before = p.creatureTypes.size();
        p.creatureTypes.erase(std::remove(p.creatureTypes.begin(), p.creatureTypes.end(), typeId),
                              p.creatureTypes.end());
        // Only a part that has just lost its last type is dropped. One that had no types before
        // the call keeps its row.
        if (p.creatureTypes.size() != before && p.creatureTypes.empty()) {
            // The map entry goes first, while m_partOrder still holds the id used as its key. The
            // index then stays put, because the next id moves into this slot.
            m_parts.erase(m_partOrder[i]);
            m_partOrder.erase(m_partOrder.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // A part that belonged to this type alone was dropped above, so listing its path again creates
    // a new entry instead of finding the old one.
    if (parts) {
        for (const auto& kind : *parts) {
            if (kind.first < 0 || kind.first > 3) {
                if (g_pTrace) g_pTrace->TraceErrorLn("UpdatePartMap: part kind %d refused", kind.first);
                continue;
            }
            for (const std::string& path : kind.second) {
                SCreaturePartParam* found = nullptr;
                for (const std::string& id : m_partOrder) {
                    SCreaturePartParam& p = m_parts.at(id);
                    // Path and kind must both match, so one path may serve as separate parts of
                    // two kinds.
                    if (p.path == path && p.partType == kind.first) {
                        found = &p;
                        break;
                    }
                }
                if (found) {
                    found->creatureTypes.push_back(typeId);
                    continue;
                }
                SCreaturePartParam p;
                p.partType = kind.first;
                p.path = path;
                p.baseName = StringUtil::ExtractFileBaseName(path);
                p.resId = p.baseName + "_" + PartIndexToName(kind.first);
                p.creatureTypes.push_back(typeId);
                PutPart(p);
            }
        }
    }
    // Also needed when parts is null, since the per-type lists still hold copies from before the
    // removal.
    RebuildTypeParts();
    return true;
}

// --- writers

bool DisplayTables::SaveStaticObjectConfig(const std::string& path) {
    // Nine columns: the first nine cells form the label row, the next nine a row of Chinese
    // descriptions, and then each object fills one row.
    SafeTxtWriter w(9);
    if (!w.Open(path)) return false;
    w.WriteUtf8Flag();
    for (const char* label : {"Category", "ResID", "Path", "Anchor"}) w.WriteCol(label);
    w.WriteCol(StringUtil::MBCSToUtf8("显示层级"));
    for (const char* label : {"SortOff1", "SortOff2", "OccType", "OccData"}) w.WriteCol(label);
    for (const char* label : {"大类", "资源ID", "资源路径", "锚点", "默认为100", "左排序点", "右排序点", "占位类型", "占位数据"})
        w.WriteCol(StringUtil::MBCSToUtf8(label));
    std::vector<ResourceKey> keys;
    for (const auto& s : m_staticObjects) keys.push_back(ResourceKey{s.second.category, s.first});
    // The keys arrive in ResID order from the map, and the stable sort keeps that order among keys
    // that compare equal.
    std::stable_sort(keys.begin(), keys.end());
    for (const ResourceKey& k : keys) {
        const StaticObjectConfig& c = m_staticObjects.at(k.id);
        w.WriteCol(c.category);
        w.WriteCol(c.resId);
        w.WriteCol(c.path);
        w.WriteCol(c.anchor);
        w.WriteCol(c.layer);
        w.WriteCol(c.sortOff1);
        w.WriteCol(c.sortOff2);
        w.WriteCol(c.occType);
        std::vector<long> numbers;
        if (c.occupant && c.occupant->Serialize(numbers) && !numbers.empty()) {
            std::string text;
            // Each number is followed by a comma, the last one included, so 1 and 2 give "1,2,".
            for (long n : numbers) text += std::to_string(n) + ",";
            w.WriteCol(text);
        } else {
            // An object without occupant data still needs its ninth cell, or the cells of the next
            // row would shift.
            w.WriteCol("");
        }
    }
    return w.Finish();
}

bool DisplayTables::SaveCreaturePartConfig(const std::string& path) {
    // Four columns: a label row, then a second row with two blank cells and two notes, then one
    // row for each part.
    SafeTxtWriter w(4);
    if (!w.Open(path)) return false;
    w.WriteUtf8Flag();
    for (const char* label : {"资源ID", "部件资源路径", "部件类型", "生物类型"}) w.WriteCol(StringUtil::MBCSToUtf8(label));
    w.WriteCol("");
    w.WriteCol("");
    w.WriteCol(StringUtil::MBCSToUtf8("0身体\n1武器2翅膀3坐骑"));
    w.WriteCol(StringUtil::MBCSToUtf8("参考CreatureType.scp"));
    // m_parts is an unordered map, so m_partOrder supplies the sequence and keeps rows in their
    // places from one save to the next.
    for (const std::string& id : m_partOrder) {
        const SCreaturePartParam& p = m_parts.at(id);
        w.WriteCol(p.resId);
        w.WriteCol(p.path);
        w.WriteCol(p.partType);
        w.WriteCol(p.creatureTypes);
    }
    return w.Finish();
}

bool DisplayTables::ReloadStaticObjectConfig(IScriptUpdateSink* sink) {
    if (!DisplayScriptManager()->LoadScript(kStaticTable, sink)) {
        TraceError("fail to load Static.txt!");
        return false;
    }
    return true;
}

// Part.txt goes first, and when it fails Particle.txt is not attempted.
bool DisplayTables::ReloadCreaturePartConfig() {
    if (!DisplayScriptManager()->UpdateScript(kPartTable)) {
        TraceError("fail to load Part.txt!");
        return false;
    }
    if (!DisplayScriptManager()->UpdateScript(kParticleTable)) {
        TraceError("fail to load Particle.txt!");
        return false;
    }
    return true;
}
