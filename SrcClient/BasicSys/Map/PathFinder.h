#pragma once
// A* over the tile matrix: eight neighbours, unit steps, Manhattan estimate, per-caller
// limits, a straight-line shortcut, a substitute target and partial paths.
//
// Ties: among open nodes of equal G + H the order is that of std::priority_queue over a
// std::vector (push_heap / pop_heap, and make_heap after a re-parenting). The Manhattan
// estimate overrates diagonal progress, so the tie order can change the length of the
// answered path, not only its shape.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Crypt/DistanceService.h"
#include "Map/MapTile.h"
#include "XGeometry.h"

struct PathFinderStat {
    uint32_t maxPathLength;
    uint32_t maxNewNodes;
    int32_t searchRadius;
    uint32_t newNodeCount;
    int32_t straightLineThreshold;
    uint32_t blockMask;
    bool partialPath;

    PathFinderStat() : newNodeCount(0) { SetMonsterDefault(); }
    void SetHeroDefault() {
        maxPathLength = 1024;
        maxNewNodes = 8192;
        searchRadius = 256;
        straightLineThreshold = 0;
        blockMask = 0x2010;
        partialPath = true;
    }
    void SetMonsterDefault() {
        maxPathLength = 100;
        maxNewNodes = 256;
        searchRadius = 8;
        straightLineThreshold = 24;
        blockMask = 0x2010;
        partialPath = true;
    }
};

// An open tile and its F (G + H) in the open set's heap.
struct OpenEntry {
    uint32_t f;
    uint32_t tile;  // index in the tile matrix
};

// The open set: a binary heap over a vector, ordered exactly as std::priority_queue
// orders one (push_heap, pop_heap, and make_heap after a re-parenting), the larger F
// counting as the smaller entry.
//
// make_heap (libstdc++) visits the parents from the last to the root, sifting each value
// to a leaf along the larger children (the right one on a tie) and pushing it back up.
// Where the subtree below is a heap, this only moves equal entries: the value sinks to
// the end of its run (the chain of larger children equal to it) and the run moves up one
// place, so the visits along a run reverse it. Those reversals are owed here instead of
// made: a run owes one when its positions' stamps differ in parity from the count of
// rebuilds, and is reversed when an operation is about to read, move or regroup its
// entries (Settle). Runs follow from the keys alone, which reversals leave in place. The
// re-priced entry and its ancestors, whose subtrees may not be heaps, are visited as
// make_heap visits them.
class OpenSet {
public:
    bool Empty() const { return m_heap.empty(); }
    void Clear() {
        m_heap.clear();
        m_stamp.clear();
    }
    void Push(const OpenEntry& e) {
        const Pos hole = Size();
        if (hole > 0) {
            Pos top = hole;
            while (top > 0 && m_heap[size_t(Parent(top))].f > e.f) top = Parent(top);
            for (Pos q = Parent(hole);; q = Parent(q)) {
                SettleAround(q);
                if (q < top || q == 0) break;
            }
        }
        m_heap.push_back(e);
        m_stamp.push_back(m_rebuilds);
        std::push_heap(m_heap.begin(), m_heap.end(), Less());
    }
    OpenEntry Pop() {
        const Pos len = Size(), m = len - 1;
        for (Pos q = 0;;) {
            SettleAround(q);
            if (2 * q + 1 >= m) break;
            q = Larger(q, m);
        }
        if (m > 0) SettleAround(Parent(m));
        std::pop_heap(m_heap.begin(), m_heap.end(), Less());
        const OpenEntry e = m_heap.back();
        m_heap.pop_back();
        m_stamp.pop_back();
        return e;
    }
    // The tile's F became `f` (no dearer): its entry takes it and the heap is rebuilt as
    // make_heap would.
    void Reprice(uint32_t tile, uint32_t f) {
        Pos at = Find(tile);
        at = Settle(at);
        SettleAround(at);
        if (at > 0) SettleAround(Parent(at));
        m_heap[size_t(at)].f = f;
        // The entry and its ancestors: make_heap visits them one by one; the runs hanging
        // below them are owed a reversal, those running through them are split off.
        Pos chain[64];
        int n = 0;
        for (Pos q = at;; q = Parent(q)) {
            chain[n++] = q;
            Settle(q);
            if (q == 0) break;
        }
        const uint32_t next = m_rebuilds + 1;
        for (int k = 0; k < n; ++k) {
            const Pos q = chain[k];
            m_stamp[size_t(q)] = next;
            Pos y = Next(q);
            if (y == kNone || (k > 0 && y == chain[k - 1])) continue;
            Pos run[64];
            int r = 0;
            for (; y != kNone; y = Next(y)) run[r++] = y;
            for (int i = 0, j = r - 1; i < j; ++i, --j) std::swap(m_heap[size_t(run[i])], m_heap[size_t(run[j])]);
            for (int i = 0; i < r; ++i) m_stamp[size_t(run[i])] = next;
        }
        m_rebuilds = next;
        const Pos len = Size(), lastParent = (len - 2) / 2;
        for (int k = 0; k < n; ++k)
            if (chain[k] <= lastParent) Visit(chain[k]);
    }

private:
    typedef std::ptrdiff_t Pos;
    static constexpr Pos kNone = -1;
    struct Less {
        bool operator()(const OpenEntry& a, const OpenEntry& b) const { return a.f > b.f; }
    };

