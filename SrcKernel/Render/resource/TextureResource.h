#pragma once
// A whole sprite-sheet atlas loaded as pictures (type 6): the first step reads the
// property list and its texture file, the second makes one ready picture per frame
// in the resource manager's cache.
#include <string>

#include "EngineObjectPtr.h"
#include "EngineTypes.h"
#include "IResource.h"
#include "XNetBuffer.h"

class TextureAsyncContext : public ResourceAsyncContext {
public:
    TextureAsyncContext(const std::string& plistPath, bool isPackaged)
        : ResourceAsyncContext(isPackaged, plistPath), data(new XNetBuffer<7>()) {}

    XBufferPtr data;
    EngineObjectPtr<EngineDictionary> plist;
    std::string texturePath;
};

class TextureResource : public ResourceObject<IResource> {
public:
    TextureResource(const std::string& resId, const std::string& plistPath);

    using ResourceObject<IResource>::Open;
    bool Open(bool packaged) override;
    bool __AsyncLoadIntoMemory(boost::shared_ptr<ResourceAsyncContext> context) override;
    bool __AsyncLoadFromMemory(boost::shared_ptr<ResourceAsyncContext> context) override;
    enResourceType GetResourceType() override { return RT_TEXTURE; }
};

// The texture file named by a sprite-sheet property list: "textureFileName" inside
// "metadata" when that exists, else at the top level.
std::string TextureFileNameOf(const EngineDictionary* plist);
