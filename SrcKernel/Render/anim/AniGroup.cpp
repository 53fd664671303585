/*
 * Loads a sprite sheet, a plist and its texture, into frame lists filed by action and direction,
 * then draws single frames or hands them out as bitmaps. Open empties the group and queues a
 * request; the first load step reads the files into the request's context, and the second turns
 * them into a texture, sprite frames and one sprite. Draws and frame queries by key give nothing
 * until the group is ready. Draws and bitmaps share the one sprite, so each sets the frame it
 * needs on it.
 */
#include "anim/AniGroup.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

#include "Engine/GeometryFromString.h"
#include "Engine/PlistReader.h"
#include "FileSystem/IoServer.h"
#include "ICanvas.h"
#include "ITrace.h"
#include "SpriteBitmap.h"
#include "StringUtil.h"
#include "XDrawCxt.h"
#include "particle/AniParticle.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"
#include "texture/Texture2DGroup.h"

namespace {

typedef std::unordered_map<std::string, int> NameTable;

NameTable& Actions() {
    static NameTable table;
    return table;
}

NameTable& Directions() {
    static NameTable table;
    return table;
}

// The actions take 0 to 12 and the skills follow from 13, so skill5 is 18. Directions go clockwise
// from n at 0, which makes e 2 and w 6.
void FillNameTables() {
    static std::once_flag filled;
    std::call_once(filled, [] {
        static const char* const kActions[] = {"stand_peace", "stand_fight", "run_peace", "run_fight",
                                               "die",         "behit",       "attack",    "magic_attack1",
                                               "magic_attack2", "against",   "miss",      "depress",
                                               "happy"};
        NameTable& actions = Actions();
        for (int i = 0; i < 13; ++i) actions[kActions[i]] = i;
        for (int n = 0; n < 20; ++n) actions["skill" + std::to_string(n)] = 13 + n;
        static const char* const kDirections[] = {"n", "en", "e", "es", "s", "ws", "w", "wn"};
        for (int i = 0; i < 8; ++i) Directions()[kDirections[i]] = i;
    });
}

int LookUp(NameTable& table, const std::string& name) {
    NameTable::iterator it = table.find(name);
    if (it != table.end()) return it->second;
    // An unknown name is stored as 0, so it shares its number with stand_peace or n from then on.
    table[name] = 0;
    return 0;
}

// The cast matters, because isdigit is undefined for negative char values.
bool BeginsWithDigit(const std::string& s) { return !s.empty() && std::isdigit(static_cast<unsigned char>(s[0])); }

std::string TextureNameOf(const EngineDictionary* sheet) {
    // When a metadata dictionary exists it alone decides the name; the top-level entry is read
    // only without one.
    if (const EngineDictionary* meta = sheet->getDictionary("metadata")) return meta->getString("textureFileName");
    return sheet->getString("textureFileName");
}

}  // namespace

AniGroup::AniGroup() : m_frames(11), m_colorSet(false), m_mirror(false) { FillNameTables(); }

AniGroup::AniGroup(const std::string& resId, const std::string& path)
    : ResourceObject<IResource>(resId, path), m_frames(11), m_colorSet(false), m_mirror(false) {
    FillNameTables();
}

AniGroup::~AniGroup() { Close(); }

int AniGroup::ActionOf(const std::string& name) {
    FillNameTables();
    return LookUp(Actions(), name);
}

int AniGroup::DirectionOf(const std::string& name) {
    FillNameTables();
    return LookUp(Directions(), name);
}

bool AniGroup::Open(bool packaged) {
    if (GetResourceState() == RS_QUEUED) return true;
    // Emptied here, on the main thread, so that a reload releases no engine object on
    // the loader thread.
    Close();
    ResourceLoadReq request;
    request.resource = m_self;
    request.context.reset(new AniGroupAsyncContext(packaged, GetName()));
    // Set before the request is handed over, so that it cannot overwrite a state set by the loader
    // thread. The true returned below means queued, not loaded.
    SetResourceState(RS_QUEUED);
    ResourceLoadThread::GetInstance()->AddLoadRequest(request);
    return true;
}

// The texture and the attached particles stay; a later load replaces the texture.
void AniGroup::Close() {
    m_frames.clear();
    m_sprite.Reset();
}

int AniGroup::GetResourceSize() { return m_texture.Get() ? m_texture->memorySize() : 0; }

