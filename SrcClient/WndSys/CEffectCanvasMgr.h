#pragma once
// The pool of off-screen canvases lent to window effects, list-box effects and screen
// shots: twenty slots, each free or in use, each keeping its canvas once made.
#include <functional>
#include <vector>

#include <boost/shared_ptr.hpp>

class ICanvas;

struct tagEffectCanvas {
    bool canUse = true;
    boost::shared_ptr<ICanvas> canvas;
    int32_t width = 0;
    int32_t height = 0;
};

class CEffectCanvasMgr {
public:
    enum { kSlots = 20, kMadeAtStart = 5 };
    typedef std::function<boost::shared_ptr<ICanvas>(long width, long height)> CanvasMaker;

    static CEffectCanvasMgr* GetInstance();

    // Makes the first five canvases (1024 x 768, or 768 x 1024 in portrait).
    bool Create();
    // The first free slot without a canvas (it takes the size) or with exactly this
    // size, now in use; -1 when there is none.
    long AllocCanUseCanvasIndex(long width, long height);
    void SetCanvasCanOtherUse(long index, bool free);
    // The slot's canvas, made now when the slot has none; with swap, a portrait screen
    // gets the height as width. Empty for an index outside the pool or a failed canvas.
    boost::shared_ptr<ICanvas> GetCanvas(long index, bool swap);

    bool IsSlotFree(long index) const;
    int FreeSlotCount() const;
    // Drops every canvas and frees every slot; the host calls it before GL goes away.
    void Reset();
    // Where canvases come from; by default the render system. Null restores it.
    void SetCanvasMaker(CanvasMaker maker);

private:
    CEffectCanvasMgr();
    boost::shared_ptr<ICanvas> MakeCanvas(long width, long height);

    std::vector<tagEffectCanvas> m_slots;
    CanvasMaker m_maker;
};
