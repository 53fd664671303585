// Map item tables: items the scripts create, keyed by script object id within their
// thing class, placed on the map view, looked up, raised and removed.
#include "Client.h"
#include "Creature/ICreatureView.h"
#include "Goods/GoodsArticle.h"
#include "IDisplayMgr.h"
#include "IMapView.h"
#include "ITrace.h"
#include "ScriptMark.h"
#include "StringUtil.h"
#include "WndSystem.h"
#include "XWindow.h"
#include "Xutil.h"

namespace {

// Rings searched around a blocked tile for a free one.
const int kFirstRing = 1;
const int kLastRing = 16;

// Guards each index into m_items. It takes a long so that a raw class value can be tested before
// it is used; gotMax itself is already out of range.
bool ValidClass(long thingClass) { return thingClass >= 0 && thingClass < gotMax; }

// Fills the fields shared by the creature, article and transport records. The size of ResID is
// passed as the bound of the copy, since resId can have any length.
void FillRecord(SMapItemViewCreateContext& record, int id, const std::string& resId, enThing_Class thingClass) {
    Xstrcpyn(record.ResID, resId.c_str(), sizeof(record.ResID));
    record.scriptObjId = id;
    record.thingClass = thingClass;
}

// Puts a new view on its tile, or on the nearest free tile of the rings around it.
bool Place(IMapView* view, const XPoint& tile, const boost::shared_ptr<IMapItemView>& item) {
    if (view->IsEmptyTile(tile)) return view->AddItem(tile, item);
    XPoint found;
    // With no free tile from ring 1 to ring 16 the item is not added, and the caller gives the new
    // view up.
    if (!view->GetEmptyTile(found, tile, kFirstRing, kLastRing)) return false;
    return view->AddItem(found, item);
}

}  // namespace

// Files a view under its own class and id. If another view held that id, it loses its mark, its
// place on the map and, if it was the hero, that role too.
void Client::Add(boost::shared_ptr<IMapItemView> item) {
    if (!item) return;
    const long thingClass = item->GetThingClass();
    if (!ValidClass(thingClass)) return;
    // The index creates an empty slot for a new id, which is how a first entry is told from a
    // replacement.
    boost::shared_ptr<IMapItemView>& slot = m_items[thingClass][item->GetPyObjID()];
    // This copy keeps the replaced view alive while it is unregistered and taken off the map; the
    // slot alone no longer holds it.
    const boost::shared_ptr<IMapItemView> old = slot;
    slot = item;
    // Adding the same view twice must stop here, or the steps below would unregister and remove
    // the view that is still in the table.
    if (!old || old == item) return;
    // The replaced view leaves the map too, and with it the hero's place; its mark is dead
    // at once, whatever still holds it.
    UnregisterMark(static_cast<IMapItemView*>(old.get()));
    IMapView* view = GetMapView();
    if (view) view->RemoveItem(old);
    // Both sides are brought to IMapItemView before comparing, because m_hero is held through
    // another interface.
    if (m_hero && static_cast<IMapItemView*>(m_hero.get()) == old.get()) {
        SetHero(boost::shared_ptr<ICreatureView>());
        if (view) view->SetHeroMapView(boost::shared_ptr<IMapItemView>());
    }
}

// Uses find rather than an index, so asking for an unknown id does not leave an empty entry that
// GetItemCount would count.
boost::shared_ptr<IMapItemView> Client::Find(long id, enThing_Class thingClass) {
    if (!ValidClass(thingClass)) return {};
    auto it = m_items[thingClass].find(id);
    return it == m_items[thingClass].end() ? boost::shared_ptr<IMapItemView>() : it->second;
}

size_t Client::GetItemCount(enThing_Class thingClass) const {
    return ValidClass(thingClass) ? m_items[thingClass].size() : 0;
}

// Id 0 stands for no creature. The class tested is the one the view itself reports, so a found
// item that is neither player nor NPC gives an empty pointer.
boost::shared_ptr<ICreatureView> Client::GetCreatureView(long id, enThing_Class thingClass) {
    if (id == 0) return {};
    boost::shared_ptr<IMapItemView> item = Find(id, thingClass);
    if (!item) return {};
    const enThing_Class own = item->GetThingClass();
    return own == gotPlayer || own == gotNPC ? item->LockCreatureView() : boost::shared_ptr<ICreatureView>();
}

