#pragma once
// The display manager: the factory of map item views, the display tables, the sound
// engine, the map view it owns, and the draw flags and masks the draw passes consult.
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "DataStream.h"
#include "Display/DisplayTables.h"
#include "MapItem/MapItemTypes.h"
#include "MapView/Directions.h"

class AniGroup;
class AttachMagicObject;
class CreatureView;
class ICreaturePreview;
class MagicObject;
class FlyMagicObject;
class IAnimationView;
struct FlyMagicGroupInfo;
struct FlyMagicInfo;
class IMapItemView;
class IMapView;
class IScreenEffectMgr;
struct MapCreateStruct;
class ISoundEngine;
class PicResource;

// Operations other than the map loader's have empty defaults, so small fakes stay small.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
class IDisplayMgr {
public:
    virtual bool Create() { return false; }
    virtual void Release() {}
    // A view of the class that has read its own record from the buffer, or none.
    virtual boost::shared_ptr<IMapItemView> CreateItem(enMapItemClassID id, basic_buffer& buffer) = 0;
    // A view initialised from a creation context, or none.
    virtual boost::shared_ptr<IMapItemView> CreateItem(enMapItemClassID id, SMapItemViewCreateContext* context) { return {}; }
    // Directions between world points, and between tiles through the map view.
    virtual int GetDirection(const XPoint& from, const XPoint& to) { return ::GetDirection(from, to); }
    virtual int GetDirectionByTile(const XPoint& from, const XPoint& to) { return ::GetDirectionByTile(GetMapView(), from, to); }
    virtual int GetDirection32(const XPoint& from, const XPoint& to) { return ::GetDirection32(from, to); }
    virtual int GetRightDirection(const XPoint& from, const XPoint& to) { return ::GetRightDirection(GetMapView(), from, to); }
    virtual ISoundEngine* GetSoundEngine() { return nullptr; }
    virtual IScreenEffectMgr* GetScreenEffectMgr() { return nullptr; }
    virtual IMapView* GetMapView() { return nullptr; }
    virtual void ReleaseMapView() {}
    // A new map view in place of the current one, or none (and no map view) on failure.
    virtual IMapView* CreateMapView(MapCreateStruct* cs) { return nullptr; }
    virtual boost::shared_ptr<PicResource> GetDebugIconBitmap() { return {}; }
    virtual void SetDrawFlag(unsigned long set, unsigned long clear) {}
    virtual unsigned long IsDrawFlagSet(unsigned long bits) { return 0; }
    virtual bool IsMask(IMapItemView* view) { return false; }
    virtual bool IsExistExcludeMask(unsigned long bits) { return false; }
    virtual void AddExcludeMask(unsigned long bits) {}
    virtual void RemoveExcludeMask(unsigned long bits) {}
    virtual void OnDisplaySizeChanged(long width, long height, const XPoint* origin) {}
    virtual DisplayTables::CreatureTypeMap& GetCreatureTypeList() { static DisplayTables::CreatureTypeMap empty; return empty; }
    virtual std::vector<long> GetCreatureTypeIDList() { return {}; }
    virtual DisplayTables::StaticObjectMap& GetStaticObjectList() { static DisplayTables::StaticObjectMap empty; return empty; }
    virtual const CreatureTypeConfig* GetCreatureTypeConfig(long type) const { return nullptr; }
    virtual std::vector<std::string> GetCreatureIDList(long type) { return {}; }
    virtual CreatureViewConfig* GetCreaturveViewConfig(const std::string& resId) { return nullptr; }
    virtual bool AddCreature(CreatureViewConfig& config) { return false; }
    virtual bool DeleteCreature(const std::string& resId, long objectId) { return false; }
    virtual bool AddCreatureType(const std::string& name, long& typeId) { return false; }
    virtual bool DeleteCreatureType(long typeId) { return false; }
    virtual bool SetCreatureTypeName(long typeId, const std::string& name) { return false; }
    virtual bool SetCreatureName(const std::string& oldResId, const std::string& newResId) { return false; }
    virtual const FrameDrawOrder& GetFrameSort(long type, int action, int dir, unsigned char frame) { static FrameDrawOrder empty; return empty; }
    virtual bool SetFrameSort(long type, int action, int dir, unsigned char frame, const FrameDrawOrder& order) { return false; }
    virtual bool SaveCreatureSetting(const CreatureViewConfig& config) { return false; }
    virtual MagicObjectConfig* GetAniObjectConfig(const std::string& id) { return nullptr; }
    virtual const StaticObjectConfig* GetStaticObjectConfig(const std::string& resId) { return nullptr; }
    virtual bool SaveStaticObjectConfig() { return false; }
    virtual bool ReloadStaticObjectConfig() { return false; }
    virtual bool ReloadCreaturePartConfig() { return false; }
    virtual SCreaturePartParam* GetCreaturePartConfig(const std::string& resId) { return nullptr; }
    virtual std::vector<PartResParam> GetAvailPartList(long type, int part) { return {}; }
    virtual DisplayTables::MagicConfigMap& GetMagicConfigMap() { static DisplayTables::MagicConfigMap empty; return empty; }
    virtual MagicObjectConfig* GetMagicConfig(const std::string& id) { return nullptr; }
    virtual std::vector<SCreaturePartParam>* GetTypePartParam(long type) { return {}; }
    virtual bool UpdatePartMap(long type, const std::map<int, std::vector<std::string>>* parts) { return false; }
    virtual bool SaveCreaturePartConfig() { return false; }
    virtual bool SaveCreatureTypeConfig(long type) { return false; }
    virtual boost::shared_ptr<AniGroup> RequestEffect(const std::string& path, const std::string& id) { return {}; }
    virtual boost::shared_ptr<AniGroup> RequestEffect(const std::string& id, bool flag) { return {}; }
    virtual boost::shared_ptr<AniGroup> RequestAniGroup(const std::string& resId) { return {}; }
    virtual boost::shared_ptr<AniGroup> SynLoadAniByPath(const std::string& path) { return {}; }
    virtual boost::shared_ptr<AniGroup> SynLoadAniByID(const std::string& id) { return {}; }
    // A creature model for drawing inside a window; empty when the name is not configured.
    virtual boost::shared_ptr<ICreaturePreview> CreateCreaturePreview(const std::string& resource) { return {}; }
    // A created magic effect (loops 0: the row's count), or none for an unknown id.
    virtual boost::shared_ptr<IAnimationView> CreateMagicObject(const std::string& id, long loops) { return {}; }
    // The same effect as CreateMagicObject makes, for drawing outside the map (windows).
    virtual boost::shared_ptr<IAnimationView> CreateEffectObject(const std::string& id, long loops) { return CreateMagicObject(id, loops); }
    virtual boost::shared_ptr<FlyMagicObject> PlayFlyMagicObject(const FlyMagicInfo& info) { return {}; }
    virtual void PlayFlyGroupMagicObject(const FlyMagicGroupInfo& info) {}
    // A magic bound to the creature, not yet started; none for an unknown id.
    virtual boost::shared_ptr<AttachMagicObject> CreateAttachMagicObject(const std::string& id, CreatureView* owner,
                                                                         long loops) { return {}; }
    // The one started magic shared as background by the head animations; none for "".
    virtual boost::shared_ptr<MagicObject> GetHeadAniBackMagicObject(const std::string& id) { return {}; }

protected:
    ~IDisplayMgr() {}
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Starts the display manager; the first argument is not used.
extern "C" int CreateDisplayMgr(int unused, IDisplayMgr** out);

// A screen point (y counted up from the bottom edge, as the engine gives it) as a world
// point of the client's map view; without a map view the point is given back unchanged.
void ConvertScreenToWorld(int x, int y, int& worldX, int& worldY);
