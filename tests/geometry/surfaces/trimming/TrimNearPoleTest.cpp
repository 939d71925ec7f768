// A sphere leaves out a tiny cap round each pole (so no control row
// collapses onto its axis); a face loop through the pole then passes the
// border of that cap, where every point of the loop's pole projects to
// some place along the border. The loop must follow the border from where
// it comes in to where it leaves, so that the face keeps its own side.
#include "geometry/core/CTridesign.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/FaceLoops.h"
#include "KeptMeshArea.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {


CVertex OnSphere(double longitude, double latitude)
{
    return CVertex(std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude),
                   std::sin(latitude));
}

// The border of the lune of the unit sphere about z between two
// longitudes, north of the equator, as one chain of short lines: from the
// equator up the first meridian through the north pole, down the second and
// back along the equator (as a face loop joined into one curve).
std::unique_ptr<CCseg> Lune(double from, double to)
{
    CVertexArray pts;
    const int n = 64;
    for (int i = 0; i < n; ++i)
        pts.Add(OnSphere(from, kPi / 2 * i / n));
    for (int i = 0; i < n; ++i)
        pts.Add(OnSphere(to, kPi / 2 * (n - i) / n));
    for (int i = 0; i <= n; ++i)
        pts.Add(OnSphere(to + (from - to) * i / n, 0.0));
    return std::unique_ptr<CCseg>(CCseg::FromPolyline(pts));
}

// The border of the lune between two longitudes from pole to pole: up the
// first meridian from the south pole, down the second from the north pole.
std::unique_ptr<CCseg> PoleToPoleLune(double from, double to)
{
    CVertexArray pts;
    const int n = 128;
    for (int i = 0; i < n; ++i)
        pts.Add(OnSphere(from, kPi * i / n - kPi / 2));
    for (int i = 0; i <= n; ++i)
        pts.Add(OnSphere(to, kPi / 2 - kPi * i / n));
    pts.Last() = pts[0];
    return std::unique_ptr<CCseg>(CCseg::FromPolyline(pts));
}

} // namespace

TEST(TrimNearPole, CornerOfASphereThroughItsPoleKeepsItsOwnSide)
{
    // Faces between two meridians and the equator (the ball corner where
    // three fillets meet); two start on the seam of the sphere, one ends there.
    struct Case {
        double from, to;
    };
    for (const Case c : {Case{0.0, kPi / 2}, Case{0.0, 1.0}, Case{-1.0, 0.0}, Case{0.5, 2.0}}) {
        CNurbsSurf sphere(CVertex(0, 0, 0), 1.0, "ball");
        const std::unique_ptr<CCseg> border = Lune(c.from, c.to);
        FaceLoops loops;
        loops.curveSpace = CURVES_IN_MODEL;
        loops.trimState = TRIM_TRIMMED;
        loops.AddOuterLoopCurve(border.get());
        sphere.TrimByModelLoops(loops);
        ASSERT_TRUE(sphere.trimLoops) << c.from;
        // A lune of the northern half: its angle times the radius squared.
        EXPECT_NEAR(KeptMeshArea(sphere), c.to - c.from, 0.01 * (c.to - c.from)) << c.from;
    }
}

TEST(TrimNearPole, LunesKeepTheirSideWhereverTheSeamLies)
{
    // The sphere's seam runs along longitude pi/2. Lunes north of the
    // equator start or end on the seam (given at pi/2 or at 2 pi beyond),
    // lie across it or away from it, up to most of the way round; their
    // equator decides the side. A lune from pole to pole bounds a lune on
    // either side: the face is taken to be the narrower one, also across
    // the seam.
    struct Case {
        double from, to;
        bool poleToPole;
    };
    const double seam = kPi / 2;
    const Case cases[] = {
        {seam, seam + 1, false},     {seam - 1, seam, false},      {seam, seam + 2 * kPi - 1, false},
        {seam + 1, seam + 2 * kPi, false}, {0, kPi, false},        {seam, seam + kPi, false},
        {0.2, 3.0, false},           {1, 5, false},                {2, 7, false},
        {-3, 3, false},              {0, kPi, true},               {seam, seam + 1, true},
        {-1, 1, true},               {0.2, 3.0, true},             {2, 5, true},
    };
    for (const Case& c : cases) {
        CNurbsSurf sphere(CVertex(0, 0, 0), 1.0, "ball");
        const std::unique_ptr<CCseg> border = c.poleToPole ? PoleToPoleLune(c.from, c.to) : Lune(c.from, c.to);
        FaceLoops loops;
        loops.curveSpace = CURVES_IN_MODEL;
        loops.trimState = TRIM_TRIMMED;
        loops.AddOuterLoopCurve(border.get());
        sphere.TrimByModelLoops(loops);
        ASSERT_TRUE(sphere.trimLoops) << c.from << " " << c.to;
        // The angle times the radius squared, twice that from pole to pole.
        const double expected = (c.poleToPole ? 2 : 1) * (c.to - c.from);
        EXPECT_NEAR(KeptMeshArea(sphere), expected, 0.01 * expected) << c.from << " " << c.to << " " << c.poleToPole;
    }
}

TEST(TrimNearPole, ALoopFromPoleToPoleOfKnownSenseKeepsTheLuneOnItsSide)
{
    // The loop goes up the first meridian and down the second. The sphere's
    // normal points to its centre, so with sense +1 (the face on the loop's
    // left about that normal) the face is the lune from the first meridian
    // eastward to the second; with -1 the rest of the sphere, however wide.
    struct Case {
        double from, to;
        int sense;
    };
    const double seam = kPi / 2;
    const Case cases[] = {
        {2, 5, 1}, {2, 5, -1}, {0.2, 3.0, -1}, {seam, seam + 1, -1}, {-1, 1, -1}, {0, kPi, -1},
    };
    for (const Case& c : cases) {
        CNurbsSurf sphere(CVertex(0, 0, 0), 1.0, "ball");
        const std::unique_ptr<CCseg> border = PoleToPoleLune(c.from, c.to);
        FaceLoops loops;
        loops.curveSpace = CURVES_IN_MODEL;
        loops.trimState = TRIM_TRIMMED;
        loops.loopSense = c.sense;
        loops.AddOuterLoopCurve(border.get());
        sphere.TrimByModelLoops(loops);
        ASSERT_TRUE(sphere.trimLoops) << c.from << " " << c.to;
        const double angle = c.sense > 0 ? c.to - c.from : 2 * kPi - (c.to - c.from);
        EXPECT_NEAR(KeptMeshArea(sphere), 2 * angle, 0.02 * angle) << c.from << " " << c.to << " " << c.sense;
    }
}
