/*
 * Exercises CCpoly, a curve of polynomial pieces whose coefficients are stored one piece after
 * another and joined at breakpoints. Most tests start from TwoPieces, edit a copy and compare it
 * with the untouched curve at matching parameters. Evaluation first finds the piece, then uses a
 * local parameter running from 0 to 1 inside it, so derivatives and coefficient scaling depend on
 * the piece's width. Other tests convert to a Bezier chain or NURBS and back, or load shortened
 * archives.
 */
#include "geometry/core/BoundingBox.h"
#include "geometry/core/CTransform.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"
#include "platform/CObjectArchive.h"
#include "tests/geometry/nurbs/NurbsTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace nurbstest;
using Poly = std::unique_ptr<CCpoly>;

// Builds a plain breakpoint list: each value appears once, with order 0 and one span fewer than
// values. The count has to be taken before the vector is moved away.
CKnots Breaks(std::vector<double> v)
{
    CKnots k;
    k.uniform = false;
    k.order = 0;
    k.count = int(v.size());
    k.spans = k.count - 1;
    k.values = std::move(v);
    return k;
}

// A quadratic and a cubic piece on breakpoints 0, 0.4, 1.
Poly TwoPieces()
{
    COrder o;
    o.orders = {2, 3};
    // Degrees 2 and 3 need 3 + 4 = 7 coefficients. The first piece ends at the sum of its three,
    // (2, 1, 0), which is the constant term of the second, so the curve has no gap at 0.4.
    return Poly(CCpoly::FromCoefficients({{0, 0, 0}, {1, 2, 0}, {1, -1, 0}, {2, 1, 0}, {1, 0, 1}, {0, 1, 0}, {0.5, 0, 0}},
                                         o, Breaks({0, 0.4, 1})));
}

}  // namespace

TEST(CCpolyBasis, BezierAndPowerFormsConvertBack)
{
    std::vector<CVertex> b{{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}};
    std::vector<CVertex> a = b;
    BezierToPower(3, a.data());
    ExpectNear(a[0], b[0], 1e-12);
    // The linear power coefficient is the Bezier curve's start derivative, degree times the first
    // control leg.
    ExpectNear(a[1], 3.0 * (b[1] - b[0]), 1e-12);
    PowerToBezier(3, a.data());
    for (int i = 0; i < 4; ++i)
        ExpectNear(a[std::size_t(i)], b[std::size_t(i)], 1e-12);
    std::vector<CVertex> line{{1, 1, 1}, {2, 0, 0}};
    PowerToBezier(1, line.data());
    // In power form the second entry is a direction, so the end point is the sum (1, 1, 1) + (2,
    // 0, 0).
    ExpectNear(line[1], CVertex(3, 1, 1), 1e-12);
}

TEST(CCpolyEval, StraightSegmentAndLocalDerivative)
{
    COrder o(1, 1);
    std::unique_ptr<CCseg> seg(CCseg::FromLine(CVertex(0, 0, 0), CVertex(3, 0, 0)));
    Poly p(CCpoly::FromBezierSegments(*seg));
    ASSERT_TRUE(p);
    ExpectNear(p->controlPoints.elements[0], CVertex(0, 0, 0), 1e-12);
    ExpectNear(p->controlPoints.elements[1], CVertex(3, 0, 0), 1e-12);
    ExpectNear(p->PointAt(0.5), CVertex(1.5, 0, 0), 1e-12);
    ExpectNear(p->GetBoundingBox().Max(), CVertex(0, 0, 0), 1e-12);

    Poly q(CCpoly::FromCoefficients({{0, 0, 0}, {2, 0, 0}}, o, Breaks({0, 4})));
    // The derivative is taken in the local parameter: 2 is the raw coefficient, where dividing by
    // the span width of 4 would give 0.5.
    ExpectNear(q->DerivativeAt(1.0), CVektor(2, 0, 0), 1e-12);
    EXPECT_EQ(TwoPieces()->GetKnotCount(), 3);
}

