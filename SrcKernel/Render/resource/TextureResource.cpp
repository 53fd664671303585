/*
 * Loads a sprite-sheet atlas in two steps that share one TextureAsyncContext. Open queues the
 * request, __AsyncLoadIntoMemory fills the context with the property list and texture bytes, and
 * __AsyncLoadFromMemory passes it to the resource manager, which makes the pictures. The state
 * moves from RS_QUEUED through RS_IN_MEMORY to RS_READY; a step that fails returns false and
 * leaves it where it was.
 */
#include "resource/TextureResource.h"

#include "Engine/PlistReader.h"
#include "FileSystem/IoServer.h"
#include "ITrace.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

std::string TextureFileNameOf(const EngineDictionary* plist) {
    if (!plist) return std::string();
    const EngineDictionary* metadata = plist->getDictionary("metadata");
    return metadata ? metadata->getString("textureFileName") : plist->getString("textureFileName");
}

TextureResource::TextureResource(const std::string& resId, const std::string& plistPath)
    : ResourceObject<IResource>(resId, plistPath) {}

bool TextureResource::Open(bool packaged) {
    ResourceLoadReq request;
    request.resource = m_self;
    request.context.reset(new TextureAsyncContext(GetName(), packaged));
    // Set before the request is handed over: the loader may start at once, and a later write could
    // overwrite its RS_IN_MEMORY.
    SetResourceState(RS_QUEUED);
    if (g_pTrace) g_pTrace->TraceLn("request texture [%s]", GetName());
    ResourceLoadThread::GetInstance()->AddLoadRequest(request);
    return true;
}

bool TextureResource::__AsyncLoadIntoMemory(boost::shared_ptr<ResourceAsyncContext> context) {
    TextureAsyncContext* ctx = dynamic_cast<TextureAsyncContext*>(context.get());
    if (!ctx) return false;
    const std::string plistFile = XGetFullPath(ctx->path, false);
    ctx->plist = engine::ReadPlistFromFile(plistFile);
    if (!ctx->plist) return false;
    const std::string name = TextureFileNameOf(ctx->plist.Get());
    if (name.empty()) {
        if (g_pTrace) g_pTrace->TraceErrorLn("texture read error %s", plistFile);
        return false;
    }
    std::string texturePath = XFullPathFromRelativeFile(name, plistFile);
    ctx->data = ResourceMgr::GetTextureFileData(texturePath, false);
    if (!ctx->data) {
        if (g_pTrace) g_pTrace->TraceErrorLn("texture read error %s", texturePath);
        return false;
    }
    // Stored after the read, which may have changed the path to an ".etf" file; the decoder is
    // chosen by it.
    ctx->texturePath = texturePath;
    SetResourceState(RS_IN_MEMORY);
    return true;
}

// OnTextureLoaded may drop the cache's reference to this object, so the load request must still
// hold one when the state is set.
bool TextureResource::__AsyncLoadFromMemory(boost::shared_ptr<ResourceAsyncContext> context) {
    if (!ResourceMgr::GetInstance()->OnTextureLoaded(context)) return false;
    SetResourceState(RS_READY);
    return true;
}
