// Welding of mesh vertices on the shared point grid.
//
// The weld is sequential by definition: points come up in index order, and
// each joins the first representative found in the cells its tolerance ball
// reaches (its own cell first, the newest representative of a cell first)
// or becomes one itself. A point can only be reached from its own cell and
// the touching ones, so a cell whose touching cells hold no points - nearly
// every cell of a mesh welded at a fine tolerance - is welded on its own,
// in the grid's order and with no lookups. Only the points of cells that
// touch others go through the index order, finding their neighbour cells
// by links built from the grid's walk.

#include "geometry/mesh/MeshIndexMaps.h"

#include "geometry/core/PointCellGrid.h"
#include "geometry/core/RadixSortInPlace.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr int32_t kNone = -1;

// The neighbour on one axis (-1 or +1) that a ball of half the cell width
// may reach: the one beside the half of the cell the value lies in.
int Towards(double value, double size)
{
    const double scaled = value / size;
    return scaled - std::floor(scaled) < 0.5 ? -1 : 1;
}

// A touching cell's offset (each step -1, 0 or 1) as a number 0 .. 26; the
// offset back is 26 minus it.
int OffsetCode(int64_t dx, int64_t dy, int64_t dz)
{
    return int(dx + 1 + 3 * (dy + 1) + 9 * (dz + 1));
}

bool Joins(const CVertex& representative, const CVertex& p, double tol2)
{
    const double d2 = SquaredDistance(representative, p);
    return d2 == 0.0 || d2 < tol2;
}

// The newest of the representatives (indices, oldest first) that p joins.
int32_t FindAmong(const std::vector<uint32_t>& reps, const CVertex* pts, const CVertex& p, double tol2)
{
    for (std::size_t r = reps.size(); r-- > 0;)
        if (Joins(pts[reps[r]], p, tol2))
            return int32_t(reps[r]);
    return kNone;
}

// The cells that touch another cell holding points, numbered in the grid's
// order, with their neighbours by offset.
class LinkedCells {
public:
    struct Range {
        uint32_t begin, end;  // grid positions
    };
    struct Link {
        uint32_t home, other;  // first grid positions of the two cells
        int code;              // offset from home to other
    };

    // Cells come in the grid's order.
    void Add(const Range& cell) { m_cells.push_back(cell); }
    std::size_t Count() const { return m_cells.size(); }
    const Range& CellRange(uint32_t id) const { return m_cells[id]; }

    // Turns the links between first positions into neighbour lists by id.
    void Connect(const std::vector<Link>& links);

    // The neighbour at an offset code, or kNone when that cell is empty.
    int32_t Neighbour(uint32_t id, int code) const
    {
        const uint32_t mask = m_mask[id];
        if (!(mask >> code & 1u))
            return kNone;
        return int32_t(m_neighbours[m_first[id] + uint32_t(std::popcount(mask & ((1u << code) - 1u)))]);
    }

private:
    uint32_t IdAt(uint32_t begin) const
    {
        return uint32_t(std::lower_bound(m_cells.begin(), m_cells.end(), begin,
                                         [](const Range& c, uint32_t b) { return c.begin < b; }) -
                        m_cells.begin());
    }

    std::vector<Range> m_cells;
    std::vector<uint32_t> m_mask;        // a bit per offset code with a neighbour
    std::vector<uint32_t> m_first;       // the cell's first entry in m_neighbours
    std::vector<uint32_t> m_neighbours;  // ids, by cell and then offset code
};

