// Plane sections of meshes: areas of tessellated bodies of revolution
// against the exact sections, planes through vertices, edges and flat faces,
// open meshes, thread independence, planes replayed from the walk of the
// plane before, the cache's life and the progress, and the real STL parts of
// the test data against their reference areas.

#include "MeshTestUtil.h"
#include "StlTestLoader.h"

#include "../surfaces/sections/SectionTestBodies.h"
#include "tests/Lumo_Techno/massdis/MassDisBodies.h"

#include "Lumo_Basic/log/Progress.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CPlaneSections.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/mesh/CTripel.h"
#include "geometry/mesh/TrirepPlaneSections.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/SectionLines.h"
#include "geometry/surfaces/SectionParams.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {


// count planes at the cell centres of [a, b] along the direction.
SectionParams CellCentres(double a, double b, int count, CVektor direction = CVektor(1, 0, 0), bool shift = false)
{
    SectionParams p;
    p.rangeStart = a;
    p.rangeEnd = b;
    p.planeCount = count;
    p.firstPlane = a + 0.5 * (b - a) / count;
    p.lastPlane = b - 0.5 * (b - a) / count;
    p.cutDirection = direction;
    p.shiftPlanes = shift;
    return p;
}

// Signed area of a closed polyline seen along the unit normal n.
double SignedArea(const CVertexArray& loop, const CVektor& n)
{
    CVektor sum(0, 0, 0);
    for (int i = 0; i + 1 < loop.GetSize(); ++i)
        sum = sum + Cross(loop[i], loop[i + 1]);
    if (loop.GetSize() > 1)
        sum = sum + Cross(loop.Last(), loop.First());
    return 0.5 * Dot(sum, n);
}

