// A* on a 1024 x 1024-tile map with 30 % blocked tiles: our path finder next to
// boost::astar_search over an implicit 8-neighbour grid graph, on the same 1,000 pairs.
// Both use unit steps and the Manhattan estimate; counters give the summed path lengths
// (and the shortest possible sum, from a Chebyshev estimate); ratio = boost / ours. The
// pair stops with an error unless both sides answered the same pairs with sums within
// 0.5 % of each other: the Manhattan estimate overrates diagonal steps, so the two heaps'
// orders among equal costs may give a few paths of other lengths (0.1 % on this map).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include <boost/graph/astar_search.hpp>
#include <boost/graph/graph_traits.hpp>
#include <boost/iterator/iterator_facade.hpp>
#include <boost/property_map/property_map.hpp>

#include "BenchPair.h"
#include "Crypt/Random.h"
#include "Map/MapContainer.h"
#include "Map/PathFinder.h"

namespace {

struct Fixture {
    MapContainer map;
    std::vector<std::pair<XPoint, XPoint>> pairs;
    int width = 0, height = 0;

    Fixture() {
        // Matrix width = H / 32 + W / 64: 1024 x 1023 tiles.
        if (!map.Create(nullptr, 32768, 16384)) std::abort();
        width = map.GetMapCoordinate().GetMatrixWidth();
        height = map.GetMapCoordinate().GetMatrixHeight();
        Random r(20261226);
        std::vector<XPoint> free;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                MapTile* t = map.GetTilePtr(x, y);
                if (!t) continue;
                if (r.GetRandomNumber(0, 99) < 30) t->Set_Block_Terrain(TF_TERRAIN_BLOCK);
                else free.push_back(XPoint(x, y));
            }
        while (pairs.size() < 1000) {
            const XPoint a = free[r.GetRandomNumber(0, uint32_t(free.size() - 1))];
            const XPoint b = free[r.GetRandomNumber(0, uint32_t(free.size() - 1))];
            if (a != b) pairs.emplace_back(a, b);
        }
    }
    static Fixture& Get() {
        static Fixture f;
        return f;
    }
    bool Free(int x, int y) { return !map.IsBlock(XPoint(x, y)); }
};

// ---- an implicit graph over the map's free tiles

struct Grid {
    Fixture* f;
};

typedef std::size_t Vertex;
typedef std::pair<Vertex, Vertex> Edge;

class OutEdgeIter : public boost::iterator_facade<OutEdgeIter, Edge, boost::forward_traversal_tag, Edge> {
public:
    OutEdgeIter() = default;
    OutEdgeIter(const Grid* g, Vertex v, int k) : m_g(g), m_v(v), m_k(k) { Skip(); }

private:
    friend class boost::iterator_core_access;
    static constexpr int dx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static constexpr int dy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    void Skip() {
        const int w = m_g->f->width;
        const int x = int(m_v % w), y = int(m_v / w);
        while (m_k < 8 && !m_g->f->Free(x + dx[m_k], y + dy[m_k])) ++m_k;
    }
    void increment() {
        ++m_k;
        Skip();
    }
    bool equal(const OutEdgeIter& o) const { return m_k == o.m_k; }
    Edge dereference() const {
        const int w = m_g->f->width;
        return Edge(m_v, Vertex((int(m_v / w) + dy[m_k]) * w + int(m_v % w) + dx[m_k]));
    }
    const Grid* m_g = nullptr;
    Vertex m_v = 0;
    int m_k = 8;
};

}  // namespace

namespace boost {
template <>
struct graph_traits<Grid> {
    typedef Vertex vertex_descriptor;
    typedef Edge edge_descriptor;
    typedef directed_tag directed_category;
    typedef disallow_parallel_edge_tag edge_parallel_category;
    typedef incidence_graph_tag traversal_category;
    typedef OutEdgeIter out_edge_iterator;
    typedef std::size_t degree_size_type;
    typedef std::size_t vertices_size_type;
    typedef std::size_t edges_size_type;
    typedef void adjacency_iterator;
    typedef void vertex_iterator;
    typedef void edge_iterator;
    static vertex_descriptor null_vertex() { return std::numeric_limits<Vertex>::max(); }
};
}  // namespace boost

