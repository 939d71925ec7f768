#pragma once
// Small builders and shape comparisons shared by the NURBS curve tests.

#include "geometry/curves/CCnurb.h"

#include <gtest/gtest.h>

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

inline void ExpectNear(const CVertex& a, const CVertex& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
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

}  // namespace nurbstest
