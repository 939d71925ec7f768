// Surfaces turned into (trimmed) triangle meshes in their parameter domain.

#include "MeshTestUtil.h"

#include "Lumo_Basic/log/Log.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/mesh/SurfaceTessellation.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>

namespace {

using meshtest::EdgeUse;
using meshtest::EnclosedVolume;


SpanCountGrid OneCell(int B, int T, int L, int R)
{
    SpanCountGrid g;
    g.columns = 2;
    g.rows = 2;
    g.counts.assign(4, {0, 0});
    g.U(0, 0) = static_cast<std::uint8_t>(B);
    g.U(0, 1) = static_cast<std::uint8_t>(T);
    g.V(0, 0) = static_cast<std::uint8_t>(L);
    g.V(1, 0) = static_cast<std::uint8_t>(R);
    return g;
}

TEST(SurfaceTessellationTest, BalancingEvensOppositeSidesWithoutLoweringAny)
{
    struct Case {
        int B, T, L, R;
        int b, t, l, r;
    };
    const Case cases[] = {
        {3, 3, 1, 8, 3, 3, 4, 8},  // left raised to 4; bottom and top already equal
        {2, 4, 3, 5, 2, 4, 5, 5},  // costs 32 against 30: left and right even out
        {1, 1, 1, 1, 1, 1, 1, 1},
        {5, 1, 2, 2, 5, 2, 2, 2},  // top raised to 2; left and right equal
    };
    for (const Case& c : cases) {
        SpanCountGrid g = OneCell(c.B, c.T, c.L, c.R);
        BalanceSpanCounts(g);
        EXPECT_EQ(g.U(0, 0), c.b);
        EXPECT_EQ(g.U(0, 1), c.t);
        EXPECT_EQ(g.V(0, 0), c.l);
        EXPECT_EQ(g.V(1, 0), c.r);
    }
    // A 5 x 4 cell grid with scattered counts: every cell ends with one pair
    // of opposite sides equal, and nothing shrank.
    SpanCountGrid g;
    g.columns = 6;
    g.rows = 5;
    g.counts.assign(30, {0, 0});
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c) {
            if (c + 1 < g.columns)
                g.U(c, r) = static_cast<std::uint8_t>(1 + (7 * c + 3 * r) % 13);
            if (r + 1 < g.rows)
                g.V(c, r) = static_cast<std::uint8_t>(1 + (5 * c + 11 * r) % 17);
        }
    const SpanCountGrid before = g;
    BalanceSpanCounts(g);
    for (std::size_t i = 0; i < g.counts.size(); ++i) {
        EXPECT_GE(g.counts[i][0], before.counts[i][0]);
        EXPECT_GE(g.counts[i][1], before.counts[i][1]);
    }
    for (int r = 0; r + 1 < g.rows; ++r)
        for (int c = 0; c + 1 < g.columns; ++c)
            EXPECT_TRUE(g.U(c, r) == g.U(c, r + 1) || g.V(c, r) == g.V(c + 1, r)) << c << "," << r;
}

std::unique_ptr<CNurbsSurf> Square(double size)
{
    return std::make_unique<CNurbsSurf>(CVertex(0, 0, 0), CVertex(size, 0, 0), CVertex(0, size, 0),
                                        CVertex(size, size, 0), "square");
}

double KeptArea(const CTrirep& mesh)
{
    double area = 0.0;
    for (const CTripel& t : mesh.triangles)
        if (t.kept)
            area += t.GetArea();
    return area;
}

TEST(SurfaceTessellationTest, FreshMeshOfAPatchIsCrackFreeAndCounterclockwise)
{
    auto square = Square(10.0);
    const std::unique_ptr<CTrirep> coarse = CTrirep::TessellateSurface(CTridesign(0.1, 1000.0, 1.5, 1, 0), *square);
    EXPECT_EQ(coarse->uvPoints.size(), 4u);
    EXPECT_EQ(coarse->triangles.size(), 2u);
    EXPECT_EQ(coarse->flags & ~UVBoundsValid, Tessellated);

    const CTridesign full(0.1, 1.3, 1.5, 1, TridesignFullMask);
    const std::unique_ptr<CTrirep> fine = CTrirep::TessellateSurface(full, *square);
    ASSERT_GT(fine->triangles.size(), 50u);
    double area = 0.0;
    for (const CTripel& t : fine->triangles) {
        EXPECT_GT(t.GetUVArea(), 0.0);
        area += t.GetUVArea();
        for (int i = 0; i < 3; ++i) {
            const std::uint16_t f = t.edgeFlags[static_cast<std::size_t>(i)];
            if (t.neighbour[static_cast<std::size_t>(i)] < 0) {
                EXPECT_EQ(f & 0x67, 0x67) << "a domain-boundary edge of an untrimmed patch";
                EXPECT_TRUE(f & (EdgeIsoU | EdgeIsoV));
            }
        }
    }
    const BoundingRect range = square->GetParamRange();
    EXPECT_NEAR(area, (range.xmax - range.xmin) * (range.ymax - range.ymin), 1e-12);
    // Every interior edge is shared: the only open edges are on the boundary.
    fine->EvaluateVertices();
    fine->BuildNeighbours();
    for (const auto& [edge, use] : EdgeUse(*fine))
        EXPECT_LE(use, 2);
    EXPECT_NEAR(KeptArea(*fine), 100.0, 1e-9);
}

