#include <gtest/gtest.h>

#include <algorithm>
#include <queue>
#include <vector>

#include "Map/MapContainer.h"
#include "Map/PathFinder.h"

namespace {

typedef std::vector<XPoint> Path;

class PathFinding : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map.Create(nullptr, 2048, 1024));
        finder.Create(&map);
        hero.SetHeroDefault();
    }
    Path Find(XPoint from, XPoint to, PathFinderStat& stat) {
        const Path* p = finder.FindPath(from, to, stat);
        return p ? *p : Path();
    }
    Path Find(XPoint from, XPoint to) {
        PathFinderStat stat;
        stat.SetHeroDefault();
        return Find(from, to, stat);
    }
    void Block(std::initializer_list<XPoint> tiles) {
        for (const XPoint& t : tiles) map.SetTerrainBlock(t);
    }
    // A fresh map of w x h pixels whose tiles in the first cols x rows (0: the whole
    // matrix) are blocked with `percent` odds drawn from `next`; the open ones.
    template <class Next>
    std::vector<XPoint> RandomMap(int w, int h, int cols, int rows, unsigned percent, Next& next) {
        std::vector<XPoint> open;
        if (!map.Create(nullptr, w, h)) return open;
        if (cols == 0) cols = map.GetMatrixWidth();
        if (rows == 0) rows = map.GetMatrixHeight();
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                if (!map.IsValidTile(XPoint(x, y))) continue;
                if (next(100) < percent) map.SetTerrainBlock(XPoint(x, y));
                else open.push_back(XPoint(x, y));
            }
        return open;
    }

    MapContainer map;
    PathFinder<MapContainer> finder;
    PathFinderStat hero;
    const XPoint p{30, 31};
};

TEST_F(PathFinding, FreeMapPaths) {
    EXPECT_TRUE(Find(p, p).empty());
    EXPECT_EQ(Find(p, XPoint(31, 31)), (Path{p, {31, 31}}));
    EXPECT_EQ(Find(p, XPoint(33, 31)), (Path{p, {31, 31}, {32, 31}, {33, 31}}));
    EXPECT_EQ(Find(p, XPoint(33, 34)), (Path{p, {31, 32}, {32, 33}, {33, 34}}));
    EXPECT_EQ(Find(p, XPoint(34, 29)), (Path{p, {31, 30}, {32, 29}, {33, 29}, {34, 29}}));
    EXPECT_TRUE(Find(XPoint(0, 0), XPoint(31, 31)).empty());  // invalid start
}

TEST_F(PathFinding, DiagonalStepsPassBetweenCornerTouchingBlocks) {
    Block({{31, 31}, {30, 32}});
    EXPECT_EQ(Find(p, XPoint(31, 32)), (Path{p, {31, 32}}));
    EXPECT_EQ(Find(p, XPoint(32, 33)), (Path{p, {31, 32}, {32, 33}}));
}

TEST_F(PathFinding, SubstituteTargets) {
    // (+1, 0) comes first among the eight rays even when another free tile is as near.
    Block({{34, 31}});
    EXPECT_EQ(Find(p, XPoint(34, 31)).back(), XPoint(35, 31));
    EXPECT_EQ(finder.SearchValidPos(p, XPoint(34, 31), 3), XPoint(35, 31));
    // The first probe leaves the matrix: none, though (-1, 0) is free.
    map.SetTerrainBlock(XPoint(63, 31));
    EXPECT_EQ(finder.SearchValidPos(p, XPoint(63, 31), 4), XPoint(0, 0));
    // A substitute that is the start itself gives no path.
    Block({{31, 31}});
    EXPECT_TRUE(Find(XPoint(32, 31), XPoint(31, 31)).empty());
    // Nothing free within the radius.
    PathFinderStat monster;
    Block({{33, 31}, {35, 31}, {34, 32}, {34, 30}, {35, 32}, {33, 32}, {33, 30}, {35, 30}});
    monster.searchRadius = 1;
    EXPECT_TRUE(Find(p, XPoint(34, 31), monster).empty());
}

TEST_F(PathFinding, EnclosedTargetGetsAPartialPathToTheNearestTileReached) {
    const XPoint t(36, 31);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy) map.SetTerrainBlock(XPoint(t.x + dx, t.y + dy));
    // Blocked rings around a free target: the search runs dry and answers the tile
    // nearest (Manhattan) among those it opened, the first one found on ties.
    PathFinderStat stat;
    stat.SetHeroDefault();
    stat.maxNewNodes = 200;
    const Path path = Find(p, t, stat);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), p);
    EXPECT_EQ(path.back(), XPoint(34, 31));
    stat.partialPath = false;
    stat.newNodeCount = 0;
    EXPECT_TRUE(Find(p, t, stat).empty());
}

