// Section lines of Bezier surfaces cut by families of parallel planes,
// checked against section areas in closed form.

#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/Line3D.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"
#include "geometry/surfaces/CSectionStandIns.h"
#include "geometry/surfaces/SurfaceSectionLines.h"
#include "Lumo_Basic/log/Progress.h"
#include "tests/geometry/surfaces/sections/SectionTestBodies.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace sections_test;

// n planes at the cell centres of [a, b] along the direction.
SectionParams Planes(double a, double b, int n, const CVektor& cut = CVektor(1, 0, 0),
                     const CVektor& up = CVektor(0, 0, 1))
{
    SectionParams p;
    p.rangeStart = a;
    p.rangeEnd = b;
    p.planeCount = n;
    p.firstPlane = p.PlanePosition(1) - (b - a) / n;
    p.lastPlane = a + (n - 0.5) * (b - a) / n;
    p.cutDirection = cut;
    p.upDirection = up;
    return p;
}

bool IsClosed(const CVertexArray& line) { return line.GetSize() > 2 && Distance(line.First(), line.Last()) < 1e-6; }

// Sum of the areas of the closed polylines of a plane, the larger loops
// counted positive and the holes negative (the loops of one plane are nested
// at most once here).
double SectionArea(const CVertexMatrix& lines, double& largest)
{
    std::vector<double> areas;
    for (const CVertexArray& line : lines.Rows()) {
        EXPECT_TRUE(IsClosed(line));
        areas.push_back(AreaInYZ(line));
    }
    std::sort(areas.rbegin(), areas.rend());
    largest = areas.empty() ? 0.0 : areas.front();
    double total = 0.0;
    for (std::size_t i = 0; i < areas.size(); ++i)
        total += i == 0 ? areas[i] : -areas[i];
    return total;
}

// The polyline chords cut off at most sag 0.1 along the rim; the bound
// allows that along the whole perimeter.
double AreaTolerance(double radius) { return 2.0 * M_PI * radius * 0.1; }

void ExpectSectionsMatch(CBezSurf& body, const SectionParams& params, const std::function<double(double)>& position,
                         const std::function<double(double)>& exactArea, const std::function<double(double)>& outerRadius,
                         std::size_t loops)
{
    body.GenCutLines(params);
    ASSERT_TRUE(body.cutLineCache);
    ASSERT_EQ(body.cutLineCache->size(), std::size_t(params.planeCount));
    for (int i = 0; i < params.planeCount; ++i) {
        const double w = params.PlanePosition(i);
        std::unique_ptr<CVertexMatrix> lines(body.GetCutLines(i));
        ASSERT_TRUE(lines) << "plane " << i;
        ASSERT_EQ(lines->size(), loops) << "plane " << i;
        for (const CVertexArray& line : lines->Rows())
            for (const CVertex& p : line)
                EXPECT_NEAR(position(p.x), w, 1e-6);
        double largest = 0.0;
        const double area = SectionArea(*lines, largest);
        EXPECT_NEAR(area, exactArea(w), AreaTolerance(outerRadius(w))) << "plane " << i << " at " << w;
        // And far better than the tolerance where the refinement works.
        EXPECT_NEAR(area / exactArea(w), 1.0, 2e-3) << "plane " << i;
    }
}

TEST(SurfaceSectionLines, CylinderSectionsHaveTheCircleArea)
{
    auto body = Cylinder(50.0, 0.0, 200.0);
    const double Ac = CubicCircleArea();
    EXPECT_NEAR(Ac, M_PI, 2e-3);
    ExpectSectionsMatch(
        *body, Planes(0, 200, 9), [](double x) { return x; }, [&](double) { return 2500.0 * Ac; },
        [](double) { return 50.0; }, 1);
}