TEST(SurfaceTessellationTest, AFineEnoughMeshIsReused)
{
    auto square = Square(10.0);
    const CTridesign design(0.1, 2.0, 0.5, 1, TridesignFullMask);
    square->GenTrirep(design);
    CTrirep* first = square->GetTrirep();
    ASSERT_NE(first, nullptr);
    first->name = "first";
    square->GenTrirep(design);
    EXPECT_EQ(square->GetTrirep()->name, "first") << "the same design reuses the mesh";
    const std::size_t coarse = first->triangles.size();
    const CTridesign finer(0.1, 0.5, 0.5, 1, TridesignFullMask);
    EXPECT_FALSE(square->IsTrirepCurrent(finer));
    square->GenTrirep(finer);
    ASSERT_NE(square->GetTrirep(), nullptr);
    EXPECT_NE(square->GetTrirep()->name, "first");
    EXPECT_GT(square->GetTrirep()->triangles.size(), coarse);
    EXPECT_TRUE(square->IsTrirepCurrent(finer));
}

// Closed bodies mesh to closed meshes whose volume is within the chord
// bound of the exact one; the area converges as the tolerance shrinks.
// The tolerances lie below 1/500 of each body's size, which bounds every
// face's chord whatever the design asks.
TEST(SurfaceTessellationTest, ClosedBodiesMeshToClosedMeshes)
{
    struct Case {
        const char* what;
        std::unique_ptr<CNurbsSurf> surface;
        double volume, area;
        bool closed;
        std::array<double, 3> tolerances;
    };
    const double r = 10.0, R = 30.0, a = 8.0;
    Case cases[] = {
        {"torus", std::unique_ptr<CNurbsSurf>(CNurbsSurf::MakeTorus(R, a, "torus")), 2 * kPi * kPi * R * a * a,
         4 * kPi * kPi * R * a, true, {0.1, 0.05, 0.02}},
        // Poles are left open by 0.001 r.
        {"sphere", std::make_unique<CNurbsSurf>(CVertex(0, 0, 0), r, "sphere"), 4.0 / 3.0 * kPi * r * r * r,
         4 * kPi * r * r, false, {0.03, 0.015, 0.0075}},
    };
    for (Case& c : cases) {
        double lastAreaError = 1e300;
        for (const double tol : c.tolerances) {
            c.surface->DeleteTrirep();
            c.surface->GenTrirep(CTridesign(tol, 1000.0, 1.5, 1, TridesignFullMask));
            CTrirep* mesh = c.surface->GetTrirep();
            ASSERT_NE(mesh, nullptr) << c.what;
            mesh->EvaluateVertices();
            mesh->BuildNeighbours();
            if (c.closed) {
                EXPECT_EQ(mesh->CountOpenEdges(), 0) << c.what << " at " << tol;
                for (const auto& [edge, use] : EdgeUse(*mesh))
                    ASSERT_EQ(use, 2) << c.what;
            }
            const double area = KeptArea(*mesh);
            const double volume = std::fabs(EnclosedVolume(*mesh));
            EXPECT_LE(std::fabs(volume - c.volume), 2.0 * tol * c.area) << c.what << " at " << tol;
            const double areaError = std::fabs(area - c.area);
            EXPECT_LT(areaError, lastAreaError) << c.what << " at " << tol;
            lastAreaError = areaError;
            for (const CTripel& t : mesh->triangles)
                EXPECT_GT(t.GetUVArea(), 1e-12) << c.what;
        }
    }
}