// Searches the player table only. Ids are unique only within a class, so an NPC with the same id
// is not found here.
boost::shared_ptr<ICreatureView> Client::GetActor(long id) {
    boost::shared_ptr<IMapItemView> item = Find(id, gotPlayer);
    return item ? item->LockCreatureView() : boost::shared_ptr<ICreatureView>();
}

boost::shared_ptr<ICreatureView> Client::GetMonster(long id) {
    boost::shared_ptr<IMapItemView> item = Find(id, gotNPC);
    return item ? item->LockCreatureView() : boost::shared_ptr<ICreatureView>();
}

boost::shared_ptr<IArticleView> Client::GetStaticModel(long id) {
    boost::shared_ptr<IMapItemView> item = Find(id, gotItem);
    return item ? item->LockArticleView() : boost::shared_ptr<IArticleView>();
}

// Undoes what Add and the placing did: map first, then the hero's role, the table entry and the
// mark. The local item pointer keeps the view alive until the last of these steps is done.
void Client::DestroyThing(long id, enThing_Class thingClass) {
    boost::shared_ptr<IMapItemView> item = Find(id, thingClass);
    if (!item) {
        if (g_pTrace) g_pTrace->TraceErrorLn("fail to destroy thing %d is not found!", id);
        return;
    }
    IMapView* view = g_pGlobal ? g_pGlobal->GetMapView() : nullptr;
    if (view) view->RemoveItem(item);
    if (m_hero && static_cast<IMapItemView*>(m_hero.get()) == item.get()) {
        SetHero(boost::shared_ptr<ICreatureView>());
        if (view) view->SetHeroMapView(boost::shared_ptr<IMapItemView>());
    }
    // The index needs no check of its own: Find returns nothing for a class out of range, so that
    // case has already left.
    m_items[thingClass].erase(id);
    UnregisterMark(static_cast<IMapItemView*>(item.get()));  // dead at once, whatever still holds it
}

// Does nothing, and logs nothing, when the item or the map view is absent; RemoveThingTop does
// trace an unknown item.
void Client::SetThingTop(long id, enThing_Class thingClass) {
    boost::shared_ptr<IMapItemView> item = Find(id, thingClass);
    IMapView* view = GetMapView();
    if (item && view) view->SetThingTop(item);
}

void Client::RemoveThingTop(long id, enThing_Class thingClass) {
    boost::shared_ptr<IMapItemView> item = Find(id, thingClass);
    if (!item) {
        if (g_pTrace) g_pTrace->TraceErrorLn("fail to remove thing %d of class %d from the top: not found!", id,
                                             long(thingClass));
        return;
    }
    if (IMapView* view = GetMapView()) view->RemoveThingTop(item);
}

// Picks the builder by class; a class without a case gives an empty pointer. The builder puts the
// view on the map before Add files it, so with a reused id both views stand on the map for a
// moment, until Add removes the old one. If the old one was the hero, the new one does not inherit
// the role.
boost::shared_ptr<IMapItemView> Client::CreateObjModel(enThing_Class thingClass, int id, const std::string& resId,
                                                       const XPoint& tile, const std::string& headForm) {
    boost::shared_ptr<IMapItemView> item;
    switch (thingClass) {
        case gotPlayer:
        case gotNPC:
            item = __CreateCreatureMode(thingClass, id, resId, tile, headForm);
            break;
        case gotItem:
            item = __CreateStaticMode(thingClass, id, resId, tile, headForm);
            break;
        case gotFlyObj:
            item = __CreateTransport(thingClass, id, resId, tile, headForm);
            break;
        default:
            break;
    }
    if (item) Add(item);
    return item;
}