// Whether p lies inside the closed polyline, in the plane with normal n
// along one of the axes (the two other coordinates are used).
bool Inside(const CVertexArray& loop, const CVertex& p, const CVektor& n)
{
    const auto uv = [&n](const CVertex& q) {
        if (std::fabs(n.x) > 0.5)
            return std::pair<double, double>(q.y, q.z);
        if (std::fabs(n.y) > 0.5)
            return std::pair<double, double>(q.z, q.x);
        return std::pair<double, double>(q.x, q.y);
    };
    const auto [px, py] = uv(p);
    bool inside = false;
    const int n2 = loop.GetSize();
    for (int i = 0, j = n2 - 1; i < n2; j = i++) {
        const auto [xi, yi] = uv(loop[i]);
        const auto [xj, yj] = uv(loop[j]);
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// The area of a section: its lines joined end to end, every loop counted
// by the parity of the loops around it (holes subtract).
double SectionArea(const CVertexMatrix& lines, const CVektor& n)
{
    CVertexMatrix joined = lines;
    joined.JoinPolylines(1e-6);
    double area = 0.0;
    for (int i = 0; i < joined.GetSize(); ++i) {
        const CVertexArray& loop = joined[i];
        if (loop.GetSize() < 3)
            continue;
        int around = 0;
        for (int k = 0; k < joined.GetSize(); ++k)
            if (k != i && joined[k].GetSize() > 2 && Inside(joined[k], loop[0], n))
                ++around;
        area += (around % 2 ? -1.0 : 1.0) * std::fabs(SignedArea(loop, n));
    }
    return area;
}

// A surface's (u,v) mesh made into a stand-alone model-space mesh.
std::unique_ptr<CTrirep> MeshOf(CSurface& surface, double tolerance)
{
    surface.DeleteTrirep();
    surface.GenTrirep(CTridesign(tolerance, 1000.0, 1.5, 1, TridesignFullMask));
    CTrirep* mesh = surface.GetTrirep();
    if (!mesh)
        return nullptr;
    mesh->EvaluateVertices();
    std::unique_ptr<CTrirep> copy(static_cast<CTrirep*>(mesh->NewCopy(0)));
    copy->SetSurface(nullptr);
    copy->BuildNeighbours();
    return copy;
}

TEST(TrirepSectionsTest, BodiesOfRevolutionGiveTheirExactSections)
{
    const double tol = 0.02;
    struct Case {
        const char* what;
        std::unique_ptr<CSurface> surface;
        CVektor axis;
        double from, to;  // along the axis
        std::function<double(double)> area;
        std::function<double(double)> perimeter;
    };
    const double r = 10.0, R = 30.0, a = 8.0;
    // A stepped shaft along x: radius 5 to x = 20, 8 to 40, 3 to 60, with
    // flat shoulders (the profile in straight pieces).
    const auto shaftRadius = [](double x) { return x < 20 ? 5.0 : x < 40 ? 8.0 : 3.0; };
    const double circle = sections_test::CubicCircleArea();
    Case cases[] = {
        {"sphere", std::make_unique<CNurbsSurf>(CVertex(0, 0, 0), r, "sphere"), CVektor(0, 0, 1), -0.8 * r, 0.8 * r,
         [=](double z) { return kPi * (r * r - z * z); }, [=](double z) { return 2 * kPi * std::sqrt(r * r - z * z); }},
        {"torus", std::unique_ptr<CSurface>(CNurbsSurf::MakeTorus(R, a, "torus")), CVektor(0, 0, 1), -0.8 * a,
         0.8 * a, [=](double z) { return 4 * kPi * R * std::sqrt(a * a - z * z); }, [=](double) { return 4 * kPi * R; }},
        {"stepped shaft",
         sections_test::RevolutionBody({{0, 0}, {0, 5}, {20, 5}, {20, 8}, {40, 8}, {40, 3}, {60, 3}, {60, 0}}, 1),
         CVektor(1, 0, 0), 0.0, 60.0, [=](double x) { return circle * shaftRadius(x) * shaftRadius(x); },
         [=](double x) { return 2 * kPi * shaftRadius(x); }},
    };
    for (Case& c : cases) {
        std::unique_ptr<CTrirep> mesh = MeshOf(*c.surface, tol);
        ASSERT_NE(mesh, nullptr) << c.what;
        const SectionParams params = CellCentres(c.from, c.to, 64, c.axis, true);
        mesh->GenCutLines(params);
        EXPECT_EQ(mesh->openSectionLines, 0) << c.what;
        for (int i = 0; i < params.planeCount; ++i) {
            const double w = params.PlanePosition(i);
            std::unique_ptr<CVertexMatrix> lines(mesh->GetCutLines(i));
            ASSERT_NE(lines, nullptr) << c.what << " plane " << i;
            for (const CVertexArray& line : *lines) {
                EXPECT_LT(Distance(line.First(), line.Last()), 1e-6) << c.what << " plane " << i << ": closed";
                for (const CVertex& p : line)
                    EXPECT_NEAR(Dot(p, c.axis), w, 1e-9);
            }
            // Flat triangles lose at most about the chord tolerance across
            // the rim where the surface is steep to the plane.
            EXPECT_NEAR(SectionArea(*lines, c.axis), c.area(w), 2.0 * tol * c.perimeter(w))
                << c.what << " plane " << i << " at " << w;
        }
    }
}

// Not a manifold: three pages hinged on one edge (the edge along z from 0
// to 2, each page reaching out to a corner at z = 1), a bow tie of two
// triangles that meet only at a corner on the hinge's middle plane, and a
// triangle lying in that plane. Planes through the corners cross the hinge
// at its end points and meet the pages' tips.
std::unique_ptr<CTrirep> HingedPages()
{
    auto mesh = std::make_unique<CTrirep>("pages");
    mesh->vertices = {CVertex(0, 0, 0),  CVertex(0, 0, 2),  CVertex(1, 0, 1), CVertex(-1, 0, 1),
                      CVertex(0, 1, 1),  CVertex(3, 0, 1),  CVertex(4, 1, 0), CVertex(4, -1, 0),
                      CVertex(2, 1, 2),  CVertex(2, -1, 2), CVertex(5, 2, 1), CVertex(6, 2, 1),
                      CVertex(5, 3, 1)};
    mesh->uvPoints = {CVertex(0, 0, 0)};
    mesh->normals = {CVektor(0, 0, 1)};
    for (const std::array<int, 3>& t : std::initializer_list<std::array<int, 3>>{
             {0, 1, 2}, {1, 0, 3}, {0, 1, 4}, {5, 6, 7}, {5, 8, 9}, {10, 11, 12}}) {
        meshtest::AddTriangle(*mesh, t[0], t[1], t[2]);
        mesh->triangles.back().uvIndex = {0, 0, 0};
    }
    mesh->BuildNeighbours();
    return mesh;
}

// A closed box of 2 x 2 x 2 whose faces are 2 x 2 grids: vertices, edges and
// faces lie on the planes 0, 1 and 2 of every axis.
std::unique_ptr<CTrirep> GridBox()
{
    auto mesh = std::make_unique<CTrirep>("box");
    std::map<std::tuple<int, int, int>, int> index;
    const auto vertex = [&](int x, int y, int z) {
        const auto key = std::make_tuple(x, y, z);
        if (auto it = index.find(key); it != index.end())
            return it->second;
        mesh->vertices.emplace_back(x, y, z);
        return index[key] = static_cast<int>(mesh->vertices.size()) - 1;
    };
    mesh->normals = {CVektor(0, 0, 1)};
    // Each face: a point and two in-plane steps whose cross product points out.
    const int faces[6][9] = {{0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 0, 2, 1, 0, 0, 0, 1, 0}, {0, 0, 0, 1, 0, 0, 0, 0, 1},
                             {0, 2, 0, 0, 0, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 1, 0, 1, 0}, {2, 0, 0, 0, 1, 0, 0, 0, 1}};
    for (const auto& f : faces)
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const auto at = [&](int a, int b) {
                    return vertex(f[0] + a * f[3] + b * f[6], f[1] + a * f[4] + b * f[7], f[2] + a * f[5] + b * f[8]);
                };
                meshtest::AddTriangle(*mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1));
                meshtest::AddTriangle(*mesh, at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
    for (CTripel& t : mesh->triangles)
        t.uvIndex = {0, 0, 0};
    mesh->uvPoints = {CVertex(0, 0, 0)};
    mesh->BuildNeighbours();
    return mesh;
}

TEST(TrirepSectionsTest, PlanesThroughVerticesEdgesAndFaces)
{
    std::unique_ptr<CTrirep> box = GridBox();
    ASSERT_EQ(box->CountOpenEdges(), 0);
    // A vertex on the plane counts as lying above it: the plane through the
    // middle vertices and edges gives one closed square, the top face's
    // plane the square of the walls below it, the bottom face's nothing.
    struct Case {
        double z;
        double area;  // -1: no section
    };
    for (const Case c : {Case{1.0, 4.0}, Case{2.0, 4.0}, Case{0.0, -1.0}}) {
        SectionParams params;
        params.planeCount = 1;
        params.rangeStart = 0.0;
        params.rangeEnd = 2.0;
        params.firstPlane = c.z;
        params.cutDirection = CVektor(0, 0, 1);
        box->GenCutLines(params);
        std::unique_ptr<CVertexMatrix> lines(box->GetCutLines(0));
        if (c.area < 0) {
            EXPECT_EQ(lines, nullptr) << c.z;
            continue;
        }
        ASSERT_NE(lines, nullptr) << c.z;
        ASSERT_EQ(lines->GetSize(), 1) << c.z;
        EXPECT_EQ((*lines)[0].First(), (*lines)[0].Last()) << c.z;
        for (const CVertex& p : (*lines)[0])
            EXPECT_EQ(p.z, c.z);
        EXPECT_NEAR(SectionArea(*lines, CVektor(0, 0, 1)), c.area, 1e-12) << c.z;
        EXPECT_EQ(box->openSectionLines, 0);
    }
}

TEST(TrirepSectionsTest, OpenMeshesGiveOpenLinesThatAreNotJoined)
{
    // Three cells in a row with the middle one missing: the plane y = 0.5
    // crosses two separate pieces.
    std::unique_ptr<CTrirep> strip = meshtest::GridMesh(3, 1, {{1, 0}});
    SectionParams params;
    params.planeCount = 1;
    params.firstPlane = 0.5;
    params.cutDirection = CVektor(0, 1, 0);
    strip->GenCutLines(params);
    std::unique_ptr<CVertexMatrix> lines(strip->GetCutLines(0));
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->GetSize(), 2);
    EXPECT_EQ(strip->openSectionLines, 2);
    for (const CVertexArray& line : *lines) {
        const double lo = std::min(line.First().x, line.Last().x), hi = std::max(line.First().x, line.Last().x);
        EXPECT_TRUE((lo == 0.0 && hi == 1.0) || (lo == 2.0 && hi == 3.0)) << lo << " " << hi;
    }
}

TEST(TrirepSectionsTest, OneAndEightThreadsGiveTheSameSections)
{
    auto sphere = std::make_unique<CNurbsSurf>(CVertex(0, 0, 0), 10.0, "sphere");
    std::unique_ptr<CTrirep> a = MeshOf(*sphere, 0.05);
    ASSERT_NE(a, nullptr);
    std::unique_ptr<CTrirep> b(static_cast<CTrirep*>(a->NewCopy(0)));
    const SectionParams params = CellCentres(-10, 10, 300, CVektor(0.3, 0.2, 1.0), true);
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    a->GenCutLinesMT(params);
    omp_set_num_threads(8);
    b->GenCutLinesMT(params);
    omp_set_num_threads(before);
    ASSERT_TRUE(a->sections && b->sections);
    ASSERT_EQ(a->sections->size(), b->sections->size());
    int nonEmpty = 0;
    for (std::size_t i = 0; i < a->sections->size(); ++i) {
        const SectionPlaneLines* x = (*a->sections)[i].get();
        const SectionPlaneLines* y = (*b->sections)[i].get();
        ASSERT_EQ(x == nullptr, y == nullptr) << i;
        if (!x)
            continue;
        ++nonEmpty;
        ASSERT_EQ(x->polylines.size(), y->polylines.size()) << i;
        for (std::size_t k = 0; k < x->polylines.size(); ++k) {
            ASSERT_EQ(x->polylines[k]->size(), y->polylines[k]->size());
            for (std::size_t j = 0; j < x->polylines[k]->size(); ++j)
                for (int v = 0; v < 6; ++v)
                    ASSERT_EQ((*x->polylines[k])[j].values[v], (*y->polylines[k])[j].values[v]);
        }
    }
    EXPECT_GT(nonEmpty, 250);
}

// The points of a plane's section lines, one row per line (taking over
// the matrix).
std::vector<std::vector<CVertex>> Rows(CVertexMatrix* matrix)
{
    std::vector<std::vector<CVertex>> rows;
    const std::unique_ptr<CVertexMatrix> lines(matrix);
    if (lines)
        for (const CVertexArray& line : *lines)
            rows.emplace_back(line.begin(), line.end());
    return rows;
}

// A mesh with a family of planes.
struct SectionCase {
    const char* what;
    std::unique_ptr<CTrirep> mesh;
    SectionParams params;
};

// Planes traced on demand give the lines of the cache bit for bit (same
// lines, same order, same points), whatever order the planes are asked in
// and however many threads ask at once: a plane's walks may not depend on
// the plane traced before.
TEST(TrirepSectionsTest, OnDemandSectionsEqualTheCachedOnesInAnyOrder)
{
    auto sphere = std::make_unique<CNurbsSurf>(CVertex(0, 0, 0), 10.0, "sphere");
    std::vector<SectionCase> cases;
    cases.push_back({"sphere", MeshOf(*sphere, 0.05), CellCentres(-11, 11, 150, CVektor(0.3, 0.2, 1.0), true)});
    // Planes through the box's vertices, edges and faces (0, 1 and 2).
    SectionParams grid = CellCentres(0, 2, 5, CVektor(0, 0, 1));
    grid.firstPlane = 0.0;
    grid.lastPlane = 2.0;
    cases.push_back({"grid box", GridBox(), grid});
    // Two pieces of an open strip per plane.
    SectionParams throughCorners = CellCentres(0, 2, 3, CVektor(0, 0, 1));
    throughCorners.firstPlane = 0.0;
    throughCorners.lastPlane = 2.0;
    cases.push_back({"pages on one edge through their corners", HingedPages(), throughCorners});
    cases.push_back({"pages on one edge across -x", HingedPages(), CellCentres(-1.5, 6.5, 16, CVektor(-1, 0, 0))});
    cases.push_back({"pages on one edge oblique", HingedPages(), CellCentres(-3, 8, 22, CVektor(1.0, 0.5, 1.0))});
    cases.push_back({"open strip", meshtest::GridMesh(3, 2, {{1, 0}, {1, 1}}), CellCentres(0, 2, 7, CVektor(0, 1, 0))});
    // Planes normal to an axis, either way round: their distances are
    // taken from one coordinate, the cache's from the whole dot product.
    cases.push_back({"sphere across -x", MeshOf(*sphere, 0.05), CellCentres(-11, 11, 150, CVektor(-1, 0, 0), true)});
    cases.push_back({"sphere across y", MeshOf(*sphere, 0.05), CellCentres(-11, 11, 150, CVektor(0, 1, 0))});
    SectionParams fromAbove = CellCentres(-2, 0, 5, CVektor(0, 0, -1));
    fromAbove.firstPlane = -2.0;
    fromAbove.lastPlane = 0.0;
    cases.push_back({"grid box across -z", GridBox(), fromAbove});
    // A corner with a coordinate that is not a number leaves its triangles
    // uncut, also where the planes do not look at that coordinate.
    std::unique_ptr<CTrirep> broken = meshtest::GridMesh(4, 3);
    broken->vertices[7].z = std::numeric_limits<double>::quiet_NaN();
    cases.push_back({"grid with a corner not a number", std::move(broken), CellCentres(0, 4, 8, CVektor(1, 0, 0))});
    for (SectionCase& c : cases) {
        ASSERT_NE(c.mesh, nullptr) << c.what;
        c.mesh->GenCutLines(c.params);
        const int n = c.params.planeCount;
        std::vector<std::vector<std::vector<CVertex>>> expected;
        int nonEmpty = 0;
        for (int i = 0; i < n; ++i) {
            expected.push_back(Rows(c.mesh->GetCutLines(i)));
            nonEmpty += expected.back().empty() ? 0 : 1;
        }
        EXPECT_GT(nonEmpty, 1) << c.what;

        // Ascending, descending, and a walk with jumps, repeats and steps
        // back, all on one object.
        std::vector<int> order;
        for (int i = 0; i < n; ++i)
            order.push_back(i);
        for (int i = n - 1; i >= 0; --i)
            order.push_back(i);
        for (int i = 0; i < n; ++i)
            order.push_back((i * 7 + 3) % n);
        for (const int i : {0, 0, 1, 1, n / 2, n / 2 + 1, n / 2, n - 1, 0})
            order.push_back(i);
        const std::unique_ptr<CPlaneSections> sections(NewTrirepPlaneSections(*c.mesh, c.params));
        ASSERT_NE(sections, nullptr) << c.what;
        for (const int i : order)
            ASSERT_EQ(Rows(sections->CutLines(i)), expected[std::size_t(i)]) << c.what << " plane " << i;
        EXPECT_EQ(sections->CutLines(-1), nullptr);
        EXPECT_EQ(sections->CutLines(n), nullptr);

        // Several threads at once, each on runs of planes and on planes
        // far apart.
        std::vector<int> mismatches(std::size_t(n), 0);
#pragma omp parallel for schedule(dynamic, 2) num_threads(4)
        for (int k = 0; k < 2 * n; ++k) {
            const int i = k < n ? k : (k - n) * 5 % n;
            if (Rows(sections->CutLines(i)) != expected[std::size_t(i)])
                mismatches[std::size_t(i)] = 1;
        }
        EXPECT_EQ(std::count(mismatches.begin(), mismatches.end(), 1), 0) << c.what;
    }
}

// The lines of one plane as a plain walk finds them: every triangle whose
// plane range holds the plane, in index order, starts a depth-first walk
// (a stack of triangles) through the neighbours across its crossed edges;
// a crossed edge's point is computed from its lower corner index; a
// segment joins the first line with an end at one of its points (P1 at the
// line's first point, P0 there, P1 at its last point, P0 there), or starts
// a new line, and the walk goes on across the point it added.
std::vector<std::vector<CVertex>> PlainWalkSections(const CTrirep& mesh, const SectionParams& params, int plane)
{
    const CVektor n = Normalized(params.cutDirection);
    const double w = params.PlanePosition(plane);
    const CVertex at(w * n.x, w * n.y, w * n.z);
    const auto side = [&](int v) { return Dot(mesh.vertices[std::size_t(v)] - at, n); };
    const auto same = [](const CVertex& a, const CVertex& b) {
        const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return dx * dx + dy * dy + dz * dz < 1e-12;
    };
    const auto crossing = [&](int va, int vb) {
        if (vb < va)
            std::swap(va, vb);
        const double sa = side(va), sb = side(vb);
        const CVertex& A = mesh.vertices[std::size_t(va)];
        const CVertex& B = mesh.vertices[std::size_t(vb)];
        if (sa == 0.0)
            return A;
        if (sb == 0.0)
            return B;
        const double t = sa / (sa - sb);
        return CVertex(A.x + t * (B.x - A.x), A.y + t * (B.y - A.y), A.z + t * (B.z - A.z));
    };
    const int count = int(mesh.triangles.size());
    const auto inRange = [&](int t) {
        const std::array<int, 3>& v = mesh.triangles[std::size_t(t)].vertexIndex;
        const std::array<int, 2> r = PlaneIndexRange(mesh.vertices[std::size_t(v[0])], mesh.vertices[std::size_t(v[1])],
                                                     mesh.vertices[std::size_t(v[2])], params);
        return std::max(r[0], 0) <= plane && plane <= std::min(r[1], params.planeCount - 1);
    };
    struct Line {
        std::vector<CVertex> front, back;
    };
    std::vector<Line> lines;
    std::vector<bool> visited(std::size_t(count), false);
    for (int start = 0; start < count; ++start) {
        if (!inRange(start))
            continue;
        std::vector<int> stack{start};
        while (!stack.empty()) {
            const int g = stack.back();
            stack.pop_back();
            if (g < 0 || g >= count || visited[std::size_t(g)])
                continue;
            visited[std::size_t(g)] = true;
            if (!inRange(g))
                continue;
            const CTripel& tri = mesh.triangles[std::size_t(g)];
            const std::array<int, 3>& v = tri.vertexIndex;
            const double s[3] = {side(v[0]), side(v[1]), side(v[2])};
            if (!std::isfinite(s[0]) || !std::isfinite(s[1]) || !std::isfinite(s[2]))
                continue;
            // Edge k lies opposite corner k.
            std::vector<std::pair<CVertex, int>> cut;
            for (int k = 0; k < 3; ++k) {
                const int a = (k + 2) % 3, b = (k + 1) % 3;
                if ((s[a] < 0.0) != (s[b] < 0.0))
                    cut.emplace_back(crossing(v[std::size_t(a)], v[std::size_t(b)]), tri.neighbour[std::size_t(k)]);
            }
            if (cut.empty())
                continue;
            const CVertex& p0 = cut[0].first;
            const CVertex& p1 = cut[1].first;
            int across = 2;
            if (!same(p0, p1)) {
                bool joined = false;
                for (Line& line : lines) {
                    const CVertex first = line.front.empty() ? line.back.front() : line.front.back();
                    const CVertex last = line.back.back();
                    joined = true;
                    if (same(p1, first)) {
                        line.front.push_back(p0);
                        across = 0;
                    } else if (same(p0, first)) {
                        line.front.push_back(p1);
                        across = 1;
                    } else if (same(p1, last)) {
                        line.back.push_back(p0);
                        across = 0;
                    } else if (same(p0, last)) {
                        line.back.push_back(p1);
                        across = 1;
                    } else {
                        joined = false;
                    }
                    if (joined)
                        break;
                }
                if (!joined)
                    lines.push_back({{}, {p0, p1}});
            }
            if (across != 1)
                stack.push_back(cut[0].second);
            if (across != 0)
                stack.push_back(cut[1].second);
        }
    }
    std::vector<std::vector<CVertex>> rows;
    for (const Line& line : lines) {
        rows.emplace_back(line.front.rbegin(), line.front.rend());
        rows.back().insert(rows.back().end(), line.back.begin(), line.back.end());
    }
    return rows;
}

// The traced lines are the plain walk's, bit for bit: same lines in the
// same order, each starting at the same point and running the same way
// round, for planes normal to an axis and oblique ones, closed and open
// lines, several lines per plane and planes through vertices.
TEST(TrirepSectionsTest, LinesAreThoseOfAPlainWalk)
{
    auto sphere = std::make_unique<CNurbsSurf>(CVertex(0, 0, 0), 10.0, "sphere");
    std::unique_ptr<CSurface> torus(CNurbsSurf::MakeTorus(30.0, 8.0, "torus"));
    std::vector<SectionCase> cases;
    cases.push_back({"sphere oblique", MeshOf(*sphere, 0.05), CellCentres(-11, 11, 60, CVektor(0.3, 0.2, 1.0), true)});
    cases.push_back({"sphere across -x", MeshOf(*sphere, 0.05), CellCentres(-11, 11, 60, CVektor(-1, 0, 0), true)});
    // Two or four loops per plane across the ring.
    cases.push_back({"torus across y", MeshOf(*torus, 0.1), CellCentres(-39, 39, 40, CVektor(0, 1, 0))});
    cases.push_back({"torus oblique", MeshOf(*torus, 0.1), CellCentres(-39, 39, 40, CVektor(1.0, 0.5, 0.1))});
    SectionParams grid = CellCentres(0, 2, 5, CVektor(0, 0, 1));
    grid.firstPlane = 0.0;
    grid.lastPlane = 2.0;
    cases.push_back({"grid box through its vertices", GridBox(), grid});
    cases.push_back({"grid box oblique", GridBox(), CellCentres(-1, 3, 9, CVektor(1, 1, 0.5))});
    cases.push_back({"open strip", meshtest::GridMesh(5, 3, {{1, 0}, {1, 1}, {3, 1}, {3, 2}}),
                     CellCentres(0, 3, 6, CVektor(0, 1, 0))});
    for (SectionCase& c : cases) {
        ASSERT_NE(c.mesh, nullptr) << c.what;
        const std::unique_ptr<CPlaneSections> sections(NewTrirepPlaneSections(*c.mesh, c.params));
        ASSERT_NE(sections, nullptr) << c.what;
        std::size_t lines = 0;
        for (int i = 0; i < c.params.planeCount; ++i) {
            const std::vector<std::vector<CVertex>> expected = PlainWalkSections(*c.mesh, c.params, i);
            lines += expected.size();
            ASSERT_EQ(Rows(sections->CutLines(i)), expected) << c.what << " plane " << i;
        }
        EXPECT_GT(lines, std::size_t(c.params.planeCount / 2)) << c.what;
    }
}

// The profile of a stepped shaft along x (radius up to 120 over 900), as
// the mass distribution's benchmark revolves it.
const std::vector<std::pair<double, double>> kShaftProfile = {{0, 0},     {0, 80},   {300, 80}, {300, 120},
                                                              {500, 120}, {500, 60}, {900, 60}, {900, 0}};

std::unique_ptr<CTrirep> RevolvedBodies(const std::vector<std::pair<double, double>>& profile, int segments,
                                        const std::vector<double>& centres, double sweep = 1.0)
{
    std::unique_ptr<CTrirep> mesh(massdis_test::NewMesh());
    for (const double centre : centres)
        massdis_test::AddRevolvedFacets(*mesh, profile, segments, centre, sweep);
    massdis_test::FinishMesh(mesh.get());
    return mesh;
}

// Whether two planes' rows are the same bit for bit (a zero's sign too).
bool SameBits(const std::vector<std::vector<CVertex>>& a, const std::vector<std::vector<CVertex>>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k].size() != b[k].size() ||
            (!a[k].empty() && std::memcmp(a[k].data(), b[k].data(), a[k].size() * sizeof(CVertex)) != 0))
            return false;
    return true;
}

