// Chain integrals and sampling on breakpoints other than 0, 1, ..., n: the
// bounds are curve parameters, mapped into each segment's local parameter,
// and a polynomial is continued beyond the chain's ends.

#include "geometry/core/CKnots.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using Chain = std::unique_ptr<CCseg>;

Chain MakeChain(const std::vector<CVertex>& pts, std::vector<std::uint8_t> orders, std::vector<double> breaks)
{
    COrder o;
    o.orders = std::move(orders);
    CKnots k;
    k.uniform = false;
    k.order = 0;
    k.count = int(breaks.size());
    k.spans = k.count - 1;
    k.values = std::move(breaks);
    Chain c(CCseg::CCsegFromKnots(pts, o, k));
    EXPECT_TRUE(c->IsValid());
    return c;
}

} // namespace

// Closed forms: a parabola arch y = 4u(1 - u), x = 2u on the span [0, 4],
// followed by the line (2, 0) -> (5, 3) on [4, 5].
TEST(CsegConformance, IntegralsByParameterOnWideSpans)
{
    const Chain c = MakeChain({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {5, 3, 0}}, {2, 1}, {0.0, 4.0, 5.0});
    struct Case {
        double a, b, area, volume;
    };
    // Arch: integral of 8u(1 - u) du and of 32 pi u^2 (1 - u)^2 du; line:
    // y = x - 2 over x in [2, 2 + 3s], area 9 s^2 / 2, volume 9 pi s^3.
    const Case cases[] = {
        {0.0, 4.0, 4.0 / 3.0, 16.0 * kPi / 15.0},
        {0.0, 2.0, 2.0 / 3.0, 8.0 * kPi / 15.0},
        {2.0, 4.0, 2.0 / 3.0, 8.0 * kPi / 15.0},
        {4.0, 5.0, 4.5, 9.0 * kPi},
        {4.0, 4.5, 4.5 * 0.25, 9.0 * kPi * 0.125},
        {2.0, 5.0, 2.0 / 3.0 + 4.5, 8.0 * kPi / 15.0 + 9.0 * kPi},
        // Beyond the end the line continues: x to 8, y to 6. The volume
        // must not fall back to the whole segment's value because the piece
        // starts at the segment's start.
        {4.0, 6.0, 18.0, 72.0 * kPi},
    };
    for (const Case& k : cases) {
        EXPECT_NEAR(c->AreaIntegral(k.a, k.b), k.area, 1e-12) << k.a << " " << k.b;
        EXPECT_NEAR(c->VolumeIntegral(k.a, k.b), k.volume, 1e-11) << k.a << " " << k.b;
        EXPECT_NEAR(c->VolumeIntegral(k.b, k.a), k.volume, 1e-11) << k.a << " " << k.b;
    }
    EXPECT_NEAR(c->AreaIntegral(), 4.0 / 3.0 + 4.5, 1e-12);
    EXPECT_NEAR(c->VolumeIntegral(), 16.0 * kPi / 15.0 + 9.0 * kPi, 1e-11);
    // The local pieces of one segment, in the segment's own parameter.
    EXPECT_NEAR(c->SegmentArea(0, 0.0, 0.5), 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(c->SegmentArea(0, 0.5, 0.0), -2.0 / 3.0, 1e-12);
    EXPECT_NEAR(c->SegmentVolumePart(0, 0.5, 1.0), 8.0 * kPi / 15.0, 1e-12);
}

// Before the start the first segment's polynomial continues as well: the
// line y = x + 1 from (0, 1) to (2, 3) on [0, 1], integrated over [-1, 2],
// covers x from -2 to 4.
TEST(CsegConformance, BoundsBeyondTheEnds)
{
    const Chain c = MakeChain({{0, 1, 0}, {2, 3, 0}}, {1}, {0.0, 1.0});
    EXPECT_NEAR(c->AreaIntegral(-1.0, 2.0), 12.0, 1e-12);
    EXPECT_NEAR(c->VolumeIntegral(-1.0, 2.0), 42.0 * kPi, 1e-11);
}

// Sampling counts pieces per span, whatever the span's width, and a span
// of zero width (a repeated breakpoint) adds no point.
TEST(CsegConformance, PolylineOnUnevenAndRepeatedBreakpoints)
{
    const Chain c = MakeChain({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}, {2, 2}, {0.0, 0.5, 3.0});
    const std::unique_ptr<CVertexArray> p(c->ToPolyline(3, 100.0, 1000.0));
    ASSERT_EQ(p->Points().size(), 1u + 3u + 3u);
    const double params[] = {0.0, 0.5 / 3, 1.0 / 3, 0.5, 0.5 + 2.5 / 3, 0.5 + 5.0 / 3, 3.0};
    for (std::size_t i = 0; i < p->Points().size(); ++i)
        EXPECT_LT(Distance(p->Points()[i], c->PointAt(params[i])), 1e-12) << i;

    // Three straight segments, the middle one on a span of zero width.
    const Chain r = MakeChain({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}, {1, 1, 1}, {0.0, 1.0, 1.0, 2.0});
    const std::unique_ptr<CVertexArray> q(r->ToPolyline(0, 0.01, 1000.0));
    ASSERT_EQ(q->Points().size(), 3u);
    EXPECT_LT(Distance(q->Points()[1], r->PointAt(1.0)), 1e-15);
    EXPECT_LT(Distance(q->Points()[2], CVertex(2, 1, 0)), 1e-15);
}

// At a joint between spans of different widths, each side's derivative
// carries its own span's width: the line (0,0) -> (2,0) on [0, 0.5]
// arrives with speed 4, the line (2,0) -> (2,3) on [0.5, 2] leaves with 2.
TEST(CsegConformance, SideDerivativesOnUnevenSpans)
{
    const Chain c = MakeChain({{0, 0, 0}, {2, 0, 0}, {2, 3, 0}}, {1, 1}, {0.0, 0.5, 2.0});
    const CVektor in = c->DerivativeAtSide(0.5, 0);
    const CVektor out = c->DerivativeAtSide(0.5, 1);
    EXPECT_NEAR(in.x, 4.0, 1e-12);
    EXPECT_NEAR(in.y, 0.0, 1e-12);
    EXPECT_NEAR(out.x, 0.0, 1e-12);
    EXPECT_NEAR(out.y, 2.0, 1e-12);
    const CVektor d = c->DerivativeAt(0.5);
    EXPECT_NEAR(d.y, 2.0, 1e-12);
}
