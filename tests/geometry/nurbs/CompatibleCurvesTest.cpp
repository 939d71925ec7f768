// Compatible curves: kind and order conversion, the breakpoint merge by list
// position and by distance, minimum pieces and segment degree equalisation.

#include "geometry/core/CEdge.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CompatibleCurves.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/SurfaceBuilders.h"

#include "NurbsTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {


CKnots Breakpoints(std::vector<double> values)
{
    CKnots k;
    k.uniform = false;
    k.order = 0;
    k.count = static_cast<std::int32_t>(values.size());
    k.spans = k.count - 1;
    k.values = std::move(values);
    return k;
}

// A chain of straight segments along y = height through the breakpoints:
// point i lies at x = length * b_i, so the parameter is the arc length share.
CCseg* Polyline(const std::vector<double>& breaks, double height = 0.0, double length = 1.0)
{
    std::vector<CVertex> pts;
    for (double b : breaks) pts.emplace_back(length * b, height, 0.0);
    return CCseg::CCsegFromKnots(pts, COrder(breaks.size() - 1, 1), Breakpoints(breaks));
}

// A curved chain of cubic segments with the given breakpoints, on a parabola
// so that every segment bends.
CCseg* Cubics(const std::vector<double>& breaks, double height = 0.0)
{
    std::vector<CVertex> pts;
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        // y = x^2 over [a, b]: the quadratic's middle point (a + b) / 2, a b
        // raised to the cubic form.
        const double a = breaks[i], b = breaks[i + 1];
        const CVertex p0(a, height + a * a, 0.0), q(0.5 * (a + b), height + a * b, 0.0), p2(b, height + b * b, 0.0);
        pts.push_back(p0);
        pts.push_back(LerpPoint(p0, q, 2.0 / 3.0));
        pts.push_back(LerpPoint(p2, q, 2.0 / 3.0));
    }
    pts.emplace_back(breaks.back(), height + breaks.back() * breaks.back(), 0.0);
    return CCseg::CCsegFromKnots(pts, COrder(breaks.size() - 1, 3), Breakpoints(breaks));
}

struct CurveList {
    std::vector<CGeo*> curves;
    ~CurveList()
    {
        for (CGeo* g : curves) delete g;
    }
    CSpline& At(std::size_t i) { return *static_cast<CSpline*>(curves.at(i)); }
};

void ExpectUniformRange(const CSpline& s, int segments)
{
    EXPECT_EQ(s.segmentCount, segments);
    EXPECT_TRUE(s.knots.uniform);
    EXPECT_DOUBLE_EQ(s.GetStartParam(), 0.0);
    EXPECT_DOUBLE_EQ(s.GetEndParam(), double(segments));
}

TEST(CompatibleCurves, ChainsAreSplitAtEachOthersBreakpoints)
{
    CurveList list;
    list.curves = {Cubics({0.0, 0.5, 1.0}), Cubics({0.0, 0.33, 0.66, 1.0}, 1.0)};
    const std::unique_ptr<CCseg> a(new CCseg(static_cast<CCseg&>(list.At(0))));
    const std::unique_ptr<CCseg> b(new CCseg(static_cast<CCseg&>(list.At(1))));
    MakeCurvesCompatible(list.curves);
    ExpectUniformRange(list.At(0), 4);
    ExpectUniformRange(list.At(1), 4);
    const double expected[] = {0.0, 0.33, 0.5, 0.66, 1.0};
    for (int k = 0; k <= 4; ++k) {
        ExpectNear(list.At(0).PointAt(k), a->PointAt(expected[k]), 1e-12);
        ExpectNear(list.At(1).PointAt(k), b->PointAt(expected[k]), 1e-12);
    }
    // The splits keep the shapes.
    for (int i = 0; i <= 20; ++i) {
        const double t = 4.0 * i / 20.0;
        const CVertex p = list.At(0).PointAt(t);
        EXPECT_NEAR(p.y, p.x * p.x, 1e-12);
    }
}