    Pos Size() const { return Pos(m_heap.size()); }
    // The tile's position, looked for from the back in blocks of eight: re-parented
    // tiles are mostly recent ones, near the leaves.
    Pos Find(uint32_t tile) const {
        const OpenEntry* h = m_heap.data();
        Pos end = Size();
        for (; end >= 8; end -= 8) {
            const OpenEntry* b = h + end - 8;
            bool hit = false;
            for (int k = 0; k < 8; ++k) hit |= b[k].tile == tile;
            if (hit) break;
        }
        for (Pos at = end - 1;; --at)
            if (h[at].tile == tile) return at;
    }
    static Pos Parent(Pos i) { return (i - 1) / 2; }
    // make_heap's pick among the children of i in a heap of len entries.
    Pos Larger(Pos i, Pos len) const {
        const Pos left = 2 * i + 1, right = left + 1;
        return right < len && m_heap[size_t(right)].f <= m_heap[size_t(left)].f ? right : left;
    }
    // The next position of i's run: its larger child when that is equal, else none.
    Pos Next(Pos i) const {
        const Pos len = Size();
        if (2 * i + 1 >= len) return kNone;
        const Pos c = Larger(i, len);
        return m_heap[size_t(c)].f <= m_heap[size_t(i)].f ? c : kNone;
    }
    // Pays the reversal owed by the run through x, if any; the entry that stood at x is
    // at the answered position.
    Pos Settle(Pos x) {
        if (((m_rebuilds - m_stamp[size_t(x)]) & 1u) == 0) return x;
        Pos top = x;
        while (top > 0 && Next(Parent(top)) == top) top = Parent(top);
        Pos run[64];
        int n = 0, at = 0;
        for (Pos q = top; q != kNone; q = Next(q)) {
            if (q == x) at = n;
            run[n++] = q;
        }
        for (int i = 0, j = n - 1; i < j; ++i, --j) std::swap(m_heap[size_t(run[i])], m_heap[size_t(run[j])]);
        for (int i = 0; i < n; ++i) m_stamp[size_t(run[i])] = m_rebuilds;
        return run[n - 1 - at];
    }
    void SettleAround(Pos q) {
        Settle(q);
        const Pos len = Size(), left = 2 * q + 1;
        if (left < len) Settle(left);
        if (left + 1 < len) Settle(left + 1);
    }
    // make_heap's visit of parent i, whose children head heaps: it sifts the value to a
    // leaf along the larger children and pushes it back up, which moves up one place the
    // larger children no dearer than the value and puts the value below them.
    void Visit(Pos i) {
        const Pos len = Size();
        const uint32_t f = m_heap[size_t(i)].f;
        Pos path[64];
        int n = 0;
        path[n++] = i;
        for (Pos q = i; 2 * q + 1 < len;) {
            q = Larger(q, len);
            if (m_heap[size_t(q)].f > f) break;
            path[n++] = q;
        }
        if (n == 1) return;
        if (m_heap[size_t(path[1])].f == f) {
            Settle(i);  // one run, whose keys stay as they are
        } else {
            if (i > 0) SettleAround(Parent(i));
            for (int k = 0; k < n; ++k) SettleAround(path[k]);
        }
        const OpenEntry value = m_heap[size_t(i)];
        for (int k = 1; k < n; ++k) m_heap[size_t(path[k - 1])] = m_heap[size_t(path[k])];
        m_heap[size_t(path[n - 1])] = value;
    }

    std::vector<OpenEntry> m_heap;
    std::vector<uint32_t> m_stamp;  // per heap position
    uint32_t m_rebuilds = 0;
};

// What one search knows of a tile, in an array over the tile matrix. `search` names the
// search that wrote the record, so a new search starts without clearing the array.
struct PathNode {
    uint32_t search = 0;
    uint32_t previous = 0;  // tile index; kNoTile at the start
    uint16_t g = 0;         // steps from the start, as the path is built
    uint8_t closed = 0;
};

template <class Map>
class PathFinder {
public:
    PathFinder() : m_map(nullptr), m_searchId(0), m_width(0), m_height(0) {}
    bool Create(Map* map) {
        m_map = map;
        return true;
    }

