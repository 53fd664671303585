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
#include <queue>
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

// The arrangement std::make_heap (libstdc++) gives `c`, where `c` was a heap before the
// entry at `changed` took another value. make_heap visits the parents from the last to
// the root, sifting each value to a leaf along the larger children (the right one on a
// tie) and pushing it back up. Below a parent whose subtree is a heap this only moves
// equal entries: the value sinks to the end of its run of equal entries (each step to the
// larger child) and the run moves up one place, so the visits along one run reverse it.
// Runs are reversed here directly; `changed` and its ancestors, whose subtrees may not be
// heaps, are then visited as make_heap does, from the deepest up.
template <class T, class Less>
void RebuildHeap(std::vector<T>& c, std::ptrdiff_t changed, Less less) {
    const std::ptrdiff_t len = static_cast<std::ptrdiff_t>(c.size());
    if (len < 2) return;
    const std::ptrdiff_t lastParent = (len - 2) / 2;
    // The larger child of a parent, as make_heap picks it.
    auto larger = [&](std::ptrdiff_t i) {
        const std::ptrdiff_t left = 2 * i + 1, right = left + 1;
        return right < len && !less(c[right], c[left]) ? right : left;
    };
    // Whether j is `changed` or one of its ancestors.
    const uint64_t key = uint64_t(changed) + 1;
    const int keyBits = 64 - __builtin_clzll(key);
    auto onChain = [&](std::ptrdiff_t j) {
        const uint64_t k = uint64_t(j) + 1;
        const int shift = keyBits - (64 - __builtin_clzll(k));
        return shift >= 0 && (key >> shift) == k;
    };
    std::ptrdiff_t run[64];
    for (std::ptrdiff_t i = 0; i <= lastParent; ++i) {
        std::ptrdiff_t child = larger(i);
        if (less(c[child], c[i]) || onChain(i)) continue;
        if (i > 0) {
            // Inside a run that starts higher up: reversed with it.
            const std::ptrdiff_t parent = (i - 1) / 2;
            if (larger(parent) == i && !less(c[i], c[parent]) && !onChain(parent)) continue;
        }
        int n = 0;
        run[n++] = i;
        for (std::ptrdiff_t at = i;;) {
            run[n++] = child;
            at = child;
            if (at > lastParent) break;
            child = larger(at);
            if (less(c[child], c[at])) break;
        }
        for (int a = 0, b = n - 1; a < b; ++a, --b) std::swap(c[run[a]], c[run[b]]);
    }
    // The changed entry and its ancestors, deepest first, as make_heap visits them.
    for (std::ptrdiff_t i = changed;; i = (i - 1) / 2) {
        if (i <= lastParent) {
            T value = c[i];
            std::ptrdiff_t hole = i, child = i;
            while (child < (len - 1) / 2) {
                child = 2 * (child + 1);
                if (less(c[child], c[child - 1])) --child;
                c[hole] = c[child];
                hole = child;
            }
            if ((len & 1) == 0 && child == (len - 2) / 2) {
                child = 2 * (child + 1);
                c[hole] = c[child - 1];
                hole = child - 1;
            }
            std::ptrdiff_t parent = (hole - 1) / 2;
            while (hole > i && less(c[parent], value)) {
                c[hole] = c[parent];
                hole = parent;
                parent = (hole - 1) / 2;
            }
            c[hole] = value;
        }
        if (i == 0) break;
    }
}

// An open tile and its F (G + H) in the open set's heap.
struct OpenEntry {
    uint32_t f;
    uint32_t tile;  // index in the tile matrix
};

// The open set: a binary heap over a vector, kept exactly as std::priority_queue keeps
// one (push_heap, pop_heap, and make_heap after a re-parenting), the larger F counting
// as the smaller entry.
class OpenSet {
public:
    struct Less {
        bool operator()(const OpenEntry& a, const OpenEntry& b) const { return a.f > b.f; }
    };
    bool Empty() const { return m_heap.empty(); }
    void Clear() { m_heap.clear(); }
    void Push(const OpenEntry& e) {
        m_heap.push_back(e);
        std::push_heap(m_heap.begin(), m_heap.end(), Less());
    }
    OpenEntry Pop() {
        std::pop_heap(m_heap.begin(), m_heap.end(), Less());
        const OpenEntry e = m_heap.back();
        m_heap.pop_back();
        return e;
    }
    // The tile's F became `f`: its entry takes it and the heap is rebuilt.
    void Reprice(uint32_t tile, uint32_t f) {
        std::ptrdiff_t at = 0;
        while (m_heap[size_t(at)].tile != tile) ++at;
        m_heap[size_t(at)].f = f;
        RebuildHeap(m_heap, at, Less());
    }

private:
    std::vector<OpenEntry> m_heap;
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