TEST(CCpolyEval, ChainAndNurbsFormsTraceTheCurve)
{
    Poly p = TwoPieces();
    ASSERT_TRUE(p->IsValid());
    std::unique_ptr<CCseg> chain(CCseg::FromCpoly(*p));
    ASSERT_TRUE(chain && chain->IsValid());
    ExpectSameShape(*p, *chain, 1e-12);
    std::unique_ptr<CGeo> nurbs(p->ToNurbs());
    ASSERT_TRUE(nurbs && nurbs->IsNurbsCurve());
    ExpectSameShape(*p, *nurbs, 1e-12);
    std::unique_ptr<CCpoly> back(CCpoly::FromBezierSegments(*chain));
    EXPECT_TRUE(back->IsEqual(*p, 1e-12));
    std::unique_ptr<CGeo> copy(p->Clone());
    ASSERT_TRUE(copy && copy->IsCpoly());
}

TEST(CCpolyEdit, EndPointsSplitPartReverse)
{
    Poly p = TwoPieces();
    const CVertex start = p->GetStartPoint();
    CCpoly moved(*p);
    moved.SetEndPoint(CVertex(9, 9, 9));
    ExpectNear(moved.PointAt(1.0), CVertex(9, 9, 9), 1e-12);
    ExpectNear(moved.GetStartPoint(), start, 1e-12);
    // Parameter 0.2 lies in the first piece, which moving the end of the last piece must leave
    // alone.
    ExpectNear(moved.PointAt(0.2), p->PointAt(0.2), 1e-12);

    CCpoly split(*p);
    // 0.7 falls inside piece 1, which covers 0.4 to 1. Both halves stay cubic, so the new piece 2
    // has degree 3.
    split.SplitAt(0.7, 1);
    EXPECT_EQ(split.segmentCount, 3);
    EXPECT_EQ(split.GetSegmentOrder(2), 3);
    ExpectSameShape(*p, split, 1e-12);

    CCpoly part(*p);
    // Trims the curve in place. The range 0.1 to 0.8 crosses the breakpoint 0.4, so parts of both
    // pieces remain.
    part.GetPart(0.1, 0.8);
    EXPECT_EQ(part.segmentCount, 2);
    ExpectNear(part.GetStartPoint(), p->PointAt(0.1), 1e-12);
    ExpectNear(part.GetEndPoint(), p->PointAt(0.8), 1e-12);
    ExpectTraces(*p, 0.1, 0.8, part, 1e-12);

    CCpoly rev(*p);
    rev.Reverse();
    ExpectTraces(*p, 1.0, 0.0, rev, 1e-12);
}

TEST(CCpolyEdit, ReduceLowersDegreesAndDropsPoints)
{
    COrder o;
    o.orders = {3, 2};
    Poly p(CCpoly::FromCoefficients({{0, 0, 0}, {1, 0, 0}, {1e-9, 0, 0}, {0, 1e-9, 0}, {1, 0, 0}, {1e-9, 0, 0}, {0, 0, 1e-10}},
                                    o, Breaks({0, 1, 2})));
    ASSERT_TRUE(p);
    // The factory has already reduced the curve, as no Reduce call is made here. The tiny terms
    // drop out, leaving the first piece linear from (0, 0, 0) to (1, 0, 0), while the second
    // shrinks to a single point and disappears.
    EXPECT_EQ(p->segmentCount, 1);
    EXPECT_EQ(p->GetSegmentOrder(0), 1);
    EXPECT_EQ(p->pointCount, 2);
    EXPECT_TRUE(p->IsValid());
}

