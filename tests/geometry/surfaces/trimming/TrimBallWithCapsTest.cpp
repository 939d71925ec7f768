// A face on a ball bounded only by loops that each cut off a cap: the
// reader names one of them the outer loop, though on a closed surface it
// bounds both sides. The face is the side where its other loops lie, also
// when one of those caps lies across the sphere's seam.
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
#include <vector>

namespace {


struct SCap {
    double longitude, latitude, angle; // centre direction and angular radius
};

CVertex Direction(double longitude, double latitude)
{
    return CVertex(std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude),
                   std::sin(latitude));
}

// The border of the cap on the unit sphere as a chain of short lines.
std::unique_ptr<CCseg> CapBorder(const SCap& cap)
{
    const CVertex c = Direction(cap.longitude, cap.latitude);
    const CVertex e1 = Direction(cap.longitude + kPi / 2, 0.0);
    const CVektor e2 = Cross(c, e1);
    CVertexArray pts;
    for (int i = 0; i <= 96; ++i) {
        const double t = 2 * kPi * i / 96;
        const double a = std::cos(cap.angle), b = std::sin(cap.angle) * std::cos(t), d = std::sin(cap.angle) * std::sin(t);
        pts.Add(CVertex(a * c.x + b * e1.x + d * e2.x, a * c.y + b * e1.y + d * e2.y, a * c.z + b * e1.z + d * e2.z));
    }
    pts.Last() = pts[0];
    return std::unique_ptr<CCseg>(CCseg::FromPolyline(pts));
}

double CapArea(const SCap& cap) { return 2 * kPi * (1 - std::cos(cap.angle)); }

} // namespace

TEST(TrimBallWithCaps, KeepsTheSideWhereTheOtherLoopsLie)
{
    // The first cap's loop goes in as the outer one. The sphere's seam runs
    // along longitude pi/2; the caps there and at 2 lie across it.
    const SCap seam{kPi / 2, 0.0, 0.77}, opposite{-kPi / 2, 0.0, 0.77}, small{0.0, 0.0, 0.34}, north{2.0, 1.2, 0.3};
    const std::vector<std::vector<SCap>> cases = {{opposite, seam, small}, {seam, opposite, small},
                                                  {small, opposite, seam},  {opposite, seam},
                                                  {north, opposite, small}, {north, seam, small}};
    for (std::size_t k = 0; k < cases.size(); ++k) {
        CNurbsSurf sphere(CVertex(0, 0, 0), 1.0, "ball");
        FaceLoops loops;
        loops.curveSpace = CURVES_IN_MODEL;
        loops.trimState = TRIM_TRIMMED;
        double expected = 4 * kPi;
        for (std::size_t i = 0; i < cases[k].size(); ++i) {
            const std::unique_ptr<CCseg> border = CapBorder(cases[k][i]);
            if (i == 0)
                loops.AddOuterLoopCurve(border.get());
            else
                loops.AddInnerLoopCurve(border.get());
            expected -= CapArea(cases[k][i]);
        }
        sphere.TrimByModelLoops(loops);
        ASSERT_TRUE(sphere.trimLoops) << k;
        EXPECT_NEAR(KeptMeshArea(sphere), expected, 0.01 * expected) << k;
    }
}