TEST(CompatibleCurves, CloseBreakpointsBecomeOne)
{
    CurveList list;
    list.curves = {Polyline({0.0, 0.5, 1.0}), Polyline({0.0, 0.5005, 0.8, 1.0}, 1.0)};
    MakeCurvesCompatible(list.curves);
    ExpectUniformRange(list.At(0), 3);
    ExpectUniformRange(list.At(1), 3);
    // The first chain keeps 0.5 and is split only at 0.8.
    ExpectNear(list.At(0).PointAt(1.0), CVertex(0.5, 0.0, 0.0), 1e-12);
    ExpectNear(list.At(0).PointAt(2.0), CVertex(0.8, 0.0, 0.0), 1e-12);
    ExpectNear(list.At(1).PointAt(1.0), CVertex(0.5005, 1.0, 0.0), 1e-12);
}

TEST(CompatibleCurves, EqualCountsAndRangesStayAsTheyAre)
{
    CurveList list;
    list.curves = {Polyline({0.0, 0.3, 1.0}), Polyline({0.0, 0.6, 1.0}, 1.0)};
    MakeCurvesCompatible(list.curves);
    EXPECT_EQ(list.At(0).segmentCount, 2);
    EXPECT_FALSE(list.At(0).knots.uniform);
    EXPECT_DOUBLE_EQ(list.At(0).BoundaryParam(1), 0.3);
    EXPECT_DOUBLE_EQ(list.At(1).BoundaryParam(1), 0.6);
}

TEST(CompatibleCurves, DifferingRangesAreMappedOntoTheUnitInterval)
{
    CurveList list;
    list.curves = {Polyline({0.0, 0.5, 1.0}), Polyline({0.0, 1.0, 2.0}, 1.0)};
    MakeCurvesCompatible(list.curves);
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(list.At(i).GetStartParam(), 0.0);
        EXPECT_DOUBLE_EQ(list.At(i).GetEndParam(), 1.0);
        EXPECT_DOUBLE_EQ(list.At(i).BoundaryParam(1), 0.5);
    }
}

TEST(CompatibleCurves, LinesBecomeChainsThatKeepTheirColour)
{
    CurveList list;
    auto* line = new CEdge(CVertex(0, 1, 0), CVertex(1, 1, 0));
    line->SetColor(0x123456u);
    list.curves = {Polyline({0.0, 0.5, 1.0}), line};
    MakeCurvesCompatible(list.curves);
    ASSERT_TRUE(list.curves[1]->IsCseg());
    EXPECT_EQ(list.curves[1]->GetColor(), 0x123456u);
    ExpectUniformRange(list.At(1), 2);
    ExpectNear(list.At(1).PointAt(1.0), CVertex(0.5, 1.0, 0.0), 1e-12);
}

TEST(CompatibleCurves, ALineNextToANurbsCurveBecomesANurbsCurveOfItsOrder)
{
    CurveList list;
    const std::unique_ptr<CCseg> chain(Cubics({0.0, 1.0}));
    list.curves = {CCnurb::FromCseg(*chain), new CEdge(CVertex(0, 2, 0), CVertex(1, 2, 0))};
    MakeCurvesCompatible(list.curves);
    ASSERT_TRUE(list.curves[1]->IsNurbsCurve());
    const auto& line = static_cast<const CCnurb&>(list.At(1));
    EXPECT_EQ(line.order, 4);
    ExpectNear(line.GetStartPoint(), CVertex(0, 2, 0), 1e-12);
    ExpectNear(line.GetEndPoint(), CVertex(1, 2, 0), 1e-12);
}

