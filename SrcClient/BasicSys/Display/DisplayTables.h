#pragma once
// The display configuration tables: their loaders, lookups, resource requests, editing
// operations and writers. The display manager owns one and forwards to it.
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>

#include "Display/DisplayConfig.h"

class AniGroup;
class ICsvScript;
class IResScript;
class IScriptUpdateSink;

class DisplayTables {
public:
    typedef std::map<std::string, StaticObjectConfig> StaticObjectMap;
    typedef std::map<std::string, MagicObjectConfig> MagicConfigMap;
    typedef boost::unordered_map<long, CreatureTypeConfig> CreatureTypeMap;
    typedef boost::unordered_map<std::string, CreatureViewConfig> CreatureMap;
    typedef boost::unordered_map<std::string, SCreaturePartParam> PartMap;
    typedef boost::unordered_map<long, std::vector<SCreaturePartParam>> TypePartMap;

    static const char* const kStaticTable;
    static const char* const kMagicTable;
    static const char* const kPartTable;
    static const char* const kParticleTable;
    static const char* const kShakeTable;
    static const char* const kActionSoundTable;
    static const char* const kCreatureTypeScript;
    static const char* const kCreatureScript;

    DisplayTables();
    ~DisplayTables();

    // Table loaders. A bad row is traced with its file, row and column and skipped.
    bool LoadStaticObjectScript(ICsvScript* table);
    bool LoadMagicScript(ICsvScript* table);
    bool LoadCreaturePartScript(ICsvScript* table);
    bool LoadCreatureParticleScript(ICsvScript* table);
    bool LoadShakeConfig(ICsvScript* table);
    bool LoadCreatureActionSoundScript(ICsvScript* table);
    // The loader of a table path by its file name; false for any other path.
    bool LoadByPath(ICsvScript* table, const char* path);
    // The object scripts, loaded through the script-file manager and kept for editing.
    bool LoadCreatureTypeConfig();
    bool LoadCreatureConfig();

    // Lookups; pointers stay valid until the table is loaded again.
    const StaticObjectConfig* GetStaticObjectConfig(const std::string& resId) const;  // never null
    // Null when the table has no row of that ResID.
    const StaticObjectConfig* FindStaticObjectConfig(const std::string& resId) const;
    StaticObjectMap& GetStaticObjectList() { return m_staticObjects; }
    MagicObjectConfig* GetMagicConfig(const std::string& id);
    MagicConfigMap& GetMagicConfigMap() { return m_magic; }
    const CreatureTypeConfig* GetCreatureTypeConfig(long type) const;
    CreatureTypeMap& GetCreatureTypeList() { return m_creatureTypes; }
    std::vector<long> GetCreatureTypeIDList() const;
    std::vector<std::string> GetCreatureIDList(long type) const;
    CreatureViewConfig* GetCreaturveViewConfig(const std::string& resId);
    SCreaturePartParam* GetCreaturePartConfig(const std::string& resId);
    std::vector<SCreaturePartParam>* GetTypePartParam(long type);
    std::vector<PartResParam> GetAvailPartList(long type, int part) const;
    const ScreenShakeConfig* GetShakeInfo(long id) const;
    std::string GetCreatureActionSound(long type, const std::string& resId, int action) const;
    const FrameDrawOrder& GetFrameSort(long type, int action, int dir, unsigned char frame);
    const PartMap& GetPartTable() const { return m_parts; }
    IResScript* GetCreatureTypeScript() { return m_creatureTypeScript.get(); }
    IResScript* GetCreatureScript() { return m_creatureScript.get(); }

    // Animation groups; empty until loaded, and for an id that is not a safe path part.
    boost::shared_ptr<AniGroup> RequestAniGroup(const std::string& resId);
    boost::shared_ptr<AniGroup> RequestEffect(const std::string& id, bool flag);
    boost::shared_ptr<AniGroup> RequestEffect(const std::string& path, const std::string& id);

    // Editing.
    bool AddCreature(CreatureViewConfig& config);
    bool DeleteCreature(const std::string& resId, long objectId);
    bool SetCreatureName(const std::string& oldResId, const std::string& newResId);
    // The view's configuration copied into the table and written to Creature.scp.
    bool SaveCreatureSetting(const CreatureViewConfig& config);
    bool AddCreatureType(const std::string& name, long& typeId);
    bool DeleteCreatureType(long typeId);
    bool SetCreatureTypeName(long typeId, const std::string& name);
    bool SetFrameSort(long typeId, int action, int dir, unsigned char frame, const FrameDrawOrder& order);
    bool SaveCreatureTypeConfig(long typeId);
    // Paths by part kind (0..3); null gives the type no parts.
    bool UpdatePartMap(long typeId, const std::map<int, std::vector<std::string>>* parts);

    // Writers: false when the file cannot be written whole; the old file then stays.
    bool SaveStaticObjectConfig(const std::string& path = kStaticTable);
    bool SaveCreaturePartConfig(const std::string& path = kPartTable);
    // Reloads through the script-file manager with `sink` as the receiver.
    bool ReloadStaticObjectConfig(IScriptUpdateSink* sink);
    bool ReloadCreaturePartConfig();

private:
    void PutPart(const SCreaturePartParam& part);
    void RebuildTypeParts();

    StaticObjectMap m_staticObjects;
    MagicConfigMap m_magic;
    PartMap m_parts;
    std::vector<std::string> m_partOrder;  // ResIDs of m_parts in file order, new parts last
    TypePartMap m_typeParts;
    boost::unordered_map<long, ScreenShakeConfig> m_shakes;
    boost::unordered_map<long, CreatureActionSoundConfig> m_actionSounds;
    CreatureTypeMap m_creatureTypes;
    CreatureMap m_creatures;
    boost::shared_ptr<IResScript> m_creatureTypeScript;
    boost::shared_ptr<IResScript> m_creatureScript;
};

// The script-file manager: the shell's when there is one, else the process-wide one.
class IScriptUpdateManager;
IScriptUpdateManager* DisplayScriptManager();

// True when an id may become part of a data path: not empty, no "..", no separator at
// the start, no drive or absolute form.
bool IsSafeResourceId(const std::string& id);