namespace {

std::pair<OutEdgeIter, OutEdgeIter> out_edges(Vertex v, const Grid& g) {
    return {OutEdgeIter(&g, v, 0), OutEdgeIter(&g, v, 8)};
}
Vertex source(const Edge& e, const Grid&) { return e.first; }
Vertex target(const Edge& e, const Grid&) { return e.second; }
std::size_t out_degree(Vertex v, const Grid& g) {
    auto r = out_edges(v, g);
    return std::size_t(std::distance(r.first, r.second));
}

struct Found {};

struct Visitor : boost::default_astar_visitor {
    Vertex goal;
    std::vector<Vertex>* touched;
    template <class G>
    void discover_vertex(Vertex v, const G&) {
        touched->push_back(v);
    }
    template <class G>
    void examine_vertex(Vertex v, const G&) {
        if (v == goal) throw Found();
    }
};

struct Estimate : boost::astar_heuristic<Grid, int> {
    int w, gx, gy;
    bool chebyshev;
    int operator()(Vertex v) const {
        const int dx = std::abs(int(v % w) - gx), dy = std::abs(int(v / w) - gy);
        return chebyshev ? std::max(dx, dy) : dx + dy;
    }
};

// What a side did: the pairs it answered with a path and the sum of their lengths (steps).
struct Paths {
    long found = 0, steps = 0;
    bool operator==(const Paths& o) const {
        return found == o.found && std::abs(steps - o.steps) * 200 <= std::max(steps, o.steps);
    }
};

// Sum of path lengths (steps) over all pairs. Boost's own A* search (the body of
// astar_search_no_init: its 4-ary indirect heap, A* visitor and breadth_first_visit) with
// every map kept between searches, the heap's index included, as a user of boost who runs
// many searches on one graph would; only the entries a search touched are reset.
Paths RunBoost(Fixture& f, bool chebyshev) {
    const std::size_t n = std::size_t(f.width) * f.height;
    static std::vector<Vertex> pred;
    static std::vector<int> dist, cost;
    static std::vector<boost::default_color_type> color;
    static std::vector<std::size_t> inHeap;
    if (pred.size() != n) {
        pred.assign(n, 0);
        dist.assign(n, std::numeric_limits<int>::max());
        cost.assign(n, std::numeric_limits<int>::max());
        color.assign(n, boost::white_color);
        inHeap.assign(n, std::size_t(-1));
    }
    typedef boost::iterator_property_map<std::vector<Vertex>::iterator, boost::identity_property_map> PredMap;
    typedef boost::iterator_property_map<std::vector<int>::iterator, boost::identity_property_map> IntMap;
    typedef boost::iterator_property_map<std::vector<boost::default_color_type>::iterator,
                                         boost::identity_property_map>
        ColorMap;
    typedef boost::iterator_property_map<std::vector<std::size_t>::iterator, boost::identity_property_map> IndexMap;
    typedef boost::d_ary_heap_indirect<Vertex, 4, IndexMap, IntMap, std::less<int>> Queue;
    typedef boost::static_property_map<int, Edge> WeightMap;
    PredMap predMap(pred.begin());
    IntMap distMap(dist.begin()), costMap(cost.begin());
    ColorMap colorMap(color.begin());
    IndexMap indexMap(inHeap.begin());
    Grid g{&f};
    std::vector<Vertex> touched;
    Paths total;
    for (const auto& pr : f.pairs) {
        const Vertex s = Vertex(pr.first.y) * f.width + pr.first.x;
        const Vertex goal = Vertex(pr.second.y) * f.width + pr.second.x;
        touched.clear();
        touched.push_back(s);
        pred[s] = s;
        dist[s] = 0;
        Estimate h;
        h.w = f.width;
        h.gx = pr.second.x;
        h.gy = pr.second.y;
        h.chebyshev = chebyshev;
        cost[s] = h(s);
        Visitor vis;
        vis.goal = goal;
        vis.touched = &touched;
        Queue q(costMap, indexMap, std::less<int>());
        boost::detail::astar_bfs_visitor<Estimate, Visitor, Queue, PredMap, IntMap, IntMap, WeightMap, ColorMap,
                                         std::plus<int>, std::less<int>>
            bfs(h, vis, q, predMap, costMap, distMap, WeightMap(1), colorMap, std::plus<int>(), std::less<int>(), 0);
        try {
            boost::breadth_first_visit(g, s, q, bfs, colorMap);
        } catch (const Found&) {
            ++total.found;
            total.steps += dist[goal];
        }
        for (Vertex v : touched) {
            dist[v] = cost[v] = std::numeric_limits<int>::max();
            color[v] = boost::white_color;
            inHeap[v] = std::size_t(-1);
        }
    }
    return total;
}

Paths RunBrisk(Fixture& f, PathFinder<MapContainer>& finder) {
    Paths total;
    for (const auto& pr : f.pairs) {
        PathFinderStat stat;
        stat.SetHeroDefault();
        stat.maxNewNodes = 0xFFFFFFFFu;
        stat.maxPathLength = 60000;
        stat.partialPath = false;
        const std::vector<XPoint>* path = finder.FindPath(pr.first, pr.second, stat);
        if (path && path->back() == pr.second) {
            ++total.found;
            total.steps += long(path->size()) - 1;
        }
    }
    return total;
}

// One pair: boost first or the finder first, alternating (BenchPair.h), same pairs.
void BM_AStarVsBoost(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    PathFinder<MapContainer> finder;
    finder.Create(&f.map);
    Paths boost, brisk;
    RunPair(state, [&] { return boost = RunBoost(f, false); }, [&] { return brisk = RunBrisk(f, finder); });
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.pairs.size()));
    state.counters["paths_found"] = double(brisk.found);
    state.counters["path_steps"] = double(brisk.steps);
    state.counters["boost_path_steps"] = double(boost.steps);
    state.counters["shortest_steps"] = double(RunBoost(f, true).steps);
}

}  // namespace

BENCHMARK(BM_AStarVsBoost)->Unit(benchmark::kMillisecond)->Iterations(2)->Apply(PairSetup);