TEST_F(PathFinding, ASharedStatSpendsOneBudget) {
    PathFinderStat once;
    once.SetHeroDefault();
    ASSERT_FALSE(Find(p, XPoint(34, 33), once).empty());
    const uint32_t spent = once.newNodeCount;
    ASSERT_GT(spent, 2u);
    PathFinderStat stat;
    stat.SetHeroDefault();
    stat.maxNewNodes = spent + spent / 2;
    stat.partialPath = false;
    EXPECT_FALSE(Find(p, XPoint(34, 33), stat).empty());
    EXPECT_EQ(stat.newNodeCount, spent);
    EXPECT_TRUE(Find(p, XPoint(34, 33), stat).empty());  // the counter passes the budget
    EXPECT_EQ(stat.newNodeCount, stat.maxNewNodes + 1);
}

TEST_F(PathFinding, MonsterStraightLineOpensNoNode) {
    PathFinderStat monster;
    const Path line = Find(p, XPoint(40, 31), monster);
    ASSERT_EQ(line.size(), 11u);
    EXPECT_EQ(line[5], XPoint(35, 31));
    EXPECT_EQ(monster.newNodeCount, 0u);
    // A blocked line falls back to the search.
    map.SetTerrainBlock(XPoint(35, 31));
    const Path around = Find(p, XPoint(40, 31), monster);
    ASSERT_FALSE(around.empty());
    EXPECT_EQ(around.back(), XPoint(40, 31));
    EXPECT_GT(monster.newNodeCount, 0u);
    EXPECT_EQ(std::count(around.begin(), around.end(), XPoint(35, 31)), 0);
}

// An independent A* over a plain grid, with the same rules, whose ties among equal F
// are broken either by a binary heap over a vector (as std::priority_queue) or in favour
// of the newest entry.
struct GridSearch {
    struct Cell {
        int g = 0, h = 0, steps = 0, state = 0;
        XPoint prev{-1, -1};
    };
    MapContainer* map;

    Path Run(XPoint from, XPoint to, bool newestFirst) {
        const int w = map->GetMatrixWidth(), hgt = map->GetMatrixHeight();
        std::vector<Cell> cells(size_t(w) * hgt);
        auto at = [&](XPoint q) -> Cell& { return cells[size_t(q.y) * w + q.x]; };
        struct Entry {
            XPoint pos;
            long seq;
        };
        std::vector<Entry> heap;
        long seq = 0;
        auto f = [&](const Entry& e) { return at(e.pos).g + at(e.pos).h; };
        auto less = [&](const Entry& a, const Entry& b) {
            if (f(a) != f(b)) return f(a) > f(b);
            return newestFirst && a.seq < b.seq;
        };
        at(from).state = 1;
        at(from).h = RectDistance(from, to);
        heap.push_back({from, seq++});
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), less);
            const XPoint cur = heap.back().pos;
            heap.pop_back();
            if (cur == to) {
                Path out(size_t(at(to).steps + 1));
                XPoint q = to;
                for (size_t i = out.size(); i-- > 0;) {
                    out[i] = q;
                    q = at(q).prev;
                }
                return out;
            }
            at(cur).state = 2;
            for (pf::GetPointFunc step : pf::NeighbourFuncs) {
                XPoint n;
                step(cur, n, 1);
                if (!map->IsValidTile(n) || map->IsBlock(n) || at(n).state == 2) continue;
                Cell& c = at(n);
                if (c.state == 0) {
                    c = Cell{at(cur).g + 1, RectDistance(n, to), at(cur).steps + 1, 1, cur};
                    heap.push_back({n, seq++});
                    std::push_heap(heap.begin(), heap.end(), less);
                } else if (at(cur).g + 1 < c.g) {
                    c.g = at(cur).g + 1;
                    c.steps = at(cur).steps + 1;
                    c.prev = cur;
                    std::make_heap(heap.begin(), heap.end(), less);
                }
            }
        }
        return Path();
    }
};

TEST_F(PathFinding, TiesFollowTheVectorHeapAndDecideThePathLength) {
    GridSearch reference{&map};
    {
        // The heap's order answers five steps where four would do.
        Block({{35, 29}, {33, 33}, {35, 34}, {31, 31}, {32, 31}, {34, 29}, {31, 30}, {30, 33}});
        const XPoint to(34, 30);
        const Path expected{p, {30, 30}, {31, 29}, {32, 30}, {33, 30}, {34, 30}};
        EXPECT_EQ(Find(p, to), expected);
        EXPECT_EQ(reference.Run(p, to, false), expected);
    }
    ASSERT_TRUE(map.Create(nullptr, 2048, 1024));
    {
        // Here it answers the shortest path and newest-first ties would not.
        Block({{32, 33}, {35, 30}, {31, 31}, {34, 31}, {30, 30}, {34, 32}});
        const XPoint to(34, 34);
        const Path expected{p, {31, 32}, {32, 32}, {33, 33}, {34, 34}};
        EXPECT_EQ(Find(p, to), expected);
        EXPECT_EQ(reference.Run(p, to, false), expected);
        EXPECT_EQ(reference.Run(p, to, true).size(), 6u);
    }
}

