// Trimmed faces on curved surfaces meshed from their model-space loops: a
// face across the seam of a cylinder and a disc beside the pole of a sphere.
// The mesh must be closed inside the face, follow its loop within the chord
// tolerance, converge to the exact area and hold no degenerate triangle.
// Also the clipping of (u,v) section chains to a trimmed mesh.

#include "MeshTestUtil.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/FaceLoops.h"
#include "geometry/surfaces/PatchSectionTracer.h"
#include "geometry/surfaces/SectionLines.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

namespace {


struct FaceCase {
    const char* what;
    std::unique_ptr<CSurface> surface;
    double area;                                       // exact face area
    double perimeter;                                  // of the face
    std::function<double(const CVertex&)> loopDistance;  // of a model point to the face's loop
};

// Cylinder of radius 10 about z from 0 to 10, the face between -30 and +30
// degrees (across the seam at angle 0) and z from 3 to 7.
FaceCase CylinderAcrossTheSeam()
{
    const std::unique_ptr<CCnurb> line(CCnurb::FromTwoPoints(CVertex(10, 0, 0), CVertex(10, 0, 10)));
    const RevolutionAxis axis{CVertex(0, 0, 0), CVektor(0, 0, 1), 0.0, 2.0 * kPi, 1};
    auto surface = std::make_unique<CNurbsSurf>(*line, axis, "cylinder");
    const double a = kPi / 6;
    const auto on = [](double angle, double z) { return CVertex(10 * std::cos(angle), 10 * std::sin(angle), z); };
    CCircle low(CVertex(0, 0, 3), 10.0, -a, a), high(CVertex(0, 0, 7), 10.0, -a, a);
    CEdge left(on(-a, 3), on(-a, 7)), right(on(a, 3), on(a, 7));
    FaceLoops record;
    record.trimState = TRIM_TRIMMED;
    for (const CGeo* g : std::initializer_list<const CGeo*>{&low, &right, &high, &left})
        record.AddOuterLoopCurve(g);
    surface->TrimByModelLoops(record);
    return {"cylinder across its seam", std::move(surface), 10.0 * 2 * a * 4.0, 8.0 + 40.0 * a, [a](const CVertex& p) {
                const double angle = std::atan2(p.y, p.x);
                const double inZ = std::max(std::fabs(p.z - 5.0) - 2.0, 0.0);
                const double inA = 10.0 * std::max(std::fabs(angle) - a, 0.0);
                const double toZ = std::fabs(std::fabs(p.z - 5.0) - 2.0) + inA;
                const double toA = 10.0 * std::fabs(std::fabs(angle) - a) + inZ;
                return std::min(toZ, toA);
            }};
}

// Sphere of radius 10 about the origin (poles on z); the face is the disc
// of angular radius 8 degrees whose centre lies 12 degrees from the north
// pole, so it passes the pole at 4 degrees. The loop is given in parameter
// space, densely enough that the (u,v) chords stay on the rim where the
// parameters are most distorted.
FaceCase DiscBesideThePole()
{
    const double r = 10.0, alpha = 8.0 * kPi / 180, tilt = 12.0 * kPi / 180;
    auto surface = std::make_unique<CNurbsSurf>(CVertex(0, 0, 0), r, "sphere");
    CTransform turn;
    turn.RotateAboutLine(CVertex(0, 0, 0), CVektor(1, 0, 0), tilt);
    CVektor centre(0, 0, 1);
    TransformVector(centre, turn);
    CVertexArray rim;
    for (int i = 0; i <= 720; ++i) {
        const double a = 2.0 * kPi * (i % 720) / 720;
        CVertex p(r * std::sin(alpha) * std::cos(a), r * std::sin(alpha) * std::sin(a), r * std::cos(alpha));
        TransformPoint(p, turn);
        rim.Add(p);
    }
    std::unique_ptr<CVertexArray> uv(surface->ProjectPolylineToUv(rim));
    surface->SetOuterTrimLoop(uv.get());
    return {"disc beside a pole", std::move(surface), 2 * kPi * r * r * (1 - std::cos(alpha)), 2 * kPi * r * std::sin(alpha),
            [=](const CVertex& p) {
                const double angle = std::acos(std::clamp(Dot(Normalized(p), centre), -1.0, 1.0));
                return std::fabs(angle - alpha) * r + std::fabs(p.Length() - r);
            }};
}

using Edge = std::pair<int, int>;

std::map<Edge, int> KeptEdgeUse(const CTrirep& mesh)
{
    std::map<Edge, int> use;
    for (const CTripel& t : mesh.triangles) {
        if (!t.kept)
            continue;
        for (int i = 0; i < 3; ++i) {
            int a = t.vertexIndex[static_cast<std::size_t>((i + 1) % 3)];
            int b = t.vertexIndex[static_cast<std::size_t>((i + 2) % 3)];
            ++use[{std::min(a, b), std::max(a, b)}];
        }
    }
    return use;
}

TEST(TrimmedFacesTest, CurvedFacesMeshToTheirLoopsAndConverge)
{
    FaceCase cases[] = {CylinderAcrossTheSeam(), DiscBesideThePole()};
    for (FaceCase& c : cases) {
        ASSERT_TRUE(c.surface->trimLoops) << c.what;
        std::vector<double> errors;
        for (const double tol : {0.1, 0.03, 0.01}) {
            c.surface->DeleteTrirep();
            c.surface->GenTrirep(CTridesign(tol, 1000.0, 1.5, 1, TridesignFullMask));
            CTrirep* mesh = c.surface->GetTrirep();
            ASSERT_NE(mesh, nullptr) << c.what;
            mesh->EvaluateVertices();
            double area = 0.0;
            for (const CTripel& t : mesh->triangles)
                if (t.kept) {
                    EXPECT_GT(t.GetArea(), 1e-12) << c.what << ": degenerate triangle at " << tol;
                    area += t.GetArea();
                }
            const double error = std::fabs(area - c.area);
            // Flat triangles and loop chords each lose at most about the
            // tolerance across the rim.
            EXPECT_LT(error, 3.0 * tol * c.perimeter) << c.what << " at " << tol;
            errors.push_back(error);

            // Closed inside the face: every edge used once lies on the loop.
            int open = 0;
            double worst = 0.0;
            for (const auto& [edge, use] : KeptEdgeUse(*mesh)) {
                EXPECT_LE(use, 2) << c.what;
                if (use != 1)
                    continue;
                ++open;
                const CVertex& a = mesh->vertices[static_cast<std::size_t>(edge.first)];
                const CVertex& b = mesh->vertices[static_cast<std::size_t>(edge.second)];
                worst = std::max({worst, c.loopDistance(a), c.loopDistance(b)});
            }
            EXPECT_GT(open, 0) << c.what;
            // The loops come from projected curves, themselves refined to the
            // tolerance: twice the tolerance bounds both.
            EXPECT_LE(worst, 2.0 * tol + 1e-3) << c.what << " at " << tol;
        }
        // A small face is meshed at 1/500 of its size whatever is asked
        // above that, so a finer design need not change it.
        EXPECT_LE(errors.back(), errors.front()) << c.what;
        EXPECT_LT(errors.back(), 1e-3 * c.area) << c.what;
    }
}

// Band of a cylinder of radius 10 about z between z = 1 and 9, with a
// rectangular opening (angles 2 to 2.8, z from 3 to 7) as where an arm meets
// a boss. The cylinder is straight along z, so its cells run from bottom to
// top; the opening cuts them into fans that reach far round the cylinder.
TEST(TrimmedFacesTest, FansRoundAnOpeningKeepToTheChordTolerance)
{
    const std::unique_ptr<CCnurb> line(CCnurb::FromTwoPoints(CVertex(10, 0, 0), CVertex(10, 0, 10)));
    const RevolutionAxis axis{CVertex(0, 0, 0), CVektor(0, 0, 1), 0.0, 2.0 * kPi, 1};
    CNurbsSurf cylinder(*line, axis, "boss");
    const auto on = [](double angle, double z) {
        return CVertex(10 * std::cos(angle), 10 * std::sin(angle), z);
    };
    CVertexArray rim;
    for (int i = 0; i <= 80; ++i)
        rim.Add(on(2.0 + 0.01 * i, 3.0));
    for (int i = 1; i <= 40; ++i)
        rim.Add(on(2.8, 3.0 + 0.1 * i));
    for (int i = 1; i <= 80; ++i)
        rim.Add(on(2.8 - 0.01 * i, 7.0));
    for (int i = 1; i <= 40; ++i)
        rim.Add(on(2.0, 7.0 - 0.1 * i));
    const std::unique_ptr<CCseg> opening(CCseg::FromPolyline(rim));
    CCircle bottom(CVertex(0, 0, 1), 10.0), top(CVertex(0, 0, 9), 10.0);
    FaceLoops record;
    record.trimState = TRIM_TRIMMED;
    record.AddOuterLoopCurve(&bottom);
    record.AddInnerLoopCurve(&top);
    record.AddInnerLoopCurve(opening.get());
    cylinder.TrimByModelLoops(record);
    ASSERT_TRUE(cylinder.trimLoops);

    const double tol = 0.01;
    cylinder.GenTrirep(CTridesign(tol, 1000.0, 1.5, 1, TridesignFullMask));
    CTrirep* mesh = cylinder.GetTrirep();
    ASSERT_NE(mesh, nullptr);
    mesh->EvaluateVertices();
    double area = 0.0, worst = 0.0;
    for (const CTripel& t : mesh->triangles) {
        if (!t.kept)
            continue;
        area += t.GetArea();
        const auto uv = [&](int k) {
            return mesh->uvPoints[static_cast<std::size_t>(t.uvIndex[static_cast<std::size_t>(k)])];
        };
        const auto xyz = [&](int k) {
            return mesh->vertices[static_cast<std::size_t>(t.vertexIndex[static_cast<std::size_t>(k)])];
        };
        const CVertex centre = (1.0 / 3.0) * (uv(0) + uv(1) + uv(2));
        const CVertex flat = (1.0 / 3.0) * (xyz(0) + xyz(1) + xyz(2));
        worst = std::max(worst, Distance(cylinder.PointAt(centre.x, centre.y), flat));
    }
    EXPECT_LE(worst, 2.0 * tol);
    const double exact = 2.0 * kPi * 10.0 * 8.0 - 10.0 * 0.8 * 4.0;
    EXPECT_NEAR(area, exact, 1e-3 * exact);
}

// ---- clipping section chains ---------------------------------------------------------------

SectionChain Chain(std::initializer_list<std::pair<double, double>> points)
{
    SectionChain chain;
    for (const auto& [u, v] : points) {
        SectionNode node;
        node.u = u;
        node.v = v;
        node.tangent[0] = 1.0;
        chain.push_back(node);
    }
    return chain;
}

TEST(TrimmedFacesTest, SectionChainsAreClippedToTheKeptTriangles)
{
    // A 10 x 10 plane over the unit square with a round hole of radius 0.2.
    CNurbsSurf square(CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(0, 10, 0), CVertex(10, 10, 0), "square");
    square.trimLoops = std::make_unique<CVertexMatrix>();
    CVertexArray outer, hole;
    for (const CVertex& p : {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 1, 0), CVertex(0, 1, 0), CVertex(0, 0, 0)})
        outer.Add(p);
    for (int i = 0; i <= 64; ++i) {
        const double a = -2.0 * kPi * (i % 64) / 64;
        hole.Add(CVertex(0.5 + 0.2 * std::cos(a), 0.5 + 0.2 * std::sin(a), 0.0));
    }
    square.trimLoops->Add(outer);
    square.trimLoops->Add(hole);
    square.GenTrirep(CTridesign(0.01, 0.8, 0.5, 1, TridesignFullMask));
    const CTrirep* mesh = square.GetTrirep();
    ASSERT_NE(mesh, nullptr);

