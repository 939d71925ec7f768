// Display wireframes of edges, planes, conics, curves, surfaces and meshes;
// the parallel builders of a group (wireframes and meshes); the merged mesh
// of a geometry tree; the NURBS form of a NURBS surface.

#include "MeshTestUtil.h"

#include "../surfaces/sections/SectionTestBodies.h"

#include "Lumo_Basic/log/Output.h"
#include "geometry/core/CConic.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoPlane.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/core/CWireframeAttachment.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CWireframe.h"
#include "geometry/mesh/MergedTrirep.h"
#include "geometry/surfaces/CNurbsSurf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The wireframe stores its coordinates as floats, so exact comparisons below hold only for values
// a float can represent, such as small whole numbers; computed points need a tolerance. The
// checked at() turns an index past the end into an exception, hence a failed test, instead of a
// stray read.
CVertex At(const CWireframe& w, std::size_t i)
{
    return CVertex(w.points.at(i)[0], w.points.at(i)[1], w.points.at(i)[2]);
}

TEST(WireframeTest, EdgesPlanesAndConics)
{
    CEdge edge(CVertex(1, 2, 3), CVertex(4, 5, 6));
    edge.GenWireframe();
    ASSERT_NE(edge.GetWireframe(), nullptr);
    // stripCounts holds the number of points of each strip, and the strips lie one after another
    // in points. Here {2} is a single line from point 0 to point 1.
    EXPECT_EQ(edge.GetWireframe()->stripCounts, std::vector<int>{2});
    EXPECT_EQ(At(*edge.GetWireframe(), 1), CVertex(4, 5, 6));
    edge.GenWireframe();
    EXPECT_EQ(edge.GetAttachments().size(), 1u) << "a new wireframe replaces the old one";

    // Both directions of z, an oblique normal and x, so the circle has to come out right for
    // normals along an axis as well as between axes.
    for (const CVektor n : {CVektor(0, 0, 1), CVektor(0, 0, -1), Normalized(CVektor(1, 1, 1)), CVektor(1, 0, 0)}) {
        CGeoPlane plane(CVertex(1, 1, 1), n);
        plane.GenWireframe();
        const CWireframe* w = plane.GetWireframe();
        ASSERT_NE(w, nullptr);
        // One strip of 21 points: 0 to 18 run round the circle of radius 0.2 in 18 segments, with
        // the last on the first, 19 is the centre and 20 the tip 6 units along the normal.
        ASSERT_EQ(w->stripCounts, std::vector<int>{21});
        for (std::size_t k = 0; k <= 18; ++k) {
            const CVektor r = At(*w, k) - CVertex(1, 1, 1);
            EXPECT_NEAR(r.Length(), 0.2, 1e-6);
            EXPECT_NEAR(Dot(r, n), 0.0, 1e-6) << "the circle lies in the plane";
        }
        EXPECT_LT(Distance(At(*w, 0), At(*w, 18)), 1e-6) << "closed";
        EXPECT_EQ(At(*w, 19), CVertex(1, 1, 1));
        EXPECT_LT(Distance(At(*w, 20), CVertex(1, 1, 1) + 6.0 * n), 1e-5);
    }

    // The quarter of the unit circle x^2 + y^2 - 1 = 0.
    CConic conic({1, 0, 1, 0, 0, -1}, CVertex(1, 0, 0), CVertex(0, 1, 0));
    conic.GenWireframe();
    ASSERT_NE(conic.GetWireframe(), nullptr);
    ASSERT_GE(conic.GetWireframe()->points.size(), 2u);
    // x^2 + y^2 = 1 puts every point at distance 1 from the origin, so the length alone tells
    // whether a point is on the conic.
    for (std::size_t i = 0; i < conic.GetWireframe()->points.size(); ++i)
        EXPECT_NEAR(At(*conic.GetWireframe(), i).Length(), 1.0, 1e-3);
}

