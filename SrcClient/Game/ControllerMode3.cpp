/*
 * Turns packed pointer messages into script callbacks. The left-button and move handlers unpack
 * the position, find its tile and give up with -1 off the map, then hit-test for the item to
 * report. A press leaves its position for the release to tell a click from a drag. The controlled
 * creature is held as id and class and looked up on demand, so no reference keeps it alive.
 */
#include "ControllerMode3.h"

#include <cstdlib>

#include "Client.h"
#include "Creature/ICreatureView.h"
#include "Engine/BladeTrail.h"
#include "ICanvas.h"
#include "IMapView.h"
#include "ScriptCallbacks.h"
#include "WndSystem.h"
#include "XCursor.h"

const char ControllerMode3::kBladeTexture[] = "Data/Effect/blade.png";

namespace {

// 0x00500064 gives x = 100 and y = 80. The halves carry no sign, so results range from 0 to 65535.
XPoint Unpack(unsigned long packed) {
    return XPoint(int(packed & 0xFFFFul), int((packed >> 16) & 0xFFFFul));
}

IMapView* MapViewOf() { return g_pGlobal ? g_pGlobal->GetMapView() : nullptr; }

}  // namespace

bool ControllerMode3::TileAt(const XPoint& pos, XPoint& tile) {
    IMapView* view = MapViewOf();
    if (!view) return false;
    view->ScreenToTile(pos, tile, false);
    return view->IsValidTile(tile);
}

const void* ControllerMode3::ItemAt(const XPoint& pos) {
    IMapView* view = MapViewOf();
    // Null also means nothing was hit; the handlers still report the tile with it.
    return view ? view->HitTest(pos, kHitMask).get() : nullptr;
}

void ControllerMode3::FeedBlade(const XPoint& pos) {
    if (!Client::HasInstance()) return;
    Client* client = Client::GetInstance();
    EngineObjectPtr<engine::BladeTrail> blade = client->GetCurrentBlade();
    if (!blade) return;
    ICanvas* canvas = client->GetCanvas();
    const int height = canvas ? canvas->GetHeight() : client->GetDisplayHeight();
    // The trail counts y upwards and the view downwards: at height 600, y = 100 becomes 500.
    blade->push(engine::Vec2(float(pos.x), float(height - pos.y)));
}

int ControllerMode3::OnLButtonDown(unsigned long, unsigned long packed) {
    const XPoint pos = Unpack(packed);
    XPoint tile;
    if (!TileAt(pos, tile)) return -1;
    // Stored only for a press on a valid tile; an earlier point survives otherwise.
    m_pressPoint = pos;
    ScriptCallbacks::OnMouseDownObject(ItemAt(pos), 1, tile.x, tile.y);
    if (m_startBlade && g_pGlobal) {
        g_pGlobal->CreateBlade(kBladeTexture, m_bladeStroke, m_bladeColor.alpha, m_bladeColor.red, m_bladeColor.green,
                               m_bladeColor.blue);
        // Fed after creation, so the new trail can start at the press itself.
        FeedBlade(pos);
    }
    return 0;
}

int ControllerMode3::OnLButtonUp(unsigned long, unsigned long packed) {
    if (!MapViewOf()) return 0;
    const XPoint pos = Unpack(packed);
    XPoint tile;
    if (!TileAt(pos, tile)) return -1;
    // With automatic messages off, any release on a tile is a click. With them on, a press at
    // (100, 100) clicks at (115, 90) but not at (116, 100).
    const bool click = !m_autoCallPyMouseMsg ||
                       (std::abs(pos.x - m_pressPoint.x) <= kClickSlop && std::abs(pos.y - m_pressPoint.y) <= kClickSlop);
    if (click) ScriptCallbacks::OnClickObject(ItemAt(pos), 1, tile.x, tile.y);
    return 0;
}

int ControllerMode3::OnMouseMove(unsigned long, unsigned long packed) {
    const XPoint pos = Unpack(packed);
    XPoint tile;
    if (!TileAt(pos, tile)) return -1;
    if (!m_autoCallPyMouseMsg) ScriptCallbacks::OnMouseMoveObject(ItemAt(pos), 1, tile.x, tile.y, pos.x, pos.y);
    if (m_startBlade) FeedBlade(pos);
    return 0;
}

int ControllerMode3::OnRButtonDown(unsigned long, unsigned long packed) {
    XPoint tile;
    return TileAt(Unpack(packed), tile) ? 0 : -1;
}

int ControllerMode3::OnRButtonUp(unsigned long, unsigned long) {
    if (ICursorItem* item = WndSystem::GetInstance()->GetCursorItem()) {
        XPoint offset;
        item->GetCursorBitmap(offset);
    }
    return 0;
}

void ControllerMode3::SetControlObject(boost::shared_ptr<ICreatureView> view) {
    if (view) {
        m_controlId = view->GetPyObjID();
        m_controlClass = view->GetThingClass();
    } else {
        m_controlId = 0;
        m_controlClass = 0;
    }
}

boost::shared_ptr<ICreatureView> ControllerMode3::GetControlObject() {
    boost::shared_ptr<ICreatureView> found;
    if (g_pGlobal) found = g_pGlobal->GetCreatureView(m_controlId, static_cast<enThing_Class>(m_controlClass));
    if (!found) {
        // A failed lookup forgets the creature, so later calls return empty until SetControlObject
        // names one again.
        m_controlId = 0;
        m_controlClass = 0;
    }
    return found;
}
