/*
 * Checks the operations that split, trim, re-seam and extend a Bezier surface in place, and those
 * that put a transition strip into it. Most tests keep a copy of the surface, change the original,
 * and then compare the span boundaries and sampled points with the copy. The samples use the same
 * u and v on both surfaces, so a cut has to keep the parameters as well as the shape. The surfaces
 * from Bicubic(n, m) start with whole-numbered boundaries, 0 to n in u and 0 to m in v.
 */
#include "BezSurfTestUtil.h"

#include "geometry/core/CKnots.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/core/Line3D.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace bezsurf_test;

namespace {

// Returns spans + 1 numbers because both outer ends are included: 3 spans give 4 boundaries.
std::vector<double> Boundaries(const CKnots& k, int spans)
{
    std::vector<double> b;
    for (int i = 0; i <= spans; ++i)
        b.push_back(k.GetBoundary(i));
    return b;
}

// Compares a 9 x 5 grid that includes the ends of both ranges. For u from 0 to 3 the step is
// 0.375, so i = 4 lands exactly on the split at 1.5.
void ExpectSameShape(const CBezSurf& a, const CBezSurf& b, double u0, double u1, double v0, double v1)
{
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 4; ++j) {
            const double u = u0 + (u1 - u0) * i / 8.0, v = v0 + (v1 - v0) * j / 4.0;
            ExpectNear(a.PointAt(u, v), b.PointAt(u, v), 1e-10);
        }
}

// A closed ring of 4 bicubic patch columns around the z axis.
std::unique_ptr<CBezSurf> Ring()
{
    // Four cubic patches that share their border columns need 4 * 3 + 1 = 13 columns.
    CMatrix2D<CVertex> net(13, 4);
    for (std::uint32_t r = 0; r < 4; ++r)
        for (std::uint32_t c = 0; c < 13; ++c) {
            // c % 12 gives column 12 the same angle as column 0, so both columns are equal to the
            // last bit and the surface counts as closed in u.
            const double a = 2.0 * 3.141592653589793 * (c % 12) / 12.0;
            net(c, r) = CVertex(std::cos(a), std::sin(a), r);
        }
    COrder ou, ov;
    ou.orders.assign(4, 3);
    ov.orders.assign(1, 3);
    return std::make_unique<CBezSurf>(net, ou, ov, nullptr, "ring");
}

// One section of a transition: lineStart and lineEnd are its two ends in (u, v), and param is a
// point on it.
struct STrim {
    CVertex param, lineStart, lineEnd;
};

}  // namespace

TEST(BezSurfCut, SplitKeepsShapeAndParameters)
{
    auto s = Bicubic(3, 2);
    const CBezSurf before(*s);
    s->SplitAtU(1.5);
    EXPECT_EQ(s->nu, 4);
    EXPECT_EQ(s->patchNet.GetColumns(), 4u);
    EXPECT_EQ(Boundaries(s->knotsU, 4), (std::vector<double>{0, 1, 1.5, 2, 3}));
    ExpectSameShape(*s, before, 0, 3, 0, 2);
    EXPECT_TRUE(s->CheckPatchMatch());

    // 2.0 is already a boundary after the first split, so a second split there must leave the
    // patches exactly as they are.
    const CBezSurf split(*s);
    s->SplitAtU(2.0);
    EXPECT_EQ(s->patchNet.elements, split.patchNet.elements);

    s->SplitAtV(0.25);
    EXPECT_EQ(s->nv, 3);
    EXPECT_EQ(Boundaries(s->knotsV, 3), (std::vector<double>{0, 0.25, 1, 2}));
    ExpectSameShape(*s, before, 0, 3, 0, 2);
}

