#pragma once
// A bitmap stretched as a 9-slice box (corners kept, edges and centre stretched) to the
// size its user sets.
#include <boost/shared_ptr.hpp>

#include "EngineObjectPtr.h"
#include "EngineTypes.h"
#include "IBitmap.h"

class XScale9Bitmap : public IScale9Bitmap {
public:
    XScale9Bitmap();
    ~XScale9Bitmap() override;

    // centre: the stretched middle part, in pixels of the bitmap. False for an empty
    // bitmap, one that is not a sprite bitmap, or an engine refusal.
    bool Create(boost::shared_ptr<IBitmap> bitmap, const XRect& centre);

    bool Draw(ICanvas* canvas, int x, int y, const XRect& clip, XDrawCxt* cxt) override;
    XSize GetSize() override { return m_size; }
    void SetSize(long w, long h) override { m_size.SetSize(int(w), int(h)); }

    EngineObjectPtr<EngineScale9Sprite> GetSprite() const { return m_sprite; }

private:
    EngineObjectPtr<EngineScale9Sprite> m_sprite;
    XSize m_size;
    boost::shared_ptr<IBitmap> m_bitmap;
};
