#pragma once
// A particle effect: a loadable resource (type 7) that plays one particle property list
// with the texture it names, advanced and drawn by its owner.
#include <string>

#include <boost/shared_ptr.hpp>

#include "EngineObjectPtr.h"
#include "EngineTypes.h"
#include "FileSystem/IFileStream.h"
#include "Engine/ParticleSystem.h"
#include "IAniParticleListener.h"
#include "IResource.h"
#include "TTick.h"
#include "resource/PicResource.h"

class ICanvas;

typedef engine::ParticleSystemQuad EngineParticleSystem;
typedef engine::IParticleSystemListener IParticleSystemListener;
typedef engine::ParticlePositionConvert ParticleConvertFunc;

// The editable parameters of an effect.
struct SParticleParam {
    int totalParticles = 0;
    float angle = 0, angleVar = 0, duration = 0;
    int blendSrc = 0, blendDst = 0;
    float startColor[4] = {}, startColorVar[4] = {}, endColor[4] = {}, endColorVar[4] = {};  // r, g, b, a
    float startSize = 0, startSizeVar = 0, endSize = 0, endSizeVar = 0;
    float sourcePosition[2] = {}, posVar[2] = {};  // x, y
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    int emitterMode = 0;  // 0 gravity, 1 radius
    // gravity mode
    float gravity[2] = {};
    float speed = 0, speedVar = 0, radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
    // radius mode
    float startRadius = 0, startRadiusVar = 0, endRadius = 0, endRadiusVar = 0, rotatePerSecond = 0,
          rotatePerSecondVar = 0;
    float life = 0, lifeVar = 0, emissionRate = 0;
    std::string textureName;
    int frameNum = 0;
    float frameTime = 0;
    int frameWNum = 0, frameHNum = 0;
};

// Carries the parsed property list from the loader thread to the main thread.
class ParticleAsyncContext : public ResourceAsyncContext {
public:
    ParticleAsyncContext(bool isPackaged, const std::string& filePath) : ResourceAsyncContext(isPackaged, filePath) {}
    EngineObjectPtr<EngineDictionary> dict;
};

class AniParticle : public ResourceObject<IResource>, public IParticleSystemListener {
public:
    AniParticle(const std::string& resId, const std::string& path);
    ~AniParticle() override;

    enResourceType GetResourceType() override { return RT_PARTICLE; }
    using ResourceObject<IResource>::Open;
    // Queues the load unless one is pending; true in every case.
    bool Open(bool packaged) override;
    bool __AsyncLoadIntoMemory(boost::shared_ptr<ResourceAsyncContext> context) override;
    bool __AsyncLoadFromMemory(boost::shared_ptr<ResourceAsyncContext> context) override;

    // From the engine system when it has finished: tells the listener.
    void onParticleSystemStop() override;
    // Advances (at most once every 31 ms, by at most 0.1 s) and draws the system with its
    // position at the canvas point (x, y).
    virtual void Draw(ICanvas* canvas, int x, int y);
    virtual void WriteInt(IFileStreamPtr stream, const std::string& key, long value);
    virtual void WriteFloat(IFileStreamPtr stream, const std::string& key, float value);
    virtual void WriteString(IFileStreamPtr stream, const std::string& key, const std::string& value);
    virtual void WriteString(IFileStreamPtr stream, const std::string& text);

    void setMgr(IAniParticleListener* listener) { m_listener = listener; }
    const std::string& GetFileName() const { return m_fileName; }
    void setConvertFunc(ParticleConvertFunc fn);
    // The 32-bit identity handed to the listener: unique among the live effects of
    // this process, never 0.
    int GetParticleId() const { return m_id; }

    // Editing operations.
    bool New(const char* textureFile);
    void GetParticleInfo(SParticleParam& info);
    bool ChangeParticle(const SParticleParam& info);
    bool Save(const char* path);

    // The engine system, empty until the texture is at hand.
    EngineParticleSystem* GetSystem() const { return m_system.Get(); }
    // The particle texture's picture path.
    const std::string& GetPicturePath() const { return m_picture.path; }

private:
    void __BindSystem(EngineTexture* texture);
    // The held picture's texture; empty when it has no bitmap or texture.
    EngineObjectPtr<EngineTexture> __PictureTexture();

    EngineObjectPtr<EngineParticleSystem> m_system;
    TTick m_lastStep;
    std::string m_fileName;
    IAniParticleListener* m_listener;
    PicResourceEx m_picture;
    EngineObjectPtr<EngineDictionary> m_dict;
    ParticleConvertFunc m_convert;
    int m_id;
};

typedef boost::shared_ptr<AniParticle> AniParticlePtr;
