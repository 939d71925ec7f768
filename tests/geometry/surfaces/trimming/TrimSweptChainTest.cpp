// The side of a prism over a closed conic, as the CAD readers build it: the
// conic is a closed chain of Bezier segments, swept along the prism's axis
// and bounded to the face's loops (bottom conic, seam line, top conic, seam
// line back). The Bezier sweep must close on itself like its NURBS form, so
// that the loops trim it the same way.
#include "geometry/core/CTridesign.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/FaceLoops.h"
#include "geometry/surfaces/SurfaceBuilders.h"
#include "KeptMeshArea.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {


// The closed conic of semi-axes a and b about the origin in the XY plane.
std::unique_ptr<CCseg> Conic(double a, double b)
{
    CCircle unit(CVertex(0, 0, 0), 1.0);
    unit.SetFullCircle();
    std::unique_ptr<CCseg> conic(CCseg::FromCircle(unit));
    conic->Scale(CVertex(a, b, 0.0));
    return conic;
}

// The side face's loop of the prism of the conic of semi-axes a and b swept
// by d, with its seam line at the given angle round the conic (the conic
// edges as chains of short lines starting there).
void AddSideLoop(FaceLoops& loops, double a, double b, const CVektor& d, double seam)
{
    CVertexArray ring;
    for (int i = 0; i <= 720; ++i) {
        const double t = seam + 2 * kPi * i / 720;
        ring.Add(CVertex(a * std::cos(t), b * std::sin(t), 0.0));
    }
    ring.Last() = ring[0];
    const std::unique_ptr<CCseg> bottom(CCseg::FromPolyline(ring)), top(CCseg::FromPolyline(ring));
    top->Translate(d);
    top->Reverse();
    const CVertex s = ring[0];
    const std::unique_ptr<CCseg> up(CCseg::FromLine(s, s + d)), down(CCseg::FromLine(s + d, s));
    loops.AddOuterLoopCurve(bottom.get());
    loops.AddOuterLoopCurve(up.get());
    loops.AddOuterLoopCurve(top.get());
    loops.AddOuterLoopCurve(down.get());
    loops.curveSpace = CURVES_IN_MODEL;
    loops.trimState = 8;
}

// The side face's loop of the upright prism of height h over the conic of
// semi-axes a and b whose seam edge climbs round the prism: from the
// bottom conic at angle seam to the top one at seam + twist.
void AddTwistedSeamLoop(FaceLoops& loops, double a, double b, double h, double seam, double twist)
{
    const auto ring = [&](double from, double z) {
        CVertexArray pts;
        for (int i = 0; i <= 720; ++i) {
            const double t = from + 2 * kPi * i / 720;
            pts.Add(CVertex(a * std::cos(t), b * std::sin(t), z));
        }
        pts.Last() = pts[0];
        return std::unique_ptr<CCseg>(CCseg::FromPolyline(pts));
    };
    CVertexArray climb;
    for (int i = 0; i <= 64; ++i) {
        const double t = seam + twist * i / 64;
        climb.Add(CVertex(a * std::cos(t), b * std::sin(t), h * i / 64));
    }
    const std::unique_ptr<CCseg> bottom = ring(seam, 0.0), top = ring(seam + twist, h);
    const std::unique_ptr<CCseg> up(CCseg::FromPolyline(climb)), down(CCseg::FromPolyline(climb));
    top->Reverse();
    down->Reverse();
    loops.AddOuterLoopCurve(bottom.get());
    loops.AddOuterLoopCurve(up.get());
    loops.AddOuterLoopCurve(top.get());
    loops.AddOuterLoopCurve(down.get());
    loops.curveSpace = CURVES_IN_MODEL;
    loops.trimState = 8;
}

// The side face's area: the conic's chords swept by d.
double SideArea(double a, double b, const CVektor& d)
{
    double area = 0.0;
    for (int i = 0; i < 2000; ++i) {
        const double t0 = 2 * kPi * i / 2000, t1 = 2 * kPi * (i + 1) / 2000;
        const CVektor chord(a * (std::cos(t1) - std::cos(t0)), b * (std::sin(t1) - std::sin(t0)), 0.0);
        area += Cross(chord, d).Length();
    }
    return area;
}

} // namespace

