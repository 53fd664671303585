/*
 * Loads a particle property list and its texture, plays the resulting engine system on a canvas,
 * and lets an editor change the system and write it back as a property list. Open queues the work:
 * the first step parses the list and finds the texture's path, the second takes over the list and
 * binds a system to the texture. If the picture is late, Draw keeps asking for it and does the
 * binding itself. Loading, drawing and editing share m_picture and m_system, and a picture that is
 * held blocks new requests, so the editing calls drop it before naming another.
 */
#include "particle/AniParticle.h"

#include <cstdio>
#include <mutex>
#include <unordered_set>

#include <boost/make_shared.hpp>

#include "Engine/PlistReader.h"
#include "FileSystem/IIoServer.h"
#include "FileSystem/IoServer.h"
#include "IBasicService.h"
#include "IBitmap.h"
#include "ICanvas.h"
#include "IRenderSystem.h"
#include "ITrace.h"
#include "RenderSystem.h"
#include "StringUtil.h"
#include "resource/ResourceLoadThread.h"

namespace {

// Used when ChangeParticle turns a bare texture name into a path; a loaded list has its texture
// resolved from the list's own path instead.
const char kParticleFolder[] = "Data/Effect/Particle/";

// Identities of the live effects: 32-bit, never 0, unique while an effect lives.
struct ParticleIds {
    // Guards the set and the counter together, so two effects created at the same moment on
    // different threads cannot get the same number.
    std::mutex mutex;
    std::unordered_set<int> live;
    uint32_t next = 1;