TEST(SurfaceSectionLines, SpheroidSectionsAndPoles)
{
    const double R = 50.0, Ac = CubicCircleArea();
    auto radius = [R](double x) {
        const double v = (x + R) / (2 * R);
        return 4 * R * v * (1 - v);
    };
    auto body = Spheroid(R);
    ExpectSectionsMatch(
        *body, Planes(-R, R, 12), [](double x) { return x; },
        [&](double x) { return radius(x) * radius(x) * Ac; }, radius, 1);

    // Planes through the poles (the box ends) and beyond give no entry.
    SectionParams poles = Planes(-R, R, 2);
    poles.firstPlane = -R;
    poles.lastPlane = R;
    body->GenCutLines(poles);
    ASSERT_TRUE(body->cutLineCache);
    EXPECT_FALSE((*body->cutLineCache)[0]);
    EXPECT_FALSE((*body->cutLineCache)[1]);
    EXPECT_FALSE(body->GetCutLines(0));

    SectionParams beyond = Planes(R + 1, R + 10, 4);
    body->GenCutLines(beyond);
    ASSERT_TRUE(body->cutLineCache);
    for (const auto& entry : *body->cutLineCache)
        EXPECT_FALSE(entry);

    // Just inside a pole the section is a tiny closed loop.
    SectionParams nearPole = Planes(-R, R, 1);
    nearPole.firstPlane = -R + 0.01;
    body->GenCutLines(nearPole);
    std::unique_ptr<CVertexMatrix> lines(body->GetCutLines(0));
    ASSERT_TRUE(lines);
    double largest = 0.0;
    EXPECT_NEAR(SectionArea(*lines, largest), radius(-R + 0.01) * radius(-R + 0.01) * Ac, 1e-3);
}

TEST(SurfaceSectionLines, RingSectionsAreAnnuli)
{
    const double Rc = 60.0, a = 20.0, Ac = CubicCircleArea();
    auto body = Ring(Rc, a);
    // Radii of the tube profile where its x equals w: one on the outer and
    // one on the inner half of the cubic circle, found by bisection per arc.
    auto radii = [&](double w, double& outer, double& inner) {
        const auto c = CirclePoints();
        std::vector<double> found;
        for (int arc = 0; arc < 4; ++arc) {
            const auto* p = &c[std::size_t(3 * arc)];
            auto at = [&](double t, int k) {
                const double s = 1 - t;
                const double b[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
                double r = 0;
                for (int i = 0; i < 4; ++i)
                    r += b[i] * (k == 0 ? p[i].first : p[i].second);
                return r;
            };
            double lo = 0, hi = 1;
            const double flo = a * at(lo, 0) - w, fhi = a * at(hi, 0) - w;
            if (flo * fhi > 0)
                continue;
            for (int it = 0; it < 100; ++it) {
                const double mid = 0.5 * (lo + hi);
                ((a * at(mid, 0) - w) * flo > 0 ? lo : hi) = mid;
            }
            found.push_back(Rc + a * at(lo, 1));
        }
        outer = *std::max_element(found.begin(), found.end());
        inner = *std::min_element(found.begin(), found.end());
    };
    ExpectSectionsMatch(
        *body, Planes(-a, a, 8), [](double x) { return x; },
        [&](double w) {
            double ro, ri;
            radii(w, ro, ri);
            return (ro * ro - ri * ri) * Ac;
        },
        [&](double w) {
            double ro, ri;
            radii(w, ro, ri);
            return ro + ri;
        },
        2);
}

TEST(SurfaceSectionLines, TurnedFrameCutsAlongTheDirection)
{
    // The spheroid with its axis turned into (1, 1, 0), cut along an
    // unnormalised direction: the same areas at the same positions.
    const double R = 40.0, Ac = CubicCircleArea();
    auto body = Spheroid(R);
    CTransform turn;
    turn.SetRotation(CVektor(0, 0, 1), M_PI / 4);
    body->Transform(turn);
    auto radius = [R](double x) {
        const double v = (x + R) / (2 * R);
        return 4 * R * v * (1 - v);
    };
    const SectionParams params = Planes(-R, R, 6, CVektor(3, 3, 0), CVektor(0, 0, 1));
    body->GenCutLines(params);
    for (int i = 0; i < params.planeCount; ++i) {
        const double w = params.PlanePosition(i);
        std::unique_ptr<CVertexMatrix> lines(body->GetCutLines(i));
        ASSERT_TRUE(lines);
        ASSERT_EQ(lines->size(), 1u);
        const CVertexArray& line = (*lines)[0];
        EXPECT_TRUE(IsClosed(line));
        // Area in the plane: the points' coordinates across the axis.
        CVertexArray flat;
        const CVektor across = Normalized(CVektor(-1, 1, 0));
        for (const CVertex& p : line) {
            EXPECT_NEAR((p.x + p.y) / std::sqrt(2.0), w, 1e-6);
            flat.Add(CVertex(Dot(p, across), p.z, 0));
        }
        EXPECT_NEAR(std::fabs(flat.SignedAreaXY()) / (radius(w) * radius(w) * Ac), 1.0, 2e-3);
    }
}

TEST(SurfaceSectionLines, DefaultFrameCutsPlanesOfConstantX)
{
    SectionParams p;
    p.SetDefaults();
    EXPECT_EQ(p.planeCount, 2048);
    EXPECT_FALSE(p.shiftPlanes);
    // X -> z', Z -> y', Y -> x'.
    EXPECT_EQ(p.FrameX(), CVertex(0, 1, 0));
    EXPECT_EQ(p.FrameY(), CVertex(0, 0, 1));
    EXPECT_EQ(p.FrameZ(), CVertex(1, 0, 0));

    p.planeCount = 4;
    p.rangeStart = 0;
    p.rangeEnd = 8;
    p.firstPlane = -1;
    p.lastPlane = 9;
    EXPECT_EQ(p.PlanePosition(0), -1);
    EXPECT_EQ(p.PlanePosition(1), 3);
    EXPECT_EQ(p.PlanePosition(2), 5);
    EXPECT_EQ(p.PlanePosition(3), 9);
    p.shiftPlanes = true;
    EXPECT_DOUBLE_EQ(p.PlanePosition(1), 3 - 0.0001234567);
    p.planeCount = 1;
    EXPECT_DOUBLE_EQ(p.PlanePosition(0), -1 - 0.0001234567);
}

TEST(SurfaceSectionLines, CacheLifecycleAndGroupCollection)
{
    auto body = Cylinder(10.0, 0.0, 40.0);
    // Invisible surfaces and empty plane families keep no cache.
    body->SetVisible(0);
    body->GenCutLines(Planes(0, 40, 4));
    EXPECT_FALSE(body->cutLineCache);
    body->SetVisible(1);
    body->GenCutLines(Planes(0, 40, 0));
    EXPECT_FALSE(body->cutLineCache);
    // Planes without a normal cut nothing.
    SectionParams noNormal = Planes(0, 40, 4);
    noNormal.cutDirection = CVektor(0, 0, 0);
    body->GenCutLines(noNormal);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(std::unique_ptr<CVertexMatrix>(body->GetCutLines(i))) << i;

    body->GenCutLines(Planes(0, 40, 4));
    EXPECT_EQ(CutLineCacheSize(body.get()), 4);
    EXPECT_FALSE(body->GetCutLines(-1));
    EXPECT_FALSE(body->GetCutLines(4));

    std::unique_ptr<CGroupArray> own(body->CollectCutLines(1e-6));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->GetName(), "Cutlines");
    EXPECT_EQ(own->GetSize(), 4);

    // A group finds the plane count through the installed cache size.
    CGroupArray group("part");
    group.Add(body.release());
    std::unique_ptr<CGroupArray> collected(group.CollectCutLines(1e-6));
    EXPECT_EQ(collected->GetSize(), 4);

    // Any change of the geometry drops the cache.
    CTransform shift;
    shift.Translate(CVektor(1, 0, 0));
    group.Transform(shift);
    std::unique_ptr<CGroupArray> none(group.CollectCutLines(1e-6));
    EXPECT_EQ(none->GetSize(), 0);
}