TEST(SurfaceTessellationTest, ASpanFromPoleToPoleIsDividedRoundTheAxis)
{
    // A parabola from (0,0,-5) over (10,0,0) to (0,0,5) revolved about z:
    // one v-span whose both u-sides are poles. Measured on the poles alone
    // every quarter turn would be one piece; the cell's middle decides.
    CMatrix2D<CVertex> points(3, 1);
    points.elements = {CVertex(0, 0, -5), CVertex(10, 0, 0), CVertex(0, 0, 5)};
    const std::unique_ptr<CCnurb> profile(CCnurb::FromControlPoints(3, points, CCnurb::FullKnotVector(3, {0, 0, 0, 1, 1, 1})));
    ASSERT_TRUE(profile);
    CNurbsSurf spindle(*profile, RevolutionAxis{CVertex(0, 0, 0), CVektor(0, 0, 1), 0.0, 2 * kPi, 1}, "spindle");
    ASSERT_EQ(spindle.nv, 1);
    const double tol = 0.01;
    SpanCountGrid counts = ComputeSpanCounts(spindle, CTridesign(tol, 1000.0, 1.5, 1, TridesignFullMask));
    for (int c = 0; c + 1 < counts.columns; ++c)
        EXPECT_GT(counts.U(c, 0), 10) << c;
    spindle.GenTrirep(CTridesign(tol, 1000.0, 1.5, 1, TridesignFullMask));
    CTrirep* mesh = spindle.GetTrirep();
    ASSERT_NE(mesh, nullptr);
    mesh->EvaluateVertices();
    // Volume of revolution: pi * integral of x(t)^2 z'(t) = 4000 pi / 30.
    const double volume = 4000.0 * kPi / 30.0;
    // One piece per quarter turn would give a square section (2/pi of the
    // volume); the 30 pieces a side may have along the one profile span
    // leave about half a percent.
    EXPECT_NEAR(std::fabs(EnclosedVolume(*mesh)), volume, 0.01 * volume);
}

// A capturing log sink for the warnings of the tessellation.
struct WarningSink : CLogSink {
    std::mutex lock;
    std::vector<std::string> lines;
    void Write(int, const std::string& text) override
    {
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(text);
    }
};

CVertexArray Circle(double cu, double cv, double radius, int n, bool clockwise)
{
    CVertexArray loop;
    for (int i = 0; i <= n; ++i) {
        const double a = 2.0 * kPi * (i % n) / n * (clockwise ? -1.0 : 1.0);
        loop.Add(CVertex(cu + radius * std::cos(a), cv + radius * std::sin(a), 0.0));
    }
    return loop;
}

CVertexArray Rectangle(double u0, double v0, double u1, double v1)
{
    CVertexArray loop;
    for (const CVertex& p : {CVertex(u0, v0, 0), CVertex(u1, v0, 0), CVertex(u1, v1, 0), CVertex(u0, v1, 0),
                             CVertex(u0, v0, 0)})
        loop.Add(p);
    return loop;
}

double PolygonArea(const CVertexArray& loop)
{
    double a = 0.0;
    for (int i = 0; i + 1 < loop.GetSize(); ++i)
        a += loop[i].x * loop[i + 1].y - loop[i + 1].x * loop[i].y;
    return std::fabs(a) / 2.0;
}

TEST(SurfaceTessellationTest, TrimmedFacesKeepTheRegionInsideTheirLoops)
{
    struct Case {
        const char* what;
        std::vector<CVertexArray> loops;
        double keptUvArea;  // in the unit parameter square
        int borderLoops;
    };
    const CVertexArray hole = Circle(0.5, 0.5, 0.2, 40, true);
    const CVertexArray disc = Circle(0.45, 0.55, 0.3, 48, false);
    const CVertexArray slit = Rectangle(0.05, 0.499, 0.95, 0.501);
    const Case cases[] = {
        {"plane with a hole", {Rectangle(0, 0, 1, 1), hole}, 1.0 - PolygonArea(hole), 2},
        {"disc inside the domain", {disc}, PolygonArea(disc), 1},
        {"narrow slit", {slit}, PolygonArea(slit), 1},
    };
    for (const Case& c : cases) {
        auto square = Square(10.0);
        square->trimLoops = std::make_unique<CVertexMatrix>();
        for (const CVertexArray& loop : c.loops)
            square->trimLoops->Add(loop);
        square->GenTrirep(CTridesign(0.01, 0.8, 0.5, 1, TridesignFullMask));
        CTrirep* mesh = square->GetTrirep();
        ASSERT_NE(mesh, nullptr) << c.what;
        EXPECT_TRUE(mesh->flags & Trimmed);
        // The plane is 10 x 10 over the unit square.
        EXPECT_NEAR(KeptArea(*mesh), 100.0 * c.keptUvArea, 1e-6) << c.what;
        for (const CTripel& t : mesh->triangles) {
            if (!t.kept)
                continue;
            EXPECT_GT(t.GetArea(), 1e-9) << c.what << ": degenerate triangle";
            for (int i = 0; i < 3; ++i) {
                if (t.neighbour[static_cast<std::size_t>(i)] < 0 && c.loops.size() == 1) {
                    EXPECT_TRUE(t.edgeFlags[static_cast<std::size_t>(i)] & EdgeBorder)
                        << c.what << ": only trim edges bound the kept region";
                }
            }
        }
        std::unique_ptr<CVertexMatrix> borders(mesh->ExtractBorderPolylines());
        ASSERT_NE(borders, nullptr) << c.what;
        EXPECT_EQ(borders->GetSize(), c.borderLoops) << c.what;
        for (const CVertexArray& loop : *borders)
            EXPECT_LT(loop.EndGap(), 1e-12) << c.what << ": border loops are closed";
    }
}

