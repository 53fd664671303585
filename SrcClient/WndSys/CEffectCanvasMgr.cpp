/*
 * Lends canvases by slot index. A user reserves a slot with AllocCanUseCanvasIndex, fetches its
 * canvas with GetCanvas, which makes it on first need, and hands the slot back with
 * SetCanvasCanOtherUse. A returned slot keeps its canvas for the next request of the same size,
 * until Reset. No lock guards the slots.
 */
#include "CEffectCanvasMgr.h"

#include "Engine/DeviceOrientation.h"
#include "ICanvas.h"
#include "IRenderSystem.h"
#include "ITrace.h"

namespace {
bool Portrait() { return !engine::IsLandscapeOrientation(); }
}  // namespace

CEffectCanvasMgr* CEffectCanvasMgr::GetInstance() {
    // Never destroyed: a window system closed by another static's destructor at exit still
    // finds it (its canvases are dropped by Reset while GL stands).
    static CEffectCanvasMgr* s_pool = new CEffectCanvasMgr;
    return s_pool;
}

CEffectCanvasMgr::CEffectCanvasMgr() : m_slots(kSlots) {}

void CEffectCanvasMgr::SetCanvasMaker(CanvasMaker maker) { m_maker = std::move(maker); }

boost::shared_ptr<ICanvas> CEffectCanvasMgr::MakeCanvas(long width, long height) {
    if (m_maker) return m_maker(width, height);
    IRenderSystem* rs = GetRenderSystem();
    return rs ? rs->CreateICanvas(width, height) : boost::shared_ptr<ICanvas>();
}

bool CEffectCanvasMgr::Create() {
    for (int i = 0; i < kMadeAtStart; ++i) {
        tagEffectCanvas& slot = m_slots[i];
        // The slot records 1024 x 768 even in portrait, where the canvas is 768 x 1024: requests
        // are matched against the unturned size, as with GetCanvas and swap.
        slot.width = 1024;
        slot.height = 768;
        // Canvases already there are kept, so a call after a failure makes only those still
        // missing.
        if (!slot.canvas) slot.canvas = Portrait() ? MakeCanvas(768, 1024) : MakeCanvas(1024, 768);
        if (!slot.canvas) {
            if (g_pTrace) g_pTrace->TraceErrorLn("m_effectCanvas[i] init failed!");
            return false;
        }
    }
    return true;
}

long CEffectCanvasMgr::AllocCanUseCanvasIndex(long width, long height) {
    for (int i = 0; i < kSlots; ++i) {
        tagEffectCanvas& slot = m_slots[i];
        if (!slot.canUse) continue;
        // Without a canvas the slot's size is free to change. After Create, a request for 512 x
        // 512 passes over slots 0 to 4 and takes slot 5; once slot 5 has its canvas, it serves
        // that size alone.
        if (!slot.canvas) {
            slot.width = int32_t(width);
            slot.height = int32_t(height);
        } else if (slot.width != width || slot.height != height) {
            continue;
        }
        slot.canUse = false;
        return i;
    }
    return -1;
}

void CEffectCanvasMgr::SetCanvasCanOtherUse(long index, bool free) {
    // The -1 of a failed allocation is ignored here, so it can be handed back without a test.
    if (index < 0 || index >= kSlots) return;
    m_slots[index].canUse = free;
}

boost::shared_ptr<ICanvas> CEffectCanvasMgr::GetCanvas(long index, bool swap) {
    if (index < 0 || index >= kSlots) return {};
    tagEffectCanvas& slot = m_slots[index];
    if (!slot.canvas) {
        // swap matters only on the call that makes the canvas; later calls return it as it is. A
        // failure is not remembered, so the next call tries again.
        slot.canvas = swap && Portrait() ? MakeCanvas(slot.height, slot.width) : MakeCanvas(slot.width, slot.height);
        if (!slot.canvas) {
            if (g_pTrace) g_pTrace->TraceErrorLn("m_effectCanvas[i] init failed!");
            return {};
        }
    }
    return slot.canvas;
}

bool CEffectCanvasMgr::IsSlotFree(long index) const {
    return index >= 0 && index < kSlots && m_slots[index].canUse;
}

int CEffectCanvasMgr::FreeSlotCount() const {
    int n = 0;
    for (const tagEffectCanvas& s : m_slots) n += s.canUse ? 1 : 0;
    return n;
}

void CEffectCanvasMgr::Reset() {
    // Indices handed out earlier lose their reservation, and a canvas lives on only where someone
    // else still holds its pointer. The canvas maker stays set.
    m_slots.assign(kSlots, tagEffectCanvas());
}
