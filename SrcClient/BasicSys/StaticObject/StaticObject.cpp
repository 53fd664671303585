/*
 * Places still pictures on the map. A ResID selects a table row, RefreshConfig copies the row's
 * anchor, sorting, occupancy and layer into the object, and the picture itself is loaded when
 * first needed. Drawing, bounding box and entering the viewport go through RequestRes to get it;
 * leaving the viewport or a config refresh lets it go again. OnSerialize moves ResID and anchor
 * offset between the object and map records, and reading ends in the same Create as building from
 * a context. The resource box adds a name label and a hit test.
 */
#include "StaticObject/StaticObject.h"

#include <cstdio>
#include <cstring>

#include "Display/DisplayMgr.h"
#include "ICanvas.h"
#include "IClientGlobal.h"
#include "ITTFont.h"
#include "ITrace.h"
#include "Xutil.h"
#include "resource/PicResource.h"
#include "resource/ResourceMgr.h"

StaticObject::StaticObject() {
    // A starting value; RefreshConfig replaces it with the layer of the table row.
    m_layerValue = 38;
    m_objectFlag = 1;
}

StaticObject::~StaticObject() {}

void StaticObject::SetResID(const std::string& resId) {
    m_resId = resId;
    RefreshConfig();
}

bool StaticObject::RefreshConfig() {
    const StaticObjectConfig* c = DisplayMgr::GetInstance()->GetStaticObjectConfig(m_resId);
    m_anchor = c->anchor;
    m_sortOffset1 = c->sortOff1;
    m_sortOffset2 = c->sortOff2;
    m_occupies = static_cast<uint32_t>(c->occType);
    m_layerValue = static_cast<uint32_t>(c->layer);
    SetOccupantInfo(c->occupant.get());
    // The held picture may belong to the former ResID. Dropping it makes the next RequestRes load
    // the path of the current row.
    m_picture.reset();
    return true;
}

boost::shared_ptr<IResource> StaticObject::RequestRes() {
    // Loads once and then hands out the held picture until it is reset. The result can be null,
    // which is why callers test m_picture afterwards.
    if (!m_picture) {
        const StaticObjectConfig* c = DisplayMgr::GetInstance()->GetStaticObjectConfig(m_resId);
        m_picture = ResourceMgr::GetInstance()->RequestPic(c->path, false);
    }
    return m_picture;
}

bool StaticObject::ChangePalette(enPaletteType) { return static_cast<bool>(m_picture); }

bool StaticObject::Create(SStaticObjectCreateContext* context) {
    if (!context) return false;
    SetResID(context->GetResID());
    m_anchorOffset = XPoint(context->anchorOffsetX, context->anchorOffsetY);
    RefreshConfig();
    return true;
}

bool StaticObject::Create(SMapItemViewCreateContext* context) {
    return Create(static_cast<SStaticObjectCreateContext*>(context));
}

bool StaticObject::OnSerialize(bool store, basic_buffer& buffer) {
    const size_t n = sizeof(SStaticObjectCreateContext);
    if (store) {
        SStaticObjectCreateContext* record = buffer.cast<SStaticObjectCreateContext>();
        if (!record) return true;
        // The size argument bounds the copy to the fixed ResID field of the record.
        Xstrcpyn(record->ResID, m_resId.c_str(), sizeof(record->ResID));
        record->anchorOffsetX = m_anchorOffset.x;
        record->anchorOffsetY = m_anchorOffset.y;
        return true;
    }
    if (buffer.avail_size() >= n) {
        SStaticObjectCreateContext record;
        // Copying into a local record avoids relying on the alignment of the bytes in the buffer.
        std::memcpy(&record, buffer.current(), n);
        // A record of a map file names a row of the static table; one that names none
        // is not placed.
        const std::string resId = record.GetResID();
        if (!DisplayMgr::GetInstance()->FindStaticObjectConfig(resId)) {
            if (g_pTrace)
                g_pTrace->TraceErrorLn("ERROR: StaticObject::OnSerialize(bRead), unknown ResID '%s', item skipped",
                                       resId.c_str());
            // The rejected record is still stepped over, so the next read starts on the following
            // record: with 46-byte records, one rejected at offset 0 leaves the buffer at 46.
            buffer.skip(n);
            return false;
        }
        if (!Create(&record) && g_pTrace)
            g_pTrace->TraceErrorLn("ERROR: StaticObject::OnSerialize(bRead), create item failed!");
    }
    buffer.skip(n);
    return true;
}

void StaticObject::OnDraw(ICanvas* canvas, const XPoint& screen, unsigned long) {
    if (!canvas) return;
    RequestRes();
    if (!m_picture) return;
    // The anchor is the point of the picture that sits on the screen position. With screen
    // (400,300), anchor (32,60) and offset (4,-5), the picture is drawn at (364,245).
    m_picture->Draw(canvas, screen.x - m_anchor.x - m_anchorOffset.x, screen.y - m_anchor.y - m_anchorOffset.y);
}

