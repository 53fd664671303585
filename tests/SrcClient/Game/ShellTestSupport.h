/*
 * Supplies a display manager whose requests can be inspected afterwards. ShellDisplay turns class
 * ids into views and notes each record's resource id, and it answers map requests with one map
 * view that it owns and replaces. Its sound engine hands out Music objects that write into the
 * engine's own log, so plays, stops and pauses appear in one list in the order they happened.
 * Those objects keep a plain pointer to that log, so the display must outlive them.
 */
#pragma once
// A display manager for the shell's tests and benchmarks: a real map view over an empty
// 2048 x 1024 map whatever file is asked for, real creature and goods views, recorded
// creation records and map requests, and a sound engine that records its music.
#include <string>
#include <vector>

#include "Creature/CreatureView.h"
#include "Goods/GoodsArticle.h"
#include "MapView/MapView.h"
#include "Sound/ISoundEngine.h"
#include "SrcClient/BasicSys/Creature/CreatureTestSupport.h"
#include "SrcClient/BasicSys/Map/MapTestItems.h"

class Music : public ISoundObject {
public:
    explicit Music(const std::string& id, std::vector<std::string>* log) : m_id(id), m_log(log) {}
    // Not logged: the "play" line comes from the engine when it creates the object.
    bool Play() override { return true; }
    void Stop() override { m_log->push_back("stop " + m_id); }
    // For an id of "town", Pause(true) logs "pause town" and Pause(false) logs "resume town".
    void Pause(bool p) override { m_log->push_back((p ? "pause " : "resume ") + m_id); }
    void SetPosition(const XPoint&) override {}
    // The state answers are fixed and do not follow Stop or Pause; tests read the log instead.
    bool IsPlaying() override { return true; }
    bool IsStopped() override { return false; }
    bool IsPaused() override { return false; }
    std::string GetResID() override { return m_id; }
    bool IsLoop() override { return true; }
    void SetLoop(bool) override {}

private:
    std::string m_id;
    std::vector<std::string>* m_log;
};

class Sounds : public ISoundEngine {
public:
    ISoundObjectPtr PlayXSound(const std::string& key) override {
        log.push_back("play " + key);
        return ISoundObjectPtr(new Music(key, &log));
    }
    // The position forms drop their extra arguments, so the log shows the key alone.
    ISoundObjectPtr PlayXSound(const std::string& key, const XPoint&, bool, long) override { return PlayXSound(key); }
    // Gives an empty pointer and logs nothing.
    ISoundObjectPtr PlayXSound(const SoundConfig&, const XPoint&) override { return {}; }
    ISoundObjectPtr PlayXSound(const std::string& key, const XPoint&) override { return PlayXSound(key); }
    void SetSoundVolume(enSoundCategory, float) override {}
    // Both lists grow together, so entry n of each belongs to the same update.
    void Update(const XPoint& listener, int dir) override {
        listeners.push_back(listener);
        dirs.push_back(dir);
    }
    void Enable(bool) override {}
    void Release() override {}
    void vibrate() override {}
    void preloadBackgroundMusic(const std::string&) override {}
    void preloadEffect(const std::string&) override {}
    void unloadEffect(const std::string&) override {}

    std::vector<std::string> log;
    std::vector<XPoint> listeners;
    std::vector<int> dirs;
};

// A transport animation that keeps its record's id and class.
class Transport : public TestItem {
public:
    explicit Transport(const std::string& res) : TestItem(MIC_TRANSPORT, res) {}
    // Takes two fields from the record and does not call the base Create.
    bool Create(SMapItemViewCreateContext* c) override {
        m_scriptObjId = c->scriptObjId;
        m_thingClass = enThing_Class(c->thingClass);
        return true;
    }
};

// The map view is a real one over an empty 2048 x 1024 map (32 x 32 tiles), whatever
// map file is asked for; creatures and goods are the real views, transports test items.
class ShellDisplay : public creaturetest::TestDisplayMgr {
public:
    // Both creatures share type 1, so a change to that type affects hero and wolf alike.
    ShellDisplay() {
        CreatureTypeConfig& type = types[1];
        type.id = 1;
        type.runSpeed = 200.0f;
        AddCreature("hero", 1);
        AddCreature("wolf", 1);
    }
    ~ShellDisplay() { ReleaseMapView(); }
    using creaturetest::TestDisplayMgr::CreateItem;
    boost::shared_ptr<IMapItemView> CreateItem(enMapItemClassID id, SMapItemViewCreateContext* context) override {
        // Noted before the class is looked at, so refused and failed requests are recorded too.
        records.push_back(context->GetResID());
        boost::shared_ptr<IMapItemView> item;
        if (id == MIC_CREATURE)
            item.reset(new CreatureView());
        else if (id == MIC_GOODS)
            item.reset(new GoodsArticle());
        else if (id == MIC_TRANSPORT)
            item.reset(new Transport(context->GetResID()));
        if (!item) return {};
        // The class id is set before Create, so it is already in place while the view reads its
        // record.
        item->SetClassID(id);
        if (!item->Create(context)) return {};
        return item;
    }
    IMapView* CreateMapView(MapCreateStruct* cs) override {
        // The old view goes first, so a failed request leaves no map at all.
        ReleaseMapView();
        asked = *cs;
        // Copied by value, because the request only points at its viewport; a null one becomes a
        // default rectangle.
        askedViewport = cs->viewport ? *cs->viewport : XRect();
        if (failMaps) return nullptr;
        // Works on a copy, so the caller's request and the one kept in asked retain the original
        // file and size.
        MapCreateStruct own = *cs;
        own.mapFile.clear();
        own.terrainDir.clear();
        own.width = 2048;
        own.height = 1024;
        MapView* view = new MapView();
        if (!view->Create(&own)) {
            // A view that fails to create is released here and never reaches map.
            view->Release();
            return nullptr;
        }
        map = view;
        return map;
    }
    IMapView* GetMapView() override { return map; }
    void ReleaseMapView() override {
        if (map) map->Release();
        // Cleared after release, so a second call, such as the destructor's, does nothing.
        map = nullptr;
    }
    ISoundEngine* GetSoundEngine() override { return &sounds; }

    IMapView* map = nullptr;
    // When set, map requests fail but are still recorded in asked.
    bool failMaps = false;
    MapCreateStruct asked;
    XRect askedViewport;
    std::vector<std::string> records;
    Sounds sounds;
};

