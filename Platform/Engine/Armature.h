#pragma once
// Skeletal armatures, as far as the library uses them: a data store of armatures by name,
// an armature node (scale, mirror by a negative x scale, position, enter notifications,
// drawn as a placeholder quad of its size) and its animation (movements played by name, a
// movement-event signal). Skeletons are not animated.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Engine/Geometry.h"
#include "Engine/Ref.h"

namespace engine {

class Armature;

struct ArmatureData {
    std::string name;
    std::string image, plist, json;
    Size size;  // the sheet's pixel size (from the PNG header); 0 when unreadable
};

class ArmatureDataManager {
public:
    static ArmatureDataManager* getInstance();
    // Null when no armature of that name is registered.
    const ArmatureData* getArmatureData(const std::string& name) const;
    // Registers the armature named after the skeleton file (its base name).
    void addArmatureFileInfo(const std::string& image, const std::string& plist, const std::string& json);
    int registrations() const { return m_registrations; }
    void purge();

private:
    std::map<std::string, ArmatureData> m_data;
    int m_registrations = 0;
};

// Kinds of movement events.
enum MovementEventType { START = 0, COMPLETE = 1, LOOP_COMPLETE = 2 };

// Connections are dropped when the receiver is destroyed.
class SignalReceiver {
public:
    SignalReceiver() = default;
    SignalReceiver(const SignalReceiver&) = delete;
    SignalReceiver& operator=(const SignalReceiver&) = delete;
    virtual ~SignalReceiver();

private:
    friend class ArmatureAnimation;
    std::vector<class ArmatureAnimation*> m_sources;
};

class ArmatureAnimation {
public:
    typedef std::function<void(Armature*, MovementEventType, const char*)> Handler;
    struct Play {
        std::string movement;
        int durationTo, durationTween, loop, tweenEasing;
    };

    explicit ArmatureAnimation(Armature* owner) : m_owner(owner) {}
    ~ArmatureAnimation();
    void play(const std::string& movement, int durationTo = -1, int durationTween = -1, int loop = -1,
              int tweenEasing = 10000);
    const std::vector<Play>& plays() const { return m_plays; }
    void connectMovementEvent(SignalReceiver* receiver, Handler handler);
    void disconnect(SignalReceiver* receiver);
    // Raises the movement signal (tests and the host fire it; nothing is timed here).
    void fireMovementEvent(MovementEventType kind, const std::string& movement);
    size_t connections() const { return m_slots.size(); }

private:
    Armature* m_owner;
    std::vector<Play> m_plays;
    std::vector<std::pair<SignalReceiver*, Handler>> m_slots;
};

class Armature : public Ref {
public:
    // Autoreleased; null when no armature of that name is registered.
    static Armature* create(const std::string& name);
    ~Armature() override;

    const std::string& getName() const { return m_data.name; }
    Size getContentSize() const { return m_data.size; }
    void setScale(float s) { m_scaleX = m_scaleY = s; }
    void setScaleX(float s) { m_scaleX = s; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    void setPosition(const Vec2& p) { m_position = p; }
    const Vec2& getPosition() const { return m_position; }
    void onEnter() { m_entered = true; }
    void onEnterTransitionDidFinish() { m_enterFinished = true; }
    bool isRunning() const { return m_entered && m_enterFinished; }
    // A grey quad of the content size times the scale, centred on the position, in the
    // current target.
    void visit();
    int visits() const { return m_visits; }
    ArmatureAnimation* getAnimation() { return &m_animation; }

private:
    explicit Armature(const ArmatureData& data) : m_data(data), m_animation(this) {}

    ArmatureData m_data;
    float m_scaleX = 1, m_scaleY = 1;
    Vec2 m_position;
    bool m_entered = false, m_enterFinished = false;
    int m_visits = 0;
    ArmatureAnimation m_animation;
};

}  // namespace engine