bool StaticObject::SetSelected(bool selected) {
    // Without a picture the flags stay as they are, for deselecting as well as selecting.
    if (!m_picture) return false;
    if (selected)
        AddFlag(kSelectedBits);
    else
        RemoveFlag(kSelectedBits);
    return true;
}

XRect StaticObject::GetLocalBoundingBox() {
    // May load the picture, because the box takes its size from it; without one the box is a
    // default XRect.
    RequestRes();
    if (!m_picture) return XRect();
    return XRect(0, 0, m_picture->GetWidth(), m_picture->GetHeight());
}

bool StaticObject::OnEnterViewport(bool enter) {
    if (enter) {
        RequestRes();
        return static_cast<bool>(m_picture);
    }
    if (m_picture) {
        // Must come before the reset: SetSelected does nothing once the picture is gone, and the
        // object would keep its selected flags.
        SetSelected(false);
        m_picture.reset();
    }
    return true;
}

void StaticObject::OnDrawTopmostObject(ICanvas* canvas, const XPoint& screen, unsigned long flags) {
    IMapView* view = gp ? gp->GetMapView() : nullptr;
    // The label can be asked for by this object's own flag or for all objects by the display
    // manager's draw flag.
    const bool wanted = (GetFlag() & MIF_DEBUG_LABEL) || DisplayMgr::GetInstance()->IsDrawFlagSet(0x80000);
    ITTFont* font = gp ? gp->GetTTFont() : nullptr;
    if (canvas && view && m_picture && wanted && font) {
        XPoint tile;
        view->ScreenToTile(screen, tile, false);
        char text[256];
        // snprintf cuts the text at 255 characters plus the terminator, so long names cannot
        // overrun the array.
        std::snprintf(text, sizeof text, "tile(%d,%d),anchro(%d,%d),anchro_offset(%d,%d),CID=%d,RID=%s,%s %s",
                      int(tile.x), int(tile.y), int(m_anchor.x), int(m_anchor.y), int(m_anchorOffset.x),
                      int(m_anchorOffset.y), int(GetClassID()), m_resId.c_str(), m_picture->GetName().c_str(),
                      IsLocked() ? "L" : "");
        const long width = font->GetLength(text);
        const long height = font->GetHeight();
        XRect box;
        // The box sits just above the picture with a one-pixel margin at the left. For a picture
        // drawn at (364,245) and text 200 wide and 16 high, it spans x 363 to 565 and y 227 to
        // 244.
        box.left = screen.x - m_anchor.x - m_anchorOffset.x - 1;
        box.right = box.left + int(width) + 2;
        box.top = screen.y - m_anchor.y - m_anchorOffset.y - int(height) - 2;
        box.bottom = box.top + int(height) + 1;
        canvas->DrawBox(box, WPixel(0, 255, 0), 4, 255);
        canvas->DrawString(font, box.left + 1, box.top + 1, text, WPixel(0, 0, 255), 255);
        const XRect world = GetWorldBoundingBox();
        XRect screenBox;
        screenBox.SetRect(view->WorldToScreen(world.TopLeft()), view->WorldToScreen(world.BottomRight()));
        canvas->DrawRectangle(screenBox, WPixel(0, 255, 0));
    }
    AnchorRenderEntity<IStaticView>::OnDrawTopmostObject(canvas, screen, flags);
}

// --- resource box

StaticObjectResBox::StaticObjectResBox() : m_nameColor(255, 255, 255) { m_objectFlag = 512; }

// Tests the whole picture rectangle, so see-through pixels count as hits. A box whose picture is
// not loaded is missed, and is not loaded for the test.
bool StaticObjectResBox::HitTest(const XPoint& world) {
    if (!IsVisible() || !m_picture) return false;
    return GetWorldBoundingBox().PtInRect(world);
}

void StaticObjectResBox::OnDrawTopmostObject(ICanvas* canvas, const XPoint& screen, unsigned long flags) {
    if (!canvas) return;
    ITTFont* font = gp ? gp->GetTTFontWithOutline() : nullptr;
    if ((GetFlag() & MIF_SHOW_NAME) && !DisplayMgr::GetInstance()->IsDrawFlagSet(0x40000) && font) {
        const long width = font->GetLength(m_name.c_str());
        // Centres the name on the screen position, 10 pixels above the picture's top edge: a width
        // of 81 starts it 40 pixels to the left.
        canvas->DrawString(font, screen.x - int(width / 2), screen.y - m_anchor.y - m_anchorOffset.y - 10,
                           m_name.c_str(), m_nameColor, 255);
    }
    StaticObject::OnDrawTopmostObject(canvas, screen, flags);
}