// On maps with many blocks, every path the finder answers is the one of the reference's
// vector heap, tile for tile: the open set's order is the heap's, re-parentings included.
TEST_F(PathFinding, RandomMapsFollowTheVectorHeap) {
    GridSearch reference{&map};
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    int compared = 0;
    for (int round = 0; round < 6; ++round) {
        const std::vector<XPoint> open = RandomMap(2048, 1024, 64, 63, unsigned(15 + round * 5), next);
        ASSERT_FALSE(open.empty());
        for (int k = 0; k < 40; ++k) {
            const XPoint from = open[next(unsigned(open.size()))], to = open[next(unsigned(open.size()))];
            if (from == to) continue;
            const Path expected = reference.Run(from, to, false);
            if (expected.empty()) continue;
            EXPECT_EQ(Find(from, to), expected) << "round " << round << " pair " << k;
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);
}

// The same on a 128 x 127 map with long searches (thousands of open tiles), no budget.
TEST_F(PathFinding, LargeRandomMapsFollowTheVectorHeap) {
    GridSearch reference{&map};
    unsigned seed = 977;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    int compared = 0;
    for (int round = 0; round < 3; ++round) {
        const std::vector<XPoint> open = RandomMap(4096, 2048, 0, 0, unsigned(20 + round * 7), next);
        ASSERT_FALSE(open.empty());
        for (int k = 0; k < 40; ++k) {
            const XPoint from = open[next(unsigned(open.size()))], to = open[next(unsigned(open.size()))];
            if (from == to) continue;
            const Path expected = reference.Run(from, to, false);
            PathFinderStat stat;
            stat.SetHeroDefault();
            stat.maxNewNodes = 0xFFFFFFFFu;
            stat.maxPathLength = 60000;
            stat.partialPath = false;
            EXPECT_EQ(Find(from, to, stat), expected) << "round " << round << " pair " << k;
            compared += !expected.empty();
        }
    }
    EXPECT_GT(compared, 60);
}

}  // namespace

// The open set hands out entries in the order of a vector heap kept with push_heap,
// pop_heap and make_heap after each re-pricing, ties included: the tie order decides the
// paths. Few distinct keys give long runs of equal entries; heaps grow to thousands.
TEST(PathFinderHeap, OpenSetFollowsTheVectorHeap) {
    auto less = [](const OpenEntry& a, const OpenEntry& b) { return a.f > b.f; };
    unsigned seed = 7;
    auto next = [&](unsigned n) { return seed = seed * 1103515245u + 12345u, ((seed >> 8) & 0xFFFFFF) % n; };
    struct Mix {
        unsigned pushes, pops, reprices, spread;
    };
    const Mix mixes[] = {{4, 3, 2, 3}, {5, 3, 3, 8}, {3, 3, 4, 2}, {6, 2, 1, 20}, {2, 2, 6, 4}};
    for (const Mix& mix : mixes)
        for (int round = 0; round < 40; ++round) {
            OpenSet open;
            std::vector<OpenEntry> reference;
            uint32_t tiles = 0, base = 100;
            const int steps = 200 + int(next(6000));
            for (int step = 0; step < steps; ++step) {
                const unsigned op = next(mix.pushes + mix.pops + mix.reprices);
                if (op < mix.pushes || reference.empty()) {
                    const OpenEntry e{base + next(mix.spread), tiles++};
                    open.Push(e);
                    reference.push_back(e);
                    std::push_heap(reference.begin(), reference.end(), less);
                } else if (op < mix.pushes + mix.pops) {
                    std::pop_heap(reference.begin(), reference.end(), less);
                    const OpenEntry expected = reference.back();
                    reference.pop_back();
                    const OpenEntry got = open.Pop();
                    ASSERT_EQ(got.tile, expected.tile) << "round " << round << " step " << step;
                    ASSERT_EQ(got.f, expected.f);
                    base = expected.f;  // keys creep up as in a search
                } else {
                    OpenEntry& e = reference[next(unsigned(reference.size()))];
                    e.f -= std::min(e.f, next(3));  // cheaper, or as it was
                    open.Reprice(e.tile, e.f);
                    std::make_heap(reference.begin(), reference.end(), less);
                }
            }
            while (!reference.empty()) {
                std::pop_heap(reference.begin(), reference.end(), less);
                ASSERT_EQ(open.Pop().tile, reference.back().tile) << "round " << round << " draining";
                reference.pop_back();
            }
            EXPECT_TRUE(open.Empty());
        }
}
