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
        const int w = 64, hgt = 63;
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
        ASSERT_TRUE(map.Create(nullptr, 2048, 1024));
        std::vector<XPoint> open;
        for (int y = 0; y < 63; ++y)
            for (int x = 0; x < 64; ++x) {
                if (!map.IsValidTile(XPoint(x, y))) continue;
                if (next(100) < unsigned(15 + round * 5)) map.SetTerrainBlock(XPoint(x, y));
                else open.push_back(XPoint(x, y));
            }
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

}  // namespace

// The open set's heap rebuild after one entry of a heap changed leaves every array as
// std::make_heap does, ties included: the tie order decides the paths.
TEST(PathFinderHeap, RebuildMatchesMakeHeap) {
    struct Entry {
        int key, id;
    };
    auto less = [](const Entry& a, const Entry& b) { return a.key > b.key; };
    unsigned seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 6000; ++round) {
        const size_t n = 1 + next() % (round % 3 ? 70 : 600);
        const int spread = 1 + int(next() % 6);  // few keys: many ties
        std::vector<Entry> a;
        for (size_t i = 0; i < n; ++i) a.push_back({int(next() % unsigned(spread)), int(i)});
        std::make_heap(a.begin(), a.end(), less);
        // One entry made cheaper (as in the search), dearer or left as it was.
        const size_t changed = next() % n;
        a[changed].key += int(next() % 5) - 3;
        std::vector<Entry> b = a;
        std::make_heap(a.begin(), a.end(), less);
        RebuildHeap(b, std::ptrdiff_t(changed), less);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(a[i].id, b[i].id) << "round " << round << " size " << n << " index " << i;
    }
}
