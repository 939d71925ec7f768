// The mesh vertex weld against its definition, point by point in index
// order over a map of cells.

#include "geometry/mesh/MeshIndexMaps.h"
#include "tests/geometry/numerics/WeldTestPoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <tuple>

namespace {

// The weld as defined: cells twice the tolerance wide (never narrower than
// 2^-40 of the largest coordinate); in index order every finite point looks
// at its own cell and the neighbours beside its nearer halves (x, y, both,
// z, ...), each cell's representatives newest first, and joins the first
// one at distance 0 or closer than the tolerance, else it represents a
// group in its own cell.
std::vector<uint32_t> DefinedWeld(const std::vector<CVertex>& pts, double tolerance)
{
    const std::size_t n = pts.size();
    std::vector<uint32_t> map(n);
    for (std::size_t i = 0; i < n; ++i)
        map[i] = uint32_t(i);
    double extent = 0.0;
    for (const CVertex& p : pts)
        if (p.IsFinite())
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    const double tol = std::isfinite(tolerance) && tolerance > 0.0 ? tolerance : 0.0;
    double size = std::max(2.0 * tol, extent * 0x1p-40);
    if (!(size > 0.0))
        size = 1.0;
    const auto cellOf = [size](double v, int& towards) {
        const double scaled = v / size;
        const double cell = std::floor(scaled);
        towards = scaled - cell < 0.5 ? -1 : 1;
        return int64_t(cell);
    };
    std::map<std::tuple<int64_t, int64_t, int64_t>, std::vector<uint32_t>> reps;
    for (std::size_t i = 0; i < n; ++i) {
        const CVertex& p = pts[i];
        if (!p.IsFinite())
            continue;
        int tx, ty, tz;
        const int64_t x = cellOf(p.x, tx), y = cellOf(p.y, ty), z = cellOf(p.z, tz);
        bool found = false;
        for (int k = 0; k < 8 && !found; ++k) {
            const auto it = reps.find({x + (k & 1 ? tx : 0), y + (k & 2 ? ty : 0), z + (k & 4 ? tz : 0)});
            if (it == reps.end())
                continue;
            for (auto r = it->second.rbegin(); r != it->second.rend() && !found; ++r) {
                const double d2 = SquaredDistance(pts[*r], p);
                if (d2 == 0.0 || d2 < tol * tol) {
                    map[i] = *r;
                    found = true;
                }
            }
        }
        if (!found)
            reps[{x, y, z}].push_back(uint32_t(i));
    }
    return map;
}

} // namespace

// Points on and around a lattice an eighth of the cell wide: exact copies,
// points on cell borders and on the halves of cells, one ulp either side of
// them, pairs exactly the tolerance apart and many equal distances, in
// several places and scales; mixed with far-out clusters of the same kind in
// cells that touch no others, and with non-finite points.
TEST(VertexWelding, MatchesTheDefinitionPointByPoint)
{
    std::mt19937 rng(2026);
    const weldtest::SWeldCase cases[] = {{0.125, {0, 0, 0}, false},     {0.125, {-0.75, 3.5, -1}, false},
                                         {0.1, {0.05, -0.3, 0.2}, false}, {1e-3, {250, -250, 40}, false},
                                         {0.5, {1, 1, 1}, false},         {0.0, {0, 0, 0}, false},
                                         {1e-6, {3, 4, 5}, false},        {1e-9, {1e6, 1e6, 1e6}, true}};
    for (const weldtest::SWeldCase& c : cases) {
        const std::vector<CVertex> pts = weldtest::LatticePoints(rng, c, 3000, true);
        std::vector<uint32_t> map;
        const int merged = WeldPointsByCells(pts, c.tol, map);
        ASSERT_EQ(map, DefinedWeld(pts, c.tol)) << "tol " << c.tol;
        EXPECT_EQ(merged, weldtest::CountMoved(map)) << "tol " << c.tol;
    }
}