void LinkedCells::Connect(const std::vector<Link>& links)
{
    const std::size_t cells = m_cells.size();
    struct Entry {
        uint32_t id;
        int code;
    };
    std::vector<uint32_t> count(cells + 1, 0);
    for (const Link& l : links) {
        ++count[IdAt(l.home) + 1];
        ++count[IdAt(l.other) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c)
        count[c + 1] += count[c];
    std::vector<Entry> entries(2 * links.size());
    std::vector<uint32_t> next(count.begin(), count.end() - 1);
    for (const Link& l : links) {
        const uint32_t a = IdAt(l.home), b = IdAt(l.other);
        entries[next[a]++] = Entry{b, l.code};
        entries[next[b]++] = Entry{a, 26 - l.code};
    }
    m_mask.assign(cells, 0);
    m_first.resize(cells);
    m_neighbours.clear();
    m_neighbours.reserve(entries.size());
    for (std::size_t c = 0; c < cells; ++c) {
        const auto first = entries.begin() + count[c], last = entries.begin() + count[c + 1];
        std::sort(first, last, [](const Entry& l, const Entry& r) { return l.code < r.code; });
        m_first[c] = uint32_t(m_neighbours.size());
        for (auto e = first; e != last; ++e)
            if (!(m_mask[c] >> e->code & 1u)) {
                m_mask[c] |= 1u << e->code;
                m_neighbours.push_back(e->id);
            }
    }
}

class VertexWeld {
public:
    VertexWeld(const CVertex* pts, double tol2, uint32_t* map) : m_pts(pts), m_tol2(tol2), m_map(map) {}

    int Run(const PointCellGrid& grid)
    {
        SplitCells(grid);
        if (m_linked.Count() > 0)
            WeldLinkedInIndexOrder(grid);
        return m_merged;
    }

private:
    // Welds the cells without neighbours at once and keeps the others, with
    // the links between them, for the index-order pass.
    void SplitCells(const PointCellGrid& grid)
    {
        std::vector<bool> touched(grid.PointCount(), false);
        std::vector<LinkedCells::Link> links;
        LinkedCells::Range pending{0, 0};
        bool pendingLinked = false;
        const auto settle = [&] {
            if (pending.end == pending.begin)
                return;
            if (pendingLinked || touched[pending.begin])
                m_linked.Add(pending);
            else
                WeldAlone(grid, pending);
        };
        grid.ForTouchingCells([&](std::size_t b, std::size_t e, std::size_t rb, std::size_t re, bool same) {
            if (same) {
                settle();
                pending = LinkedCells::Range{uint32_t(b), uint32_t(e)};
                pendingLinked = false;
                return;
            }
            const PointCellGrid::Cell home = grid.CellAt(b);
            for (std::size_t k = rb; k < re;) {
                const std::size_t first = k;
                const PointCellGrid::Cell c = grid.CellAt(k);
                while (k < re && grid.CellAt(k) == c)
                    ++k;
                links.push_back({uint32_t(b), uint32_t(first), OffsetCode(c.x - home.x, c.y - home.y, c.z - home.z)});
                touched[first] = true;
                pendingLinked = true;
            }
        });
        settle();
        if (m_linked.Count() > 0)
            m_linked.Connect(links);
    }

    // A cell on its own: its points come in index order, and only its own
    // representatives can be reached.
    void WeldAlone(const PointCellGrid& grid, const LinkedCells::Range& cell)
    {
        // The list is read in cell order, which jumps: asking for the points
        // a little ahead keeps several reads in flight.
        constexpr std::size_t kAhead = 16;
        const std::size_t ahead = std::min<std::size_t>(cell.end + kAhead, grid.PointCount());
        for (std::size_t k = cell.begin + kAhead; k < ahead; ++k)
            __builtin_prefetch(&m_pts[grid.Index(k)]);
        m_reps.clear();
        for (std::size_t k = cell.begin; k < cell.end; ++k) {
            const uint32_t i = grid.Index(k);
            const int32_t found = FindAmong(m_reps, m_pts, m_pts[i], m_tol2);
            if (found == kNone)
                m_reps.push_back(i);
            else
                Join(i, uint32_t(found));
        }
    }

    // The points of touching cells, in index order; each looks in its own
    // cell and in the seven its tolerance ball may reach, in a fixed order.
    void WeldLinkedInIndexOrder(const PointCellGrid& grid)
    {
        std::vector<uint64_t> order;  // index above cell id
        for (uint32_t id = 0; id < m_linked.Count(); ++id) {
            const LinkedCells::Range& r = m_linked.CellRange(id);
            for (uint32_t k = r.begin; k < r.end; ++k)
                order.push_back(uint64_t(grid.Index(k)) << 32 | id);
        }
        const auto value = [](uint64_t v) { return v; };
        const auto less = [](uint64_t l, uint64_t r) { return l < r; };
        kest::RadixSortInPlace(order.data(), order.size(), kest::RadixTopShift(64), value, less,
                               [](uint64_t*, std::size_t) {});

        const double size = grid.CellSize();
        std::vector<int32_t> head(m_linked.Count(), kNone);  // newest representative per cell
        std::vector<int32_t> next(order.size(), kNone);      // the one added before it
        const auto indexAt = [&order](int32_t s) { return uint32_t(order[std::size_t(s)] >> 32); };
        for (std::size_t s = 0; s < order.size(); ++s) {
            const uint32_t i = uint32_t(order[s] >> 32), home = uint32_t(order[s]);
            const CVertex& p = m_pts[i];
            const int tx = Towards(p.x, size), ty = Towards(p.y, size), tz = Towards(p.z, size);
            int32_t found = kNone;
            for (int k = 0; k < 8 && found == kNone; ++k) {
                const int32_t cell =
                    k == 0 ? int32_t(home)
                           : m_linked.Neighbour(home, OffsetCode(k & 1 ? tx : 0, k & 2 ? ty : 0, k & 4 ? tz : 0));
                if (cell == kNone)
                    continue;
                for (int32_t r = head[std::size_t(cell)]; r != kNone; r = next[std::size_t(r)])
                    if (Joins(m_pts[indexAt(r)], p, m_tol2)) {
                        found = int32_t(indexAt(r));
                        break;
                    }
            }
            if (found != kNone) {
                Join(i, uint32_t(found));
                continue;
            }
            next[s] = head[home];
            head[home] = int32_t(s);
        }
    }

    void Join(uint32_t i, uint32_t representative)
    {
        m_map[i] = representative;
        ++m_merged;
    }

    const CVertex* m_pts;
    double m_tol2;
    uint32_t* m_map;
    int m_merged = 0;
    LinkedCells m_linked;
    std::vector<uint32_t> m_reps;
};

} // namespace

int WeldPointsByCells(const std::vector<CVertex>& points, double tolerance, std::vector<std::uint32_t>& map)
{
    const std::size_t n = points.size();
    map.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        map[i] = static_cast<std::uint32_t>(i);
    if (n == 0)
        return 0;
    // Cells twice the tolerance wide: a ball of radius tol meets at most two
    // cells per axis, its own and the one beside the nearer half.
    const double tol = std::isfinite(tolerance) && tolerance > 0.0 ? tolerance : 0.0;
    const PointCellGrid grid(points.data(), n, 2.0 * tol);
    if (grid.PointCount() == 0)
        return 0;
    return VertexWeld(points.data(), tol * tol, map.data()).Run(grid);
}