TEST(SurfaceSectionLines, GroupSectionsRunInParallel)
{
    CGroupArray group("part");
    for (int k = 0; k < 4; ++k)
        group.Add(Cylinder(10.0 + k, 0.0, 40.0).release());
    const SectionParams params = Planes(0, 40, 5);

    std::vector<std::string> texts;
    std::vector<std::pair<ProgressMsg, int>> values;
    const ProgressTextCallback oldText = SetProgressTextCallback([&](ProgressMsg code, const std::string& t) {
        texts.push_back(std::to_string(code) + ":" + t);
        return true;
    });
    const ProgressValueCallback oldValue = SetProgressValueCallback([&](ProgressMsg code, int v) {
        values.emplace_back(code, v);
        return true;
    });
    EXPECT_EQ(group.GenCutLinesMT(params), 0);
    SetProgressTextCallback(oldText);
    SetProgressValueCallback(oldValue);
    ASSERT_GE(texts.size(), 1u);
    EXPECT_EQ(texts.front(), "8:Preparing geometry: part");
    ASSERT_GE(values.size(), 1u);
    EXPECT_EQ(values.front(), std::make_pair(PROGRESS_RANGE, 4));
    // Only the calling thread reports, after each surface it cut (possibly none
    // when the other threads took them all): counts rise and match the texts.
    ASSERT_EQ(texts.size(), values.size());
    for (std::size_t i = 1; i < values.size(); ++i) {
        EXPECT_EQ(values[i].first, PROGRESS_POS);
        EXPECT_TRUE(values[i].second > values[i - 1].second || i == 1);
        EXPECT_TRUE(values[i].second >= 1 && values[i].second <= 4);
        EXPECT_EQ(texts[i], "9:Processing surface: " + std::to_string(values[i].second) + " / 4");
    }

    for (int plane = 0; plane < params.planeCount; ++plane) {
        std::unique_ptr<CVertexMatrix> lines(group.GetCutLines(plane));
        ASSERT_TRUE(lines);
        EXPECT_EQ(lines->size(), 4u);
    }
}