TEST(TrimSweptChain, ClosedChainSweptAsBezierOrNurbsKeepsTheFaceBetweenItsLoops)
{
    struct Case {
        double a, b;
        CVektor d;
        double seam;
    };
    for (const Case& c : {Case{20.0, 10.0, CVektor(0, 0, 30), 0.0}, Case{10.0, 10.0, CVektor(0, 0, 30), 0.0},
                          Case{20.0, 10.0, CVektor(12, 0, 24), 0.0}, Case{5.0, 15.0, CVektor(0, -3, 8), 0.0}}) {
        SCOPED_TRACE(testing::Message() << c.a << " x " << c.b << " along " << c.d.x << "," << c.d.y << ","
                                        << c.d.z << " seam at " << c.seam);
        const std::unique_ptr<CCseg> bottom = Conic(c.a, c.b);
        const std::unique_ptr<CCnurb> nurbs(CCnurb::FromCseg(*bottom));
        ASSERT_TRUE(nurbs);
        FaceLoops loops;
        AddSideLoop(loops, c.a, c.b, c.d, c.seam);
        const double expected = SideArea(c.a, c.b, c.d);
        for (const CGeo* profile : {static_cast<const CGeo*>(bottom.get()), static_cast<const CGeo*>(nurbs.get())}) {
            const std::unique_ptr<CSurface> sweep(CGeo::MakeExtrusionSurf(profile, Normalized(c.d) * 100.0, "sweep"));
            ASSERT_TRUE(sweep);
            SCOPED_TRACE(sweep->IsBezSurf() ? "Bezier" : "NURBS");
            EXPECT_TRUE(sweep->closedU);
            const std::unique_ptr<CSurface> face(BoundSurfaceToLoops(*sweep, c.d, loops));
            ASSERT_TRUE(face);
            ASSERT_TRUE(face->trimLoops);
            EXPECT_NEAR(KeptMeshArea(*face), expected, 0.005 * expected);
        }
    }
}

// A face that goes all the way round has a seam edge, its loop running up
// it and back down. Where the file puts that edge elsewhere than the
// surface's own seam (u or, with the directions swapped, v), it must not cut
// the face in two.
TEST(TrimSweptChain, SeamEdgeAwayFromTheSurfaceSeamKeepsTheWholeFace)
{
    struct Case {
        CVektor d;
        double seam;
    };
    for (const Case& c : {Case{CVektor(0, 0, 30), 2.0}, Case{CVektor(6, 6, 24), -2.5}, Case{CVektor(0, 0, 30), 0.0}}) {
        const std::unique_ptr<CCseg> bottom = Conic(20.0, 10.0);
        const std::unique_ptr<CCnurb> nurbs(CCnurb::FromCseg(*bottom));
        ASSERT_TRUE(nurbs);
        FaceLoops loops;
        AddSideLoop(loops, 20.0, 10.0, c.d, c.seam);
        const double expected = SideArea(20.0, 10.0, c.d);
        for (const CGeo* profile : {static_cast<const CGeo*>(bottom.get()), static_cast<const CGeo*>(nurbs.get())}) {
            const std::unique_ptr<CSurface> sweep(CGeo::MakeExtrusionSurf(profile, Normalized(c.d) * 100.0, "sweep"));
            ASSERT_TRUE(sweep);
            // Bounded to the loops' extent but not trimmed yet.
            loops.trimState = 1;
            const std::unique_ptr<CSurface> bounded(BoundSurfaceToLoops(*sweep, c.d, loops));
            loops.trimState = 8;
            ASSERT_TRUE(bounded);
            for (const bool swapped : {false, true}) {
                SCOPED_TRACE(testing::Message() << (sweep->IsBezSurf() ? "Bezier" : "NURBS") << " seam at " << c.seam
                                                << (swapped ? " in v" : " in u"));
                std::unique_ptr<CSurface> face(static_cast<CSurface*>(bounded->Clone()));
                if (swapped)
                    face->SwapUV();
                ASSERT_TRUE(swapped ? face->closedV : face->closedU);
                face->TrimByModelLoops(loops);
                ASSERT_TRUE(face->trimLoops);
                EXPECT_NEAR(KeptMeshArea(*face, 0.02), expected, 0.01 * expected);
            }
        }
    }
}

// A seam edge that is no straight line along the prism (it climbs part of
// the way round) cannot become the surface's seam: the face still goes all
// the way round between its rings, not only the larger of the two pieces
// the edge cut it into.
TEST(TrimSweptChain, SeamEdgeThatClimbsRoundKeepsTheWholeFace)
{
    struct Case {
        double seam, twist;
    };
    for (const Case& c : {Case{2.0, 0.6}, Case{-2.5, -1.0}, Case{0.0, 1.5}}) {
        SCOPED_TRACE(testing::Message() << "seam at " << c.seam << " climbing " << c.twist);
        const std::unique_ptr<CCseg> bottom = Conic(20.0, 10.0);
        FaceLoops loops;
        AddTwistedSeamLoop(loops, 20.0, 10.0, 30.0, c.seam, c.twist);
        const double expected = SideArea(20.0, 10.0, CVektor(0, 0, 30));
        const std::unique_ptr<CSurface> sweep(CGeo::MakeExtrusionSurf(bottom.get(), CVektor(0, 0, 100.0), "sweep"));
        ASSERT_TRUE(sweep);
        loops.trimState = 1;
        const std::unique_ptr<CSurface> face(BoundSurfaceToLoops(*sweep, CVektor(0, 0, 30), loops));
        loops.trimState = 8;
        ASSERT_TRUE(face);
        face->TrimByModelLoops(loops);
        ASSERT_TRUE(face->trimLoops);
        EXPECT_NEAR(KeptMeshArea(*face, 0.02), expected, 0.01 * expected);
    }
}