// Chains turned into NURBS curves hold their inner breakpoints as knots of
// full degree multiplicity; the merge must keep those curves' shapes and
// leave all of them with one knot vector.
TEST(CompatibleCurves, NurbsCurvesOfBezierPiecesKeepTheirShapes)
{
    CurveList list;
    const std::unique_ptr<CCseg> chain(Cubics({0.0, 0.4, 1.0}));
    list.curves = {new CCseg(*chain), new CEdge(CVertex(0, 2, 0), CVertex(1, 2, 0)),
                   CCnurb::FromTwoPoints(CVertex(0, 3, 0), CVertex(1, 3, 0))};
    MakeCurvesCompatible(list.curves);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(list.curves[std::size_t(i)]->IsNurbsCurve());
    EXPECT_TRUE(list.At(0).knots.IsEqual(list.At(1).knots));
    EXPECT_TRUE(list.At(0).knots.IsEqual(list.At(2).knots));
    EXPECT_DOUBLE_EQ(list.At(0).GetEndParam(), 2.0);
    ExpectNear(list.At(0).PointAt(1.0), chain->PointAt(0.4), 1e-12);
    for (int i = 0; i <= 20; ++i) {
        const double t = 2.0 * i / 20.0;
        const CVertex p = list.At(0).PointAt(t);
        EXPECT_NEAR(p.y, p.x * p.x, 1e-12);
        EXPECT_NEAR(list.At(1).PointAt(t).y, 2.0, 1e-12);
    }
    ExpectNear(list.At(1).PointAt(1.0), CVertex(0.4, 2.0, 0.0), 1e-12);
}

// NURBS curves become rows of one net under one knot vector. Curves of
// simple inner knots must come out with one knot vector and their shapes,
// whether their segment counts differ or only their knots do, and also when
// one's knots run on past its range.
TEST(CompatibleCurves, NurbsCurvesGetOneKnotVectorAndKeepTheirShapes)
{
    struct Case {
        std::vector<double> knotsB;
        std::vector<double> breaks;  // the merged breakpoints, in order
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0.6, 1, 1, 1, 1}, {0, 0.3, 0.6, 1}},
        {{0, 0, 0, 0, 0.5, 0.8, 1, 1, 1, 1}, {0, 0.3, 0.5, 0.8, 1}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 0.3, 0.5, 1}},  // range [3, 5], mapped onto [0, 1]
    };
    const std::unique_ptr<CCnurb> a(CCnurb::FromControlPoints(
        4, nurbstest::Row({{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {3, 1, 0}, {4, 0, 0}}),
        nurbstest::Knots(4, {0, 0, 0, 0, 0.3, 1, 1, 1, 1})));
    for (const Case& c : cases) {
        std::vector<CVertex> pb;
        std::vector<double> wb;
        for (std::size_t i = 0; i + 4 < c.knotsB.size(); ++i) {
            pb.emplace_back(double(i), 5.0 + (i % 2 ? 2.0 : 0.0), 0.0);
            wb.push_back(1.0 + double(i % 3));
        }
        const std::unique_ptr<CCnurb> b(CCnurb::FromControlPoints(4, nurbstest::Row(pb), nurbstest::Weights(wb),
                                                                  nurbstest::Knots(4, c.knotsB)));
        CurveList list;
        list.curves = {new CCnurb(*a), new CCnurb(*b)};
        MakeCurvesCompatible(list.curves);
        EXPECT_TRUE(list.At(0).knots.IsEqual(list.At(1).knots));
        const std::size_t pieces = c.breaks.size() - 1;
        EXPECT_DOUBLE_EQ(list.At(0).GetEndParam(), double(pieces));
        // Breakpoint j became the parameter j.
        auto original = [&](std::size_t j, double f) { return c.breaks[j] + f * (c.breaks[j + 1] - c.breaks[j]); };
        auto onB = [&](std::size_t j, double f) {
            return b->PointAt(b->GetStartParam() + original(j, f) * (b->GetEndParam() - b->GetStartParam()));
        };
        for (std::size_t j = 0; j < pieces; ++j)
            for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                ExpectNear(list.At(0).PointAt(double(j) + f), a->PointAt(original(j, f)), 1e-12);
                ExpectNear(list.At(1).PointAt(double(j) + f), onB(j, f), 1e-12);
            }
        // The ruled surface between them runs through the second curve.
        const std::unique_ptr<CSurface> ruled(MakeRuledSurf(a.get(), b.get(), "ruled"));
        ASSERT_TRUE(ruled);
        const double vEnd = ruled->GetParamRange().ymax;
        for (std::size_t j = 0; j < pieces; ++j)
            for (double f : {0.25, 0.5, 0.75})
                ExpectNear(ruled->PointAt(double(j) + f, vEnd), onB(j, f), 1e-12);
    }
}