// Wide replays allowed again however a test that turned them off ends.
struct SWideReplaysRestored {
    ~SWideReplaysRestored() { AllowWideTrirepReplays(true); }
};

// Planes asked for in ascending order through one object replay the walk of
// the plane before wherever the lines cross the same triangles the same way
// (facets that run the length of a shaft's step are crossed alike by every
// plane along the step): the replayed rows are those of a walk bit for bit
// (same rows, same order, same points), also where a plane passes through
// vertices, where the lines are open, where a plane has two loops, and with
// several threads asking for runs of planes at once.
TEST(TrirepSectionsTest, ReplayedPlanesEqualWalkedOnes)
{
    struct ReplayCase {
        const char* what;
        std::unique_ptr<CTrirep> mesh;
        SectionParams params;
        int minReplayed; // planes the ascending pass must replay at least
    };
    const auto shaft = [] { return std::unique_ptr<CTrirep>(massdis_test::RevolvedMesh(kShaftProfile, 48)); };
    // The shaft with its ends and steps moved onto planes of a family across
    // x (the planes at 5, 305, 505 and 895), so that the rings of vertices
    // there lie exactly on them.
    const SectionParams onSteps = CellCentres(0, 900, 90);
    std::vector<std::pair<double, double>> stepsOnPlanes = kShaftProfile;
    for (auto& [x, r] : stepsOnPlanes)
        x = onSteps.PlanePosition(std::min(int(x / 10), 89));
    const double fineStep = 2.0 * kPi * 120.0 / 24;
    std::vector<ReplayCase> cases;
    // Every plane along a step crosses the same triangles: all but the
    // planes at the steps' ends (one walk per step) are replayed.
    cases.push_back({"long-facet shaft across x", shaft(), CellCentres(0, 900, 120), 110});
    cases.push_back({"long-facet shaft oblique", shaft(), CellCentres(-30, 930, 120, CVektor(1.0, 0.01, 0.02)), 50});
    cases.push_back({"long-facet shaft across -x", shaft(), CellCentres(-900, 0, 120, CVektor(-1, 0, 0)), 110});
    cases.push_back({"long-facet shaft across y", shaft(), CellCentres(-121, 121, 120, CVektor(0, 1, 0)), 0});
    cases.push_back({"fine shaft across x",
                     std::unique_ptr<CTrirep>(
                         massdis_test::RevolvedMesh(massdis_test::SubdividedProfile(kShaftProfile, fineStep), 24)),
                     CellCentres(0, 900, 120), 40});
    cases.push_back({"box", std::unique_ptr<CTrirep>(massdis_test::BoxMesh(CVertex(0, 0, 0), CVertex(4, 3, 2))),
                     CellCentres(0, 4, 40), 38});
    cases.push_back({"shaft with steps on planes", RevolvedBodies(stepsOnPlanes, 48, {0.0}), onSteps, 60});
    // Open lines: the half shaft's walks start at a line's middle and grow
    // it at both ends (walked, not replayed); those of the flat grid run
    // from one border to the other.
    cases.push_back({"open half shaft", RevolvedBodies(kShaftProfile, 24, {0.0}, 0.5), CellCentres(0, 900, 120), 0});
    cases.push_back({"open grid", meshtest::GridMesh(6, 4), CellCentres(-1, 11, 60, CVektor(1, 0.3, 0)), 20});
    cases.push_back({"two shafts", RevolvedBodies(kShaftProfile, 48, {0.0, 400.0}), CellCentres(0, 900, 120), 110});
    // A flat dart O A B C whose notch B lies between two planes across y,
    // entered from a triangle before it: the first plane crosses its
    // diagonal O B between the sides O A and O C (no chord of one quad: the
    // two share O, and the replay would not see B's side), the second
    // leaves it by A B and comes back by B C.
    {
        std::unique_ptr<CTrirep> dart(massdis_test::NewMesh());
        const auto at = [](double x, double y) { return CVertex(x, y, 0.3 * x + 0.2 * y); };
        stltest::AddFacet(*dart, at(0, 0), at(-1, 3), at(-2, -0.5));
        stltest::AddFacet(*dart, at(0, 0), at(0, 1.5), at(-1, 3));
        stltest::AddFacet(*dart, at(0, 0), at(1, 3), at(0, 1.5));
        massdis_test::FinishMesh(dart.get());
        cases.push_back({"dart", std::move(dart), CellCentres(0.5, 2.5, 2, CVektor(0, 1, 0)), 0});
    }
    for (ReplayCase& c : cases) {
        ASSERT_NE(c.mesh, nullptr) << c.what;
        // Also with chord ends: flat quads crossed from side to side are
        // one chord then, in the walk and in the replay alike.
        for (const bool chordEnds : {false, true}) {
            SCOPED_TRACE(chordEnds ? "chord ends" : "every point");
            const int n = c.params.planeCount;
            // Walked: planes asked for in descending order find no walk of the
            // plane before to replay.
            std::vector<std::vector<std::vector<CVertex>>> walked(static_cast<std::size_t>(n));
            std::size_t lines = 0;
            {
                const std::unique_ptr<CPlaneSections> descending(NewTrirepPlaneSections(*c.mesh, c.params, chordEnds));
                for (int i = n - 1; i >= 0; --i) {
                    walked[std::size_t(i)] = Rows(descending->CutLines(i));
                    lines += walked[std::size_t(i)].size();
                }
                ASSERT_EQ(ReplayedTrirepPlanes(*descending), 0u) << c.what;
            }
            EXPECT_GT(lines, std::size_t(n / 2)) << c.what;

            // The replays' crossings four at once (where the processor has the
            // vectors) and one or two at once.
            for (const bool wide : {true, false}) {
                const SWideReplaysRestored restored;
                AllowWideTrirepReplays(wide);
                const std::unique_ptr<CPlaneSections> sections(NewTrirepPlaneSections(*c.mesh, c.params, chordEnds));
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE(SameBits(Rows(sections->CutLines(i)), walked[std::size_t(i)]))
                        << c.what << " plane " << i << (wide ? "" : " narrow");
                EXPECT_GE(ReplayedTrirepPlanes(*sections), std::size_t(c.minReplayed)) << c.what;
            }

            // Runs of planes on several threads, each run taking over the
            // scratch a run before left, as the brick matrix asks for them.
            const std::unique_ptr<CPlaneSections> shared(NewTrirepPlaneSections(*c.mesh, c.params, chordEnds));
            std::vector<int> mismatches(std::size_t(n), 0);
#pragma omp parallel for schedule(dynamic, 1) num_threads(4)
            for (int run = 0; run < (n + 7) / 8; ++run)
                for (int i = run * 8; i < std::min(n, run * 8 + 8); ++i)
                    if (!SameBits(Rows(shared->CutLines(i)), walked[std::size_t(i)]))
                        mismatches[std::size_t(i)] = 1;
            EXPECT_EQ(std::count(mismatches.begin(), mismatches.end(), 1), 0) << c.what;
        }
    }
}