TEST(WireframeTest, CurvesAreRefinedToTheirSize)
{
    // A curve of extent 1e5 is polygonised with 0.1, a small one with 0.01.
    for (const double radius : {1.0, 5e4}) {
        // Nine points 0.25 rad apart, from angle 0 to 2 rad, so the arc is open and starts at
        // (radius, 0, 0).
        CVertexArray arc;
        for (int i = 0; i <= 8; ++i)
            arc.Add(CVertex(radius * std::cos(i * 0.25), radius * std::sin(i * 0.25), 0.0));
        std::unique_ptr<CCseg> curve(CCseg::FromPolyline(arc));
        ASSERT_NE(curve, nullptr);
        curve->GenWireframe();
        const CWireframe* w = curve->GetWireframe();
        ASSERT_NE(w, nullptr) << radius;
        EXPECT_EQ(w->stripCounts.size(), 1u);
        // The start can be compared exactly: cos(0) is 1 and sin(0) is 0, and both radii are whole
        // numbers that a float holds without rounding.
        EXPECT_EQ(At(*w, 0), CVertex(float(radius), 0.0f, 0.0f));
    }
}

TEST(WireframeTest, WireframeRecordAndMesh)
{
    CWireframe w;
    CVertexArray one;
    one.Add(CVertex(1, 2, 3));
    // A single point makes no segment, so neither a point nor a strip may be recorded. A strip
    // count without its points would shift every later strip.
    w.AddPolyline(one);
    EXPECT_TRUE(w.points.empty());
    EXPECT_TRUE(w.stripCounts.empty());
    EXPECT_TRUE(w.GetBounds().IsEmpty());

    CVertexMatrix rows;
    rows.Add(CVertexArray({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 2, 0)}));
    rows.Add(CVertexArray({CVertex(-1, 0, 5), CVertex(0, 0, 0)}));
    // Six identifiers are given for 3 + 2 = 5 points, so the last one, 42, must be dropped. The
    // two -1 entries fall on points 2 and 4, the last of each strip.
    std::unique_ptr<CWireframeAttachment> a(WireframeAttachmentFromMatrix(rows, {7, 8, -1, 9, -1, 42}));
    const CWireframe& m = *a->GetWireframe();
    EXPECT_EQ(m.stripCounts, (std::vector<int>{3, 2}));
    EXPECT_EQ(m.edgeIds, (std::vector<int>{7, 8, -1, 9, -1})) << "as many identifiers as points";
    EXPECT_EQ(m.pointMarks, std::vector<int>(5, 0));
    // The extremes come from different strips, ymax from the first and xmin and zmax from the
    // second, so the box has to cover both.
    const BoundingBox box = m.GetBounds();
    EXPECT_EQ(box.xmin, -1.0);
    EXPECT_EQ(box.ymax, 2.0);
    EXPECT_EQ(box.zmax, 5.0);
    std::unique_ptr<CAttachment> copy(a->Clone());
    const CWireframe& c = *static_cast<CWireframeAttachment*>(copy.get())->GetWireframe();
    EXPECT_EQ(c.points, m.points);
    EXPECT_EQ(c.edgeIds, m.edgeIds);
    EXPECT_EQ(c.flags, 0);

    // A float point moved in double precision from its unchanged value.
    CTransform t;
    t.Translate(CVektor(0.5, 0, 0));
    FloatVertexTransform move(t);
    std::array<float, 3> p{1.25f, 2.0f, 3.0f};
    // 1.25, 0.5 and their sum 1.75 are exact in binary, so the result can be compared without a
    // tolerance.
    move(p);
    EXPECT_EQ(p, (std::array<float, 3>{1.75f, 2.0f, 3.0f}));

    // 10 triangles, 7 kept: 7 closed strips of 4 points.
    std::unique_ptr<CTrirep> grid = meshtest::GridMesh(5, 1);
    ASSERT_EQ(grid->triangles.size(), 10u);
    for (const int t : {1, 4, 8})
        grid->triangles[std::size_t(t)].kept = 0;
    grid->GenWireframe();
    const CWireframe* mw = grid->GetWireframe();
    ASSERT_NE(mw, nullptr);
    EXPECT_EQ(mw->stripCounts, std::vector<int>(7, 4));
    EXPECT_EQ(mw->points.size(), 28u);
    // Strip s takes points 4s to 4s + 3, for instance 8 to 11 for s = 2, and repeats its first
    // corner at the end to close the triangle.
    for (std::size_t s = 0; s < 7; ++s)
        EXPECT_EQ(mw->points[4 * s], mw->points[4 * s + 3]);
}

