#pragma once
// Hierarchical profiler: named sections nest by call order; each path of names keeps
// its call count and total microseconds. Off until switched on.
#include <cstdint>
#include <string>
#include <vector>

#include "PerfTimer.h"
#include "memory/PoolObject.h"

class XProfilerMgr {
public:
    // Allocated from memory pool 0.
    struct ProfilerNode : PoolObject<0> {
        ProfilerNode(const std::string& n, ProfilerNode* p) : name(n), parent(p) {}
        ~ProfilerNode();
        ProfilerNode(const ProfilerNode&) = delete;
        ProfilerNode& operator=(const ProfilerNode&) = delete;

        std::string name;
        ProfilerNode* parent;
        uint64_t total = 0;  // microseconds
        uint32_t count = 0;
        uint32_t begin = 0;  // microseconds at the open call, 0 when closed
        float percent = 0.f;
        std::vector<ProfilerNode*> children;
    };

    // Microseconds of the profiler's clock, cut to 32 bits.
    typedef uint32_t (*MicrosFn)();

    static XProfilerMgr& GetInstance();

    // A profiler of its own; `clock` replaces the stopwatch (tests).
    explicit XProfilerMgr(MicrosFn clock = nullptr);
    ~XProfilerMgr();
    XProfilerMgr(const XProfilerMgr&) = delete;
    XProfilerMgr& operator=(const XProfilerMgr&) = delete;

    void EnableProfileMgr(bool on) { m_enabled = on; }
    bool IsEnable() const { return m_enabled; }

    void BeginProfile(const std::string& name, unsigned long flag);
    void EndProfile(const std::string& name, unsigned long flag);
    void Log();
    void reset() {}

    const ProfilerNode& Root() const { return m_root; }
    const ProfilerNode* Current() const { return m_current; }

private:
    uint32_t Now() const;
    void __PrintNode(ProfilerNode* node, int depth);

    ProfilerNode m_root;
    ProfilerNode* m_current;
    PerfTimer m_timer;
    bool m_enabled = false;
    MicrosFn m_clock;
};

void XBeginProfile(const std::string& name);
void XEndProfile(const std::string& name);

// Opens a section when profiling is on at construction, and closes it at destruction.
class ScopeProfile {
public:
    ScopeProfile(const std::string& name, unsigned long flag);
    ~ScopeProfile();
    ScopeProfile(const ScopeProfile&) = delete;
    ScopeProfile& operator=(const ScopeProfile&) = delete;

private:
    std::string m_name;
    unsigned long m_flag;
    bool m_began;
};