// Leaves the frame table and the engine texture alone; the results travel in the context to
// __AsyncLoadFromMemory. A context of another type, a missing sheet or unreadable texture data
// ends the step with false.
bool AniGroup::__AsyncLoadIntoMemory(boost::shared_ptr<ResourceAsyncContext> context) {
    boost::shared_ptr<AniGroupAsyncContext> cxt = boost::dynamic_pointer_cast<AniGroupAsyncContext>(context);
    if (!cxt) return false;
    const std::string sheetPath = XGetFullPath(cxt->path, false);
    if (sheetPath.empty()) return false;
    EngineObjectPtr<EngineDictionary> sheet = engine::ReadPlistFromFile(sheetPath);
    if (!sheet.Get()) return false;
    cxt->sheet = sheet;

    const std::string name = TextureNameOf(sheet.Get());
    if (name.empty()) {
        if (g_pTrace) g_pTrace->TraceErrorLn("fail to load ani texture %s", cxt->path);
        return false;
    }
    std::string texturePath = XFullPathFromRelativeFile(name, sheetPath);
    XBufferPtr data = ResourceMgr::GetTextureFileData(texturePath, false);
    if (!data) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("%s fail to open %s",
                                   "bool AniGroup::__AsyncLoadIntoMemory(boost::shared_ptr<ResourceAsyncContext>)",
                                   texturePath);
        return false;
    }
    cxt->textureData = data;
    cxt->texturePath = texturePath;
    SetResourceState(RS_IN_MEMORY);
    return true;
}

bool AniGroup::__AsyncLoadFromMemory(boost::shared_ptr<ResourceAsyncContext> context) {
    boost::shared_ptr<AniGroupAsyncContext> cxt = boost::dynamic_pointer_cast<AniGroupAsyncContext>(context);
    if (!cxt || !cxt->sheet.Get() || !cxt->textureData) return false;
    const EngineDictionary* frames = cxt->sheet->getDictionary("frames");

    tagTexture2DGroup textures = ResourceMgr::CreateTextureFromMemory(
        cxt->texturePath, cxt->textureData->GetBuffer(), int32_t(cxt->textureData->GetDataSize()));
    if (!textures.color.Get()) return false;
    m_texture = textures.color;

    // A sheet without a frames dictionary still becomes ready, with no frames. Entries that are
    // not dictionaries, give no sprite frame or are refused by FileFrame are left out without
    // failing the load.
    if (frames) {
        for (const EngineDictionary::Entry& entry : frames->entries()) {
            const EngineDictionary* item = entry.second.asDictionary();
            if (!item) {
                if (g_pTrace) g_pTrace->TraceLn("ani %s: frame %s is not a dictionary", GetName(), entry.first);
                continue;
            }
            EngineSpriteFrame* frame = EngineSpriteFrame::create(
                m_texture.Get(), engine::RectFromString(item->getString("frame")), item->getBool("rotated"),
                engine::PointFromString(item->getString("offset")),
                engine::SizeFromString(item->getString("sourceSize")));
            if (frame) FileFrame(entry.first, frame);
        }
    }
    // The sprite is anchored at its centre because the keyed Draw works out where the frame's
    // middle goes. The alpha texture is attached to the sprite, while the frames carry the colour
    // texture.
    if (!m_sprite.Get()) {
        m_sprite.Reset(EngineSprite::create());
        m_sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_sprite->setAlphaTexture(textures.alpha.Get());
    }
    // Set last, so that the ready checks pass only once frames and sprite are in place.
    SetResourceState(RS_READY);
    return true;
}