    // The unsigned counter wraps after 4294967295 to 0, which is skipped, and then tries 1 again;
    // a number whose effect is still alive fails the insert and the loop moves on. Numbers above
    // 2147483647 come out negative, so callers must not treat a negative identity as an error.
    int Take() {
        std::lock_guard<std::mutex> lock(mutex);
        for (;;) {
            const int id = static_cast<int>(next++);
            if (id != 0 && live.insert(id).second) return id;
        }
    }
    void Give(int id) {
        std::lock_guard<std::mutex> lock(mutex);
        live.erase(id);
    }
};

// Built during the first effect's constructor, so it is destroyed after any effect that has static
// storage and can still take that effect's number back.
ParticleIds& Ids() {
    static ParticleIds ids;
    return ids;
}

// The text with XML's reserved characters escaped, so a saved list reads back.
std::string XmlEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // One pass over the input, so the ampersands it adds are not escaped again: "a&b<c"
        // becomes "a&amp;b&lt;c". Quotes stay as they are, because the result is used as element
        // text and not inside an attribute.
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

// The step clock starts at construction, so the first Draw that has a system counts the loading
// time as elapsed and relies on the cap there.
AniParticle::AniParticle(const std::string& resId, const std::string& path)
    : ResourceObject<IResource>(resId, path),
      m_lastStep(XGetTickCount()),
      m_listener(nullptr),
      m_convert(nullptr),
      m_id(Ids().Take()) {}

AniParticle::~AniParticle() {
    if (m_system.Get()) {
        // The listener is detached before the stop, so a stop report cannot call into an object
        // that is being destroyed.
        m_system->setListener(nullptr);
        m_system->stopSystem();
        m_system.Reset();
    }
    // Given back last: from here on a new effect may receive the same number.
    Ids().Give(m_id);
}

bool AniParticle::Open(bool packaged) {
    // Only the queued state counts as pending; an effect in another state, ready included, is
    // queued again.
    if (GetResourceState() == RS_QUEUED) return true;
    m_fileName = GetName();
    ResourceLoadReq req;
    req.resource = m_self;
    req.context = boost::make_shared<ParticleAsyncContext>(packaged, m_fileName);
    // Set before the request is handed over, because the loader thread may start at once and its
    // later state must not be overwritten with the queued one.
    SetResourceState(RS_QUEUED);
    ResourceLoadThread::GetInstance()->AddLoadRequest(req);
    return true;
}

bool AniParticle::__AsyncLoadIntoMemory(boost::shared_ptr<ResourceAsyncContext> context) {
    ParticleAsyncContext* ctx = dynamic_cast<ParticleAsyncContext*>(context.get());
    if (!ctx) return false;
    const std::string devicePath = XGetFullPath(m_fileName, false);
    EngineObjectPtr<EngineDictionary> dict = engine::ReadPlistFromFile(devicePath);
    if (!dict) return false;
    // The list waits in the context and not in m_dict, because Draw takes a filled m_dict as its
    // signal to begin requesting the picture.
    ctx->dict = dict;
    // When a "metadata" dictionary exists the name is read from it alone, with no second look at
    // the top level. Lists written by Save have no such dictionary and use the top-level entry.
    const EngineDictionary* meta = dict->getDictionary("metadata");
    const std::string name = meta ? meta->getString("textureFileName") : dict->getString("textureFileName");
    if (name.empty()) return false;
    m_picture.path = XFullPathFromRelativeFile(name, devicePath);
    SetResourceState(RS_IN_MEMORY);
    return true;
}

EngineObjectPtr<EngineTexture> AniParticle::__PictureTexture() {
    IBitmapPtr bitmap = m_picture.pic ? m_picture.pic->GetBitmap() : IBitmapPtr();
    if (!bitmap) return EngineObjectPtr<EngineTexture>();
    return bitmap->GetTexture2D();
}

bool AniParticle::__AsyncLoadFromMemory(boost::shared_ptr<ResourceAsyncContext> context) {
    ParticleAsyncContext* ctx = dynamic_cast<ParticleAsyncContext*>(context.get());
    if (!ctx) return false;
    m_dict = ctx->dict;
    // Outside editor mode the picture is requested synchronously, so that the system can normally
    // be bound in this step; in editor mode it may arrive later.
    const bool sync = !RenderSystem::GetInstance()->IsEditorMode();
    // NeedRequest fills pic, so it has to be evaluated first. A picture that has not arrived is no
    // failure: the effect becomes ready without a system, and Draw repeats the request and binds
    // later.
    if (!m_picture.NeedRequest(true, sync) || !m_picture.pic) {
        SetResourceState(RS_READY);
        return true;
    }
    EngineObjectPtr<EngineTexture> texture = __PictureTexture();
    if (!texture) return false;
    __BindSystem(texture.Get());
    SetResourceState(RS_READY);
    return true;
}

void AniParticle::__BindSystem(EngineTexture* texture) {
    // An existing system is kept, texture included, and the argument is then unused; only the
    // convert function and the listener are set again.
    if (!m_system) {
        m_system.Reset(EngineParticleSystem::createWithDictionary(m_dict.Get(), texture));
        // A failed creation leaves m_system empty, which Draw tests before using it.
        if (!m_system) return;
        m_system->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    }
    m_system->setConvertFunc(m_convert);
    m_system->setListener(this);
}

// Only stores the function: it reaches the engine system at the next bind or when ChangeParticle
// rebuilds the system, so set it before loading.
void AniParticle::setConvertFunc(ParticleConvertFunc fn) { m_convert = fn; }

void AniParticle::onParticleSystemStop() {
    if (m_listener) m_listener->OnParticleStop(m_id);
}

void AniParticle::Draw(ICanvas* canvas, int x, int y) {
    // m_dict is filled by the second load step, so until then nothing is drawn or requested.
    if (!m_dict || !canvas) return;
    // Asks on each call until the picture is held; after that NeedRequest answers false and the
    // binding is not repeated.
    if (m_picture.NeedRequest(true, false) && m_picture.pic) {
        EngineObjectPtr<EngineTexture> texture = __PictureTexture();
        if (!texture) return;
        __BindSystem(texture.Get());
    }
    if (!m_system || !m_picture.pic) return;
    const TTick now = XGetTickCount();
    // Signed, so that a clock that has gone back shows as a negative number and is caught by the
    // next test.
    int32_t elapsed = static_cast<int32_t>(now - m_lastStep);
    if (elapsed < 0) {
        // The device clock went back: count from now rather than freeze until it catches up.
        m_lastStep = now;
        elapsed = 0;
    }
    // Shorter gaps add up because m_lastStep is left alone: with calls 16 ms apart, the first is
    // skipped and the second advances by 32 ms. The position is also set only here, so a new x or
    // y shows with the next advance.
    if (elapsed > 30) {
        const engine::Size& size = m_system->getContentSize();
        const int px = static_cast<int>(float(x) - size.width / 2);
        // Canvas y runs down from the top and engine y up from the bottom, hence the flip. With
        // canvas height 600, y 100 and content height 40, the result is 600 - 100 - 20 = 480. The
        // cast drops fractions, keeping the system on whole pixels.
        const int py = static_cast<int>(float(canvas->GetHeight() - y) - size.height / 2);
        m_system->setPosition(float(px), float(py));
        // After a stall of 2 s the system moves on by 0.1 s; the rest is dropped, since m_lastStep
        // still jumps to now.
        if (elapsed > 100) elapsed = 100;
        m_lastStep = now;
        // The stop report may come from inside the advance; the listener keeps us alive.
        m_system->update(float(elapsed) / 1000.f);
    }
    // Runs on calls without an advance too, otherwise the effect would flicker between steps.
    m_system->visit();
}

bool AniParticle::New(const char* textureFile) {
    if (m_system.Get()) {
        m_system->stopSystem();
        // Needed because NeedRequest asks for nothing while a picture is held, so the new path
        // would be ignored.
        m_picture.Reset();
    }
    m_picture.path = textureFile ? textureFile : "";
    m_system.Reset(EngineParticleSystem::createFireworks());
    // The request is not forced to be synchronous. If the picture is not there yet, the preset
    // system stays without this texture and the call still returns true.
    if (m_picture.NeedRequest(true, false) && m_picture.pic) {
        IBitmapPtr bitmap = m_picture.pic->GetBitmap();
        if (!bitmap) return false;
        EngineObjectPtr<EngineTexture> texture = bitmap->GetTexture2D();
        if (texture.Get() && m_system.Get()) m_system->setTexture(texture.Get());
    }
    // Records the last part of the path only, the form that ChangeParticle puts its folder in
    // front of and Save writes out.
    if (m_system.Get()) m_system->setTextureName(StringUtil::ExtractPathLastName(m_picture.path));
    return true;
}

void AniParticle::GetParticleInfo(SParticleParam& info) {
    EngineParticleSystem* s = m_system.Get();
    // Without a system the caller's values stay untouched; Save depends on this, as its empty
    // textureName then makes it give up.
    if (!s) return;
    info.totalParticles = s->getTotalParticles();
    info.angle = s->getAngle();
    info.angleVar = s->getAngleVar();
    info.duration = s->getDuration();
    info.blendSrc = int(s->getBlendFunc().src);
    info.blendDst = int(s->getBlendFunc().dst);
    auto put = [](float* out, const engine::Color4F& c) {
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
    };
    put(info.startColor, s->getStartColor());
    put(info.startColorVar, s->getStartColorVar());
    put(info.endColor, s->getEndColor());
    put(info.endColorVar, s->getEndColorVar());
    info.startSize = s->getStartSize();
    info.startSizeVar = s->getStartSizeVar();
    info.endSize = s->getEndSize();
    info.endSizeVar = s->getEndSizeVar();
    info.sourcePosition[0] = s->getPosition().x;
    info.sourcePosition[1] = s->getPosition().y;
    info.posVar[0] = s->getPosVar().x;
    info.posVar[1] = s->getPosVar().y;
    info.startSpin = s->getStartSpin();
    info.startSpinVar = s->getStartSpinVar();
    info.endSpin = s->getEndSpin();
    info.endSpinVar = s->getEndSpinVar();
    info.emitterMode = s->getEmitterMode();
    // Only the active mode's group is read from the system. The other group is zeroed, so a reused
    // structure carries no values over from an earlier effect; a mode that is neither leaves both
    // groups as they were.
    if (info.emitterMode == EngineParticleSystem::kGravity) {
        info.gravity[0] = s->getGravity().x;
        info.gravity[1] = s->getGravity().y;
        info.speed = s->getSpeed();
        info.speedVar = s->getSpeedVar();
        info.radialAccel = s->getRadialAccel();
        info.radialAccelVar = s->getRadialAccelVar();
        info.tangentialAccel = s->getTangentialAccel();
        info.tangentialAccelVar = s->getTangentialAccelVar();
        info.startRadius = info.startRadiusVar = info.endRadius = info.endRadiusVar = 0;
        info.rotatePerSecond = info.rotatePerSecondVar = 0;
    } else if (info.emitterMode == EngineParticleSystem::kRadius) {
        info.startRadius = s->getStartRadius();
        info.startRadiusVar = s->getStartRadiusVar();
        info.endRadius = s->getEndRadius();
        info.endRadiusVar = s->getEndRadiusVar();
        info.rotatePerSecond = s->getRotatePerSecond();
        info.rotatePerSecondVar = s->getRotatePerSecondVar();
        info.gravity[0] = info.gravity[1] = 0;
        info.speed = info.speedVar = info.radialAccel = info.radialAccelVar = 0;
        info.tangentialAccel = info.tangentialAccelVar = 0;
    }
    info.life = s->getLife();
    info.lifeVar = s->getLifeVar();
    info.emissionRate = s->getEmissionRate();
    info.textureName = s->getTextureName();
    info.frameNum = s->getFrameNum();
    info.frameTime = s->getFrameTime();
    info.frameWNum = s->getFrameWNum();
    info.frameHNum = s->getFrameHNum();
}

bool AniParticle::ChangeParticle(const SParticleParam& info) {
    if (!m_system) return false;
    // Dropped at the start so that the request further down fetches the picture named in info and
    // not the one held before.
    m_picture.Reset();
    // The particle count is given at creation, so a different count needs a new system, and the
    // convert function, listener and anchor must be set on it again. With an equal count the
    // running system is edited in place.
    if (info.totalParticles != m_system->getTotalParticles()) {
        m_system->stopSystem();
        m_system->setListener(nullptr);
        m_system.Reset(EngineParticleSystem::createWithTotalParticles(info.totalParticles));
        // The effect now has no system: further calls here return false and GetParticleInfo fills
        // in nothing.
        if (!m_system) return false;
        m_system->setConvertFunc(m_convert);
        m_system->setListener(this);
        m_system->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    }
    EngineParticleSystem* s = m_system.Get();
    s->setAngle(info.angle);
    s->setAngleVar(info.angleVar);
    s->setDuration(info.duration);
    engine::BlendFunc blend;
    blend.src = GLenum(info.blendSrc);
    blend.dst = GLenum(info.blendDst);
    s->setBlendFunc(blend);
    auto color = [](const float* c) { return engine::Color4F(c[0], c[1], c[2], c[3]); };
    s->setStartColor(color(info.startColor));
    s->setStartColorVar(color(info.startColorVar));
    s->setEndColor(color(info.endColor));
    s->setEndColorVar(color(info.endColorVar));
    s->setStartSize(info.startSize);
    s->setStartSizeVar(info.startSizeVar);
    s->setEndSize(info.endSize);
    s->setEndSizeVar(info.endSizeVar);
    s->setPosition(info.sourcePosition[0], info.sourcePosition[1]);
    s->setPosVar(engine::Vec2(info.posVar[0], info.posVar[1]));
    s->setStartSpin(info.startSpin);
    s->setStartSpinVar(info.startSpinVar);
    s->setEndSpin(info.endSpin);
    s->setEndSpinVar(info.endSpinVar);
    s->setEmitterMode(info.emitterMode);
    // Only the group that belongs to the chosen mode is applied; values for the other mode in info
    // are ignored.
    if (info.emitterMode == EngineParticleSystem::kRadius) {
        s->setStartRadius(info.startRadius);
        s->setStartRadiusVar(info.startRadiusVar);
        s->setEndRadius(info.endRadius);
        s->setEndRadiusVar(info.endRadiusVar);
        s->setRotatePerSecond(info.rotatePerSecond);
        s->setRotatePerSecondVar(info.rotatePerSecondVar);
    } else if (info.emitterMode == EngineParticleSystem::kGravity) {
        s->setGravity(engine::Vec2(info.gravity[0], info.gravity[1]));
        s->setSpeed(info.speed);
        s->setSpeedVar(info.speedVar);
        s->setTangentialAccel(info.tangentialAccel);
        s->setTangentialAccelVar(info.tangentialAccelVar);
        s->setRadialAccel(info.radialAccel);
        s->setRadialAccelVar(info.radialAccelVar);
    } else {
        // An unknown mode is refused, but the values already set above are not rolled back and the
        // picture stays dropped.
        return false;
    }
    s->setLife(info.life);
    s->setLifeVar(info.lifeVar);
    s->setEmissionRate(info.emissionRate);
    s->setFrameNum(info.frameNum);
    s->setFrameTime(info.frameTime);
    s->setFrameWNum(info.frameWNum);
    s->setFrameHNum(info.frameHNum);
    EngineObjectPtr<EngineTexture> texture;
    if (!info.textureName.empty()) {
        // "star.png" becomes "Data/Effect/Particle/star.png".
        m_picture.path = std::string(kParticleFolder) + info.textureName;
        if (m_picture.NeedRequest(true, false) && m_picture.pic) {
            IBitmapPtr bitmap = m_picture.pic->GetBitmap();
            if (!bitmap) return false;
            texture = bitmap->GetTexture2D();
        }
    }
    if (texture.Get()) {
        s->setTexture(texture.Get());
        s->setTextureName(info.textureName);
        return true;
    }
    // Reached when no texture was obtained, be it for an empty name or a picture that has not
    // arrived. Clearing the picture also keeps Draw from showing the system, since it draws only
    // while one is held.
    s->stopSystem();
    m_picture.Reset();
    return false;
}

void AniParticle::WriteInt(IFileStreamPtr stream, const std::string& key, long value) {
    // For "frameNum" and 4 this gives a key line and then "<integer>4</integer>". The key is not
    // escaped, so it must hold no reserved characters.
    WriteString(stream, "<key>" + key + "</key>\n<integer>" + std::to_string(value) + "</integer>\n");
}

void AniParticle::WriteFloat(IFileStreamPtr stream, const std::string& key, float value) {
    char number[64];
    // %g keeps six significant digits: 0.1 is written as 0.1, but 1234567 as 1.23457e+06. The
    // decimal separator follows the C locale.
    std::snprintf(number, sizeof number, "%g", double(value));
    WriteString(stream, "<key>" + key + "</key>\n<real>" + number + "</real>\n");
}

void AniParticle::WriteString(IFileStreamPtr stream, const std::string& key, const std::string& value) {
    WriteString(stream, "<key>" + key + "</key>\n<string>" + XmlEscaped(value) + "</string>\n");
}

void AniParticle::WriteString(IFileStreamPtr stream, const std::string& text) {
    // The length is passed along, so no terminator reaches the file; an empty stream or text
    // writes nothing.
    if (stream && !text.empty()) stream->Write(text.data(), static_cast<unsigned long>(text.size()));
}

bool AniParticle::Save(const char* path) {
    SParticleParam p;
    GetParticleInfo(p);
    // Checked before the file is opened, so an effect with no system or no texture name does not
    // touch the target.
    if (p.textureName.empty()) return false;
    const std::string file = path ? path : "";
    IIoServer* io = __g_pRenderBasicService ? __g_pRenderBasicService->GetIOServer() : nullptr;
    IFileStreamPtr out = io ? io->OpenFile(file, FILE_FLAG_WRITE, false) : IFileStreamPtr();
    if (!out) {
        if (g_pTrace) g_pTrace->TraceLn("AniParticle::Save cannot open %s", file.c_str());
        return false;
    }
    WriteString(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    WriteString(out,
                "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n");
    WriteString(out, "<plist version=\"1.0\">\n");
    WriteString(out, "<dict>\n");
    WriteFloat(out, "angle", p.angle);
    WriteFloat(out, "angleVariance", p.angleVar);
    WriteInt(out, "blendFuncDestination", p.blendDst);
    WriteInt(out, "blendFuncSource", p.blendSrc);
    WriteFloat(out, "duration", p.duration);
    WriteFloat(out, "emitterType", float(p.emitterMode));
    // A colour's four entries, alpha first (the keys' alphabetical order).
    auto writeColor = [this, &out](const char* prefix, const float* rgba) {
        static const char* const kChannels[4] = {"Alpha", "Blue", "Green", "Red"};
        // The channel names run opposite to the r, g, b, a array: i = 0 writes Alpha from rgba[3],
        // and i = 3 writes Red from rgba[0].
        for (int i = 0; i < 4; ++i) WriteFloat(out, std::string(prefix) + kChannels[i], rgba[3 - i]);
    };
    writeColor("finishColor", p.endColor);
    writeColor("finishColorVariance", p.endColorVar);
    WriteFloat(out, "rotationStart", p.startSpin);
    WriteFloat(out, "rotationStartVariance", p.startSpinVar);
    WriteFloat(out, "rotationEnd", p.endSpin);
    WriteFloat(out, "rotationEndVariance", p.endSpinVar);
    WriteFloat(out, "finishParticleSize", p.endSize);
    WriteFloat(out, "finishParticleSizeVariance", p.endSizeVar);
    // Both modes' entries are written whatever the mode; GetParticleInfo has zeroed those of the
    // inactive one.
    WriteFloat(out, "gravityx", p.gravity[0]);
    WriteFloat(out, "gravityy", p.gravity[1]);
    WriteFloat(out, "maxParticles", float(p.totalParticles));
    // The file's names differ from the structure's: maxRadius holds the start radius and minRadius
    // the end radius.
    WriteFloat(out, "maxRadius", p.startRadius);
    WriteFloat(out, "maxRadiusVariance", p.startRadiusVar);
    WriteFloat(out, "minRadius", p.endRadius);
    WriteFloat(out, "minRadiusVariance", p.endRadiusVar);
    WriteFloat(out, "particleLifespan", p.life);
    WriteFloat(out, "particleLifespanVariance", p.lifeVar);
    WriteFloat(out, "radialAccelVariance", p.radialAccelVar);
    WriteFloat(out, "radialAcceleration", p.radialAccel);
    WriteFloat(out, "rotatePerSecond", p.rotatePerSecond);
    WriteFloat(out, "rotatePerSecondVariance", p.rotatePerSecondVar);
    WriteFloat(out, "sourcePositionVariancex", p.posVar[0]);
    WriteFloat(out, "sourcePositionVariancey", p.posVar[1]);
    WriteFloat(out, "sourcePositionx", p.sourcePosition[0]);
    WriteFloat(out, "sourcePositiony", p.sourcePosition[1]);
    WriteFloat(out, "speed", p.speed);
    WriteFloat(out, "speedVariance", p.speedVar);
    writeColor("startColor", p.startColor);
    writeColor("startColorVariance", p.startColorVar);
    WriteFloat(out, "startParticleSize", p.startSize);
    WriteFloat(out, "startParticleSizeVariance", p.startSizeVar);
    WriteFloat(out, "tangentialAccelVariance", p.tangentialAccelVar);
    WriteFloat(out, "tangentialAcceleration", p.tangentialAccel);
    // Written at the top level, where __AsyncLoadIntoMemory looks when there is no "metadata"
    // dictionary.
    WriteString(out, "textureFileName", p.textureName);
    WriteInt(out, "frameNum", p.frameNum);
    WriteFloat(out, "frameTime", p.frameTime);
    WriteInt(out, "frameWNum", p.frameWNum);
    WriteInt(out, "frameHNum", p.frameHNum);
    WriteString(out, "</dict>\n");
    WriteString(out, "</plist>\n");
    out->Flush();
    return true;
}
