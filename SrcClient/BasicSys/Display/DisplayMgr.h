/*
 * Gathers what the display layer shares: sound, the current map view, draw and hide flags, and the
 * configuration tables. Most table queries go straight to m_tables, so their rules for misses and
 * reloads are those of DisplayTables. The object is also the sink for script tables, which is how
 * loaded data gets back into m_tables. Create has to succeed before the lookups and the sound
 * engine are of use.
 */
#pragma once
// The one display manager of the process.
#include "IDisplayMgr.h"
#include "Map/MapContainer.h"
#include "resource/PicResource.h"
#include "script/IScriptUpdateManager.h"

class IBitmap;

// As a script sink it hands itself to the script manager by address, so it has to outlive that
// registration; the single static instance from GetInstance does.
class DisplayMgr : public IDisplayMgr, public IScriptUpdateSink, public IMapContainerListener {
public:
    // All callers share this one object; making a second one would give separate flags and empty
    // tables.
    static DisplayMgr* GetInstance();

    DisplayMgr();
    virtual ~DisplayMgr();

    // Loads the tables; runs once on the start-up thread and makes no GL object.
    bool Create() override;
    void Release() override;
    boost::shared_ptr<IMapItemView> CreateItem(enMapItemClassID id, basic_buffer& buffer) override;
    boost::shared_ptr<IMapItemView> CreateItem(enMapItemClassID id, SMapItemViewCreateContext* context) override;
    // The bare view of the class, stamped with it, or none.
    boost::shared_ptr<IMapItemView> CreateMapObject(enMapItemClassID id);
    // Null until Create has picked an engine; after that it is the real engine or the silent
    // substitute.
    ISoundEngine* GetSoundEngine() override { return m_sound; }
    IScreenEffectMgr* GetScreenEffectMgr() override;
    // Null between maps and after a failed CreateMapView, so callers have to check it.
    IMapView* GetMapView() override { return m_mapView; }
    // Releases the current view and forgets it; calling it with no view does nothing.
    void ReleaseMapView() override;
    // Replaces the current view even when making the new one fails, in which case null is returned
    // and no view is left.
    IMapView* CreateMapView(MapCreateStruct* cs) override;
    // The :: calls the free function; without it the member would call itself without end.
    float GetRotation(const XPoint& from, const XPoint& to) { return ::GetRotation(from, to); }
    // Takes the view the shell made for the current map.
    void SetMapView(IMapView* view);
    boost::shared_ptr<PicResource> GetDebugIconBitmap() override;
    // No minimap icons exist: always empty.
    boost::shared_ptr<IBitmap> GetMiniPicBmp(enMINI_PIC_TYPE) { return boost::shared_ptr<IBitmap>(); }
    void SetDrawFlag(unsigned long set, unsigned long clear) override;
    // The result is the matching bits, not 0 or 1: with flags 0x808, asking for 0x800 gives 0x800.
    // For several bits a nonzero result means at least one is set, so compare with the argument to
    // demand them all.
    unsigned long IsDrawFlagSet(unsigned long bits) override { return m_drawFlags & bits; }
    // True when the view should be left out of drawing; a null view gives false.
    bool IsMask(IMapItemView* view) override;
    bool IsExistExcludeMask(unsigned long bits) override { return (m_excludeMask & bits) != 0; }
    // Exclude bits can be changed at any time without recomputing anything, because IsMask tests
    // them afresh on each call.
    void AddExcludeMask(unsigned long bits) override { m_excludeMask |= bits; }
    void RemoveExcludeMask(unsigned long bits) override { m_excludeMask &= ~bits; }
    void OnDisplaySizeChanged(long width, long height, const XPoint* origin) override;