TEST(SurfaceTessellationTest, ALoopLeavingTheDomainMeshesTheRestAndWarns)
{
    WarningSink sink;
    RegisterLogSink(LOG_WARNING, &sink);
    auto square = Square(10.0);
    square->trimLoops = std::make_unique<CVertexMatrix>();
    square->trimLoops->Add(Circle(0.9, 0.5, 0.3, 24, false));  // crosses u = 1
    square->GenTrirep(CTridesign(0.05, 1.0, 0.5, 1, TridesignFullMask));
    RemoveLogSink(&sink);
    const CTrirep* mesh = square->GetTrirep();
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(sink.lines.empty()) << "the loop's way outside is reported";
    // The loop is cut back to the border u = 1: the part of the disc inside
    // the domain is kept.
    CVertexArray inside = Circle(0.9, 0.5, 0.3, 24, false);
    for (CVertex& p : inside.Points())
        p.x = std::min(p.x, 1.0);
    EXPECT_NEAR(KeptArea(*mesh), 100.0 * PolygonArea(inside), 0.02 * 100.0 * PolygonArea(inside));
}

TEST(SurfaceTessellationTest, ASelfCrossingLoopKeepsBothItsLobes)
{
    // A bow tie: the loop crosses itself at (0.5, 0.5), where both trim
    // edges meet in one mesh vertex; each lobe lies inside the loop once.
    WarningSink sink;
    RegisterLogSink(LOG_WARNING, &sink);
    auto square = Square(10.0);
    square->trimLoops = std::make_unique<CVertexMatrix>();
    square->trimLoops->Add(CVertexArray{CVertex(0.2, 0.2, 0), CVertex(0.8, 0.8, 0), CVertex(0.8, 0.2, 0),
                                        CVertex(0.2, 0.8, 0), CVertex(0.2, 0.2, 0)});
    square->GenTrirep(CTridesign(0.01, 0.8, 0.5, 1, TridesignFullMask));
    RemoveLogSink(&sink);
    const CTrirep* mesh = square->GetTrirep();
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(sink.lines.empty()) << sink.lines.front();
    EXPECT_NEAR(KeptArea(*mesh), 2 * 0.5 * 6.0 * 3.0, 1e-6);
    for (const CTripel& t : mesh->triangles) {
        if (t.kept) {
            EXPECT_GT(t.GetArea(), 1e-9) << "degenerate triangle";
        }
    }
}