bool SamePoint(const CVertex& a, const CVertex& b)
{
    return std::memcmp(&a, &b, sizeof(CVertex)) == 0;
}

// Whether the row `ends` is the row `full` with points left out only
// strictly inside straight chords: each point left out lies strictly
// between the two kept points round it, off the segment between them by no
// more than the rounding of section points (2^-36 of their largest
// coordinate). Closed rows may start at any point and run either way
// round, open ones either way. Counts the points left out.
testing::AssertionResult ChordEndsOf(const std::vector<CVertex>& full, const std::vector<CVertex>& ends,
                                     std::size_t& leftOut)
{
    const auto closed = [](const std::vector<CVertex>& row) {
        return row.size() >= 4 && SamePoint(row.front(), row.back());
    };
    if (ends.size() < 2 || closed(full) != closed(ends))
        return testing::AssertionFailure() << "rows of different kinds";
    const auto onChord = [](const CVertex& a, const CVertex& q, const CVertex& b) {
        const CVektor ab = b - a, aq = q - a;
        const double length2 = Dot(ab, ab), along = Dot(aq, ab);
        if (!(along > 0.0 && along < length2))
            return false;
        const CVektor off = Cross(ab, aq); // its length: the distance times |ab|
        const double scale = std::max(
            {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(b.x), std::fabs(b.y), std::fabs(b.z)});
        const double tol = scale * 0x1p-36;
        return Dot(off, off) <= tol * tol * length2;
    };
    // The points of `full` in the order `seq` gives them, kept where they
    // are those of `ends`: how many were left out, -1 where that fails.
    const auto fits = [&](const std::vector<CVertex>& seq) -> long {
        if (seq.empty() || !SamePoint(seq.front(), ends.front()))
            return -1;
        std::size_t matched = 1, skipped = 0;
        std::vector<CVertex> run;
        for (std::size_t i = 1; i < seq.size(); ++i) {
            const CVertex& p = seq[i];
            if (matched >= ends.size() || !SamePoint(p, ends[matched])) {
                run.push_back(p);
                continue;
            }
            for (const CVertex& q : run)
                if (!onChord(ends[matched - 1], q, p))
                    return -1;
            skipped += run.size();
            run.clear();
            ++matched;
        }
        return run.empty() && matched == ends.size() ? long(skipped) : -1;
    };
    std::vector<std::vector<CVertex>> orders;
    if (closed(full)) {
        const std::size_t m = full.size() - 1;
        for (std::size_t from = 0; from < m; ++from) {
            if (!SamePoint(full[from], ends[0]))
                continue;
            for (const long way : {1L, -1L}) {
                std::vector<CVertex> seq;
                for (std::size_t step = 0; step <= m; ++step)
                    seq.push_back(full[std::size_t((long(from) + way * long(step) + long(m)) % long(m))]);
                orders.push_back(std::move(seq));
            }
            break;
        }
    } else {
        orders.push_back(full);
        orders.emplace_back(full.rbegin(), full.rend());
    }
    for (const std::vector<CVertex>& seq : orders)
        if (const long skipped = fits(seq); skipped >= 0) {
            leftOut += std::size_t(skipped);
            return testing::AssertionSuccess();
        }
    return testing::AssertionFailure() << "not the row with chords' inner points left out";
}