// Curves over one range other than [0, 1]: the merge works in that range.
TEST(CompatibleCurves, MergeUsesTheCommonRange)
{
    const std::unique_ptr<CCseg> a(Polyline({0.0, 5.0, 10.0}));
    const std::unique_ptr<CCseg> b(Polyline({0.0, 2.0, 7.0, 10.0}, 1.0));
    std::vector<CSpline*> list{a.get(), b.get()};
    MergeCurveBreakpoints(list, 0.001);
    ExpectUniformRange(*a, 4);
    ExpectUniformRange(*b, 4);
    const double expected[] = {0.0, 2.0, 5.0, 7.0, 10.0};
    for (int k = 0; k <= 4; ++k) ExpectNear(a->PointAt(k), CVertex(expected[k], 0, 0), 1e-12);
}

TEST(CompatibleCurves, FewerThanTwoCurvesAreLeftAlone)
{
    const std::unique_ptr<CCseg> a(Polyline({0.0, 0.3, 1.0}));
    std::vector<CSpline*> one{a.get()};
    MergeCurveBreakpoints(one, 0.001);
    NormalizeCurveKnots(one, 0.25, 0);
    EqualizeSegmentOrders(one);
    EXPECT_DOUBLE_EQ(a->BoundaryParam(1), 0.3);
    std::vector<CSpline*> withNull{nullptr, a.get()};
    MergeCurveBreakpoints(withNull, 0.001);
    EXPECT_EQ(a->segmentCount, 2);
}

TEST(NormalizeCurveKnots, NearBreakpointsMergeAndTheOthersSplit)
{
    // Contours of length 10, one unit apart, with their inner breakpoints at
    // 0.3, 0.32 and 0.7 of their length.
    const std::unique_ptr<CCseg> a(Polyline({0.0, 0.3, 1.0}, 0.0, 10.0));
    const std::unique_ptr<CCseg> b(Polyline({0.0, 0.32, 1.0}, 1.0, 10.0));
    const std::unique_ptr<CCseg> c(Polyline({0.0, 0.7, 1.0}, 2.0, 10.0));
    for (CCseg* s : {a.get(), b.get(), c.get()}) s->knots = CKnots(Breakpoints({0.0, 1.0, 3.0}));
    std::vector<CSpline*> list{a.get(), b.get(), c.get()};
    NormalizeCurveKnots(list, 0.25, 0);
    for (CCseg* s : {a.get(), b.get(), c.get()}) ExpectUniformRange(*s, 3);
    ExpectNear(a->PointAt(1.0), CVertex(3.0, 0, 0), 1e-9);
    ExpectNear(a->PointAt(2.0), CVertex(7.0, 0, 0), 1e-9);
    ExpectNear(b->PointAt(1.0), CVertex(3.2, 1, 0), 1e-9);
    ExpectNear(b->PointAt(2.0), CVertex(7.0, 1, 0), 1e-9);
    ExpectNear(c->PointAt(1.0), CVertex(3.2, 2, 0), 1e-9);
    ExpectNear(c->PointAt(2.0), CVertex(7.0, 2, 0), 1e-9);
}

