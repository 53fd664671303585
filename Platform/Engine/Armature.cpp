/*
 * Stands in for skeletal animation: it keeps armature descriptions by name, makes nodes from them,
 * records play requests and passes on movement events fired from outside. An armature has to be
 * registered before Armature::create can find it; the node copies the entry, so a later purge
 * leaves it intact. Animations and receivers hold raw pointers to each other, and connecting,
 * disconnecting and both destructors keep the two lists in step.
 */
#include "Engine/Armature.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "Engine/FileUtils.h"
#include "Engine/QuadRenderer.h"

namespace engine {

namespace {

// "ani/hero.v2.json" gives "hero.v2", as only the last dot counts. ".json" gives an empty name,
// which addArmatureFileInfo does not store.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

// Width and height from a PNG's header chunk. A relative name is looked for where it is
// given, then in the writable folder, then in the assets folder, as the engine's search
// paths do.
Size PngSize(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    std::vector<std::string> candidates{path};
    if (!path.empty() && path[0] != '/') {
        candidates.push_back(files->getWritablePath() + path);
        const std::string assets = files->getAssetsRoot();
        if (!assets.empty()) candidates.push_back(assets + "/" + path);
    }
    std::ifstream in;
    for (const std::string& c : candidates) {
        // A failed open leaves the fail bit set; it is cleared before the next candidate is tried.
        in.clear();
        in.open(files->fullPathForFilename(c), std::ios::binary);
        if (in) break;
    }
    // Eight signature bytes, then the first chunk's length and type (four bytes each), then width
    // at 16 and height at 20.
    unsigned char h[24] = {};
    if (!in || !in.read(reinterpret_cast<char*>(h), sizeof h)) return Size();
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(kSig, kSig + 8, h)) return Size();
    // PNG numbers are big-endian: the bytes 0, 0, 1, 64 give 256 + 64 = 320.
    auto be = [&](int i) { return (unsigned(h[i]) << 24) | (unsigned(h[i + 1]) << 16) | (unsigned(h[i + 2]) << 8) | h[i + 3]; };
    return Size(float(be(16)), float(be(20)));
}

}  // namespace

ArmatureDataManager* ArmatureDataManager::getInstance() {
    static ArmatureDataManager manager;
    return &manager;
}

const ArmatureData* ArmatureDataManager::getArmatureData(const std::string& name) const {
    std::map<std::string, ArmatureData>::const_iterator it = m_data.find(name);
    return it == m_data.end() ? nullptr : &it->second;
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& image, const std::string& plist,
                                              const std::string& json) {
    // Counts calls, so a repeated or refused name raises it too and it can exceed the number of
    // stored armatures.
    ++m_registrations;
    const std::string name = BaseName(json);
    if (name.empty()) return;
    m_data[name] = ArmatureData{name, image, plist, json, PngSize(image)};
}

void ArmatureDataManager::purge() {
    m_data.clear();
    m_registrations = 0;
}

SignalReceiver::~SignalReceiver() {
    // Loops over a copy, because disconnect erases from m_sources.
    const std::vector<ArmatureAnimation*> sources = m_sources;
    for (ArmatureAnimation* a : sources) a->disconnect(this);
}

ArmatureAnimation::~ArmatureAnimation() {
    const auto slots = m_slots;
    for (const auto& s : slots) disconnect(s.first);
}

void ArmatureAnimation::play(const std::string& movement, int durationTo, int durationTween, int loop,
                             int tweenEasing) {
    m_plays.push_back(Play{movement, durationTo, durationTween, loop, tweenEasing});
}

void ArmatureAnimation::connectMovementEvent(SignalReceiver* receiver, Handler handler) {
    if (!receiver || !handler) return;
    // One receiver may hold several handlers but lists this animation once; disconnect removes all
    // its handlers together.
    m_slots.push_back({receiver, std::move(handler)});
    if (std::find(receiver->m_sources.begin(), receiver->m_sources.end(), this) == receiver->m_sources.end())
        receiver->m_sources.push_back(this);
}

void ArmatureAnimation::disconnect(SignalReceiver* receiver) {
    m_slots.erase(std::remove_if(m_slots.begin(), m_slots.end(),
                                 [&](const std::pair<SignalReceiver*, Handler>& s) { return s.first == receiver; }),
                  m_slots.end());
    if (receiver)
        receiver->m_sources.erase(std::remove(receiver->m_sources.begin(), receiver->m_sources.end(), this),
                                  receiver->m_sources.end());
}

void ArmatureAnimation::fireMovementEvent(MovementEventType kind, const std::string& movement) {
    const auto slots = m_slots;  // a handler may disconnect
    for (const auto& s : slots) s.second(m_owner, kind, movement.c_str());
}

Armature* Armature::create(const std::string& name) {
    const ArmatureData* data = ArmatureDataManager::getInstance()->getArmatureData(name);
    if (!data) return nullptr;
    Armature* a = new Armature(*data);
    a->autorelease();
    return a;
}

Armature::~Armature() {}

void Armature::visit() {
    ++m_visits;
    // A mirrored armature has a negative x scale; without fabs its width would be negative and
    // nothing would be drawn. Size 100 by 60 with scales -2 and 1 at (200, 100) gives a 200 by 60
    // quad from (100, 70).
    const float w = m_data.size.width * std::fabs(m_scaleX), h = m_data.size.height * std::fabs(m_scaleY);
    if (w <= 0 || h <= 0) return;
    const float x0 = m_position.x - w / 2, y0 = m_position.y - h / 2;
    const Vec2 tri[6] = {{x0, y0}, {x0 + w, y0}, {x0, y0 + h}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
    DrawShape(GL_TRIANGLES, tri, 6, Color4F(0.5f, 0.5f, 0.5f, 1.0f));
}

}  // namespace engine