// Sections asked for with chord ends keep only the ends of a line's chord
// through a flat stretch that the planes cross at right angles (end faces'
// fans, steps' rings: the planes along a shaft) and through two triangles
// of one plane crossed from side to side (a quad across its diagonal): each
// row is the walk's with points left out strictly inside such chords, none
// elsewhere; also where a stretch's border is the mesh's border (an open
// disc, whose fan is crossed from side to side only at its rim), and on the
// mesh of a real part across each axis. Where the facets are bent a little
// out of one plane (a shaft's corners moved by 1e-5), or where the planes
// are not normal to an axis, every row is the walk's bit for bit.
TEST(TrirepSectionsTest, FlatStretchesGiveTheEndsOfTheirChords)
{
    struct SChordCase {
        const char* what;
        std::unique_ptr<CTrirep> mesh;
        SectionParams params;
        double shareLeftOut; // of the walk's points, at least (0: none left out)
    };
    const double fineStep = 2.0 * kPi * 120.0 / 48;
    std::unique_ptr<CTrirep> bent = RevolvedBodies(kShaftProfile, 1200, {0.0});
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> jitter(-1e-5, 1e-5);
        for (CVertex& v : bent->vertices)
            v = CVertex(v.x + jitter(rng), v.y + jitter(rng), v.z + jitter(rng));
    }
    std::vector<SChordCase> cases;
    cases.push_back({"long-facet shaft across z", RevolvedBodies(kShaftProfile, 1200, {0.0}),
                     CellCentres(-121, 121, 512, CVektor(0, 0, 1)), 0.5});
    cases.push_back({"long-facet shaft across -y", RevolvedBodies(kShaftProfile, 1200, {0.0}),
                     CellCentres(-121, 121, 512, CVektor(0, -1, 0)), 0.5});
    cases.push_back({"long-facet shaft across x", RevolvedBodies(kShaftProfile, 1200, {0.0}),
                     CellCentres(0, 900, 128), 0.45});
    cases.push_back({"fine shaft across y",
                     RevolvedBodies(massdis_test::SubdividedProfile(kShaftProfile, fineStep), 48, {0.0}),
                     CellCentres(-121, 121, 512, CVektor(0, 1, 0)), 0.001});
    cases.push_back({"two shafts across z", RevolvedBodies(kShaftProfile, 600, {0.0, 400.0}),
                     CellCentres(-121, 121, 512, CVektor(0, 0, 1)), 0.3});
    cases.push_back({"box",
                     std::unique_ptr<CTrirep>(massdis_test::BoxMesh(CVertex(0, 0, 0), CVertex(4, 3, 2))),
                     CellCentres(0, 4, 40), 0.3});
    cases.push_back({"open disc", RevolvedBodies({{0, 0}, {0, 80}}, 1200, {0.0}),
                     CellCentres(-81, 81, 512, CVektor(0, 0, 1)), 1e-4});
    cases.push_back({"long-facet shaft bent a little", std::move(bent), CellCentres(0, 900, 128), 0.0});
    cases.push_back({"long-facet shaft oblique", RevolvedBodies(kShaftProfile, 1200, {0.0}),
                     CellCentres(-121, 121, 512, CVektor(0, 1, 0.02)), 0.0});
    // A quad across the plane at x0 + 0.5 across x (its corners s off it),
    // entered from a triangle before it and left by the opposite side,
    // flat or with its far corner moved off the plane of the others. Flat,
    // its chord leaves out the point on the diagonal. All but parallel to
    // the planes (s = 2^-30), a corner 2^-42 out of plane (flat to 2^-40
    // of its extent) turns the line at the diagonal by 2^-15; far along
    // the axis (x0 = 2^20), one 2^-22 out of plane (flat to 2^-40 of its
    // largest coordinate, the axis's) turns it by 2^-23, far beyond the
    // rounding of section points of coordinates about 1 across the axis.
    // Every point is kept then.
    struct SQuadCase {
        const char* what;
        double x0, s, bend;
        double shareLeftOut;
    };
    for (const SQuadCase& q : {SQuadCase{"flat quad nearly parallel", 0.0, 0x1p-30, 0.0, 0.1},
                               SQuadCase{"bent quad nearly parallel", 0.0, 0x1p-30, 0x1p-42, 0.0},
                               SQuadCase{"flat quad far along the axis", 0x1p20, 0.25, 0.0, 0.1},
                               SQuadCase{"bent quad far along the axis", 0x1p20, 0.25, 0x1p-22, 0.0}}) {
        std::unique_ptr<CTrirep> quad(massdis_test::NewMesh());
        const double below = q.x0 + 0.5 - q.s, above = q.x0 + 0.5 + q.s;
        const CVertex near(below, 0, 0), a(above, 1, 0), b(below, 0, 1), far(above + q.bend, 1, 1);
        stltest::AddFacet(*quad, a, near, CVertex(below, 0.5, -1));
        stltest::AddFacet(*quad, near, a, b);
        stltest::AddFacet(*quad, b, a, far);
        stltest::AddFacet(*quad, far, CVertex(below, 0.5, 2), b);
        massdis_test::FinishMesh(quad.get());
        cases.push_back({q.what, std::move(quad), CellCentres(q.x0 - 1, q.x0 + 1, 2), q.shareLeftOut});
    }
    // Two triangles of one plane folded onto each other over their common
    // edge (a fin of a broken mesh), crossed from one side to the opposite
    // one: the line runs to the fold's edge and back, and keeps its tip.
    {
        std::unique_ptr<CTrirep> fold(massdis_test::NewMesh());
        const CVertex near(0, 1, 0), a(-0.5, 0, 0), b(1.5, 0, 0), far(1, 2, 0);
        stltest::AddFacet(*fold, b, near, CVertex(0.25, 1.5, 1));
        stltest::AddFacet(*fold, near, a, b);
        stltest::AddFacet(*fold, b, a, far);
        stltest::AddFacet(*fold, a, far, CVertex(0.75, 2.5, 1));
        massdis_test::FinishMesh(fold.get());
        cases.push_back({"folded quad", std::move(fold), CellCentres(-1, 1, 2), 0.0});
    }
    // A real part from another system, across each axis over its extent.
    for (int axis = 0; axis < 3; ++axis) {
        std::unique_ptr<CTrirep> part = stltest::LoadStl(std::string(KESTROVA_TESTDATA) + "/stl/TR12J_OCC.stl");
        ASSERT_NE(part, nullptr);
        double lo = std::numeric_limits<double>::max(), hi = -lo;
        for (const CVertex& v : part->vertices) {
            lo = std::min(lo, v[axis]);
            hi = std::max(hi, v[axis]);
        }
        CVektor normal(0, 0, 0);
        normal[axis] = 1.0;
        cases.push_back({"housing", std::move(part), CellCentres(lo, hi, 256, normal), 0.0001});
    }
    for (SChordCase& c : cases) {
        ASSERT_NE(c.mesh, nullptr) << c.what;
        const std::unique_ptr<CPlaneSections> walked(NewTrirepPlaneSections(*c.mesh, c.params));
        const std::unique_ptr<CPlaneSections> chords(NewTrirepPlaneSections(*c.mesh, c.params, true));
        std::size_t points = 0, leftOut = 0;
        for (int i = 0; i < c.params.planeCount; ++i) {
            const std::vector<std::vector<CVertex>> full = Rows(walked->CutLines(i));
            const std::vector<std::vector<CVertex>> ends = Rows(chords->CutLines(i));
            for (const auto& row : full)
                points += row.size();
            if (c.shareLeftOut == 0.0) {
                ASSERT_TRUE(SameBits(ends, full)) << c.what << " plane " << i;
                continue;
            }
            ASSERT_EQ(ends.size(), full.size()) << c.what << " plane " << i;
            for (const auto& row : ends) {
                const auto of = std::find_if(full.begin(), full.end(), [&](const std::vector<CVertex>& f) {
                    return std::any_of(f.begin(), f.end(),
                                       [&](const CVertex& p) { return SamePoint(p, row[0]); });
                });
                ASSERT_NE(of, full.end()) << c.what << " plane " << i;
                EXPECT_TRUE(ChordEndsOf(*of, row, leftOut)) << c.what << " plane " << i;
            }
        }
        EXPECT_GE(double(leftOut), c.shareLeftOut * double(points)) << c.what;
    }
}