// Every plane's lines of the group's surfaces, value by value.
std::vector<std::vector<double>> AllSectionValues(const CGroupArray& group, int planes)
{
    std::vector<std::vector<double>> out;
    for (const CGeo* m : group.GetMembers()) {
        const auto* surface = static_cast<const CSurface*>(m);
        for (int i = 0; i < planes; ++i) {
            std::vector<double>& values = out.emplace_back();
            if (const SectionPlaneLines* entry = (*surface->cutLineCache)[std::size_t(i)].get())
                for (const auto& line : entry->polylines)
                    for (const SectionPoint& p : *line)
                        values.insert(values.end(), std::begin(p.values), std::end(p.values));
        }
    }
    return out;
}

TEST(SurfaceSectionLines, PlanesCutInBlocksOnManyThreadsGiveTheLinesOfOneThread)
{
    // A large face crossed by many planes is cut in blocks of planes on
    // several threads; each block must see the surface as one pass through
    // all planes leaves it, to the last bit.
    const auto part = [] {
        auto group = std::make_unique<CGroupArray>("part");
        group->Add(Spheroid(30.0).release());
        group->Add(new CNurbsSurf(*Ring(20.0, 6.0)));
        auto half = Cylinder(10.0, -30.0, 30.0);
        CVertexArray outer{CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(2, 1, 0), CVertex(0, 1, 0), CVertex(0, 0, 0)};
        half->SetOuterTrimLoop(&outer);
        group->Add(half.release());
        return group;
    };
    const SectionParams params = Planes(-30, 30, 300);
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    const auto one = part();
    EXPECT_EQ(one->GenCutLinesMT(params), 0);
    omp_set_num_threads(4);
    const auto four = part();
    EXPECT_EQ(four->GenCutLinesMT(params), 0);
    // Finer blocks (a part of few faces) start more blocks further on.
    SectionParams finer = params;
    finer.planeBlocksPerThread = 4;
    const auto fourFiner = part();
    EXPECT_EQ(fourFiner->GenCutLinesMT(finer), 0);
    omp_set_num_threads(before);

    const auto a = AllSectionValues(*one, params.planeCount), b = AllSectionValues(*four, params.planeCount);
    const auto c = AllSectionValues(*fourFiner, params.planeCount);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), c.size());
    std::size_t cut = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k], b[k]) << "surface " << k / 300 << " plane " << k % 300;
        EXPECT_EQ(a[k], c[k]) << "finer blocks, surface " << k / 300 << " plane " << k % 300;
        cut += a[k].empty() ? 0 : 1;
    }
    EXPECT_GT(cut, 600u);
}

TEST(SurfaceSectionLines, KeptBezierFormsGiveTheSecondFamilyTheSameLines)
{
    // A derivation cuts its clone with two families of planes; the second
    // reuses the Bezier forms (and the clipping meshes) the first made.
    const auto part = [] {
        auto group = std::make_unique<CGroupArray>("part");
        auto ring = std::make_unique<CNurbsSurf>(*Ring(20.0, 6.0));
        CVertexArray outer{CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(2, 4, 0), CVertex(0, 4, 0), CVertex(0, 0, 0)};
        ring->SetOuterTrimLoop(&outer);
        group->Add(ring.release());
        group->Add(new CPlaneSurf(CVertex(-30, -30, 0), CVektor(60, 0, 0), CVektor(0, 60, 0), "cap"));
        return group;
    };
    const SectionParams across = Planes(-30, 30, 40), along = Planes(-30, 30, 40, CVektor(0, 1, 0));
    const auto fresh = part(), kept = part();
    SectionParams keptAcross = across, keptAlong = along;
    keptAcross.standIns = keptAlong.standIns = std::make_shared<CSectionStandIns>();

    EXPECT_EQ(fresh->GenCutLinesMT(across), 0);
    EXPECT_EQ(kept->GenCutLinesMT(keptAcross), 0);
    EXPECT_EQ(AllSectionValues(*fresh, 40), AllSectionValues(*kept, 40));
    for (const CGeo* m : kept->GetMembers())
        EXPECT_TRUE(keptAlong.standIns->Find(static_cast<const CSurface*>(m)));

    fresh->ClearCutLines();
    kept->ClearCutLines();
    EXPECT_EQ(fresh->GenCutLinesMT(along), 0);
    EXPECT_EQ(kept->GenCutLinesMT(keptAlong), 0);
    const auto a = AllSectionValues(*fresh, 40), b = AllSectionValues(*kept, 40);
    EXPECT_EQ(a, b);
    EXPECT_GT(std::count_if(a.begin(), a.end(), [](const auto& v) { return !v.empty(); }), 40);
}