TEST(BezSurfCut, TrimToParamRange)
{
    auto s = Bicubic(3, 1);
    const CBezSurf before(*s);
    // A cache is put in place so that the check below can tell that trimming drops it.
    s->cutLineCache = std::make_unique<SectionLineCache>();
    s->TrimToParamRange(2.5, 1, 0.5, 0);  // pairs in either order
    EXPECT_EQ(s->nu, 3);
    EXPECT_EQ(s->nv, 1);
    EXPECT_EQ(s->patchNet.GetColumns(), 3u);
    // The cut ends keep their old parameters. 0.5 to 2.5 touches three spans, [0.5, 1], [1, 2] and
    // [2, 2.5], so nu stays 3 although the range is shorter.
    EXPECT_EQ(Boundaries(s->knotsU, 3), (std::vector<double>{0.5, 1, 2, 2.5}));
    EXPECT_EQ(s->cutLineCache, nullptr);
    ExpectSameShape(*s, before, 0.5, 2.5, 0, 1);

    auto t = Bicubic(3, 2);
    const CBezSurf t0(*t);
    t->TrimToParamRangeToEnd(1.0, 1.0);
    EXPECT_EQ(t->nu, 2);
    EXPECT_EQ(t->nv, 1);
    ExpectSameShape(*t, t0, 1, 3, 1, 2);
    // After the first trim the surface covers u from 1 to 3 and v from 1 to 2. This cuts u at 2
    // and leaves one span; v already ends at 2.
    t->TrimToParamRangeFromStart(2.0, 2.0);
    EXPECT_EQ(t->nu, 1);
    EXPECT_EQ(Boundaries(t->knotsU, 1), (std::vector<double>{1, 2}));

    // The full range and an empty one change nothing.
    auto f = Bicubic(2, 2);
    const CBezSurf f0(*f);
    f->TrimToParamRange(0, 0, 2, 2);
    f->TrimToParamRange(1, 0, 1, 2);
    EXPECT_EQ(f->patchNet.elements, f0.patchNet.elements);
}

TEST(BezSurfCut, ShrinkToTrim)
{
    auto s = Bicubic(3, 2);
    const CBezSurf before(*s);
    // Without trim loops there is nothing to shrink to, and the same holds after ResetTrim.
    s->ShrinkToTrim();
    EXPECT_EQ(s->nu, 3);
    s->ResetTrim();
    s->ShrinkToTrim();
    EXPECT_EQ(s->nu, 3);

    // A closed rectangle in parameter space. Its u range 1.2 to 1.8 lies inside one span, while
    // its v range 0.5 to 1.5 crosses the boundary at 1 and so keeps two spans.
    CVertexMatrix loops;
    loops.Add(CVertexArray{CVertex(1.2, 0.5, 0), CVertex(1.8, 0.5, 0), CVertex(1.8, 1.5, 0), CVertex(1.2, 1.5, 0),
                           CVertex(1.2, 0.5, 0)});
    s->SetTrimLoops(&loops);
    s->ShrinkToTrim();
    EXPECT_EQ(Boundaries(s->knotsU, s->nu), (std::vector<double>{1.2, 1.8}));
    EXPECT_EQ(Boundaries(s->knotsV, s->nv), (std::vector<double>{0.5, 1, 1.5}));
    ExpectSameShape(*s, before, 1.2, 1.8, 0.5, 1.5);
}

TEST(BezSurfCut, MoveSeamOfAClosedSurface)
{
    auto s = Ring();
    ASSERT_EQ(s->closedU, 1);
    const CBezSurf before(*s);
    // The two loop points lie on either side of the new seam at u = 2, so one is behind it and the
    // other in front.
    s->trimLoops = std::make_unique<CVertexMatrix>();
    s->trimLoops->Add(CVertexArray{CVertex(3.0, 0.5, 0), CVertex(0.5, 0.5, 0)});
    s->MoveSeamU(2.0);
    EXPECT_EQ(s->nu, 4);
    EXPECT_EQ(s->Patch(0, 0), before.Patch(2, 0));
    EXPECT_EQ(s->Patch(2, 0), before.Patch(0, 0));
    // A loop point keeps its surface point under the new parameters.
    const CVertex uv = (*s->trimLoops)[0][0];
    ExpectNear(s->PointAt(uv.x, uv.y), before.PointAt(3.0, 0.5), 1e-12);
    const CVertex uv1 = (*s->trimLoops)[0][1];
    ExpectNear(s->PointAt(uv1.x, uv1.y), before.PointAt(0.5, 0.5), 1e-12);

    // An open surface and a parameter at the range end change nothing.
    auto open = Bicubic(3, 1);
    const CBezSurf open0(*open);
    open->MoveSeamU(1.0);
    s->MoveSeamU(s->SpanBoundaryU(0));
    EXPECT_EQ(open->patchNet.elements, open0.patchNet.elements);
}