TEST(NormalizeCurveKnots, TailSegmentsLieBeyondOne)
{
    const std::unique_ptr<CCseg> a(Polyline({0.0, 0.5, 0.8, 1.0}, 0.0, 10.0));
    const std::unique_ptr<CCseg> b(Polyline({0.0, 0.5, 0.8, 1.0}, 1.0, 10.0));
    std::vector<CSpline*> list{a.get(), b.get()};
    NormalizeCurveKnots(list, 0.25, 1);
    // Boundary 2 (x = 8) sits at 1 before the knots become uniform; nothing
    // is split.
    ExpectUniformRange(*a, 3);
    ExpectNear(a->PointAt(2.0), CVertex(8.0, 0, 0), 1e-9);
}

TEST(MergeCurveBreakpointsByDistance, NoNewPieceIsShorterThanATenth)
{
    // Unit-length contours: a's breakpoint at 0.5, b's at 0.95. a would get
    // a piece 0.95 .. 1 of chord 0.05; the split moves to 0.9.
    const std::unique_ptr<CCseg> a(Polyline({0.0, 0.5, 1.0}));
    const std::unique_ptr<CCseg> b(Polyline({0.0, 0.95, 1.0}, 1.0));
    std::vector<CSpline*> list{a.get(), b.get()};
    MergeCurveBreakpointsByDistance(list, 0.25, 0);
    ExpectUniformRange(*a, 3);
    ExpectUniformRange(*b, 3);
    ExpectNear(a->PointAt(1.0), CVertex(0.5, 0, 0), 1e-9);
    EXPECT_NEAR(a->PointAt(2.0).x, 0.9, 1e-5);
    ExpectNear(b->PointAt(1.0), CVertex(0.5, 1, 0), 1e-9);
    ExpectNear(b->PointAt(2.0), CVertex(0.95, 1, 0), 1e-9);
}

TEST(MergeCurveBreakpointsByDistance, MissingBreakpointsFollowTheDistance)
{
    // Three contours at heights 0, 1 and 3; the middle one has no breakpoint
    // near the merged column of the outer two (0.4 and 0.5): it is split at
    // 0.4 + (1 / 3) 0.1.
    const std::unique_ptr<CCseg> a(Polyline({0.0, 0.4, 1.0}, 0.0, 10.0));
    const std::unique_ptr<CCseg> b(Polyline({0.0, 1.0}, 1.0, 10.0));
    const std::unique_ptr<CCseg> c(Polyline({0.0, 0.5, 1.0}, 3.0, 10.0));
    std::vector<CSpline*> list{a.get(), b.get(), c.get()};
    MergeCurveBreakpointsByDistance(list, 0.25, 0);
    for (CCseg* s : {a.get(), b.get(), c.get()}) ExpectUniformRange(*s, 2);
    EXPECT_NEAR(b->PointAt(1.0).x, 10.0 * (0.4 + 0.1 / 3.0), 1e-9);
    ExpectNear(c->PointAt(1.0), CVertex(5.0, 3, 0), 1e-9);
}

TEST(EqualizeSegmentOrders, RaisesEverySegmentToTheHighestDegreeThere)
{
    std::vector<CVertex> p1{{0, 0, 0}, {1, 0, 0}, {1.5, 1, 0}, {2.5, 1, 0}, {3, 0, 0}};
    COrder o1;
    o1.orders = {1, 3};
    const std::unique_ptr<CCseg> a(CCseg::FromPointsAndOrders(p1, o1));
    std::vector<CVertex> p2{{0, 1, 0}, {0.5, 2, 0}, {1, 1, 0}, {2, 2, 0}, {3, 1, 0}};
    const std::unique_ptr<CCseg> b(CCseg::FromPointsAndOrders(p2, COrder(2, 2)));
    const CCseg a0(*a), b0(*b);
    std::vector<CSpline*> list{a.get(), b.get()};
    EqualizeSegmentOrders(list);
    for (CCseg* s : {a.get(), b.get()}) {
        EXPECT_EQ(s->GetSegmentOrder(0), 2);
        EXPECT_EQ(s->GetSegmentOrder(1), 3);
    }
    nurbstest::ExpectSameShape(a0, *a, 1e-12);
    nurbstest::ExpectSameShape(b0, *b, 1e-12);
}

}  // namespace