// A cylinder of radius 1 along x: 4 cubic arcs in u (0..4, closed) and 3
// linear spans in v (0..3).
std::unique_ptr<CBezSurf> Tube() { return sections_test::RevolutionBody({{0, 1}, {1, 1}, {2, 1}, {3, 1}}, 1); }

TEST(WireframeTest, SurfacesShowKnotLinesAndTrimLoops)
{
    std::unique_ptr<CBezSurf> tube = Tube();
    ASSERT_EQ(tube->nu, 4);
    ASSERT_EQ(tube->nv, 3);
    tube->GenWireframe();
    const CWireframe* w = tube->GetWireframe();
    ASSERT_NE(w, nullptr);
    // Untrimmed: every distinct boundary, both borders included.
    ASSERT_EQ(w->stripCounts.size(), 5u + 4u);
    ASSERT_EQ(w->edgeIds.size(), w->points.size());
    // The axis of the tube is x, so the distance from it is hypot(y, z), whichever line a point
    // belongs to.
    for (std::size_t i = 0; i < w->points.size(); ++i) {
        const CVertex p = At(*w, i);
        EXPECT_NEAR(std::hypot(p.y, p.z), 1.0, 0.01);
    }
    for (const int n : w->stripCounts)
        EXPECT_GT(n, 2) << "refined";
    // The u = 0 line runs along v: (nv + 1) nu + span + nv x 0; the v = 0
    // line along u: span + nu x 0.
    EXPECT_EQ(w->edgeIds[0], 16);
    // An identifier belongs to the segment that starts at its point. No segment starts at the last
    // point of a strip, which therefore carries -1.
    EXPECT_EQ(w->edgeIds[std::size_t(w->stripCounts[0] - 1)], -1);
    // Adding up the five u strips gives the index of the first point of the first v line.
    std::size_t firstV = 0;
    for (int s = 0; s < 5; ++s)
        firstV += std::size_t(w->stripCounts[std::size_t(s)]);
    EXPECT_EQ(w->edgeIds[firstV], 0);

    // Trimmed: a frame with a hole across u = 2, v = 1 and v = 2.
    tube->trimLoops = std::make_unique<CVertexMatrix>();
    // The loops are given in the parameter plane as (u, v, 0) and repeat their first point to
    // close. The frame runs counterclockwise and the hole clockwise.
    tube->trimLoops->Add(CVertexArray({CVertex(0.5, 0.5, 0), CVertex(3.5, 0.5, 0), CVertex(3.5, 2.5, 0),
                                       CVertex(0.5, 2.5, 0), CVertex(0.5, 0.5, 0)}));
    tube->trimLoops->Add(CVertexArray({CVertex(1.5, 0.8, 0), CVertex(1.5, 2.2, 0), CVertex(2.5, 2.2, 0),
                                       CVertex(2.5, 0.8, 0), CVertex(1.5, 0.8, 0)}));
    tube->GenWireframe();
    // Generating again replaces the attachment, so the pointer has to be fetched anew.
    w = tube->GetWireframe();
    ASSERT_NE(w, nullptr);
    // u = 1, 3 once, u = 2 twice; v = 1, 2 twice each; then the two loops.
    ASSERT_EQ(w->stripCounts.size(), 1u + 2u + 1u + 2u + 2u + 2u);
    // Strips 0 to 7 are the pieces of knot lines, 8 and 9 the loops. The borders u = 0, 4 and v =
    // 0, 3 lie outside the frame and vanish; the hole cuts u = 2 into v 0.5 to 0.8 and 2.2 to 2.5.
    std::size_t loopStart = 0;
    for (std::size_t s = 0; s < 8; ++s)
        loopStart += std::size_t(w->stripCounts[s]);
    // Loop identifiers follow those of all untrimmed knot line spans: 16 for the v lines and 15
    // for the u lines make 31 for the first loop and 32 for the second. Trimming does not renumber
    // the lines.
    EXPECT_EQ(w->edgeIds[loopStart], 4 * 4 + 3 * 5) << "loop 0";
    EXPECT_EQ(w->edgeIds[loopStart + std::size_t(w->stripCounts[8])], 4 * 4 + 3 * 5 + 1) << "loop 1";
    EXPECT_EQ(w->edgeIds.back(), -1);
}