    const std::vector<XPoint>* FindPath(const XPoint& from, const XPoint& to, PathFinderStat& stat) {
        if (!m_map || from == to) return nullptr;
        if (!m_map->GetTilePtr(from)) return nullptr;
        XPoint target = to;
        if (!m_map->IsValidTile(to) || m_map->IsBlock(to)) {
            target = SearchValidPos(from, to, stat.searchRadius);
            if (target == XPoint(0, 0) || target == from) return nullptr;
        }
        m_path.clear();
        m_open.Clear();
        if (!StartSearch()) return nullptr;
        if (stat.straightLineThreshold != 0 && DistanceService::Distance(from, target) < stat.straightLineThreshold) {
            const std::vector<XPoint>* line = LOS_FindPath(from, target, stat);
            if (line && !line->empty()) return line;
        }
        static const int dx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
        static const int dy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
        const uint32_t search = m_searchId;
        const long width = m_width;
        int32_t bestDistance = 0x7FFFFFFF;
        XPoint bestTile(0, 0);
        const uint32_t start = Index(from);
        PathNode& first = m_nodes[start];
        first.search = search;
        first.previous = kNoTile;
        first.g = 0;
        first.closed = 0;
        m_open.Push(OpenEntry{uint32_t(uint16_t(RectDistance(from, target))), start});
        while (!m_open.Empty()) {
            const uint32_t current = m_open.Pop().tile;
            const XPoint position(int(current % uint32_t(width)), int(current / uint32_t(width)));
            if (position == target) return ConstructPath(current);
            PathNode& node = m_nodes[current];
            node.closed = 1;
            const long g = long(node.g) + 1;
            for (int k = 0; k < 8; ++k) {
                const XPoint n(position.x + dx[k], position.y + dy[k]);
                MapTile* t = m_map->GetTilePtr(n.x, n.y);
                if (!t || t->IsAnyFlagSet(stat.blockMask)) continue;
                const uint32_t index = uint32_t(current + dy[k] * width + dx[k]);
                PathNode& next = m_nodes[index];
                if (next.search != search) {
                    next.search = search;
                    next.previous = current;
                    next.g = uint16_t(g);
                    next.closed = 0;
                    m_open.Push(OpenEntry{uint32_t(next.g) + uint16_t(RectDistance(n, target)), index});
                    const int32_t d = RectDistance(target, n);
                    if (d < bestDistance) {
                        bestDistance = d;
                        bestTile = n;
                    }
                    if (++stat.newNodeCount > stat.maxNewNodes)
                        return stat.partialPath ? ConstructPath(Index(bestTile)) : nullptr;
                } else if (!next.closed && g < next.g) {
                    next.previous = current;
                    next.g = uint16_t(g);
                    m_open.Reprice(index, uint32_t(next.g) + uint16_t(RectDistance(n, target)));
                    if (uint32_t(next.g) > stat.maxPathLength)
                        return stat.partialPath ? ConstructPath(Index(bestTile)) : nullptr;
                }
            }
        }
        if (stat.partialPath && bestTile != XPoint(0, 0)) return ConstructPath(Index(bestTile));
        return nullptr;
    }

    // The first free tile on the eight rays from `to`, nearest ring first; (0, 0) for none.
    XPoint SearchValidPos(const XPoint& /*from*/, const XPoint& to, long radius) {
        for (long r = 1; r <= radius; ++r) {
            for (pf::GetPointFunc step : pf::NeighbourFuncs) {
                XPoint p;
                step(to, p, int(r));
                if (!m_map->IsTileInMap(p)) return XPoint(0, 0);
                if (!m_map->IsBlock(p)) return p;
            }
        }
        return XPoint(0, 0);
    }

    const std::vector<XPoint>* LOS_FindPath(const XPoint& from, const XPoint& to, PathFinderStat& stat) {
        m_path.assign(1, from);
        CRadialStep line(from, to);
        XPoint p;
        for (;;) {
            line.Move(p);
            m_path.push_back(p);
            if (p == to) return &m_path;
            if (m_map->GetTile(p)->IsAnyFlagSet(stat.blockMask)) {
                m_path.clear();
                return nullptr;
            }
        }
    }

    const std::vector<XPoint>& GetPath() const { return m_path; }

private:
    typedef typename Map::LineStepper CRadialStep;
    static constexpr uint32_t kNoTile = 0xFFFFFFFFu;

    uint32_t Index(const XPoint& p) const { return uint32_t(p.y) * uint32_t(m_width) + uint32_t(p.x); }

    // A new search id; the node array follows the map's matrix, and is cleared when the
    // matrix changes or the id wraps round.
    bool StartSearch() {
        const int w = m_map->GetMatrixWidth(), h = m_map->GetMatrixHeight();
        const uint64_t count = uint64_t(w) * uint64_t(h);
        if (count >= kNoTile) return false;
        if (w != m_width || h != m_height || ++m_searchId == 0) {
            m_nodes.assign(size_t(count), PathNode());
            m_width = w;
            m_height = h;
            m_searchId = 1;
        }
        return true;
    }

    // The path from the start to the tile, start included.
    const std::vector<XPoint>* ConstructPath(uint32_t tile) {
        const long n = long(m_nodes[tile].g) + 1;
        if (n <= 1) return nullptr;
        m_path.assign(size_t(n), XPoint());
        for (long i = n - 1; i >= 0 && tile != kNoTile; --i) {
            m_path[size_t(i)] = XPoint(int(tile % uint32_t(m_width)), int(tile / uint32_t(m_width)));
            tile = m_nodes[tile].previous;
        }
        return &m_path;
    }

    Map* m_map;
    std::vector<XPoint> m_path;
    OpenSet m_open;
    std::vector<PathNode> m_nodes;
    uint32_t m_searchId;
    int m_width, m_height;
};
