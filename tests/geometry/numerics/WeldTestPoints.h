#pragma once
// Points for comparing a weld with its pairwise definition: points on and
// around a lattice a quarter tolerance wide, with exact copies, points one
// ulp off the lattice (cell borders and halves when the tolerance is a power
// of two), pairs exactly the tolerance apart and many equal distances, in
// several places and scales.

#include "geometry/core/CVertex.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace weldtest {

struct SWeldCase {
    double tol;
    CVertex offset;
    bool farCorners;  // cells too many to pack into one number
};

// With outliers the lattice is mixed with lone clusters far out (in cells
// that touch no others) and a few non-finite points.
inline std::vector<CVertex> LatticePoints(std::mt19937& rng, const SWeldCase& c, std::size_t count, bool outliers)
{
    const double step = c.tol > 0.0 ? c.tol / 4 : 0.03125;
    std::uniform_int_distribution<int> site(-12, 12);
    std::uniform_real_distribution<double> anywhere(-12 * step, 12 * step);
    std::uniform_real_distribution<double> jitter(-0.4 * step, 0.4 * step);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<CVertex> pts;
    while (pts.size() < count) {
        const CVertex lattice = c.offset + step * CVertex(site(rng), site(rng), site(rng));
        switch (rng() % (outliers ? 8 : 6)) {
        case 0:  // a copy of an earlier point
            pts.push_back(pts.empty() ? lattice : pts[rng() % pts.size()]);
            break;
        case 1: {  // one ulp off a lattice point
            CVertex p = lattice;
            const int axis = int(rng() % 3);
            p[axis] = std::nextafter(p[axis], rng() % 2 ? 1e300 : -1e300);
            pts.push_back(p);
            break;
        }
        case 2:
            pts.push_back(c.offset + CVertex(anywhere(rng), anywhere(rng), anywhere(rng)));
            break;
        case 3: {  // a lone cluster far out, inside one cell that touches no other
            if (!outliers) {
                pts.push_back(lattice);
                break;
            }
            const CVertex centre = 8 * step * CVertex(10 * site(rng) + 0.5, 10 * site(rng) + 0.5, 500.5);
            std::uniform_int_distribution<int> inside(-3, 3);
            for (int k = int(rng() % 6); k >= 0; --k) {
                CVertex p = centre + step * CVertex(inside(rng), inside(rng), inside(rng));
                if (k % 3 == 1)
                    p += CVertex(jitter(rng), jitter(rng), jitter(rng));
                pts.push_back(p);
                if (k % 3 == 2)
                    pts.push_back(p);
            }
            break;
        }
        case 4:
            if (outliers && rng() % 50 == 0) {
                pts.push_back(CVertex(nan, lattice.y, lattice.z));
                break;
            }
            [[fallthrough]];
        default:
            pts.push_back(lattice);
        }
    }
    if (c.farCorners)
        for (const double s : {-1e6, 1e6})
            pts.insert(pts.begin() + std::ptrdiff_t(rng() % pts.size()), CVertex(s, s, s));
    return pts;
}

// How many points the map sends to another point.
inline int CountMoved(const std::vector<uint32_t>& map)
{
    int moved = 0;
    for (std::size_t i = 0; i < map.size(); ++i)
        moved += map[i] != i;
    return moved;
}

} // namespace weldtest
