/*
 * Declares the controllers as separate objects that share nothing but the view they are given,
 * which they do not own. Most are their own timer sink: a start call registers the timer, OnTimer
 * does the work, and Stop or the destructor removes it. Some push their result into the view, such
 * as the draw offset or the map position, while the spin's direction and frame are only offered
 * through getters. The IsX queries read the same fields that start and stop change, so no separate
 * state has to be kept in step.
 */
#pragma once
// Small controllers that change a creature's look over time: fading, an animated jump
// to another tile, spinning through the directions, shaking, and freezing on a frame.
#include <vector>

#include "Creature/ICreatureView.h"
#include "ITimeAxis.h"

class CreatureView;

// Keeps a list of requested alphas and moves the current value towards the lowest of them, at once
// or step by step.
class AlphaController : public ITimerSink {
public:
    static constexpr unsigned long kTimerId = 0;
    // Going from 255 to 0 with a step of 2 takes 128 steps, about 2.5 seconds.
    static constexpr unsigned long kIntervalMs = 20;

    AlphaController();
    ~AlphaController() override;
    void SetCreatureView(CreatureView* view) { m_view = view; }
    void AddAlpha(long alpha, bool smooth, float step);
    void RemoveAlpha(long alpha, bool smooth);
    void CleanAlpha();
    void Stop();
    // A smooth step below 1 would never raise the alpha: it is traced and taken as 1.
    void SetTransitionValue(float step);
    int GetCurrentAlpha() const { return m_current; }
    int GetTargetAlpha() const { return m_target; }
    // Whether fading has taken the view out of sight; the view's own hide requests are apart.
    bool IsFadedOut() const { return m_fadedOut; }
    void OnTimer(unsigned long id) override;

private:
    void UpdateAlpha();
    void OnChangeAlpha();

    CreatureView* m_view;
    std::vector<int32_t> m_requests;
    int32_t m_current;
    int32_t m_target;
    bool m_smooth;
    float m_step;
    // Changes only when the alpha moves: set on falling to 0, cleared on rising above it.
    bool m_fadedOut;
};

struct SChangeLocEffectContxt {
    // Bits that can be combined; 3 asks for both. After-images are considered only for an animated
    // jump.
    enum { kAnimated = 1, kAfterImages = 2 };
    XPoint tile;
    enCreatureDir dir = CD_NONE;
    int32_t flags = 0;
    enCreatureAction action = CA_NONE;
    // Leaves the tile as it was, since flags at 0 already mark the request as empty.
    void Clear() {
        dir = CD_NONE;
        flags = 0;
        action = CA_NONE;
    }
    bool IsValid() const { return flags != 0; }
};

// Takes a copy of the request, so the caller's structure may go away after Start.
class ChangeLocController : public ITimerSink {
public:
    static constexpr unsigned long kTimerId = 1;

    ChangeLocController() : m_view(nullptr), m_afterImages(false), m_speed(2500) {}
    ~ChangeLocController() override;
    bool Start(SChangeLocEffectContxt* request, CreatureView* view);
    void Stop();
    void OnTimer(unsigned long id) override;
    XPoint GetTargetWorld() const;
    bool IsChangeLocing() const { return m_request.IsValid(); }

private:
    CreatureView* m_view;
    SChangeLocEffectContxt m_request;
    bool m_afterImages;
    int32_t m_speed;  // pixels per second
};

class RotateController : public ITimerSink {
public:
    // The same number as the jump's timer; the two do not clash because timers are set and killed
    // by id together with the sink.
    static constexpr unsigned long kTimerId = 1;

    RotateController() : m_view(nullptr), m_count(0), m_interval(0), m_action(CA_NONE), m_dir(CD_DOWN), m_frame(0) {}
    ~RotateController() override;
    bool Start(CreatureView* view, long interval, enCreatureAction action, long frame);
    void Stop();
    void OnTimer(unsigned long id) override;
    // Stays true until as many stops as starts have been made.
    bool IsRotating() const { return m_count != 0; }
    enCreatureAction GetRotateAction() const { return m_action; }
    enCreatureDir GetCurrentDir() const { return m_dir; }
    int GetCurrentFrame() const { return m_frame; }

private:
    CreatureView* m_view;
    int32_t m_count;
    // The interval of the start that set the timer; overlapping starts do not change it.
    int32_t m_interval;
    enCreatureAction m_action;
    enCreatureDir m_dir;
    int32_t m_frame;
};

class ModelSakeController : public ITimerSink {
public:
    static constexpr unsigned long kTimerId = 2;

    ModelSakeController() : m_view(nullptr), m_dx(0), m_dy(0), m_duration(0), m_count(0) {}
    ~ModelSakeController() override;
    bool Start(CreatureView* view, long dx, long dy, long duration, long interval);
    void Stop();
    void Shake();
    void OnTimer(unsigned long) override { Shake(); }
    bool IsShaking() const { return m_count != 0; }

private:
    CreatureView* m_view;
    // The draw offset from before the shake, put back when the duration has passed.
    XPoint m_saved;
    // Both change sign on every tick, which swings the creature to either side of the saved
    // offset.
    int32_t m_dx;
    int32_t m_dy;
    TTick m_start;
    int32_t m_duration;
    int32_t m_count;
};

struct StatueInfo {
    enCreatureAction action = CA_NONE;
    int32_t frame = 0;
};

// Create has to supply the view first; without one Start answers false.
class StatueController {
public:
    StatueController() : m_view(nullptr), m_action(CA_NONE), m_frame(-1) {}
    bool Create(CreatureView* view) {
        m_view = view;
        Reset();
        return true;
    }
    void Reset() {
        m_action = CA_NONE;
        m_frame = -1;
    }
    bool Start(enCreatureAction action, long frame);
    void Stop();
    // Start sets the frame before it pauses the view and the action after, so during those calls
    // this is still false while IsPreStatueStatus is already true.
    bool IsInStatueStatus() const { return m_action != CA_NONE; }
    bool IsPreStatueStatus() const { return m_frame != -1; }
    // When nothing is frozen the result holds CA_NONE and frame -1, not the structure's default of
    // 0.
    StatueInfo GetStatueInfo() const {
        StatueInfo info;
        info.action = m_action;
        info.frame = m_frame;
        return info;
    }

private:
    CreatureView* m_view;
    enCreatureAction m_action;
    int32_t m_frame;
};