// Write is static and has no object to store into, so the lines live in a static list that
// outlasts the test. Clear it before each use.
struct OutputCapture {
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Write(OutputChannel channel, const std::string& text)
    {
        // Only timing lines are kept; any other output during meshing would upset the count of
        // lines.
        if (channel == OUTPUT_TIMING)
            Lines().push_back(text);
    }
};

TEST(WireframeTest, GroupsBuildMissingWireframesAndMeshesInParallel)
{
    CGroupArray group("group");
    auto* edge = new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0));
    // The edge gets its wireframe beforehand, so that the saved pointer shows whether the group
    // leaves it alone or builds it again.
    edge->GenWireframe();
    const CWireframe* before = edge->GetWireframe();
    group.Add(edge);
    group.Add(new CGeoPlane(CVertex(0, 0, 0), CVektor(0, 0, 1)));
    auto* inner = new CGroupArray("inner");
    inner->Add(Tube().release());
    group.Add(inner);
    group.Add(std::make_unique<CNurbsSurf>(CVertex(0, 0, 0), 5.0, "sphere").release());
    group.GenWireframeMT();
    EXPECT_EQ(edge->GetWireframe(), before) << "an existing wireframe stays";
    EXPECT_NE(group[1]->GetWireframe(), nullptr);
    EXPECT_NE((*inner)[0]->GetWireframe(), nullptr);
    EXPECT_EQ(group.GetWireframe(), nullptr) << "groups get none themselves";

    const OutputCallback old = GetOutputCallback();
    SetOutputCallback(&OutputCapture::Write);
    OutputCapture::Lines().clear();
    const CTridesign coarse(0.1, 1000.0, 0.5, 1, TridesignFullMask);
    group.GenTrirepMT(coarse);
    ASSERT_NE((*inner)[0]->GetTrirep(), nullptr) << "nested surfaces too";
    ASSERT_NE(group[3]->GetTrirep(), nullptr);
    CTrirep* sphereMesh = group[3]->GetTrirep();
    EXPECT_TRUE(sphereMesh->flags & NormalsValid);
    // The mesh made for 0.1 also satisfies 0.5, so the same object must remain and this run must
    // print nothing.
    group.GenTrirepMT(CTridesign(0.5, 1000.0, 0.5, 1, TridesignFullMask));
    EXPECT_EQ(group[3]->GetTrirep(), sphereMesh) << "a coarser design changes nothing";
    // Finer than the sphere was meshed at (a chord of 1/500 of its size).
    group.GenTrirepMT(CTridesign(0.005, 1000.0, 0.5, 1, TridesignFullMask));
    SetOutputCallback(old);
    const std::vector<std::string> lines = OutputCapture::Lines();
    // Three runs were made, but the middle one found every mesh fine enough.
    ASSERT_EQ(lines.size(), 2u) << "no line for a run without work";
    int first = 0, second = 0;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "GenTrirepMT done: %d", &first), 1);
    ASSERT_EQ(std::sscanf(lines[1].c_str(), "GenTrirepMT done: %d", &second), 1);
    // The counter may already have advanced in earlier tests of the same process, so only the
    // difference is checked. It is 1 because the idle run in between is not counted.
    EXPECT_EQ(second, first + 1);
}

