#pragma once
// Small builders and shape comparisons shared by the NURBS curve tests.

#include "geometry/curves/CCnurb.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace nurbstest {

inline CMatrix2D<CVertex> Row(const std::vector<CVertex>& pts)
{
    CMatrix2D<CVertex> g(std::uint32_t(pts.size()), 1);
    g.elements = pts;
    return g;
}

inline CKnots Knots(int order, std::vector<double> values)
{
    CKnots k = CCnurb::FullKnotVector(order, std::move(values));
    k.DetectUniform();
    return k;
}

inline CMatrix2D<double> Weights(const std::vector<double>& w)
{
    CMatrix2D<double> m(std::uint32_t(w.size()), 1);
    m.elements = w;
    return m;
}

// b traces the points of a over [t0, t1] (b's range mapped onto it).
inline void ExpectTraces(const CGeo& a, double t0, double t1, const CGeo& b, double tol = 1e-9)
{
    const double s0 = b.GetStartParam(), s1 = b.GetEndParam();
    for (int i = 0; i <= 40; ++i) {
        const double f = i / 40.0;
        ExpectNear(a.PointAt(t0 + f * (t1 - t0)), b.PointAt(s0 + f * (s1 - s0)), tol);
    }
}

// Two curves trace the same points over their ranges.
inline void ExpectSameShape(const CGeo& a, const CGeo& b, double tol = 1e-9)
{
    ExpectTraces(a, a.GetStartParam(), a.GetEndParam(), b, tol);
}

// A rational cubic whose knots run on past both ends of its range [3, 5]
// (no end knot repeated, so its end control points lie off the curve), and
// clamped rational quadratics that end where it starts and start where it
// ends.
struct UnclampedChain {
    std::unique_ptr<CCnurb> before, open, after;
};

inline UnclampedChain MakeUnclampedChain()
{
    UnclampedChain c;
    c.open.reset(CCnurb::FromControlPoints(4, Row({{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {3, 3, 0}, {4, 1, 0}}),
                                           Weights({1, 2, 1, 1.5, 1}), Knots(4, {0, 1, 2, 3, 4, 5, 6, 7, 8})));
    const CVertex s = c.open->GetStartPoint(), e = c.open->GetEndPoint();
    c.before.reset(CCnurb::FromControlPoints(3, Row({{-2, 1, 0}, {-1, -1, 0}, s}), Weights({1, 3, 1}),
                                             Knots(3, {0, 0, 0, 1, 1, 1})));
    c.after.reset(CCnurb::FromControlPoints(3, Row({e, {6, 2, 0}, {7, 0, 0}}), Weights({2, 0.5, 1}),
                                            Knots(3, {0, 0, 0, 1, 1, 1})));
    return c;
}

// joined runs through a over a's range, then through b over the range that
// follows.
inline void ExpectJoinedAtTheirParameters(const CCnurb& joined, const CCnurb& a, const CCnurb& b, double tol = 1e-9)
{
    const double a0 = a.GetStartParam(), a1 = a.GetEndParam();
    const double b0 = b.GetStartParam(), b1 = b.GetEndParam();
    EXPECT_NEAR(joined.GetStartParam(), a0, 1e-12);
    EXPECT_NEAR(joined.GetEndParam(), a1 + b1 - b0, 1e-12);
    for (int i = 0; i <= 20; ++i) {
        const double f = i / 20.0;
        ExpectNear(joined.PointAt(a0 + f * (a1 - a0)), a.PointAt(a0 + f * (a1 - a0)), tol);
        ExpectNear(joined.PointAt(a1 + f * (b1 - b0)), b.PointAt(b0 + f * (b1 - b0)), tol);
    }
}

}  // namespace nurbstest
