#pragma once
// Builders and comparisons shared by the NURBS surface tests.

#include "geometry/core/CKnots.h"
#include "geometry/core/CVertex.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace nurbssurftest {

// Explicit knot vector of the order from all its values.
inline CKnots Knots(int order, std::vector<double> values) { return CCnurb::FullKnotVector(order, std::move(values)); }

// Surface with P(i, j) = f(i, j) on the given knots; the net has
// spans + order - 1 lines in each direction. Weights g(i, j) when given.
inline CNurbsSurf MakeSurf(int ou, int ov, const CKnots& ku, const CKnots& kv,
                           const std::function<CVertex(int, int)>& f,
                           const std::function<double(int, int)>& g = nullptr)
{
    CNurbsSurf s;
    s.orderU = static_cast<std::uint16_t>(ou);
    s.orderV = static_cast<std::uint16_t>(ov);
    s.knotsU = ku;
    s.knotsV = kv;
    s.nu = ku.spans;
    s.nv = kv.spans;
    s.rational = static_cast<bool>(g);
    s.ResizeNet();
    for (int j = 0; j < s.GetNetRows(); ++j)
        for (int i = 0; i < s.GetNetColumns(); ++i) {
            s.controlPoints(i, j) = f(i, j);
            if (g) s.weights(i, j) = g(i, j);
        }
    if (g) s.UpdateRationalFlag();
    return s;
}

// A curved, non-symmetric net.
inline CVertex Wavy(int i, int j)
{
    return CVertex(i + 0.1 * j * j, j - 0.05 * i * j, 0.3 * ((i * 7 + j * 3) % 5) - 0.2 * i * j);
}

inline double VaryingWeight(int i, int j) { return 1.0 + 0.25 * ((i * 3 + j * 5) % 4); }

// Cubic x quadratic surface with non-uniform interior knots (3 x 3 spans).
inline CNurbsSurf CubicQuadratic(bool withWeights)
{
    const CKnots ku = Knots(4, {0, 0, 0, 0, 0.3, 1.1, 2, 2, 2, 2});
    const CKnots kv = Knots(3, {1, 1, 1, 1.5, 2.5, 4, 4, 4});
    return MakeSurf(4, 3, ku, kv, Wavy, withWeights ? std::function<double(int, int)>(VaryingWeight) : nullptr);
}

// Samples of the parameter rectangle, n x n points including the borders.
inline std::vector<CVertex> Samples(const CSurface& s, int n = 7)
{
    const BoundingRect r = s.GetParamRange();
    std::vector<CVertex> out;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            out.emplace_back(r.xmin + (r.xmax - r.xmin) * i / (n - 1), r.ymin + (r.ymax - r.ymin) * j / (n - 1), 0.0);
    return out;
}

} // namespace nurbssurftest