TEST(SurfaceSectionLines, TracingReportsEachPlaneOnceWithItsLinesInPlace)
{
    // A NURBS face finishes each plane's lines as soon as its Bezier form
    // has traced them, in the same block: the report must come once per
    // plane through the body, after that plane's lines are in the cache,
    // on whichever thread traced it.
    auto body = Spheroid(30.0);
    const SectionParams params = Planes(-30, 30, 300);
    std::vector<std::atomic<int>> reports(std::size_t(params.planeCount));
    std::vector<std::atomic<int>> withLines(std::size_t(params.planeCount));
    const auto traced = [&](int i) {
        ++reports[std::size_t(i)];
        if ((*body->cutLineCache)[std::size_t(i)])
            ++withLines[std::size_t(i)];
    };
    const int before = omp_get_max_threads();
    omp_set_num_threads(4);
#pragma omp parallel
#pragma omp single
    body->TraceCutLines(params, traced);
    omp_set_num_threads(before);

    // Every plane crosses the body.
    for (int i = 0; i < params.planeCount; ++i) {
        EXPECT_EQ(reports[std::size_t(i)], 1) << "plane " << i;
        EXPECT_EQ(withLines[std::size_t(i)], 1) << "plane " << i;
    }
}

TEST(SurfaceSectionLines, TakenLinesLeaveTheCachePlaneByPlane)
{
    // A reader that needs each plane once takes its lines out of the cache:
    // the same lines GetCutLines gives, from every member of a group, and
    // only that plane's.
    CGroupArray group("part");
    group.Add(Cylinder(10.0, 0.0, 40.0).release());
    group.Add(new CNurbsSurf(*Cylinder(12.0, 0.0, 40.0)));
    const SectionParams params = Planes(0, 40, 5);
    ASSERT_EQ(group.GenCutLinesMT(params), 0);

    const auto values = [](const CVertexMatrix& lines) {
        std::vector<double> out;
        for (const CVertexArray& line : lines.Rows())
            for (const CVertex& p : line)
                out.insert(out.end(), {p.x, p.y, p.z});
        return out;
    };
    std::unique_ptr<CVertexMatrix> read(group.GetCutLines(2));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 2u);
    std::unique_ptr<CVertexMatrix> taken(group.TakeCutLines(2));
    ASSERT_TRUE(taken);
    EXPECT_EQ(values(*taken), values(*read));

    EXPECT_FALSE(std::unique_ptr<CVertexMatrix>(group.GetCutLines(2)));
    EXPECT_FALSE(std::unique_ptr<CVertexMatrix>(group.TakeCutLines(2)));
    for (const int other : {0, 1, 3, 4}) {
        std::unique_ptr<CVertexMatrix> lines(group.GetCutLines(other));
        ASSERT_TRUE(lines) << other;
        EXPECT_EQ(lines->size(), 2u) << other;
    }
    EXPECT_FALSE(std::unique_ptr<CVertexMatrix>(group.TakeCutLines(-1)));
    EXPECT_FALSE(std::unique_ptr<CVertexMatrix>(group.TakeCutLines(5)));
}

TEST(SurfaceSectionLines, TrimLoopsClipTheSections)
{
    // Half of the cylinder: u in [0, 2] of [0, 4]; the sections are half
    // circles ending on the trim line.
    auto body = Cylinder(10.0, 0.0, 40.0);
    CVertexArray outer{CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(2, 1, 0), CVertex(0, 1, 0), CVertex(0, 0, 0)};
    body->SetOuterTrimLoop(&outer);
    const SectionParams params = Planes(0, 40, 3);
    body->GenCutLines(params);
    ASSERT_TRUE(body->cutLineCache);
    for (int i = 0; i < params.planeCount; ++i) {
        const SectionPlaneLines* entry = (*body->cutLineCache)[std::size_t(i)].get();
        ASSERT_TRUE(entry);
        ASSERT_EQ(entry->polylines.size(), 1u);
        const SectionPolyline& line = *entry->polylines.front();
        for (const SectionPoint& p : line)
            EXPECT_LE(p.values[0], 2.0 + 1e-12);
        std::unique_ptr<CVertexArray> uv(SectionLineToPoints(line));
        EXPECT_NEAR(std::min(uv->First().x, uv->Last().x), 0.0, 1e-9);
        EXPECT_NEAR(std::max(uv->First().x, uv->Last().x), 2.0, 1e-9);
        std::unique_ptr<CVertexMatrix> space(body->GetCutLines(i));
        // The upper half circle (y from 10 to -10 over z >= 0).
        for (const CVertex& p : (*space)[0])
            EXPECT_GE(p.z, -1e-9);
    }
}