// A random body of revolution about x for the replay check below: a few
// profile points (their x from `xs`, their radii from `rs`, so that rings of
// vertices can be put exactly onto planes of the family), facets round it,
// a second body beside it, facets left out (open lines), facets whose
// corners repeat (crossed at a point), and the corners moved by a jitter
// below or above the distance at which section points count as one.
std::unique_ptr<CTrirep> RandomRevolvedMesh(std::mt19937& rng, const std::vector<double>& xs,
                                            const std::vector<double>& rs)
{
    const auto pick = [&rng](const std::vector<double>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
    };
    const auto chance = [&rng](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    std::vector<double> x(std::uniform_int_distribution<std::size_t>(2, 5)(rng));
    for (double& v : x)
        v = pick(xs);
    std::sort(x.begin(), x.end());
    std::vector<std::pair<double, double>> profile;
    if (chance(0.7))
        profile.emplace_back(x.front(), 0.0); // a closed end cap
    for (const double v : x)
        profile.emplace_back(v, pick(rs));
    if (chance(0.7))
        profile.emplace_back(x.back(), 0.0);
    const int segments = std::uniform_int_distribution<int>(3, 24)(rng);
    std::unique_ptr<CTrirep> mesh(massdis_test::NewMesh());
    massdis_test::AddRevolvedFacets(*mesh, profile, segments, 0.0, chance(0.15) ? 0.5 : 1.0);
    if (chance(0.25))
        massdis_test::AddRevolvedFacets(*mesh, profile, std::uniform_int_distribution<int>(3, 12)(rng),
                                        chance(0.5) ? 2.0 * pick(rs) + 1.0 : 0.5 * pick(rs));
    if (chance(0.2)) {
        // Facets with a corner twice, on corners of the body (welded to them).
        const std::size_t corners = mesh->vertices.size();
        for (int k = 0; k < 4; ++k) {
            const CVertex a = mesh->vertices[std::uniform_int_distribution<std::size_t>(0, corners - 1)(rng)];
            const CVertex b = mesh->vertices[std::uniform_int_distribution<std::size_t>(0, corners - 1)(rng)];
            stltest::AddFacet(*mesh, a, a, b);
        }
    }
    if (chance(0.2)) {
        std::vector<CTripel>& t = mesh->triangles;
        t.erase(std::remove_if(t.begin(), t.end(), [&](const CTripel&) { return chance(0.1); }), t.end());
        for (std::size_t k = 0; k < t.size(); ++k)
            t[k].index = static_cast<int>(k);
    }
    massdis_test::FinishMesh(mesh.get());
    if (chance(0.4)) {
        static const double kJitter[] = {3e-7, 1.5e-6, 1e-4};
        const double a = kJitter[std::uniform_int_distribution<int>(0, 2)(rng)];
        std::uniform_real_distribution<double> d(-a, a);
        for (CVertex& v : mesh->vertices)
            if (chance(0.5))
                v = CVertex(v.x + d(rng), v.y + d(rng), v.z + d(rng));
    }
    return mesh;
}

// Random meshes against random plane families: every plane taken in
// ascending order (replayed wherever the walk of the plane before may be)
// gives the rows taken in descending order (always walked) bit for bit.
// The families are normal to x with vertex rings exactly on planes, normal
// to y with vertices on planes, reversed, slightly and strongly oblique.
TEST(TrirepSectionsTest, RandomMeshesReplayAsTheyWalk)
{
    std::mt19937 rng(20240611);
    std::size_t meshes = 0, planes = 0, replayed = 0, mismatches = 0;
    const SWideReplaysRestored restored;
    for (int m = 0; m < 300; ++m) {
        const int count = std::uniform_int_distribution<int>(4, 40)(rng);
        const int family = m % 5;
        const CVektor directions[5] = {CVektor(1, 0, 0), CVektor(0, 1, 0), CVektor(-1, 0, 0),
                                       CVektor(1, 1e-3, -2e-3), CVektor(0.8, 0.5, 0.3)};
        const bool shift = m % 7 == 3;
        SectionParams params = family == 1 ? CellCentres(-20, 20, count, directions[family], shift)
                                           : CellCentres(0, 20, count, directions[family], shift);
        // Profile values on planes of the family and between them.
        std::vector<double> onPlanes, between;
        for (int i = 0; i < count; ++i) {
            onPlanes.push_back(params.PlanePosition(i));
            between.push_back(0.5 + 20.0 * std::uniform_real_distribution<double>(0, 1)(rng));
        }
        std::vector<double> xs = family == 0 || family == 2 ? onPlanes : between;
        if (family == 2)
            for (double& x : xs)
                x = -x;
        std::vector<double> rs = between;
        if (family == 1) {
            rs.clear();
            for (const double w : onPlanes)
                if (w > 0.0)
                    rs.push_back(w);
        }
        const std::unique_ptr<CTrirep> mesh = RandomRevolvedMesh(rng, xs, rs);
        if (family >= 3) {
            // Oblique planes over the whole extent of the mesh.
            const CVektor n = Normalized(params.cutDirection);
            double lo = std::numeric_limits<double>::max(), hi = -lo;
            for (const CVertex& v : mesh->vertices) {
                lo = std::min(lo, Dot(v, n));
                hi = std::max(hi, Dot(v, n));
            }
            params = CellCentres(lo - 0.1, hi + 0.1, count, params.cutDirection, shift);
        }
        ASSERT_FALSE(mesh->triangles.empty()) << m;
        ++meshes;

        // Every other mesh with chord ends (flat quads crossed as one).
        const bool chordEnds = m % 4 >= 2;
        const std::unique_ptr<CPlaneSections> descending(NewTrirepPlaneSections(*mesh, params, chordEnds));
        std::vector<std::vector<std::vector<CVertex>>> walked(static_cast<std::size_t>(count));
        for (int i = count - 1; i >= 0; --i)
            walked[std::size_t(i)] = Rows(descending->CutLines(i));
        ASSERT_EQ(ReplayedTrirepPlanes(*descending), 0u) << m;
        // Every other mesh replays without the wide crossings.
        AllowWideTrirepReplays(m % 2 == 0);
        const std::unique_ptr<CPlaneSections> ascending(NewTrirepPlaneSections(*mesh, params, chordEnds));
        for (int i = 0; i < count; ++i, ++planes)
            if (!SameBits(Rows(ascending->CutLines(i)), walked[std::size_t(i)])) {
                ++mismatches;
                ADD_FAILURE() << "mesh " << m << " plane " << i << (chordEnds ? " chord ends" : "");
            }
        replayed += ReplayedTrirepPlanes(*ascending);
    }
    EXPECT_EQ(mismatches, 0u);
    // The check means something only where planes were replayed.
    EXPECT_GT(replayed, planes / 5) << meshes << " meshes, " << planes << " planes";
}

// The flat stretches as one plain pass finds them: the triangles in index
// order, each flat one not yet taken flooding its stretch depth first (the
// triangles across its edges flat on the same axis at the same coordinate),
// the regions kept numbered in that order; a region is kept where every
// border edge has a triangle across that shares it and its triangles meet
// 16 times as many planes as its border edges. None at all where the flat
// triangles meet fewer than 24 planes each on average, or where the border
// edges' listing by plane would grow beyond 8 times the edges and planes.
STrirepFlatStretches PlainFlatStretches(const CTrirep& mesh, const SectionParams& params, int normal)
{
    const int planes = params.planeCount;
    const int n = static_cast<int>(mesh.triangles.size());
    const std::vector<CVertex>& v = mesh.vertices;
    const auto coordinate = [](const CVertex& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
    const auto clamped = [planes](std::array<int, 2> r) {
        return std::array<int, 2>{std::max(r[0], 0), std::min(r[1], planes - 1)};
    };
    const auto count = [](const std::array<int, 2>& r) { return r[0] <= r[1] ? std::size_t(r[1] - r[0] + 1) : 0u; };
    const auto corner = [&](int t, int k) -> const CVertex& {
        return v[std::size_t(mesh.triangles[std::size_t(t)].vertexIndex[std::size_t(k)])];
    };
    std::vector<int> flatAxis(std::size_t(n), -1);
    std::vector<std::array<int, 2>> crossed(static_cast<std::size_t>(n));
    std::size_t flats = 0, flatPlanes = 0;
    for (int t = 0; t < n; ++t) {
        crossed[std::size_t(t)] = clamped(PlaneIndexRange(corner(t, 0), corner(t, 1), corner(t, 2), params));
        int shared = 0, axis = -1;
        for (int a = 0; a < 3; ++a)
            if (coordinate(corner(t, 0), a) == coordinate(corner(t, 1), a) &&
                coordinate(corner(t, 1), a) == coordinate(corner(t, 2), a)) {
                ++shared;
                axis = a;
            }
        if (shared == 1 && axis != normal) {
            flatAxis[std::size_t(t)] = axis;
            ++flats;
            flatPlanes += count(crossed[std::size_t(t)]);
        }
    }
    STrirepFlatStretches out;
    if (flats == 0 || flatPlanes < 24 * flats)
        return out;
    std::vector<int> region(std::size_t(n), -1);
    std::vector<std::array<int, 2>> range;
    for (int start = 0; start < n; ++start) {
        const int axis = flatAxis[std::size_t(start)];
        if (axis < 0 || region[std::size_t(start)] != -1)
            continue;
        const double value = coordinate(corner(start, 0), axis);
        const int r = static_cast<int>(out.along.size());
        const std::size_t firstBorder = out.borders.size();
        std::vector<int> members, stack{start};
        bool closed = true;
        std::size_t triangleCrossings = 0, borderCrossings = 0;
        region[std::size_t(start)] = r;
        while (!stack.empty()) {
            const int t = stack.back();
            stack.pop_back();
            members.push_back(t);
            triangleCrossings += count(crossed[std::size_t(t)]);
            const CTripel& tri = mesh.triangles[std::size_t(t)];
            for (int e = 0; e < 3; ++e) {
                const int across = tri.neighbour[std::size_t(e)];
                const int va = tri.vertexIndex[std::size_t((e + 1) % 3)];
                const int vb = tri.vertexIndex[std::size_t((e + 2) % 3)];
                const bool valid = across >= 0 && across < n;
                if (valid && flatAxis[std::size_t(across)] == axis && coordinate(corner(across, 0), axis) == value) {
                    if (region[std::size_t(across)] == -1) {
                        region[std::size_t(across)] = r;
                        stack.push_back(across);
                    }
                    continue;
                }
                const auto& w = valid ? mesh.triangles[std::size_t(across)].vertexIndex : std::array<int, 3>{};
                const auto has = [&w](int x) { return w[0] == x || w[1] == x || w[2] == x; };
                if (!valid || !has(va) || !has(vb)) {
                    closed = false;
                    continue;
                }
                range.push_back(clamped(PlaneIndexRange(v[std::size_t(va)], v[std::size_t(vb)], v[std::size_t(vb)], params)));
                borderCrossings += count(range.back());
                out.borders.push_back({std::min(va, vb), std::max(va, vb), t, across, r});
            }
        }
        if (!closed || triangleCrossings < 16 * borderCrossings) {
            for (const int t : members)
                region[std::size_t(t)] = -2; // no start of another region
            out.borders.resize(firstBorder);
            range.resize(firstBorder);
            continue;
        }
        out.along.push_back(3 - normal - axis);
    }
    std::size_t listed = 0;
    for (const auto& r : range)
        listed += count(r);
    if (out.borders.empty() || listed > 8 * (out.borders.size() + std::size_t(planes)))
        return STrirepFlatStretches{};
    for (int& r : region)
        r = std::max(r, -1);
    out.region = region;
    out.borderStart.push_back(0);
    for (int p = 0; p < planes; ++p) {
        for (std::size_t k = 0; k < range.size(); ++k)
            if (range[k][0] <= p && p <= range[k][1])
                out.borderIndex.push_back(int(k));
        out.borderStart.push_back(out.borderIndex.size());
    }
    return out;
}

// The flat stretches found on any number of threads are those of the plain
// pass, numbering and order of the border edges included: shafts whose
// stretches of one coordinate lie in several bodies (their regions
// numbered among those of other coordinates), links that lead from one
// body's end face into another's (one region over both, the other not
// flooded again) or out of a stretch (its region left, its triangles no
// start of another), random bodies of revolution, and a box (no stretch).
TEST(TrirepSectionsTest, FlatStretchesAreThoseOfAPlainPass)
{
    struct SStretchCase {
        std::string what;
        std::unique_ptr<CTrirep> mesh;
        SectionParams params;
        int normal;
        bool found; // whether stretches must be found
    };
    std::vector<SStretchCase> cases;
    cases.push_back({"shaft across y", RevolvedBodies(kShaftProfile, 1200, {0.0}),
                     CellCentres(-121, 121, 512, CVektor(0, 1, 0)), 1, true});
    cases.push_back({"three shafts across z", RevolvedBodies(kShaftProfile, 600, {0.0, 400.0, 800.0}),
                     CellCentres(-121, 121, 512, CVektor(0, 0, 1)), 2, true});
    cases.push_back({"three shafts across -y", RevolvedBodies(kShaftProfile, 600, {0.0, 400.0, 800.0}),
                     CellCentres(-921, 121, 1024, CVektor(0, -1, 0)), 1, true});
    {
        // Of the end faces at x = 0 (the third body's at -0, the same
        // coordinate), one facet of the second body leads into the third
        // body's face and one of the third body's into the second's; one
        // facet of the first body's step at x = 500 has no neighbour, one
        // of the third's a neighbour that shares no edge with it.
        std::unique_ptr<CTrirep> mesh(massdis_test::NewMesh());
        std::vector<std::pair<double, double>> negativeZero = kShaftProfile;
        negativeZero[0].first = negativeZero[1].first = -0.0;
        massdis_test::AddRevolvedFacets(*mesh, kShaftProfile, 600, 0.0);
        massdis_test::AddRevolvedFacets(*mesh, kShaftProfile, 600, 400.0);
        massdis_test::AddRevolvedFacets(*mesh, negativeZero, 600, 800.0);
        massdis_test::FinishMesh(mesh.get());
        const auto face = [&](double x, double centre) {
            for (std::size_t t = 0; t < mesh->triangles.size(); ++t) {
                const auto& c = mesh->triangles[t].vertexIndex;
                const CVertex& a = mesh->vertices[std::size_t(c[0])];
                if (a.x == x && mesh->vertices[std::size_t(c[1])].x == x && mesh->vertices[std::size_t(c[2])].x == x &&
                    std::fabs(a.y - centre) < 150)
                    return static_cast<int>(t) + 7;
            }
            return -1;
        };
        const int second = face(0, 400), third = face(0, 800), ring = face(500, 0), far = face(500, 800);
        ASSERT_TRUE(second >= 0 && third >= 0 && ring >= 0 && far >= 0);
        ASSERT_TRUE(std::signbit(mesh->vertices[std::size_t(mesh->triangles[std::size_t(third)].vertexIndex[0])].x));
        mesh->triangles[std::size_t(second)].neighbour[0] = third;
        mesh->triangles[std::size_t(third + 3)].neighbour[1] = second + 5;
        mesh->triangles[std::size_t(ring)].neighbour[2] = -1;
        mesh->triangles[std::size_t(far)].neighbour[0] = 0;
        cases.push_back({"three shafts with crossed links", std::move(mesh),
                         CellCentres(-121, 121, 512, CVektor(0, 0, 1)), 2, true});
    }
    // Stepped bodies side by side (steps at multiples of 10, so that
    // bodies share coordinates), now and then half bodies (open) or links
    // cut or led astray.
    std::mt19937 rng(20261218);
    const auto below = [&rng](int k) { return std::uniform_int_distribution<int>(0, k - 1)(rng); };
    for (int m = 0; m < 24; ++m) {
        std::unique_ptr<CTrirep> mesh(massdis_test::NewMesh());
        const int bodies = 1 + below(3);
        for (int b = 0; b < bodies; ++b) {
            double x = 10.0 * below(3);
            std::vector<std::pair<double, double>> profile = {{x, 0.0}};
            for (int steps = 1 + below(4); steps > 0; --steps) {
                profile.emplace_back(x, 5.0 + below(36));
                x += 10.0 * (1 + below(5));
                profile.emplace_back(x, profile.back().second);
            }
            profile.emplace_back(x, 0.0);
            massdis_test::AddRevolvedFacets(*mesh, profile, 100 + below(300), 100.0 * b, below(6) == 0 ? 0.5 : 1.0);
        }
        massdis_test::FinishMesh(mesh.get());
        if (below(3) == 0)
            for (int k = 0; k < 5; ++k) {
                const int t = below(static_cast<int>(mesh->triangles.size()));
                mesh->triangles[std::size_t(t)].neighbour[std::size_t(below(3))] =
                    below(2) == 0 ? -1 : below(static_cast<int>(mesh->triangles.size()));
            }
        const int normal = 1 + m % 2;
        cases.push_back({"random bodies " + std::to_string(m), std::move(mesh),
                         normal == 1 ? CellCentres(-50, 100.0 * bodies, 1024, CVektor(0, 1, 0))
                                     : CellCentres(-50, 50, 1024, CVektor(0, 0, -1)),
                         normal, false});
    }
    cases.push_back({"box", std::unique_ptr<CTrirep>(massdis_test::BoxMesh(CVertex(0, 0, 0), CVertex(4, 3, 2))),
                     CellCentres(0, 4, 40), 0, false});
    const int before = omp_get_max_threads();
    std::size_t withStretches = 0;
    for (const SStretchCase& c : cases) {
        const STrirepFlatStretches plain = PlainFlatStretches(*c.mesh, c.params, c.normal);
        if (c.found) {
            EXPECT_FALSE(plain.along.empty()) << c.what;
        }
        withStretches += plain.along.empty() ? 0 : 1;
        for (const int threads : {1, 3, 8}) {
            omp_set_num_threads(threads);
            const std::unique_ptr<CPlaneSections> sections(NewTrirepPlaneSections(*c.mesh, c.params, true));
            const STrirepFlatStretches found = TrirepFlatStretches(*sections);
            EXPECT_EQ(found.region, plain.region) << c.what << ", " << threads << " threads";
            EXPECT_EQ(found.along, plain.along) << c.what << ", " << threads << " threads";
            EXPECT_EQ(found.borders, plain.borders) << c.what << ", " << threads << " threads";
            EXPECT_EQ(found.borderStart, plain.borderStart) << c.what << ", " << threads << " threads";
            EXPECT_EQ(found.borderIndex, plain.borderIndex) << c.what << ", " << threads << " threads";
        }
    }
    omp_set_num_threads(before);
    // The random bodies are a check only where most have stretches.
    EXPECT_GT(withStretches, 16u) << cases.size() << " cases";
}

// A tube whose facets on one side of a seam along it have corners of their
// own, linked to the facets across the seam as neighbours all the same: the
// seam's two edges meet at one end and part by 3e-6 at the other. The walk
// joins the crossings of the two edges into one loop where they lie within
// the same-point distance (the first third of the tube) and leaves two open
// lines beyond; a plane replayed from the walk of the plane before must do
// the same.
TEST(TrirepSectionsTest, ReplayedPlanesFollowASeamOfTheirOwnCorners)
{
    std::unique_ptr<CTrirep> mesh(massdis_test::NewMesh());
    massdis_test::AddRevolvedFacets(*mesh, {{0.0, 5.0}, {10.0, 5.0}}, 8);
    massdis_test::FinishMesh(mesh.get());
    // The first two facets lie between the angles 0 and 45 degrees; the
    // corners at angle 0 get copies, the one at x = 10 moved round.
    const auto copy = [&mesh](int v, double dz) {
        const CVertex p = mesh->vertices[std::size_t(v)];
        mesh->vertices.emplace_back(p.x, p.y, p.z + dz);
        return static_cast<int>(mesh->vertices.size()) - 1;
    };
    int start = -1, end = -1;
    for (int k = 0; k < static_cast<int>(mesh->vertices.size()); ++k) {
        const CVertex& p = mesh->vertices[std::size_t(k)];
        if (p.y == 5.0 && std::fabs(p.z) < 1e-9)
            (p.x == 0.0 ? start : end) = k;
    }
    ASSERT_TRUE(start >= 0 && end >= 0);
    const int startCopy = copy(start, 0.0), endCopy = copy(end, 3e-6);
    for (int t = 0; t < 2; ++t)
        for (int& v : mesh->triangles[std::size_t(t)].vertexIndex)
            v = v == start ? startCopy : v == end ? endCopy : v;
    const SectionParams params = CellCentres(0, 10, 40);
    std::vector<std::vector<std::vector<CVertex>>> walked(40);
    const std::unique_ptr<CPlaneSections> descending(NewTrirepPlaneSections(*mesh, params));
    for (int i = 39; i >= 0; --i)
        walked[std::size_t(i)] = Rows(descending->CutLines(i));
    EXPECT_EQ(walked[2].size(), 1u);
    EXPECT_EQ(walked[30].size(), 2u);
    const std::unique_ptr<CPlaneSections> ascending(NewTrirepPlaneSections(*mesh, params));
    for (int i = 0; i < 40; ++i) {
        const std::vector<std::vector<CVertex>> rows = Rows(ascending->CutLines(i));
        EXPECT_TRUE(SameBits(rows, walked[std::size_t(i)]))
            << "plane " << i << ": " << rows.size() << " rows, walked " << walked[std::size_t(i)].size();
    }
}

TEST(TrirepSectionsTest, PlacesCacheAndProgress)
{
    std::unique_ptr<CTrirep> tetra = meshtest::Tetrahedron();
    tetra->BuildNeighbours();
    SectionParams params;
    params.rangeStart = 0;
    params.rangeEnd = 2048;
    params.planeCount = 2048;
    EXPECT_EQ(params.PlanePosition(5), 5.5);
    params.shiftPlanes = true;
    EXPECT_DOUBLE_EQ(params.PlanePosition(5), 5.4998765433);

    // One plane at the first position; none for a count of 0; outside the
    // mesh the entry stays null.
    SectionParams one;
    one.planeCount = 1;
    one.firstPlane = 0.25;
    tetra->GenCutLines(one);
    std::unique_ptr<CVertexMatrix> lines(tetra->GetCutLines(0));
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ((*lines)[0].First().x, 0.25);
    EXPECT_EQ(tetra->GetCutLines(1), nullptr);
    EXPECT_EQ(tetra->GetCutLines(-1), nullptr);
    one.firstPlane = 5.0;
    tetra->GenCutLines(one);
    ASSERT_TRUE(tetra->sections);
    EXPECT_EQ(tetra->sections->size(), 1u);
    EXPECT_EQ((*tetra->sections)[0], nullptr);
    EXPECT_EQ(tetra->GetCutLines(0), nullptr);
    one.planeCount = 0;
    tetra->GenCutLines(one);
    ASSERT_TRUE(tetra->sections);
    EXPECT_TRUE(tetra->sections->empty());

    // Hidden: an earlier cache stays, the group entry point answers 2.
    one.planeCount = 1;
    one.firstPlane = 0.25;
    tetra->GenCutLines(one);
    tetra->SetVisible(0);
    one.firstPlane = 5.0;
    tetra->GenCutLines(one);
    EXPECT_NE(std::unique_ptr<CVertexMatrix>(tetra->GetCutLines(0)), nullptr);
    EXPECT_EQ(tetra->GenCutLinesMT(one), 2);
    tetra->SetVisible(1);
    tetra->ClearCutLines();
    EXPECT_FALSE(tetra->sections);

    // Progress of 2048 planes on one thread: every 20 planes, from the
    // calling thread.
    std::vector<std::string> texts;
    std::vector<int> positions;
    const auto oldText = SetProgressTextCallback([&](ProgressMsg code, const std::string& text) {
        if (code == PROGRESS_TEXT3)
            texts.push_back(text);
        return true;
    });
    const auto oldValue = SetProgressValueCallback([&](ProgressMsg code, int value) {
        if (code == PROGRESS_POS)
            positions.push_back(value);
        return true;
    });
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    params.shiftPlanes = false;
    params.rangeEnd = 1.0;
    EXPECT_EQ(tetra->GenCutLinesMT(params), 0);
    omp_set_num_threads(before);
    SetProgressTextCallback(oldText);
    SetProgressValueCallback(oldValue);
    ASSERT_EQ(texts.size(), 102u);
    EXPECT_EQ(texts.front(), "Processing cutting planes: 20 / 2048");
    EXPECT_EQ(texts.back(), "Processing cutting planes: 2040 / 2048");
    ASSERT_EQ(positions.size(), 103u);
    EXPECT_EQ(positions.front(), 1);

    // A group of two meshes and no surface: only the first is cut.
    one.firstPlane = 0.25;
    CGroupArray group("meshes");
    group.Add(meshtest::Tetrahedron().release());
    group.Add(meshtest::Tetrahedron().release());
    EXPECT_EQ(group.GenCutLinesMT(one), 0);
    EXPECT_TRUE(static_cast<CTrirep*>(group[0])->sections);
    EXPECT_FALSE(static_cast<CTrirep*>(group[1])->sections);
    EXPECT_NE(std::unique_ptr<CVertexMatrix>(group.GetCutLines(0)), nullptr);
}

// ---- the STL parts of the test data --------------------------------------------------------

struct ReferenceArea {
    double position, area;
};

std::vector<ReferenceArea> ReadReference(const std::string& path)
{
    std::vector<ReferenceArea> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto semi = line.find(';');
        if (semi == std::string::npos)
            continue;
        ReferenceArea r{};
        const char* end = line.data() + line.size();
        if (line.back() == '\r')
            --end;
        if (std::from_chars(line.data(), line.data() + semi, r.position).ec != std::errc() ||
            std::from_chars(line.data() + semi + 1, end, r.area).ec != std::errc())
            continue;
        rows.push_back(r);
    }
    return rows;
}

TEST(TrirepSectionsTest, StlPartsMatchTheirReferenceAreas)
{
    const std::string dir = std::string(KESTROVA_TESTDATA);
    // The watertight part: 256 planes across x, compared away from the ends.
    std::unique_ptr<CTrirep> mesh = stltest::LoadStl(dir + "/stl/TR12J_OCC.stl");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->triangles.size(), 26966u);
    const std::vector<ReferenceArea> ref = ReadReference(dir + "/ref/TR12J_OCC.stl.csv");
    ASSERT_EQ(ref.size(), 256u);
    const SectionParams params = CellCentres(-244.5, 261.5, 256);
    EXPECT_EQ(mesh->GenCutLinesMT(params), 0);
    EXPECT_EQ(mesh->openSectionLines, 0);
    for (int i = 8; i < 248; ++i) {
        ASSERT_NEAR(params.PlanePosition(i), ref[std::size_t(i)].position, 1e-5);
        std::unique_ptr<CVertexMatrix> lines(mesh->GetCutLines(i));
        ASSERT_NE(lines, nullptr) << i;
        EXPECT_NEAR(SectionArea(*lines, CVektor(1, 0, 0)), ref[std::size_t(i)].area, 0.005 * ref[std::size_t(i)].area)
            << "plane " << i << " at " << params.PlanePosition(i);
    }

    // The part with open edges is cut everywhere without a fault. Its
    // reference areas are no plain sections of its triangles (at its ends
    // the triangles form a 120 x 35 box, the reference says 4550), so only
    // that end is checked.
    std::unique_ptr<CTrirep> open = stltest::LoadStl(dir + "/stl/video_part.stl");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->triangles.size(), 9694u);
    const SectionParams across = CellCentres(-250.0, 250.0, 256);
    EXPECT_EQ(open->GenCutLinesMT(across), 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_NE(std::unique_ptr<CVertexMatrix>(open->GetCutLines(i)), nullptr) << i;
    std::unique_ptr<CVertexMatrix> end(open->GetCutLines(8));
    EXPECT_NEAR(SectionArea(*end, CVektor(1, 0, 0)), 120.0 * 35.0, 1e-6);
}

} // namespace
