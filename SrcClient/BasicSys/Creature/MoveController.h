/*
 * Keeps one walk as a list of path points plus a single current step, described by its start tick,
 * end points, duration and length. The list doubles as the state: the creature counts as moving
 * for as long as m_path holds an entry.
 */
#pragma once
// The path walker of a creature: walks a path tile by tile, the position interpolated
// from the elapsed time on a 10 ms timer, and tells the scripts when the walk arrives.
#include <vector>

#include "Creature/ICreatureView.h"
#include "ITimeAxis.h"

class CreatureView;

class MoveController : public ITimerSink {
public:
    static constexpr unsigned long kTimerId = 1;
    static constexpr unsigned long kIntervalMs = 10;

    MoveController();
    ~MoveController() override;

    bool Create(CreatureView* view);
    XPoint MoveTo(const XPoint& tile, enCreatureDir dir, long time);
    bool Move(const std::vector<XPoint>* path, enCreatureDir dir, long time);
    void StopMove();
    // No separate flag exists, so whatever ends a walk has to empty m_path, and filling it makes
    // the creature count as moving at once.
    bool IsMoving() const { return !m_path.empty(); }
    void SetSpeed(long speed);
    long GetSpeed() const { return m_speed; }
    void SetChangeDir(bool change) { m_changeDir = change; }
    XPoint GetMoveTargetTile() const;
    XPoint GetCurrentTile() const;
    // This refers to the live list, not a snapshot; copy it before doing anything that may alter
    // the walk.
    const std::vector<PathPoint>& GetPathList() const { return m_path; }
    TTick GetMoveOverTick() const { return m_moveOverTick; }
    void GetCurSpeed(float& x, float& y) const;
    void RecalculateSpeed();
    void CaclculateCompleteMove(const std::vector<XPoint>& path, long time);
    void OnTimer(unsigned long id) override;
    void MoveStep();
    void StartMoveToNextTile();

    int GetStepDuration() const { return m_stepDuration; }

private:
    void FillVelocity(float speed);
    void Turn(enCreatureDir dir);

    CreatureView* m_view;
    std::vector<PathPoint> m_path;
    int32_t m_stepIndex;
    enCreatureDir m_finalDir;
    bool m_changeDir;
    TTick m_stepStart;
    XPoint m_stepFrom;
    int32_t m_stepDuration;
    XPoint m_stepTo;
    int32_t m_stepLength;
    float m_velocity[8][2];
    long m_speed;
    TTick m_moveOverTick;
};