// The form of the sheet key decides the slot. The key run_peace/e/3 means action 2, direction 2,
// frame 3, and 4/7 means action 0, direction 4, frame 7. Keys of any other part count go to action
// 0, direction 0, by their leading number or, without one, at the end of that list.
bool AniGroup::FileFrame(const std::string& sheetKey, EngineSpriteFrame* frame) {
    const std::vector<std::string> parts = StringUtil::split(sheetKey, "/");
    long action = 0, direction = 0;
    int index;
    if (parts.size() == 3) {
        // A number where the direction name belongs is refused; otherwise LookUp would quietly
        // file it under direction 0.
        if (BeginsWithDigit(parts[1])) return false;
        action = ActionOf(parts[0]);
        direction = DirectionOf(parts[1]);
        index = StringUtil::ToInt(parts[2]);
    } else if (parts.size() == 2) {
        direction = StringUtil::ToInt(parts[0]);
        index = StringUtil::ToInt(parts[1]);
    } else if (BeginsWithDigit(sheetKey)) {
        index = StringUtil::ToInt(sheetKey);
    } else {
        index = int(m_frames[MakeAniKey(0, 0)].size());  // numbered in sheet order
    }
    if (index < 0) return false;
    // Keeps AddFrame from growing a list to match a huge frame number.
    if (index > kMaxFrame) {
        if (g_pTrace) g_pTrace->TraceLn("ani %s: frame number of %s above %d, skipped", GetName(), sheetKey, kMaxFrame);
        return false;
    }
    AddFrame(action, direction, index, frame, sheetKey);
    // Directions 1, 2 and 3 also fill 7, 6 and 5, the ones IsMirroredDirection flips for
    // three-part keys.
    if (parts.size() == 3) {
        // East-facing frames serve the west-facing directions, drawn mirrored.
        if (direction == 2) AddFrame(action, 6, index, frame, sheetKey);
        if (direction == 1) AddFrame(action, 7, index, frame, sheetKey);
        if (direction == 3) AddFrame(action, 5, index, frame, sheetKey);
    } else if (parts.size() == 2) {
        // Two-part directions mirror through 31: 1 also fills 30 and 14 fills 17, the ends of the
        // range IsMirroredDirection flips. Direction 0 fills 31 and 15 fills 16, which are drawn
        // unflipped.
        AddFrame(0, 31 - direction, index, frame, sheetKey);
    }
    return true;
}

void AniGroup::AddFrame(long action, long direction, int frame, EngineSpriteFrame* spriteFrame,
                        const std::string& key) {
    // The list grows to reach the frame number, so a skipped number leaves an entry without a
    // sprite frame that still counts in the totals. Filing a slot twice keeps the later frame.
    std::vector<AnimKeyInfo>& frames = m_frames[MakeAniKey(action, direction)];
    if (size_t(frame) >= frames.size()) frames.resize(size_t(frame) + 1);
    frames[size_t(frame)].frame.Reset(spriteFrame);
    frames[size_t(frame)].key = key;
}

const AniGroup::AnimKeyInfo* AniGroup::FindInfo(long key, int frame) const {
    FrameMap::const_iterator it = m_frames.find(int32_t(key));
    // An empty list can exist, because FileFrame's lookup with operator[] creates one, and it
    // would make size() - 1 wrap below. With five entries, frame 9 and frame -1 both give entry 4.
    if (it == m_frames.end() || it->second.empty()) return nullptr;
    const std::vector<AnimKeyInfo>& frames = it->second;
    // Compared unsigned: a negative frame selects the last entry too.
    const size_t index = unsigned(frame) >= frames.size() ? frames.size() - 1 : size_t(unsigned(frame));
    return &frames[index];
}

EngineSpriteFrame* AniGroup::GetAnimInfo(long key, int frame) {
    if (!IsReady()) return nullptr;
    const AnimKeyInfo* info = FindInfo(key, frame);
    return info ? info->frame.Get() : nullptr;
}

EngineSpriteFrame* AniGroup::GetAnimInfo(long action, long direction, int frame) {
    return GetAnimInfo(long(MakeAniKey(action, direction)), frame);
}

int AniGroup::GetAniCount() { return IsReady() ? int(m_frames.size()) : 0; }