boost::shared_ptr<ICreatureView> Client::BuildHeroModel(int id, const std::string& resId, const XPoint& tile,
                                                        const std::string& headForm) {
    boost::shared_ptr<IMapItemView> item = __CreateCreatureMode(gotPlayer, id, resId, tile, headForm);
    if (!item) return {};
    // Runs before the hero is set: with a reused id, Add clears the old hero, and the lines below
    // then fill the role with the new view.
    Add(item);
    boost::shared_ptr<ICreatureView> hero = item->LockCreatureView();
    // g_pGlobal needs no test here, because __CreateCreatureMode returns an empty pointer when it
    // is null.
    g_pGlobal->SetHero(hero);
    if (IMapView* view = g_pGlobal->GetMapView()) view->SetHeroMapView(item);
    return hero;
}

// Builds the view, checks that it is a creature, hangs the optional head window on it and places
// it last, so a view of the wrong kind never reaches the map. It does not enter the view in
// m_items; its callers do that through Add.
boost::shared_ptr<IMapItemView> Client::__CreateCreatureMode(enThing_Class thingClass, int id,
                                                             const std::string& resId, const XPoint& tile,
                                                             const std::string& headForm) {
    IMapView* view = g_pGlobal ? g_pGlobal->GetMapView() : nullptr;
    IDisplayMgr* mgr = g_pGlobal ? g_pGlobal->GetDisplayMgr() : nullptr;
    if (!view || !mgr) return {};
    SCreateCreatureViewContext record;
    FillRecord(record, id, resId, thingClass);
    boost::shared_ptr<IMapItemView> item = mgr->CreateItem(MIC_CREATURE, &record);
    boost::shared_ptr<ICreatureView> creature = item ? item->LockCreatureView() : boost::shared_ptr<ICreatureView>();
    if (!creature) return {};
    if (!headForm.empty()) {
        // The extension is replaced whatever the script gave: "boss.txt" becomes
        // Data\Forms\boss.scp.
        const std::string path = StringUtil::ChangeFileExtension("Data\\Forms\\" + headForm, "scp");
        XWindowPtr window = WndSystem::GetInstance()->CreateXWindow(nullptr, path, nullptr, true);
        // A missing head form is only logged; the creature is still placed, without the window.
        if (window)
            creature->SetHeadWnd(window);
        else if (g_pTrace)
            g_pTrace->TraceErrorLn("create obj[%d] head form [%s]faild!, please check it!", long(id), headForm);
    }
    if (!Place(view, tile, item)) return {};
    return item;
}

// Same steps as for a creature, but the view must offer an article interface. The head form
// parameter is unnamed because it is not used for this class.
boost::shared_ptr<IMapItemView> Client::__CreateStaticMode(enThing_Class thingClass, int id, const std::string& resId,
                                                           const XPoint& tile, const std::string&) {
    IMapView* view = g_pGlobal ? g_pGlobal->GetMapView() : nullptr;
    IDisplayMgr* mgr = g_pGlobal ? g_pGlobal->GetDisplayMgr() : nullptr;
    if (!view || !mgr) return {};
    SCreateArticleContext record;
    FillRecord(record, id, resId, thingClass);
    boost::shared_ptr<IMapItemView> item = mgr->CreateItem(MIC_GOODS, &record);
    if (!item || !item->LockArticleView()) return {};
    if (!Place(view, tile, item)) return {};
    return item;
}

// Unlike the other two builders, this one accepts whatever view the display manager returns,
// without asking it for a more specific interface. The head form is ignored.
boost::shared_ptr<IMapItemView> Client::__CreateTransport(enThing_Class thingClass, int id, const std::string& resId,
                                                          const XPoint& tile, const std::string&) {
    IMapView* view = g_pGlobal ? g_pGlobal->GetMapView() : nullptr;
    IDisplayMgr* mgr = g_pGlobal ? g_pGlobal->GetDisplayMgr() : nullptr;
    if (!view || !mgr) return {};
    SStaticObjectCreateContext record;
    FillRecord(record, id, resId, thingClass);
    boost::shared_ptr<IMapItemView> item = mgr->CreateItem(MIC_TRANSPORT, &record);
    if (!item) return {};
    if (!Place(view, tile, item)) return {};
    return item;
}
