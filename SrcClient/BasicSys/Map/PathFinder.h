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

// std::make_heap's arrangement (libstdc++: bottom-up, each value sifted to a leaf along
// the larger children, the right one on a tie, then pushed back up), with the step left out
// where it leaves everything in place: a value whose larger child is strictly smaller
// returns to where it was, since the subtrees below are heaps by then.
template <class T, class Less>
void RebuildHeap(std::vector<T>& c, Less less) {
    const std::ptrdiff_t len = static_cast<std::ptrdiff_t>(c.size());
    if (len < 2) return;
    for (std::ptrdiff_t i = (len - 2) / 2;; --i) {
        const std::ptrdiff_t left = 2 * i + 1, right = left + 1;
        const std::ptrdiff_t larger = right < len && !less(c[right], c[left]) ? right : left;
        if (!less(c[larger], c[i])) {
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

// An open node with its tile's F (G + H) kept beside it, so the heap compares without
// reaching into the tiles; the open set updates it when the tile's G changes.
struct AStarNode {
    MapTile* tile;
    long f;

    AStarNode(MapTile* t, const XPoint& position, AStarNode* parent, const XPoint& target, unsigned long searchId)
        : tile(t) {
        MapTile* previous = parent ? parent->tile : nullptr;
        tile->SetOpen(previous, previous ? previous->GetG() + 1 : 0, RectDistance(position, target), searchId);
        tile->SetTileCord(position);
        f = tile->GetG() + tile->GetH();
    }
    explicit AStarNode(MapTile* t) : tile(t), f(t->GetG() + t->GetH()) {}
    // The larger F counts as the smaller node, so the queue's top has the smallest F.
    bool operator<(const AStarNode& o) const { return f > o.f; }
};

class OpenSet : public std::priority_queue<AStarNode, std::vector<AStarNode>, std::less<AStarNode>> {
public:
    // The tile's F changed: its entry takes the new F and the heap is rebuilt.
    void Reprice(MapTile* tile) {
        for (AStarNode& node : c)
            if (node.tile == tile) {
                node.f = tile->GetG() + tile->GetH();
                break;
            }
        Adjust();
    }
    void Adjust() { RebuildHeap(c, comp); }
    void Clear() { c.clear(); }
};

template <class Map>
class PathFinder {
public:
    PathFinder() : m_map(nullptr), m_searchId(0) {}
    bool Create(Map* map) {
        m_map = map;
        return true;
    }

    const std::vector<XPoint>* FindPath(const XPoint& from, const XPoint& to, PathFinderStat& stat) {
        if (!m_map || from == to) return nullptr;
        MapTile* startTile = m_map->GetTile(from);
        if (!startTile->IsValid()) return nullptr;
        XPoint target = to;
        if (!m_map->IsValidTile(to) || m_map->IsBlock(to)) {
            target = SearchValidPos(from, to, stat.searchRadius);
            if (target == XPoint(0, 0) || target == from) return nullptr;
        }
        m_path.clear();
        m_open.Clear();
        ++m_searchId;
        if (stat.straightLineThreshold != 0 && DistanceService::Distance(from, target) < stat.straightLineThreshold) {
            const std::vector<XPoint>* line = LOS_FindPath(from, target, stat);
            if (line && !line->empty()) return line;
        }
        int32_t bestDistance = 0x7FFFFFFF;
        XPoint bestTile(0, 0);
        AStarNode start(startTile, from, nullptr, target, m_searchId);
        m_open.push(start);
        while (!m_open.empty()) {
            AStarNode current = m_open.top();
            m_open.pop();
            const XPoint position = current.tile->GetTileCord();
            if (position == target) return ConstructPath(target);
            current.tile->SetClosed(m_searchId);
            for (pf::GetPointFunc step : pf::NeighbourFuncs) {
                XPoint n;
                step(position, n, 1);
                MapTile* t = m_map->GetTile(n);
                if (!t->IsValid() || t->IsAnyFlagSet(stat.blockMask) || t->IsClosed(m_searchId)) continue;
                if (t->IsClean(m_searchId)) {
                    m_open.push(AStarNode(t, n, &current, target, m_searchId));
                    const int32_t d = RectDistance(target, n);
                    if (d < bestDistance) {
                        bestDistance = d;
                        bestTile = n;
                    }
                    if (++stat.newNodeCount > stat.maxNewNodes)
                        return stat.partialPath ? ConstructPath(bestTile) : nullptr;
                } else if (t->UpdateNode(current.tile, target)) {
                    m_open.Reprice(t);
                    if (uint32_t(t->GetPrevNodeCount()) > stat.maxPathLength)
                        return stat.partialPath ? ConstructPath(bestTile) : nullptr;
                }
            }
        }
        if (stat.partialPath && bestTile != XPoint(0, 0)) return ConstructPath(bestTile);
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

    const std::vector<XPoint>* ConstructPath(const XPoint& p) {
        MapTile* t = m_map->GetTile(p);
        const long n = t->GetPrevNodeCount() + 1;
        if (n <= 1) return nullptr;
        m_path.assign(size_t(n), XPoint());
        for (long i = n - 1; i >= 0 && t; --i) {
            m_path[size_t(i)] = t->GetTileCord();
            t = t->GetPrevTile();
        }
        return &m_path;
    }

    const std::vector<XPoint>& GetPath() const { return m_path; }

private:
    typedef typename Map::LineStepper CRadialStep;

    Map* m_map;
    std::vector<XPoint> m_path;
    OpenSet m_open;
    uint32_t m_searchId;
};
