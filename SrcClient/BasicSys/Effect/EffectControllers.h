#pragma once
// The creature's after-image and hurt-flash controllers: timer-driven makers of the map
// copies of its current frame.
#include <unordered_map>

#include "ITimeAxis.h"
#include "XGeometry.h"

class CreatureView;

class ShadowController : public ITimerSink {
public:
    static constexpr unsigned long kTimer = 1;

    ~ShadowController() override;
    // Nested: only the first start drops an image at once and sets the timer.
    bool Start(CreatureView* view, long interval, long duration, int alpha);
    void Stop();
    // Drops one after-image.
    void OnTimer(unsigned long id) override;
    int GetCount() const { return m_count; }

private:
    CreatureView* m_view = nullptr;
    int32_t m_count = 0;
    int32_t m_interval = 0;
    int32_t m_duration = 0;
    int32_t m_alpha = 0;
};

class BlowUpHurtController : public ITimerSink {
public:
    static constexpr unsigned long kTimer = 1;

    BlowUpHurtController() : m_flashes(11) {}
    ~BlowUpHurtController() override;
    // Queues one flash with these parameters (they replace those of earlier requests).
    bool Start(CreatureView* view, WPixel colour, float startScale, float endScale, long steps, long interval, int alpha);
    void Stop();
    // Makes the pending flashes; with none left the timer stops until the next request.
    void OnTimer(unsigned long id) override;
    void MakeEffectModel();
    size_t GetPending() const;
    bool IsTicking() const { return m_ticking; }

private:
    void StopTicking();
    CreatureView* m_view = nullptr;
    int32_t m_count = 0;
    int32_t m_timerInterval = 0;
    bool m_ticking = false;
    WPixel m_colour;
    float m_startScale = 0.0f;
    float m_endScale = 0.0f;
    long m_steps = 0;
    long m_interval = 0;
    int m_alpha = 0;
    int32_t m_flashCount = 0;
    std::unordered_map<long, long> m_flashes;
};