TEST(SurfaceSectionLines, ChainConversionsKeepSixValues)
{
    SectionChainList chains;
    EXPECT_EQ(ChainListToSectionLines(chains), nullptr);
    chains.chains.emplace_back();
    chains.chains.emplace_back();
    SectionNode n;
    n.u = 1;
    n.v = 2;
    n.tangent[0] = 3;
    n.tangent[1] = 4;
    chains.chains.back().push_back(n);
    n.u = 1 + 1e-7;
    chains.chains.back().push_back(n);
    n.u = 2;
    chains.chains.back().push_back(n);
    std::unique_ptr<SectionPlaneLines> lines(ChainListToSectionLines(chains));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->polylines.size(), 1u);
    const SectionPoint& p = lines->polylines[0]->front();
    EXPECT_EQ(p.values[0], 1);
    EXPECT_EQ(p.values[1], 2);
    EXPECT_EQ(p.values[3], 3);
    EXPECT_EQ(p.values[4], 4);
    std::unique_ptr<CVertexArray> points(SectionLineToPoints(*lines->polylines[0]));
    // The point within 1e-6 of its predecessor is dropped.
    ASSERT_EQ(points->GetSize(), 2);
    EXPECT_EQ(points->Last(), CVertex(2, 2, 0));

    lines->polylines.push_back(nullptr);
    std::unique_ptr<SectionPlaneLines> copy(CopySectionLines(*lines));
    ASSERT_EQ(copy->polylines.size(), 1u);
    EXPECT_EQ(copy->polylines[0]->size(), 3u);
}

} // namespace

namespace {

using namespace sections_test;

TEST(SurfaceSectionLines, NurbsSurfaceCopiesItsBezierSections)
{
    auto bezier = Spheroid(30.0);
    CNurbsSurf nurbs(*bezier);
    SectionParams params = Planes(-30, 30, 5);
    // The last plane beyond the body leaves a null entry in both.
    params.lastPlane = 40;
    nurbs.GenCutLines(params);
    bezier->GenCutLines(params);
    ASSERT_TRUE(nurbs.cutLineCache);
    ASSERT_EQ(nurbs.cutLineCache->size(), bezier->cutLineCache->size());
    for (std::size_t i = 0; i < nurbs.cutLineCache->size(); ++i)
        EXPECT_EQ(bool((*nurbs.cutLineCache)[i]), bool((*bezier->cutLineCache)[i])) << i;
    EXPECT_FALSE((*nurbs.cutLineCache)[4]);
    std::unique_ptr<CVertexMatrix> a(nurbs.GetCutLines(2)), b(bezier->GetCutLines(2));
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->size(), 1u);
    double la = 0, lb = 0;
    EXPECT_NEAR(SectionArea(*a, la), SectionArea(*b, lb), 1e-6 * lb);

    // A hidden NURBS surface keeps no sections.
    nurbs.SetVisible(0);
    nurbs.ClearCutLines();
    nurbs.GenCutLines(params);
    EXPECT_FALSE(nurbs.cutLineCache);
}