TEST(WireframeTest, MergedMeshOfATree)
{
    // A torus: one closed mesh with the torus's volume.
    CGroupArray body("body");
    body.Add(CNurbsSurf::MakeTorus(30.0, 8.0, "torus"));
    body.SetColor(0x123456);
    std::unique_ptr<CTrirep> merged(BuildMergedTrirep(body, CTridesign(0.05, 1000.0, 0.5, 1, TridesignFullMask)));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetName(), "body");
    EXPECT_EQ(merged->GetColor(), 0x123456u);
    EXPECT_TRUE(merged->uvPoints.empty());
    EXPECT_EQ(merged->CountOpenEdges(), 0);
    // The volume of a torus is 2 pi^2 R r^2, here with R = 30 and r = 8. The tolerance below is
    // twice the chord tolerance 0.05 times the surface 4 pi^2 R r, about 2.5 percent of the
    // volume.
    const double exact = 2 * std::numbers::pi * std::numbers::pi * 30.0 * 64.0;
    EXPECT_NEAR(std::fabs(meshtest::EnclosedVolume(*merged)), exact, 2.0 * 0.05 * 4 * std::numbers::pi *
                                                                          std::numbers::pi * 30.0 * 8.0);
    EXPECT_NE(body[0]->GetTrirep(), nullptr) << "the surface keeps its own mesh";

    // The same torus a hundred times smaller: its triangles are far shorter
    // than 0.1, and welding must not fold them.
    CGroupArray small("small");
    small.Add(CNurbsSurf::MakeTorus(0.3, 0.08, "torus"));
    merged.reset(BuildMergedTrirep(small, CTridesign(0.001, 1000.0, 0.5, 1, TridesignFullMask)));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->CountOpenEdges(), 0);
    const double smallExact = 2 * std::numbers::pi * std::numbers::pi * 0.3 * 0.08 * 0.08;
    // The same bound as for the large torus: twice the tolerance times the surface, over the
    // volume, is 4 * 0.001 / 0.08 = 0.05.
    EXPECT_NEAR(std::fabs(meshtest::EnclosedVolume(*merged)), smallExact, 0.05 * smallExact);

    // Two squares whose borders lie 0.05 apart become one connected mesh.
    CGroupArray pair("pair");
    pair.Add(new CNurbsSurf(CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(0, 10, 0), CVertex(10, 10, 0), "a"));
    pair.Add(new CNurbsSurf(CVertex(10.05, 0, 0), CVertex(20, 0, 0), CVertex(10.05, 10, 0), CVertex(20, 10, 0), "b"));
    // The gap of 0.05 is below the tolerance of 0.1, so the two borders can be joined.
    merged.reset(BuildMergedTrirep(pair, CTridesign(0.1, 2.0, 0.5, 1, TridesignFullMask)));
    ASSERT_NE(merged, nullptr);
    // The search below starts at triangle 0 and so needs at least one triangle.
    ASSERT_FALSE(merged->triangles.empty());
    // Flood fill over the neighbour links; a negative link is an open edge. A triangle is marked
    // when it is pushed, not when it is popped, so it is counted once even if several neighbours
    // lead to it.
    std::vector<bool> reached(merged->triangles.size(), false);
    std::vector<int> stack{0};
    reached[0] = true;
    std::size_t count = 1;
    while (!stack.empty()) {
        const int t = stack.back();
        stack.pop_back();
        for (const int n : merged->triangles[std::size_t(t)].neighbour)
            if (n >= 0 && !reached[std::size_t(n)]) {
                reached[std::size_t(n)] = true;
                ++count;
                stack.push_back(n);
            }
    }
    EXPECT_EQ(count, merged->triangles.size()) << "one connected mesh";

    // Only meshes: a welded copy of the first kind found; only curves: none.
    CGroupArray meshes("meshes");
    meshes.Add(meshtest::Tetrahedron().release());
    merged.reset(BuildMergedTrirep(meshes, CTridesign()));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->triangles.size(), 4u);
    EXPECT_EQ(merged->CountOpenEdges(), 0);
    CGroupArray curves("curves");
    curves.Add(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    EXPECT_EQ(BuildMergedTrirep(curves, CTridesign()), nullptr);
    // Surfaces and meshes: the meshes stay out.
    pair.Add(meshtest::Tetrahedron().release());
    merged.reset(BuildMergedTrirep(pair, CTridesign(0.1, 2.0, 0.5, 1, TridesignFullMask)));
    ASSERT_NE(merged, nullptr);
    // Both squares lie in z = 0, so a vertex off that plane could only come from the tetrahedron.
    for (const CVertex& v : merged->vertices)
        EXPECT_EQ(v.z, 0.0);
}

