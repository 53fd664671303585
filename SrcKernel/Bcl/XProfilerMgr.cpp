/*
 * Builds a tree of named timing sections and prints it to the trace as percentages. Opening a
 * section moves m_current down to the child of that name; closing it adds the elapsed microseconds
 * and moves back up, so opens and closes must pair in nested order. The free functions and
 * ScopeProfile share one instance, and no lock guards the tree or m_current.
 */
#include "XProfilerMgr.h"

#include "ITrace.h"

XProfilerMgr::ProfilerNode::~ProfilerNode() {
    // A node owns its children, so each delete frees a whole subtree.
    for (ProfilerNode* c : children) delete c;
}

XProfilerMgr& XProfilerMgr::GetInstance() {
    static XProfilerMgr s_instance;
    return s_instance;
}

XProfilerMgr::XProfilerMgr(MicrosFn clock) : m_root("___root", nullptr), m_current(&m_root), m_clock(clock) {}

XProfilerMgr::~XProfilerMgr() {}

uint32_t XProfilerMgr::Now() const {
    if (m_clock) return m_clock();
    return static_cast<uint32_t>(m_timer.GetMicroseconds());
}

void XProfilerMgr::BeginProfile(const std::string& name, unsigned long) {
    if (!m_enabled) return;
    ProfilerNode* child = nullptr;
    // Only children of the current section are searched: one name under two parents gives two
    // nodes, and a recursive section nests under itself.
    for (ProfilerNode* c : m_current->children) {
        if (c->name == name) {
            child = c;
            break;
        }
    }
    if (!child) {
        child = new ProfilerNode(name, m_current);
        m_current->children.push_back(child);
    }
    child->begin = Now();
    m_current = child;
}

// The name is ignored; the innermost open section is the one closed.
void XProfilerMgr::EndProfile(const std::string&, unsigned long) {
    if (!m_enabled) return;
    // A close without a matching open finds the root: there is nothing to close.
    if (!m_current->parent) return;
    ProfilerNode* node = m_current;
    node->count += 1;
    // Unsigned 32-bit subtraction stays right across one clock wrap: begin 4294967290 and now 10
    // give 16.
    node->total += static_cast<uint32_t>(Now() - node->begin);
    node->begin = 0;
    m_current = node->parent;
}

void XProfilerMgr::Log() {
    if (!m_enabled || !g_pTrace) return;
    static const char* const kStars = "*****************************************************************";
    g_pTrace->TraceLn(kStars);
    g_pTrace->TraceLn("--------------------------profile begin--------------------------");
    uint64_t sum = 0;
    for (ProfilerNode* c : m_root.children) sum += c->total;
    if (sum == 0) return;
    for (ProfilerNode* c : m_root.children) {
        // Set before __PrintNode, which tests it. Totals of 300 and 100 give 75% and 25%.
        c->percent = static_cast<float>(c->total) * 100.f / static_cast<float>(sum);
        __PrintNode(c, 0);
    }
    g_pTrace->TraceLn("----------------------------profile end--------------------------");
    g_pTrace->TraceLn(kStars);
}

void XProfilerMgr::__PrintNode(ProfilerNode* node, int depth) {
    // The count test also protects the average's division below. A skipped node hides its whole
    // subtree.
    if (node->count == 0 || node->percent < 0.1f) return;
    const std::string indent(1 + 4 * static_cast<size_t>(depth), ' ');
    if (g_pTrace)
        g_pTrace->TraceLn("%s %s %.1f%% %dus  %ds %d", indent, node->name, node->percent, node->total / node->count,
                          node->total / 1000000, node->count);
    for (ProfilerNode* c : node->children) {
        // A child's share is of its parent's total, not of the whole run.
        c->percent = node->total ? static_cast<float>(c->total) * 100.f / static_cast<float>(node->total) : 0.f;
        __PrintNode(c, depth + 1);
    }
}

void XBeginProfile(const std::string& name) { XProfilerMgr::GetInstance().BeginProfile(name, 0); }

void XEndProfile(const std::string& name) { XProfilerMgr::GetInstance().EndProfile(name, 0); }

// m_began keeps a scope that opened nothing from closing another section if profiling is switched
// on during its life.
ScopeProfile::ScopeProfile(const std::string& name, unsigned long flag)
    : m_name(name), m_flag(flag), m_began(XProfilerMgr::GetInstance().IsEnable()) {
    if (m_began) XProfilerMgr::GetInstance().BeginProfile(m_name, m_flag);
}

ScopeProfile::~ScopeProfile() {
    if (m_began) XProfilerMgr::GetInstance().EndProfile(m_name, m_flag);
}