TEST(CCpolyEdit, TransformAndArea)
{
    Poly p = TwoPieces();
    CTransform t;
    t.Translate(CVektor(1, 2, 3));
    CCpoly moved(*p);
    // A translation may move only each piece's constant term; added to the linear term as well,
    // the shift would grow along the piece.
    moved.Transform(t);
    for (double s : {0.0, 0.3, 0.9})
        ExpectNear(moved.PointAt(s), p->PointAt(s) + CVektor(1, 2, 3), 1e-12);

    // Area of y dx over the local parameters, against a fine sum.
    double sum = 0.0;
    const int N = 20000;
    // Each piece is summed separately so that no trapezoid spans the joint. By hand the pieces
    // give 1.5 and about 2.1333, together about 3.6333.
    for (int seg = 0; seg < 2; ++seg) {
        const double a = seg == 0 ? 0.0 : 0.4, b = seg == 0 ? 0.4 : 1.0;
        for (int i = 0; i < N; ++i) {
            const double t0 = a + (b - a) * i / N, t1 = a + (b - a) * (i + 1) / N;
            const CVertex p0 = p->PointAt(t0), p1 = p->PointAt(t1);
            sum += 0.5 * (p0.y + p1.y) * (p1.x - p0.x);
        }
    }
    EXPECT_NEAR(p->AreaIntegral(), sum, 1e-6);
    EXPECT_NEAR(p->AreaIntegral(0.0, 1.0), sum, 1e-6);
}

TEST(CCpolyValidity, EveryCoefficientIsRangeChecked)
{
    // Every coefficient enters its segment's polynomial: one that is not
    // finite (or beyond the coordinate range) in any place, not only the
    // segment's first point, makes the curve invalid.
    ASSERT_TRUE(TwoPieces()->IsValid());
    const std::size_t n = TwoPieces()->controlPoints.elements.size();
    for (std::size_t k = 0; k < n; ++k)
        for (const double bad : {std::nan(""), HUGE_VAL, 1e30}) {
            // A fresh curve for each case leaves exactly one bad coefficient. 1e30 is finite and
            // so tests the range limit, not just the finiteness check.
            Poly p = TwoPieces();
            p->controlPoints.elements[k].y = bad;
            EXPECT_FALSE(p->IsValid()) << "coefficient " << k << " = " << bad;
        }
}

TEST(CCpolyStorage, ArchiveAndHostileBytes)
{
    Poly p = TwoPieces();
    CObjectArchive out;
    p->Serialize(out);
    CCpoly back;
    CObjectArchive in(out.GetBuffer().data(), out.GetBuffer().size());
    back.Serialize(in);
    EXPECT_TRUE(back.IsEqual(*p, 0.0));
    const auto& bytes = out.GetBuffer();
    for (std::size_t cut = 0; cut < bytes.size(); cut += 5) {
        CCpoly broken;
        CObjectArchive part(bytes.data(), cut);
        // An exception is allowed but not required here. Whatever state the load leaves behind,
        // evaluating, reversing and reducing must still cope with it.
        try {
            broken.Serialize(part);
        } catch (const CObjectArchiveException&) {
        }
        (void)broken.PointAt(0.5);
        broken.Reverse();
        broken.Reduce();
    }
}

TEST(CCpolyEdit, ParameterScalingRoundTrip)
{
    // x(t) = 1 + 2 (t - 1) on [1, 3]: in the local parameter 1 + 4 u.
    COrder o(1, 1);
    Poly p(CCpoly::FromCoefficients({{1, 0, 0}, {2, 0, 0}}, o, Breaks({1, 3})));
    // The linear coefficient is multiplied by the span width, 2 * 2 = 4. PointAt expects this
    // local form: at t = 3 the local parameter is 1, giving 1 + 4 = 5.
    p->ScaleToLocalParameter();
    ExpectNear(p->controlPoints.elements[1], CVertex(4, 0, 0), 1e-12);
    ExpectNear(p->PointAt(3.0), CVertex(5, 0, 0), 1e-12);
    p->ScaleToGlobalParameter();
    ExpectNear(p->controlPoints.elements[1], CVertex(2, 0, 0), 1e-12);
}