TEST(WireframeTest, EverySolidOfATreeIsOneClosedMeshTurnedOutward)
{
    // Two unit cubes face to face, each a group of six bilinear faces
    // (their parametrisations face every way), and a loose mesh beside them.
    auto cube = [](double x0, const char* name) {
        auto* g = new CGroupArray(name);
        const double x1 = x0 + 1.0;
        auto P = [](double x, double y, double z) { return CVertex(x, y, z); };
        // With the normal taken as (second - first) x (third - first) corner, top, front and back
        // point out of the cube, while bottom, left and right point into it. The builder must
        // therefore turn some faces to get a consistent solid.
        g->Add(new CNurbsSurf(P(x0, 0, 0), P(x1, 0, 0), P(x0, 1, 0), P(x1, 1, 0), "bottom"));
        g->Add(new CNurbsSurf(P(x0, 0, 1), P(x1, 0, 1), P(x0, 1, 1), P(x1, 1, 1), "top"));
        g->Add(new CNurbsSurf(P(x0, 0, 0), P(x1, 0, 0), P(x0, 0, 1), P(x1, 0, 1), "front"));
        g->Add(new CNurbsSurf(P(x0, 1, 0), P(x0, 1, 1), P(x1, 1, 0), P(x1, 1, 1), "back"));
        g->Add(new CNurbsSurf(P(x0, 0, 0), P(x0, 1, 0), P(x0, 0, 1), P(x0, 1, 1), "left"));
        g->Add(new CNurbsSurf(P(x1, 0, 0), P(x1, 0, 1), P(x1, 1, 0), P(x1, 1, 1), "right"));
        return g;
    };
    CGroupArray part("part");
    part.Add(cube(0.0, "a"));
    // The second cube starts at x = 1, where the first one ends, and each has its own face there.
    // Welding across the two groups would join the solids, so each must be closed by itself.
    part.Add(cube(1.0, "b"));
    part.Add(meshtest::Tetrahedron().release());
    const std::vector<std::unique_ptr<CTrirep>> meshes =
        BuildSolidMeshes(part, CTridesign(0.1, 0.5, 0.5, 1, TridesignFullMask));
    ASSERT_EQ(meshes.size(), 3u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(meshes[k]->CountOpenEdges(), 0) << k;
        // Unlike the torus checks, this one takes no absolute value: a mesh turned inward would
        // give -1. The faces are flat, so meshing loses no volume and 1e-9 is enough.
        EXPECT_NEAR(meshtest::EnclosedVolume(*meshes[k]), 1.0, 1e-9) << k;
    }
    EXPECT_EQ(meshes[2]->triangles.size(), 4u) << "the loose mesh as it is";
}

TEST(WireframeTest, NurbsSurfacesAreTheirOwnNurbsForm)
{
    CNurbsSurf sphere(CVertex(1, 2, 3), 5.0, "sphere");
    // ToNurbs hands back a new object that the caller owns, even though the sphere is already a
    // NURBS surface. It has its own UID.
    std::unique_ptr<CGeo> copy(sphere.ToNurbs());
    ASSERT_NE(copy, nullptr);
    auto* nurbs = dynamic_cast<CNurbsSurf*>(copy.get());
    ASSERT_NE(nurbs, nullptr);
    EXPECT_NE(nurbs->GetUID(), sphere.GetUID());
    // No tolerance: the copy must evaluate to exactly the same point as the original.
    EXPECT_EQ(nurbs->PointAt(0.3, 0.7), sphere.PointAt(0.3, 0.7));
}

} // namespace