TEST(SurfaceTessellationTest, TrimEdgesCarryTheirSideBits)
{
    auto mesh = meshtest::GridMesh(2, 2);
    // Point 4 is (1,1); 0-4 is a diagonal of cell 0: t0 = (0,1,4) runs 4->0.
    EXPECT_GE(mesh->MarkTrimEdge(0, 4, 0), 0);
    const auto flagsOf = [&](int t, int a, int b) {
        const CTripel& tri = mesh->triangles[static_cast<std::size_t>(t)];
        const int e = 3 - CTripel::CornerOf(tri.uvIndex, a) - CTripel::CornerOf(tri.uvIndex, b);
        return tri.edgeFlags[static_cast<std::size_t>(e)];
    };
    EXPECT_EQ(flagsOf(1, 0, 4), 0xA0) << "t1 = (0,4,3) runs 0->4";
    EXPECT_EQ(flagsOf(0, 0, 4), 0x120);
    mesh->MarkTrimEdge(4, 0, 0);
    EXPECT_EQ(flagsOf(0, 0, 4) & 0x1A0, 0x1A0);
    EXPECT_EQ(flagsOf(1, 0, 4) & 0x1A0, 0x1A0);
    EXPECT_EQ(mesh->MarkTrimEdge(2, 2, 5), 5);
    EXPECT_EQ(mesh->MarkTrimEdge(0, 8, 0), -1) << "no such edge";

    // A point within 1e-4 of a grid point reuses it; one near a knot-line
    // edge is snapped onto it.
    const std::size_t before = mesh->uvPoints.size();
    EXPECT_EQ(mesh->InsertUVPoint(CVertex(1.00005, 0.99995, 0), 0), 4);
    EXPECT_EQ(mesh->uvPoints.size(), before);
    mesh->triangles[0].edgeFlags[2] |= EdgeKnotLine;  // bottom edge 0-1
    const int p = mesh->InsertUVPoint(CVertex(0.5, 0.0001, 0), 0);
    ASSERT_EQ(p, static_cast<int>(before));
    EXPECT_EQ(mesh->uvPoints[static_cast<std::size_t>(p)].y, 0.0);
    EXPECT_EQ(mesh->InsertUVPoint(CVertex(5.0, 5.0, 0), 0), -1) << "outside the triangulation";
}

// A face of one span whose borders run straight while its middle stands
// out (a cushion: the middle control point raised) is meshed through its
// middle, not as the two flat triangles of its borders.
TEST(SurfaceTessellationTest, AFaceBulgingBetweenStraightBordersIsMeshedThroughItsMiddle)
{
    const double rise = 8.0; // the surface stands rise / 4 above its middle
    const CKnots k = CCnurb::FullKnotVector(3, {0, 0, 0, 1, 1, 1});
    CNurbsSurf cushion;
    cushion.orderU = cushion.orderV = 3;
    cushion.knotsU = cushion.knotsV = k;
    cushion.nu = cushion.nv = 1;
    cushion.ResizeNet();
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            cushion.controlPoints(i, j) = CVertex(10.0 * i, 5.0 * j, i == 1 && j == 1 ? rise : 0.0);
    const CTridesign design(0.1, 1000.0, 1.5882496193148399, 1, TridesignFullMask);
    cushion.GenTrirep(design);
    CTrirep* mesh = cushion.GetTrirep();
    ASSERT_NE(mesh, nullptr);
    mesh->EvaluateVertices();
    double top = 0.0;
    for (const CVertex& v : mesh->vertices)
        top = std::max(top, v.z);
    EXPECT_GT(mesh->triangles.size(), 2u);
    EXPECT_NEAR(top, rise / 4, design.sektol);
}

TEST(SurfaceTessellationTest, MissingEdgesAreRecoveredThroughTheCrossedTriangles)
{
    // A 4 x 1 strip: the segment from (0,0) to (4,1) crosses several
    // diagonals and verticals; it is forced in and marked.
    auto mesh = meshtest::GridMesh(4, 1);
    const int a = 0, b = 9;  // (0,0) and (4,1)
    const std::size_t count = mesh->triangles.size();
    ASSERT_EQ(mesh->FindEdgeTriangle(a, b, 0), -1);
    EXPECT_GE(mesh->RecoverTrimEdge(a, b, 0), 0);
    EXPECT_EQ(mesh->triangles.size(), count) << "refilling keeps the triangle count";
    const int t = mesh->FindEdgeTriangle(a, b, 0);
    ASSERT_GE(t, 0);
    double area = 0.0;
    for (const CTripel& tri : mesh->triangles) {
        EXPECT_GT(tri.GetUVArea(), 0.0);
        area += tri.GetUVArea();
    }
    EXPECT_NEAR(area, 4.0, 1e-12);
    mesh->vertices = mesh->uvPoints;
    for (CTripel& tri : mesh->triangles)
        tri.vertexIndex = tri.uvIndex;
    EXPECT_TRUE(mesh->IsConsistent());
    const CTripel& tri = mesh->triangles[static_cast<std::size_t>(t)];
    const int e = 3 - CTripel::CornerOf(tri.uvIndex, a) - CTripel::CornerOf(tri.uvIndex, b);
    EXPECT_TRUE(tri.edgeFlags[static_cast<std::size_t>(e)] & EdgeBorder);
}

} // namespace
