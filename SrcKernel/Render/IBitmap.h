#pragma once
// A drawable image (a picture, an animation frame, a part of another bitmap or a
// canvas's content), and a bitmap stretched as a 9-slice box.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "EngineObjectPtr.h"
#include "EngineTypes.h"
#include "IResource.h"
#include "XGeometry.h"

class ICanvas;
struct XDrawCxt;

class IBitmap : public IResource {
public:
    enResourceType GetResourceType() override { return RT_PICTURE; }

    virtual boost::shared_ptr<IBitmap> SubBitmap(int x, int y, int w, int h) = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual bool IsValid() const { return false; }
    virtual void Release() = 0;
    virtual bool IsTransparent(const XPoint&) { return false; }
    virtual bool Draw(ICanvas* canvas, int x, int y) = 0;
    virtual bool Draw(ICanvas*, int /*x*/, int /*y*/, int /*w*/, int /*h*/, int /*sx*/, int /*sy*/) { return false; }
    virtual boost::shared_ptr<IBitmap> ScaleToBitmap(float f) = 0;
    virtual boost::shared_ptr<IBitmap> ScaleToBitmap(float fx, float fy) = 0;
    virtual boost::shared_ptr<IBitmap> ScaleToBitmap2(long w, long h) = 0;
    virtual bool Split(long /*w*/, long /*h*/, const std::string& /*name*/) { return false; }
    virtual bool Split(long /*w*/, long /*h*/, std::vector<boost::shared_ptr<IBitmap>>& /*tiles*/) { return false; }
    virtual bool SaveToFile(const std::string& path) = 0;
    virtual bool Draw(ICanvas* canvas, int x, int y, XDrawCxt* cxt) = 0;
    virtual bool Draw(ICanvas*, int /*x*/, int /*y*/, int /*w*/, int /*h*/, int /*sx*/, int /*sy*/, XDrawCxt*) {
        return false;
    }
    virtual bool IsMaskPic() { return false; }
    virtual void SetRefBitmap(boost::shared_ptr<IBitmap>) {}
    virtual int GetTextureFormat() { return 0; }  // GL format code
    virtual int GetPixelWidth() const = 0;
    virtual int GetPixelHeight() const = 0;
    virtual EngineObjectPtr<EngineTexture> GetTexture2D() = 0;
};

typedef boost::shared_ptr<IBitmap> IBitmapPtr;

class IScale9Bitmap {
public:
    virtual ~IScale9Bitmap() {}
    virtual bool Draw(ICanvas* canvas, int x, int y, const XRect& clip, XDrawCxt* cxt) = 0;
    virtual XSize GetSize() = 0;
    virtual void SetSize(long w, long h) = 0;
};

typedef boost::shared_ptr<IScale9Bitmap> IScale9BitmapPtr;