TEST(BezSurfCut, BorderOntoPlaneAndStripOutToIt)
{
    auto s = Bicubic(2, 1);
    const CPlane plane(CVertex(8, 0, 0), kAxisX);
    // The strip becomes a new last span of parameter width 1, however far away the plane is. It is
    // linear in u, and its first column has to equal the old border exactly.
    s->ExtendSideToPlane(plane, kAxisX, kPatchSideUMax);
    EXPECT_EQ(s->nu, 3);
    EXPECT_EQ(Boundaries(s->knotsU, 3), (std::vector<double>{0, 1, 2, 3}));
    const CPatch& strip = s->Patch(2, 0);
    EXPECT_EQ(strip.GetColumns(), 2u);
    for (std::uint32_t r = 0; r < 4; ++r) {
        EXPECT_EQ(strip.Point(0, r), s->Patch(1, 0).Point(3, r));
        EXPECT_NEAR(strip.Point(1, r).x, 8.0, 1e-12);
    }
    EXPECT_TRUE(s->CheckPatchMatch());

    auto b = Bicubic(2, 2);
    const CPlane low(CVertex(0, 0.5, 0), kAxisY);
    b->ProjectBorderToPlane(low, kPatchSideVMin);
    for (int i = 0; i < 2; ++i)
        for (std::uint32_t c = 0; c < 4; ++c)
            EXPECT_NEAR(b->Patch(i, 0).Point(c, 0).y, 0.5, 1e-9);

    auto v = Bicubic(1, 1);
    v->ExtendSideToPlane(CPlane(CVertex(0, -2, 0), kAxisY), kAxisY, kPatchSideVMin);
    EXPECT_EQ(v->nv, 2);
    // At the lower side the new span goes in front: v now starts at -1, and the old patch moves
    // from row 0 to row 1 but keeps its range 0 to 1.
    EXPECT_EQ(Boundaries(v->knotsV, 2), (std::vector<double>{-1, 0, 1}));
    EXPECT_NEAR(v->PointAt(0.3, -1.0).y, -2.0, 1e-12);
    ExpectNear(v->PointAt(0.3, 0.0), v->Patch(0, 1).PointAt(0.3, 0.0), 1e-12);
}

TEST(BezSurfCut, TransitionColumnBridgesTwoSpans)
{
    auto s = Bicubic(2, 2);
    const CBezSurf before(*s);
    std::vector<STrim> sections(3);
    for (std::size_t j = 0; j < 3; ++j) {
        // The middle section has its point at u = 1.5 and the outer ones at 0.5, so the line
        // through them crosses the boundary at u = 1.
        sections[j].param = CVertex(j == 1 ? 1.5 : 0.5, double(j), 0);
        sections[j].lineStart = CVertex(0.5, double(j), 0);
        sections[j].lineEnd = CVertex(1.5, double(j), 0);
    }
    s->InsertTransitionColumn(sections);
    EXPECT_EQ(s->nu, 3);
    // The transition column covers 0.5 to 1.5 and replaces the old boundary at 1: two spans become
    // three.
    EXPECT_EQ(Boundaries(s->knotsU, 3), (std::vector<double>{0, 0.5, 1.5, 2}));
    EXPECT_TRUE(s->CheckPatchMatch());
    // Outside the transition the surface is the old one.
    for (double v : {0.0, 0.7, 1.4, 2.0}) {
        ExpectNear(s->PointAt(0.3, v), before.PointAt(0.3, v), 1e-10);
        ExpectNear(s->PointAt(1.8, v), before.PointAt(1.8, v), 1e-10);
    }

    auto r = Bicubic(2, 2);
    // One section is needed for each v boundary, so two v spans take three sections and two are
    // rejected.
    EXPECT_THROW(r->InsertTransitionColumn(std::vector<STrim>(sections.begin(), sections.begin() + 2)),
                 std::out_of_range);

    // The same across rows.
    auto t = Bicubic(2, 2);
    const CBezSurf t0(*t);
    for (std::size_t i = 0; i < 3; ++i) {
        sections[i].param = CVertex(double(i), i == 1 ? 1.5 : 0.5, 0);
        sections[i].lineStart = CVertex(double(i), 0.5, 0);
        sections[i].lineEnd = CVertex(double(i), 1.5, 0);
    }
    t->InsertTransitionRow(sections);
    EXPECT_EQ(t->nv, 3);
    EXPECT_TRUE(t->CheckPatchMatch());
    ExpectNear(t->PointAt(0.6, 1.9), t0.PointAt(0.6, 1.9), 1e-10);
}
