/*
 * Turns an image file into a bitmap in two loader steps, and passes drawing and queries on to that
 * bitmap once it is ready. The first step reads the file's bytes into the load context; the second
 * decodes them into a sprite, wraps it in a bitmap and marks the picture ready. Calls that come
 * earlier get zero, false or an empty pointer, or draw nothing. PicResourceEx delays the request
 * until its owner needs the picture.
 */
#include "resource/PicResource.h"

#include "ICanvas.h"
#include "IRenderSystem.h"
#include "ITrace.h"
#include "SpriteBitmap.h"
#include "StringUtil.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

PicResource::PicResource(const std::string& resId, const std::string& path)
    : ResourceObject<IResource>(resId, path) {}

PicResource::~PicResource() {}

bool PicResource::Open(bool packaged) {
    ResourceLoadReq request;
    request.resource = m_self;
    request.context.reset(new PicAsyncContext(GetName(), packaged));
    // Must come before the hand-over, or it could overwrite a state the loader has already set.
    SetResourceState(RS_QUEUED);
    ResourceLoadThread::GetInstance()->AddLoadRequest(request);
    return true;
}

bool PicResource::__AsyncLoadIntoMemory(boost::shared_ptr<ResourceAsyncContext> context) {
    PicAsyncContext* ctx = dynamic_cast<PicAsyncContext*>(context.get());
    if (!ctx) return false;
    // An ".etf" sibling rewrites the context's path; the second step decodes by it.
    ctx->data = ResourceMgr::GetTextureFileData(ctx->path, ctx->packaged);
    if (!ctx->data) {
        if (g_pTrace) g_pTrace->TraceErrorLn("pic read error %s", ctx->path);
        return false;
    }
    SetResourceState(RS_IN_MEMORY);
    return true;
}

bool PicResource::__AsyncLoadFromMemory(boost::shared_ptr<ResourceAsyncContext> context) {
    // Keeps a bitmap that SetBitmap supplied after the first step, instead of decoding over it.
    if (GetResourceState() == RS_READY) return true;
    PicAsyncContext* ctx = dynamic_cast<PicAsyncContext*>(context.get());
    if (!ctx || !ctx->data) return false;
    EngineObjectPtr<EngineSprite> sprite =
        ResourceMgr::CreateTextureSpriteFromMemory(ctx->path, ctx->data->GetBuffer(), ctx->data->GetDataSize());
    if (!sprite) {
        if (g_pTrace) g_pTrace->TraceDebugLn("fail to load image %s", ctx->path);
        return false;
    }
    boost::shared_ptr<SpriteBitmap> bitmap;
    if (StringUtil::ExtractLastDirName(ctx->path) == "mask")
        bitmap.reset(new MaskBitmap("", ctx->path));
    else
        bitmap.reset(new SpriteBitmap("", ctx->path));
    bitmap->SetSprite(sprite);
    if (bitmap->IsMaskPic()) {
        ICanvas* terrain = GetRenderSystem()->GetTerrainBufferCanvas();
        // Without a terrain canvas the mask gets no reference bitmap, yet still becomes ready.
        if (terrain) bitmap->SetRefBitmap(terrain->GetBitmap());
    }
    // Stored before the ready state is set, since the getters use m_bitmap on the strength of that
    // state alone.
    m_bitmap = bitmap;
    // The file's bytes are not needed once the texture holds them.
    ctx->data.reset();
    SetResourceState(RS_READY);
    return true;
}

int PicResource::GetResourceSize() { return m_bitmap ? m_bitmap->GetResourceSize() : 0; }

boost::shared_ptr<IBitmap> PicResource::GetBitmap() const {
    return __CheckLoad() ? m_bitmap : boost::shared_ptr<IBitmap>();
}

// The bitmap must not be null: GetWidth, Draw and others use it without a test once the state is
// ready.
void PicResource::SetBitmap(boost::shared_ptr<IBitmap> bitmap) {
    m_bitmap = bitmap;
    SetResourceState(RS_READY);
}

int PicResource::GetWidth() const { return __CheckLoad() ? m_bitmap->GetWidth() : 0; }

int PicResource::GetHeight() const { return __CheckLoad() ? m_bitmap->GetHeight() : 0; }

bool PicResource::IsTransparent(const XPoint& pt) { return __CheckLoad() ? m_bitmap->IsTransparent(pt) : false; }

void PicResource::Draw(ICanvas* canvas, int x, int y) {
    if (__CheckLoad()) m_bitmap->Draw(canvas, x, y);
}

void PicResource::Draw(ICanvas* canvas, int x, int y, XDrawCxt* cxt) {
    if (__CheckLoad()) m_bitmap->Draw(canvas, x, y, cxt);
}

void PicResource::Draw(ICanvas* canvas, int x, int y, int width, int height, int srcX, int srcY, XDrawCxt* cxt) {
    if (__CheckLoad()) m_bitmap->Draw(canvas, x, y, width, height, srcX, srcY, cxt);
}

int PicResource::GetTextureFormat() { return __CheckLoad() ? m_bitmap->GetTextureFormat() : 0; }

bool PicResourceEx::NeedRequest(bool doRequest, bool sync) {
    if (path.empty() || pic) return false;
    if (doRequest) {
        ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
        // The loader is shared, so its mode is put back after this one request. Without sync the
        // request runs in whatever mode is already set.
        const bool savedMode = loader->GetLoadMode();
        if (sync) loader->SetSyncLoadMode(true);
        pic = ResourceMgr::GetInstance()->RequestPic(path, false);
        if (sync) loader->SetSyncLoadMode(savedMode);
    }
    return true;
}

// The path goes too, so NeedRequest answers false until a new one is assigned; set the path after
// this call, not before.
void PicResourceEx::Reset() {
    pic.reset();
    path.clear();
}