std::vector<int32_t> AniGroup::GetAniList() {
    std::vector<int32_t> keys;
    if (!IsReady()) return keys;
    for (const FrameMap::value_type& entry : m_frames) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Judged by direction e alone, so an action with frames only for other directions is reported as
// missing.
bool AniGroup::HaveAction(long action) { return HaveDirection(action, 2); }

bool AniGroup::HaveDirection(long action, long direction) {
    return IsReady() && m_frames.count(MakeAniKey(action, direction)) != 0;
}

// The sheet loads as a whole, so the action and direction make no difference.
bool AniGroup::IsAnimationLoaded(long, long) { return IsReady(); }

int AniGroup::GetTotalFrames(long action, long direction) {
    return GetTotalFrames(long(MakeAniKey(action, direction)));
}

int AniGroup::GetTotalFrames(long key) {
    if (!IsReady()) return 0;
    FrameMap::const_iterator it = m_frames.find(int32_t(key));
    return it == m_frames.end() ? 0 : int(it->second.size());
}

int AniGroup::GetTotalFrames() {
    size_t total = 0;
    for (const FrameMap::value_type& entry : m_frames) total += entry.second.size();
    return int(total);
}

// Measures the picture as cut on the sheet, without its trimmed border. GetOriginalSize gives the
// full size, and leaves its argument unchanged when there is no frame.
int AniGroup::GetWidth(long key, int frame) {
    EngineSpriteFrame* f = GetAnimInfo(key, frame);
    return f ? int(f->getRect().size.width) : 0;
}

int AniGroup::GetHeight(long key, int frame) {
    EngineSpriteFrame* f = GetAnimInfo(key, frame);
    return f ? int(f->getRect().size.height) : 0;
}

int AniGroup::GetWidth(long action, long direction, int frame) {
    return GetWidth(long(MakeAniKey(action, direction)), frame);
}

int AniGroup::GetHeight(long action, long direction, int frame) {
    return GetHeight(long(MakeAniKey(action, direction)), frame);
}

int AniGroup::GetWidth(int frame) { return GetWidth(0L, frame); }

int AniGroup::GetHeight(int frame) { return GetHeight(0L, frame); }

void AniGroup::GetOffset(long key, int frame, int& x, int& y) {
    x = 0;
    y = 0;
    EngineSpriteFrame* f = GetAnimInfo(key, frame);
    if (!f) return;
    // Finds the top-left corner of the trimmed picture inside the full frame. A 60 by 40 picture
    // in a 100 by 80 frame with offset (5, 10) gives x 20 + 5 = 25 and y 20 - 10 = 10.
    const engine::Size& source = f->getOriginalSize();
    const engine::Size& rect = f->getRect().size;
    const engine::Vec2& offset = f->getOffset();
    // The sheet's offset has y upward; the answer is in canvas orientation.
    x = int((double(source.width) - rect.width) / 2 + std::trunc(offset.x));
    y = int((double(source.height) - rect.height) / 2 - std::trunc(offset.y));
}

void AniGroup::GetOffset(long action, long direction, int frame, int& x, int& y) {
    GetOffset(long(MakeAniKey(action, direction)), frame, x, y);
}

void AniGroup::GetOffset(int frame, int& x, int& y) { GetOffset(0L, frame, x, y); }

void AniGroup::GetOriginalSize(XSize& size, long action, long direction, int frame) {
    EngineSpriteFrame* f = GetAnimInfo(action, direction, frame);
    if (!f) return;
    size.width = int(f->getOriginalSize().width);
    size.height = int(f->getOriginalSize().height);
}

int AniGroup::LargestSourceSide(bool height) {
    if (!IsReady()) return 0;
    float largest = 0;
    for (const FrameMap::value_type& entry : m_frames)
        for (const AnimKeyInfo& info : entry.second)
            if (info.frame.Get()) {
                const engine::Size& source = info.frame->getOriginalSize();
                largest = std::max(largest, height ? source.height : source.width);
            }
    return int(largest);
}

// Gives the largest full frame width, not a mean; GetAverageHeight does the same for the height.
int AniGroup::GetAverageWidth() { return LargestSourceSide(false); }

int AniGroup::GetAverageHeight() { return LargestSourceSide(true); }

XPoint AniGroup::GetDefaultAnchor(long key) {
    // Takes the fifth frame; FindInfo gives the last entry of a shorter list.
    EngineSpriteFrame* f = GetAnimInfo(key, 4);
    if (!f) return XPoint(0, 0);
    const int width = int(f->getOriginalSize().width);
    // The height is not used: y is the width again.
    return XPoint(width / 2, width);
}

bool AniGroup::IsMirroredDirection(long direction, bool twoPartKeys) {
    return twoPartKeys ? (direction >= 17 && direction <= 30) : (direction >= 5 && direction <= 7);
}

void AniGroup::Draw(ICanvas* canvas, int x, int y, long action, long direction, int frame, XDrawCxt* cxt,
                    bool twoPartKeys) {
    if (!IsReady()) return;
    // The keyed Draw is given no direction, so the flip reaches it through m_mirror, which must be
    // set before the call.
    m_mirror = IsMirroredDirection(direction, twoPartKeys);
    Draw(canvas, x, y, long(MakeAniKey(action, direction)), frame, cxt);
}

void AniGroup::DrawByFrame(ICanvas* canvas, int x, int y, int frame, XDrawCxt* cxt) {
    if (!IsReady()) return;
    Draw(canvas, x, y, 0L, frame, cxt);
}

void AniGroup::Draw(ICanvas* canvas, int x, int y, long key, int frame, XDrawCxt* cxt) {
    if (!IsReady() || !canvas) return;
    EngineSpriteFrame* f = GetAnimInfo(key, frame);
    int px = x, py = y;  // where the effects go: the frame's centre, else (x, y)
    if (f && m_sprite.Get()) {
        EngineSprite* sprite = m_sprite.Get();
        // The frame must be set before the content size is read. For a 100 by 60 frame at (10, 20)
        // on a canvas 600 high, the centre is (60, 550) for the sprite and (60, 50) in canvas
        // coordinates for the particles.
        sprite->setDisplayFrame(f);
        sprite->setFlipX(m_mirror);
        const engine::Size& box = sprite->getContentSize();
        const int height = canvas->GetHeight();
        const int ex = int(double(x) + box.width / 2);
        const int ey = int(double(height - y) - box.height / 2);
        const bool clipped = cxt && !cxt->clip.IsRectEmpty();
        if (cxt) {
            if (clipped) {
                const XRect& c = cxt->clip;
                sprite->setClipRect(
                    engine::Rect(float(c.left), float(height - c.top - c.Height()), float(c.Width()), float(c.Height())));
            }
            // Values are written only where they differ and are not put back, so they stay on the
            // group's sprite. The context's anchor and gray mode are not used here.
            if (sprite->getScaleX() != cxt->scaleX) sprite->setScaleX(cxt->scaleX);
            if (sprite->getScaleY() != cxt->scaleY) sprite->setScaleY(cxt->scaleY);
            const uint8_t opacity = uint8_t(cxt->alpha & 0xFF);
            if (sprite->getOpacity() != opacity) sprite->setOpacity(opacity);
            if (sprite->getRotation() != cxt->rotation) sprite->setRotation(cxt->rotation);
            if (!m_colorSet || cxt->color != m_lastColor) {
                m_lastColor = cxt->color;
                m_colorSet = true;
                sprite->setColor(engine::Color3B(cxt->color.red, cxt->color.green, cxt->color.blue));
            }
        }
        sprite->setPosition(float(ex), float(ey));
        sprite->visit();
        // Takes the clip off the shared sprite, so that a later draw without one does not inherit
        // it.
        if (clipped) sprite->setClipRect(engine::Rect(0, 0, 0, 0));
        px = ex;
        py = height - ey;
    }
    // Particles are drawn after the frame, hence on top of it, and are drawn even when the frame
    // is missing.
    for (const ParticleInfo& info : m_particles)
        if (info.particle) info.particle->Draw(canvas, px + info.offset.x, py + info.offset.y);
}

boost::shared_ptr<IBitmap> AniGroup::MakeBitmap(const std::string& path, EngineSpriteFrame* frame) {
    if (!frame || !m_sprite.Get()) return boost::shared_ptr<IBitmap>();
    boost::shared_ptr<SpriteBitmap> bitmap(new SpriteBitmap("", path));
    bitmap->SetSelf(bitmap);
    bitmap->Open(false);
    // The bitmap holds the group's own sprite, not a copy, so a later draw or bitmap from this
    // group changes the frame it shows.
    bitmap->SetSprite(m_sprite);
    m_sprite->setDisplayFrame(frame);
    return bitmap;
}

boost::shared_ptr<IBitmap> AniGroup::GetBitmap(int frame) { return MakeBitmap(GetName(), GetAnimInfo(0L, frame)); }

boost::shared_ptr<IBitmap> AniGroup::GetBitmap(long action, long direction, int frame) {
    if (!IsReady()) return boost::shared_ptr<IBitmap>();
    // FindInfo serves here instead of GetAnimInfo because the sheet key is also needed, as the
    // bitmap's path.
    const AnimKeyInfo* info = FindInfo(MakeAniKey(action, direction), frame);
    if (!info || !info->frame.Get()) return boost::shared_ptr<IBitmap>();
    return MakeBitmap(info->key, info->frame.Get());
}

bool AniGroup::AddAttachParticle(boost::shared_ptr<AniParticle> particle, XPoint offset) {
    if (!particle) return false;
    ParticleInfo info;
    info.particle = particle;
    // Added at each draw to the frame's centre in canvas coordinates, so a positive y moves the
    // particle down.
    info.offset = offset;
    m_particles.push_back(info);
    return true;
}