TEST(SurfaceSectionLines, NurbsSurfaceReadsItsRefinedPointsAsItsOwnEvaluation)
{
    // A rational sphere, whole and trimmed to half of its u range (whose
    // lines are refined onto the Bezier form first, then onto the sphere):
    // the points its cache gives back are its own points of the refined
    // parameters, to the bit, and lie on their planes.
    for (const bool trimmed : {false, true}) {
        SCOPED_TRACE(trimmed ? "trimmed" : "whole");
        CNurbsSurf sphere(CVertex(0, 0, 0), 10.0, "sphere");
        if (trimmed) {
            const BoundingRect r = sphere.GetParamRange();
            const double half = 0.5 * (r.xmin + r.xmax);
            CVertexArray outer{CVertex(r.xmin, r.ymin, 0), CVertex(half, r.ymin, 0), CVertex(half, r.ymax, 0),
                               CVertex(r.xmin, r.ymax, 0), CVertex(r.xmin, r.ymin, 0)};
            ASSERT_TRUE(sphere.SetOuterTrimLoop(&outer));
        }
        const SectionParams params = Planes(-10, 10, 9);
        sphere.GenCutLines(params);
        ASSERT_TRUE(sphere.cutLineCache);
        int planesWithLines = 0;
        for (int i = 0; i < params.planeCount; ++i) {
            const SectionPlaneLines* entry = (*sphere.cutLineCache)[std::size_t(i)].get();
            if (!entry)
                continue;
            ++planesWithLines;
            EXPECT_TRUE(entry->pointsKept);
            std::unique_ptr<CVertexMatrix> space(sphere.GetCutLines(i));
            ASSERT_TRUE(space);
            int row = 0;
            for (const auto& line : entry->polylines) {
                ASSERT_LT(row, space->GetSize());
                const CVertexArray& points = (*space)[row++];
                ASSERT_EQ(std::size_t(points.GetSize()), line->size());
                for (std::size_t k = 0; k < line->size(); ++k) {
                    const SectionPoint& p = (*line)[k];
                    const CVertex exact = sphere.PointAt(p.values[0], p.values[1]);
                    const CVertex& read = points[int(k)];
                    EXPECT_EQ(read.x, exact.x);
                    EXPECT_EQ(read.y, exact.y);
                    EXPECT_EQ(read.z, exact.z);
                    EXPECT_NEAR(read.x, params.PlanePosition(i), 1e-9);
                }
            }
        }
        // The half kept of the trimmed sphere lies on one side of x = 0.
        EXPECT_GE(planesWithLines, trimmed ? 4 : 7);
    }
}

TEST(SurfaceSectionLines, CutWithPlaneGivesTheClosedSectionCurve)
{
    auto body = Cylinder(50.0, 0.0, 200.0);
    body->SetName("roll");
    std::unique_ptr<CGroupArray> cut(body->CutWithPlane(CPlane(CVertex(70, 0, 0), CVektor(1, 0, 0)), 1e-3));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->GetName(), "roll");
    ASSERT_EQ(cut->GetSize(), 1);
    const CGeo* curve = cut->GetAt(0);
    EXPECT_LT(Distance(curve->GetStartPoint(), curve->GetEndPoint()), 1e-3);
    const double t0 = curve->GetStartParam(), t1 = curve->GetEndParam();
    for (int k = 0; k <= 40; ++k) {
        const CVertex p = curve->PointAt(t0 + (t1 - t0) * k / 40.0);
        EXPECT_NEAR(p.x, 70.0, 1e-6);
        EXPECT_NEAR(std::hypot(p.y, p.z), 50.0, 0.05);
    }

    // A plane that misses the body, and one through a whole control row
    // (which counts as just below the plane: nothing above it, no curve).
    std::unique_ptr<CGroupArray> miss(body->CutWithPlane(CPlane(CVertex(300, 0, 0), CVektor(1, 0, 0)), 1e-3));
    EXPECT_EQ(miss->GetSize(), 0);
    std::unique_ptr<CGroupArray> end(body->CutWithPlane(CPlane(CVertex(200, 0, 0), CVektor(1, 0, 0)), 1e-3));
    EXPECT_EQ(end->GetSize(), 0);
}

TEST(SurfaceSectionLines, CutWithPlaneSplitsSaddlesAndDoubleCrossings)
{
    // The ring cut through its axis' perpendicular middle plane: two circles.
    auto ring = Ring(60.0, 20.0);
    std::unique_ptr<CGroupArray> cut(ring->CutWithPlane(CPlane(CVertex(5, 0, 0), CVektor(1, 0, 0)), 1e-3));
    ASSERT_EQ(cut->GetSize(), 2);
    // Cut along the axis (plane z = 0): the tube's two cross-sections, each
    // of the ring's two sides one closed curve.
    std::unique_ptr<CGroupArray> along(ring->CutWithPlane(CPlane(CVertex(0, 0, 0), CVektor(0, 0, 1)), 1e-3));
    ASSERT_EQ(along->GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        const CGeo* c = along->GetAt(i);
        EXPECT_LT(Distance(c->GetStartPoint(), c->GetEndPoint()), 1e-3);
        const CVertex p = c->PointAt(0.5 * (c->GetStartParam() + c->GetEndParam()));
        EXPECT_NEAR(p.z, 0.0, 1e-6);
        EXPECT_NEAR(std::hypot(p.x, std::fabs(p.y) - 60.0), 20.0, 0.05);
    }
}

