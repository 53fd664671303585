// The resource manager's picture and texture branches: pictures, the synchronous
// texture cache, mask references, 9-slice bitmaps and the atlas path.
#include <algorithm>

#include "Engine/SpriteFrame.h"
#include "Engine/GeometryFromString.h"
#include "FileSystem/IIoServer.h"
#include "IBasicService.h"
#include "IRenderSystem.h"
#include "ITrace.h"
#include "Scale9Bitmap.h"
#include "SpriteBitmap.h"
#include "StringUtil.h"
#include "resource/PicResource.h"
#include "resource/ResourceMgr.h"
#include "resource/TextureResource.h"

namespace {

// Unifies separators only, so "Data\UI\a.png" becomes "Data/UI/a.png"; letter case is left to the
// map's comparison.
std::string NormalizedKey(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

// The cast also gives an empty pointer when the path is cached as a resource of another type.
boost::shared_ptr<PicResource> ResourceMgr::RequestPic(const std::string& path, bool packaged) {
    return boost::dynamic_pointer_cast<PicResource>(
        RequestResource(RT_PICTURE, path, false, "", false, nullptr, false, false, packaged));
}

// Reads and decodes on the calling thread when the texture is not cached. A failure is not
// remembered, so the next call tries the file again.
EngineObjectPtr<EngineTexture> ResourceMgr::GetTexture(const std::string& path) {
    const std::string key = NormalizedKey(path);
    {
        std::lock_guard<std::recursive_mutex> lock(m_cacheMutex);
        TextureCache::iterator it = m_textures.find(key);
        if (it != m_textures.end()) {
            it->second.Touch();
            return it->second.texture;
        }
    }
    // A separate copy, because GetTextureFileData may change it to an ".etf" sibling. The changed
    // path selects the decoder, while the cache keeps the requested path as key; otherwise the
    // next lookup would miss.
    std::string filePath = key;
    XBufferPtr data = GetTextureFileData(filePath, false);
    if (!data) return EngineObjectPtr<EngineTexture>();
    tagTexture2DGroup group = CreateTextureFromMemory(filePath, data->GetBuffer(), data->GetDataSize());
    if (!group.color) {
        if (g_pTrace) g_pTrace->TraceErrorLn("fail to find texture %s", filePath);
        return EngineObjectPtr<EngineTexture>();
    }
    if (g_pTrace) g_pTrace->TraceDebugLn("create texture %s", filePath);
    TextureUsage usage;
    usage.texture = group.color;
    usage.name = key;
    // Locked again only for the insert, so reading and decoding do not hold up other users of the
    // caches.
    std::lock_guard<std::recursive_mutex> lock(m_cacheMutex);
    m_textures[key] = usage;
    return group.color;
}

// Reaches only pictures whose bitmap exists and is valid at this moment; the others are skipped
// and not noted for later.
void ResourceMgr::OnMaskRefChanged(boost::shared_ptr<IBitmap> ref) {
    std::lock_guard<std::recursive_mutex> lock(m_cacheMutex);
    for (ResourceCache::value_type& entry : m_resources) {
        PicResource* pic = dynamic_cast<PicResource*>(entry.second.resource.get());
        if (!pic) continue;
        boost::shared_ptr<IBitmap> bitmap = pic->GetBitmap();
        if (bitmap && bitmap->IsValid() && bitmap->IsMaskPic()) bitmap->SetRefBitmap(ref);
    }
}

boost::shared_ptr<IScale9Bitmap> ResourceMgr::CreateScale9Bitmap(boost::shared_ptr<IBitmap> bitmap,
                                                                 const XRect& centre) {
    boost::shared_ptr<XScale9Bitmap> box(new XScale9Bitmap());
    if (!box->Create(bitmap, centre)) return boost::shared_ptr<IScale9Bitmap>();
    return box;
}

// The box is only a local helper: the returned pointer must hold the sprite by itself, since the
// box is destroyed on return.
EngineObjectPtr<EngineScale9Sprite> ResourceMgr::CreateAndGet9SpritePtr(boost::shared_ptr<IBitmap> bitmap,
                                                                        const XRect& centre) {
    XScale9Bitmap box;
    if (!box.Create(bitmap, centre)) return EngineObjectPtr<EngineScale9Sprite>();
    return box.GetSprite();
}

// Looks for an atlas named after one of the picture's folders, nearest first. For
// "Data/UI/shop/buy.png" it tries "Data/UI/shop.plist", "Data/UI.plist" and "Data.plist". On a
// hit, path is changed to the property list and an unopened TextureResource is returned, so the
// caller has to set its self pointer and open it. Otherwise path stays unchanged and the result is
// empty. Folders are split at "/" only.
boost::shared_ptr<IResource> ResourceMgr::LoadImageFromPList(std::string& path) {
    std::string base = path;
    StringUtil::RemoveFileExtension(base);
    IIoServer* io = __g_pRenderBasicService ? __g_pRenderBasicService->GetIOServer() : nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_cacheMutex);
    if (m_missingPLists.count(base)) return boost::shared_ptr<IResource>();
    std::vector<std::string> pieces = StringUtil::split(base, "/");
    // Drops the picture's own name, so that the first candidate is its folder.
    if (!pieces.empty()) pieces.pop_back();
    while (!pieces.empty()) {
        std::string candidate;
        for (size_t i = 0; i < pieces.size(); ++i) candidate += (i ? "/" : "") + pieces[i];
        candidate += ".plist";
        // Shortened before the checks, so each "continue" below moves on to the parent folder and
        // the loop ends.
        pieces.pop_back();
        if (m_missingPLists.count(candidate)) continue;
        if (!io || !io->ExistFileX(candidate, false)) {
            m_missingPLists[candidate] = true;
            continue;
        }
        path = candidate;
        return boost::shared_ptr<IResource>(new TextureResource("", candidate));
    }
    // Remembers the picture too, without its extension, so the next request for it ends at the
    // first check instead of walking the folders. These keys have no ".plist" added, unlike those
    // of the candidates.
    m_missingPLists[base] = true;
    return boost::shared_ptr<IResource>();
}

// Second half of an atlas load: makes the texture from the bytes in the context, then caches one
// ready picture per frame. A false result means wrong or incomplete context data or a texture that
// could not be made; no cache entry has been touched by then. A list without "frames" still counts
// as loaded.
bool ResourceMgr::OnTextureLoaded(boost::shared_ptr<ResourceAsyncContext> context) {
    TextureAsyncContext* ctx = dynamic_cast<TextureAsyncContext*>(context.get());
    if (!ctx || !ctx->data || !ctx->plist) return false;
    tagTexture2DGroup group = CreateTextureFromMemory(ctx->texturePath, ctx->data->GetBuffer(), ctx->data->GetDataSize());
    if (!group.color) {
        if (g_pTrace) g_pTrace->TraceErrorLn("fail to find texture %s", ctx->texturePath);
        return false;
    }
    const std::string plistPath = ctx->path;
    const size_t dot = plistPath.rfind('.');
    // Frames are cached as if they were files in a folder named after the atlas:
    // "Data/UI/shop.plist" with frame "buy.png" gives "Data/UI/shop/buy.png", the path
    // LoadImageFromPList started from.
    const std::string atlasKey = dot == std::string::npos ? plistPath : plistPath.substr(0, dot);

    std::vector<boost::shared_ptr<IResource>> replaced;  // released after the lock
    // Held through the whole loop, so the other thread cannot see a sheet with only some of its
    // frames in the cache.
    std::lock_guard<std::recursive_mutex> lock(m_cacheMutex);
    std::vector<std::string>& frameList = m_atlasFrames[plistPath];
    // A repeated load of the same sheet starts its list afresh instead of adding each frame twice.
    frameList.clear();
    EngineDictionary* frames = ctx->plist->getDictionary("frames");
    if (frames) {
        engine::AutoreleaseScope scope;
        for (const EngineDictionary::Entry& element : frames->entries()) {
            EngineDictionary* info = element.second.asDictionary();
            if (!info) continue;
            const engine::Rect rect = engine::RectFromString(info->getString("frame"));
            EngineSpriteFrame* frame = EngineSpriteFrame::create(group.color.Get(), rect, info->getBool("rotated"),
                                                                 engine::Vec2(0, 0), rect.size);
            if (!frame) continue;
            const std::string framePath = atlasKey + "/" + element.first;
            boost::shared_ptr<SpriteBitmap> bitmap(new SpriteBitmap("", framePath));
            bitmap->SetSelf(bitmap);
            bitmap->SetSprite(EngineObjectPtr<EngineSprite>(EngineSprite::createWithSpriteFrame(frame)));
            bitmap->Open(false);
            boost::shared_ptr<PicResource> pic(new PicResource("", framePath));
            pic->SetSelf(pic);
            // The picture receives its finished bitmap directly and is not opened, so no file load
            // is queued for it.
            pic->SetBitmap(bitmap);
            ResourceUsage& slot = m_resources[framePath];
            replaced.push_back(slot.resource);
            slot.resource = pic;
            slot.name = plistPath;
            // A slot left from an earlier load still has its old time; without this the new
            // picture could be collected in the next pass.
            slot.Touch();
            frameList.push_back(framePath);
        }
    }
    if (g_pTrace) g_pTrace->TraceLn("complete loading [%s]", plistPath);
    // The atlas's own entry, if there is one, has done its work: the frames are now cached under
    // their own paths.
    ResourceCache::iterator own = m_resources.find(plistPath);
    if (own != m_resources.end()) {
        replaced.push_back(own->second.resource);
        m_resources.erase(own);
    }
    return true;
}