    SectionChainList chains;
    // Straight through the hole: two pieces ending on its rim.
    chains.chains.push_back(Chain({{0.1, 0.5}, {0.9, 0.5}}));
    // A closed chain that starts outside the hole and crosses it: the piece
    // after the hole runs on into the first piece.
    chains.chains.push_back(Chain({{0.5, 0.1}, {0.5, 0.9}, {0.9, 0.9}, {0.9, 0.1}, {0.5, 0.1}}));
    // Inside the hole only: nothing.
    chains.chains.push_back(Chain({{0.45, 0.45}, {0.55, 0.55}}));
    std::unique_ptr<SectionPlaneLines> lines(mesh->ClipSectionChains(chains));
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->polylines.size(), 3u);
    const auto point = [](const SectionPoint& s) { return CVertex(s.values[0], s.values[1], 0.0); };
    const auto onRim = [&](const SectionPoint& s) {
        EXPECT_NEAR(Distance(point(s), CVertex(0.5, 0.5, 0.0)), 0.2, 2e-3);
        EXPECT_EQ(s.values[3], 0.0) << "inserted points have no direction";
    };
    const SectionPolyline& left = *lines->polylines[0];
    const SectionPolyline& right = *lines->polylines[1];
    ASSERT_EQ(left.size(), 2u);
    ASSERT_EQ(right.size(), 2u);
    EXPECT_EQ(point(left.front()).x, 0.1);
    EXPECT_EQ(left.front().values[3], 1.0) << "chain points keep their direction";
    onRim(left.back());
    onRim(right.front());
    EXPECT_EQ(point(right.back()).x, 0.9);

    const SectionPolyline& loop = *lines->polylines[2];
    onRim(loop.front());
    onRim(loop.back());
    EXPECT_GT(point(loop.front()).y, 0.5);
    EXPECT_LT(point(loop.back()).y, 0.5);
    EXPECT_EQ(loop.size(), 6u) << "rim, three corners, the start, rim";
    // Every node now names the triangle it lies in.
    for (const SectionChain& chain : chains.chains)
        for (const SectionNode& node : chain)
            EXPECT_GE(node.index, 0);
}

} // namespace