// The paraboloid z = x^2 + y^2 over [-12, 12]^2, exactly, as 3 x 3
// biquadratic patches: x^2 over [a, b] has the Bezier ordinates a^2, ab, b^2.
std::unique_ptr<CBezSurf> Paraboloid()
{
    const double edges[4] = {-12, -4, 4, 12};
    std::vector<double> at, sq;  // control abscissae and ordinates of x^2
    for (int k = 0; k < 3; ++k) {
        const double a = edges[k], b = edges[k + 1];
        if (k == 0) {
            at.push_back(a);
            sq.push_back(a * a);
        }
        at.push_back(0.5 * (a + b));
        sq.push_back(a * b);
        at.push_back(b);
        sq.push_back(b * b);
    }
    CMatrix2D<CVertex> net(7, 7);
    for (std::uint32_t i = 0; i < 7; ++i)
        for (std::uint32_t j = 0; j < 7; ++j)
            net(i, j) = CVertex(at[i], at[j], sq[i] + sq[j]);
    return std::make_unique<CBezSurf>(net, COrder(3, 2), COrder(3, 2), nullptr, "paraboloid");
}

TEST(SurfaceSectionLines, CutWithPlaneFollowsTheSurfaceWithinTheTolerance)
{
    // Planes z = c - k x cut the paraboloid in an ellipse whose projection
    // onto xy is the circle about (-k/2, 0) of radius rho = sqrt(c + k^2 / 4).
    // The curve must lie on the plane, within the tolerance of that ellipse
    // and close; once it was one piece per patch crossing
    // made from the control lines' crossings, 19 % short on a cone.
    const auto body = Paraboloid();
    struct Case {
        const char* what;
        double c, k;
    };
    const Case cases[]{
        {"level circle through four patches", 30.0, 0.0},
        {"oblique plane through four patches", 30.0, 1.0},
        {"circle near the touching point", 0.01, 0.0},
        {"circle through eight patches", 120.0, 0.0},
    };
    const double tol = 1e-3;
    const auto* surface = body.get();
    for (const Case& c : cases) {
        const CVektor normal = Normalized(CVektor(c.k, 0, 1));
        std::unique_ptr<CGroupArray> cut(surface->CutWithPlane(CPlane(CVertex(0, 0, c.c), normal), tol));
        ASSERT_TRUE(cut) << c.what;
        ASSERT_EQ(cut->GetSize(), 1) << c.what;
        const CGeo* curve = cut->GetAt(0);
        EXPECT_LT(Distance(curve->GetStartPoint(), curve->GetEndPoint()), tol) << c.what;
        const double rho = std::sqrt(c.c + 0.25 * c.k * c.k), cx = -0.5 * c.k;
        // The exact section, densely, as a closed polyline in space.
        std::vector<CVertex> ellipse;
        for (int i = 0; i <= 4000; ++i) {
            const double a = 2.0 * M_PI * i / 4000.0;
            const double x = cx + rho * std::cos(a);
            ellipse.emplace_back(x, rho * std::sin(a), c.c - c.k * x);
        }
        CVertexArray projected;
        const double t0 = curve->GetStartParam(), t1 = curve->GetEndParam();
        double worst = 0.0;
        for (int i = 0; i <= 1000; ++i) {
            const CVertex p = curve->PointAt(t0 + (t1 - t0) * i / 1000.0);
            EXPECT_NEAR(p.z + c.k * p.x, c.c, 1e-9 * 300) << c.what;
            // The nearest piece of the ellipse lies at about the point's angle.
            const double angle = std::atan2(p.y, p.x - cx);
            const int near = int(std::lround(angle / (2.0 * M_PI) * 4000.0 + 4000.0)) % 4000;
            double nearest = HUGE_VAL;
            for (int k = near - 20; k <= near + 20; ++k) {
                const std::size_t j = std::size_t((k + 4000) % 4000) + 1;
                const CVektor d = ellipse[j] - ellipse[j - 1];
                const double f = std::clamp(Dot(p - ellipse[j - 1], d) / Dot(d, d), 0.0, 1.0);
                nearest = std::min(nearest, Distance(p, ellipse[j - 1] + f * d));
            }
            worst = std::max(worst, nearest);
            projected.Add(CVertex(p.x, p.y, 0));
        }
        EXPECT_LE(worst, tol) << c.what;
        // Chords within the tolerance cut off at most tol times the perimeter.
        EXPECT_NEAR(std::fabs(projected.SignedAreaXY()), M_PI * rho * rho, 2.0 * M_PI * rho * tol) << c.what;
    }
}

} // namespace
