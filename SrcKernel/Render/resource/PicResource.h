#pragma once
// A picture: one image file shown as one bitmap, loaded in the two steps of the
// background loader. A file in a directory named "mask" becomes a mask picture that
// draws through the terrain buffer canvas's bitmap. Until it is ready a picture
// answers sizes 0 and draws nothing.
#include <string>

#include <boost/shared_ptr.hpp>

#include "IBitmap.h"
#include "IResource.h"
#include "XNetBuffer.h"

class ICanvas;
struct XDrawCxt;

// The load context of a picture: the file's bytes travel from the first step to the second.
class PicAsyncContext : public ResourceAsyncContext {
public:
    PicAsyncContext(const std::string& filePath, bool isPackaged)
        : ResourceAsyncContext(isPackaged, filePath), data(new XNetBuffer<7>()) {}

    XBufferPtr data;
};

class PicResource : public ResourceObject<IResource> {
public:
    PicResource(const std::string& resId, const std::string& path);
    ~PicResource() override;

    bool __AsyncLoadFromMemory(boost::shared_ptr<ResourceAsyncContext> context) override;
    bool __AsyncLoadIntoMemory(boost::shared_ptr<ResourceAsyncContext> context) override;
    using ResourceObject<IResource>::Open;
    // Queues a load; always true.
    bool Open(bool packaged) override;
    // The memory size recorded on the bitmap's texture whenever a bitmap is held.
    int GetResourceSize() override;
    enResourceType GetResourceType() override { return RT_PICTURE; }

    bool __CheckLoad() const { return GetResourceState() == RS_READY; }

    boost::shared_ptr<IBitmap> GetBitmap() const;
    // Sets the bitmap and the ready state at once.
    void SetBitmap(boost::shared_ptr<IBitmap> bitmap);

    int GetWidth() const;
    int GetHeight() const;
    bool IsTransparent(const XPoint& pt);
    void Draw(ICanvas* canvas, int x, int y);
    void Draw(ICanvas* canvas, int x, int y, XDrawCxt* cxt);
    void Draw(ICanvas* canvas, int x, int y, int width, int height, int srcX, int srcY, XDrawCxt* cxt);
    int GetTextureFormat();

private:
    boost::shared_ptr<IBitmap> m_bitmap;
};

typedef boost::shared_ptr<PicResource> PicResourcePtr;

// The lazy holder of one picture: a path, and the picture once it has been answered ready.
class PicResourceEx {
public:
    PicResourceEx() {}
    explicit PicResourceEx(const std::string& picPath) : path(picPath) {}

    // False when there is nothing to do (no path, or the picture is held). Otherwise
    // requests the picture when doRequest is set (in synchronous mode with sync) and
    // answers true; the caller looks at pic afterwards.
    bool NeedRequest(bool doRequest, bool sync);
    void Reset();

    boost::shared_ptr<PicResource> pic;
    std::string path;
};