    // This is the live map, not a copy: edits by the caller change what every later lookup
    // returns.
    DisplayTables::CreatureTypeMap& GetCreatureTypeList() override { return m_tables.GetCreatureTypeList(); }
    std::vector<long> GetCreatureTypeIDList() override { return m_tables.GetCreatureTypeIDList(); }
    DisplayTables::StaticObjectMap& GetStaticObjectList() override { return m_tables.GetStaticObjectList(); }
    const CreatureTypeConfig* GetCreatureTypeConfig(long type) const override {
        return m_tables.GetCreatureTypeConfig(type);
    }
    std::vector<std::string> GetCreatureIDList(long type) override { return m_tables.GetCreatureIDList(type); }
    // Null for an unknown creature, with an error traced; otherwise the record in the table
    // itself, open to changes.
    CreatureViewConfig* GetCreaturveViewConfig(const std::string& resId) override {
        return m_tables.GetCreaturveViewConfig(resId);
    }
    bool AddCreature(CreatureViewConfig& config) override { return m_tables.AddCreature(config); }
    bool DeleteCreature(const std::string& resId, long id) override { return m_tables.DeleteCreature(resId, id); }
    bool AddCreatureType(const std::string& name, long& id) override { return m_tables.AddCreatureType(name, id); }
    bool DeleteCreatureType(long id) override { return m_tables.DeleteCreatureType(id); }
    bool SetCreatureTypeName(long id, const std::string& name) override { return m_tables.SetCreatureTypeName(id, name); }
    bool SetCreatureName(const std::string& from, const std::string& to) override {
        return m_tables.SetCreatureName(from, to);
    }
    // The reference is to a cached entry or a shared default, so it must not be kept across
    // changes to the creature types.
    const FrameDrawOrder& GetFrameSort(long type, int action, int dir, unsigned char frame) override {
        return m_tables.GetFrameSort(type, action, dir, frame);
    }
    bool SetFrameSort(long type, int action, int dir, unsigned char frame, const FrameDrawOrder& order) override {
        return m_tables.SetFrameSort(type, action, dir, frame, order);
    }
    bool SaveCreatureSetting(const CreatureViewConfig& config) override { return m_tables.SaveCreatureSetting(config); }
    // A second name for GetMagicConfig; both return the same record, or null when the id is
    // unknown.
    MagicObjectConfig* GetAniObjectConfig(const std::string& id) override { return GetMagicConfig(id); }
    // Never null: an unknown id yields a default record. Use FindStaticObjectConfig where a miss
    // has to be noticed.
    const StaticObjectConfig* GetStaticObjectConfig(const std::string& resId) override {
        return m_tables.GetStaticObjectConfig(resId);
    }
    const StaticObjectConfig* FindStaticObjectConfig(const std::string& resId) const {
        return m_tables.FindStaticObjectConfig(resId);
    }
    bool SaveStaticObjectConfig() override { return m_tables.SaveStaticObjectConfig(); }
    // Passes this object along as the script sink, which the tables cannot supply themselves.
    bool ReloadStaticObjectConfig() override { return m_tables.ReloadStaticObjectConfig(this); }
    bool ReloadCreaturePartConfig() override { return m_tables.ReloadCreaturePartConfig(); }
    SCreaturePartParam* GetCreaturePartConfig(const std::string& resId) override {
        return m_tables.GetCreaturePartConfig(resId);
    }
    std::vector<PartResParam> GetAvailPartList(long type, int part) override { return m_tables.GetAvailPartList(type, part); }
    DisplayTables::MagicConfigMap& GetMagicConfigMap() override { return m_tables.GetMagicConfigMap(); }
    MagicObjectConfig* GetMagicConfig(const std::string& id) override { return m_tables.GetMagicConfig(id); }
    std::vector<SCreaturePartParam>* GetTypePartParam(long type) override { return m_tables.GetTypePartParam(type); }
    bool UpdatePartMap(long type, const std::map<int, std::vector<std::string>>* parts) override {
        return m_tables.UpdatePartMap(type, parts);
    }
    bool SaveCreaturePartConfig() override { return m_tables.SaveCreaturePartConfig(); }
    bool SaveCreatureTypeConfig(long type) override { return m_tables.SaveCreatureTypeConfig(type); }
    // Here the first string is a file path. The overload below takes an id instead, so the type of
    // the second argument decides how the first is read.
    boost::shared_ptr<AniGroup> RequestEffect(const std::string& path, const std::string& id) override {
        return m_tables.RequestEffect(path, id);
    }
    boost::shared_ptr<AniGroup> RequestEffect(const std::string& id, bool flag) override {
        return m_tables.RequestEffect(id, flag);
    }
    boost::shared_ptr<AniGroup> RequestAniGroup(const std::string& resId) override {
        return m_tables.RequestAniGroup(resId);
    }
    boost::shared_ptr<AniGroup> SynLoadAniByPath(const std::string& path) override;
    // Like SynLoadAniByPath it forces synchronous loading for one request and restores the earlier
    // mode afterwards.
    boost::shared_ptr<AniGroup> SynLoadAniByID(const std::string& id) override;
    boost::shared_ptr<ICreaturePreview> CreateCreaturePreview(const std::string& resource) override;
    boost::shared_ptr<IAnimationView> CreateMagicObject(const std::string& id, long loops) override;
    boost::shared_ptr<FlyMagicObject> PlayFlyMagicObject(const FlyMagicInfo& info) override;
    void PlayFlyGroupMagicObject(const FlyMagicGroupInfo& info) override;
    boost::shared_ptr<AttachMagicObject> CreateAttachMagicObject(const std::string& id, CreatureView* owner,
                                                                 long loops) override;
    // Callers asking for the same id share one playing object, so a change made to it shows for
    // all of them.
    boost::shared_ptr<MagicObject> GetHeadAniBackMagicObject(const std::string& id) override;

    bool OnScriptLoad(ICsvScript* table, IResScript* script, const char* path) override;
    bool OnScriptUpdate(ICsvScript* table, IResScript* script, const char* path) override;
    // Deliberately empty: the listener interface asks for it, and nothing here depends on map
    // items being loaded.
    void OnLoadMapItem(enMapItemClassID, const XPoint&, const std::string&) override {}

    unsigned long GetDrawFlag() const { return m_drawFlags; }
    unsigned long GetHideMask() const { return m_hideMask; }
    unsigned long GetExcludeMask() const { return m_excludeMask; }
    // Null when the table has no such shake or could not be loaded, which start-up tolerates.
    const ScreenShakeConfig* GetShakeInfo(long id) const { return m_tables.GetShakeInfo(id); }
    std::string GetCreatureActionSound(long type, const std::string& resId, int action) const {
        return m_tables.GetCreatureActionSound(type, resId, action);
    }
    DisplayTables& GetTables() { return m_tables; }

private:
    // Set once in Create and released in Release.
    ISoundEngine* m_sound;
    // The cached head background and the id it was made from; the id is empty whenever the object
    // is, so a failed id is retried.
    boost::shared_ptr<MagicObject> m_headAniBack;
    std::string m_headAniBackId;
    IMapView* m_mapView;
    PicResourceEx m_debugIcon;
    unsigned long m_drawFlags;
    // Partly derived from m_drawFlags: change the flags through SetDrawFlag only, or the two fall
    // out of step.
    unsigned long m_hideMask;
    unsigned long m_excludeMask;
    DisplayTables m_tables;
};
