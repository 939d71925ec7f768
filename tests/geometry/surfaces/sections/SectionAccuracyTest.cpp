// Accuracy of the section lines as the mass distribution uses them: many
// planes at cell centres through closed bodies of every size, the loops of
// all faces joined, their areas compared with the exact sections.

#include "geometry/core/CConical.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/SectionParams.h"
#include "geometry/surfaces/SurfaceSectionLines.h"
#include "tests/geometry/surfaces/sections/SteppedShaftBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The sag the tracing allows between a polyline chord and the true curve:
// 0.1 at most, and a hundredth of the chord, which on a circle of radius r
// (chord^2 = 8 r sag) comes to 0.0008 r.
constexpr double kSag = 0.1;
constexpr double kSagPerRadius = 8e-4;

// What chords of the allowed sag cut off a circle of this perimeter.
double SagLoss(double perimeter)
{
    const double radius = perimeter / (2.0 * std::numbers::pi);
    return 2.0 / 3.0 * std::min(kSag, kSagPerRadius * radius) * perimeter;
}

// n planes at the cell centres of [a, b] along the direction, moved off
// faces, as the mass distribution places them.
SectionParams CellCentrePlanes(double a, double b, int n, const CVektor& cut, const CVektor& up)
{
    SectionParams p;
    p.rangeStart = a;
    p.rangeEnd = b;
    p.planeCount = n;
    p.firstPlane = a + 0.5 * (b - a) / n;
    p.lastPlane = b - 0.5 * (b - a) / n;
    p.cutDirection = cut;
    p.upDirection = up;
    p.shiftPlanes = true;
    return p;
}

// Bodies of revolution about an axis: the exact section at w is made of
// the parallel circles (rings) of the surface where its profile passes w.
struct Body {
    std::string name;
    std::vector<std::unique_ptr<CSurface>> faces;
    // The whole surface, when the faces are pieces of it.
    std::unique_ptr<CSurface> reference;
    // Exact area and perimeter of the section at w, for planes that do not
    // cut the body across its axis (then the rings are not used).
    std::function<double(double w, double& perimeter)> exactSection;
    CVektor axis;  // unit
    double size = 0.0;
};

// Rings of a surface of revolution at axial position w: every v where the
// iso line u = u0 reaches w, by bisection inside each v span.
std::vector<double> RingParameters(const CSurface& s, const CVektor& axis, double w)
{
    const BoundingRect r = s.GetParamRange();
    const double u0 = 0.5 * (r.xmin + r.xmax);
    const auto f = [&](double v) { return Dot(s.PointAt(u0, v), axis) - w; };
    std::vector<double> found;
    const int samples = 8 * std::max(1, s.nv);
    for (int k = 0; k < samples; ++k) {
        double lo = r.ymin + (r.ymax - r.ymin) * k / samples, hi = r.ymin + (r.ymax - r.ymin) * (k + 1) / samples;
        const double flo = f(lo), fhi = f(hi);
        if (flo * fhi > 0.0 || (flo == 0.0 && k > 0))
            continue;
        for (int it = 0; it < 200 && hi - lo > 1e-15; ++it) {
            const double mid = 0.5 * (lo + hi);
            (f(mid) * flo > 0.0 ? lo : hi) = mid;
        }
        found.push_back(0.5 * (lo + hi));
    }
    return found;
}

// Area and perimeter of the iso ring at v, projected along the axis, by
// Gauss quadrature over the u spans (exact for cubic rings, converged for
// rational ones).
void RingAreaAndPerimeter(const CSurface& s, const CVektor& axis, double v, double& area, double& perimeter)
{
    const double g[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
    const double wg[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                          0.2369268850561891};
    const BoundingRect r = s.GetParamRange();
    const int pieces = 8 * std::max(1, s.nu);
    double a = 0.0, len = 0.0;
    for (int k = 0; k < pieces; ++k) {
        const double u0 = r.xmin + (r.xmax - r.xmin) * k / pieces, u1 = r.xmin + (r.xmax - r.xmin) * (k + 1) / pieces;
        for (int q = 0; q < 5; ++q) {
            const double u = 0.5 * (u0 + u1) + 0.5 * (u1 - u0) * g[q];
            const CVertex P = s.PointAt(u, v);
            const CVektor d = s.DerivU(u, v);
            const CVertex pr = P - Dot(P, axis) * axis;
            const CVektor dr = d - Dot(d, axis) * axis;
            a += 0.5 * wg[q] * 0.5 * (u1 - u0) * Dot(Cross(pr, dr), axis);
            len += 0.5 * wg[q] * (u1 - u0) * dr.Length();
        }
    }
    area = std::fabs(a);
    perimeter = len;
}

// Signed areas of nested loops: the largest counts, the next is a hole, ...
double NestedArea(std::vector<double> areas)
{
    std::sort(areas.rbegin(), areas.rend());
    double total = 0.0;
    for (std::size_t i = 0; i < areas.size(); ++i)
        total += i % 2 == 0 ? areas[i] : -areas[i];
    return total;
}

struct PlaneResult {
    double area = 0.0;
    int loops = 0;
    int openLoops = 0;
    double worstOffPlane = 0.0;
};

// The joined section loops of all faces at plane i.
PlaneResult CutPlane(const Body& body, const SectionParams& params, int i)
{
    const double w = params.PlanePosition(i);
    const CVektor n = params.FrameZ();
    CVertexMatrix all;
    for (const auto& face : body.faces) {
        std::unique_ptr<CVertexMatrix> lines(face->GetCutLines(i));
        if (lines)
            for (const CVertexArray& line : lines->Rows())
                all.Add(line);
    }
    const double tol = 1e-4 * body.size;
    all.JoinPolylines(tol);
    PlaneResult result;
    std::vector<double> areas;
    for (const CVertexArray& line : all.Rows()) {
        if (line.GetSize() < 2)
            continue;
        ++result.loops;
        if (Distance(line.First(), line.Last()) > tol)
            ++result.openLoops;
        double a = 0.0;
        for (int k = 0; k + 1 < line.GetSize(); ++k)
            a += Dot(Cross(line[k] - w * n, line[k + 1] - w * n), n);
        areas.push_back(0.5 * std::fabs(a));
        for (const CVertex& p : line)
            result.worstOffPlane = std::max(result.worstOffPlane, std::fabs(Dot(p, n) - w));
    }
    result.area = NestedArea(areas);
    return result;
}

// Cuts every face and checks each plane: points on the plane, loops closed
// across faces, area within 0.05 % plus what chords of the allowed sag cut
// off the rings (about 0.1 % of a small ring, 0.1 along a large one).
void ExpectAccurateSections(Body& body, int planes, double lowest, double highest,
                            const CVektor& cut = CVektor(0, 0, 0), const CVektor& upGiven = CVektor(0, 0, 0))
{
    const CVektor direction = cut.Length() > 0.0 ? cut : body.axis;
    const CVektor up = upGiven.Length() > 0.0          ? upGiven
                       : std::fabs(direction.z) > 0.9 ? CVektor(1, 0, 0)
                                                      : CVektor(0, 0, 1);
    const SectionParams params = CellCentrePlanes(lowest, highest, planes, direction, up);
    for (auto& face : body.faces)
        face->GenCutLines(params);
    for (int i = 0; i < planes; ++i) {
        const double w = params.PlanePosition(i);
        std::vector<double> rings;
        double perimeter = 0.0, sagLoss = 0.0;
        const CSurface& whole = body.reference ? *body.reference : *body.faces.front();
        if (!body.exactSection)
            for (double v : RingParameters(whole, body.axis, w)) {
                double a = 0.0, len = 0.0;
                RingAreaAndPerimeter(whole, body.axis, v, a, len);
                rings.push_back(a);
                sagLoss += SagLoss(len);
            }
        const double exact = body.exactSection ? body.exactSection(w, perimeter) : NestedArea(rings);
        if (body.exactSection)
            sagLoss = SagLoss(perimeter);
        const PlaneResult cut = CutPlane(body, params, i);
        const std::string where = body.name + " plane " + std::to_string(i) + " at " + std::to_string(w);
        EXPECT_EQ(cut.openLoops, 0) << where;
        EXPECT_LE(cut.worstOffPlane, 1e-9 * body.size) << where;
        EXPECT_NEAR(cut.area, exact, 5e-4 * exact + sagLoss) << where;
    }
}

using sections_test::SteppedShaft;

Body OneFace(std::string name, CSurface* face, const CVektor& axis)
{
    Body b;
    b.name = std::move(name);
    b.axis = axis;
    const BoundingBox box = face->GetBoundingBox();
    b.size = std::max({box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin});
    b.faces.emplace_back(face);
    return b;
}

TEST(SectionAccuracy, BezierBodiesKeepTheSagBoundAtEverySize)
{
    for (const double R : {1.0, 5.0, 50.0, 500.0}) {
        const std::string size = " R=" + std::to_string(int(R));
        {
            Body sphere = OneFace("sphere" + size, CBezSurf::CBezSurfRound(R, "sphere"), CVektor(0, 0, 1));
            ExpectAccurateSections(sphere, 24, -R, R);
        }
        {
            CVertexArray line{CVertex(0, R, 0), CVertex(3 * R, R, 0)};
            const std::unique_ptr<CCseg> profile(CCseg::FromPolyline(line));
            const RevolutionAxis axis{CVertex(0, 0, 0), CVektor(1, 0, 0), 0.0, 2.0 * std::numbers::pi, 1};
            Body cylinder = OneFace("cylinder" + size, new CBezSurf(*profile, axis, "cylinder"), CVektor(1, 0, 0));
            ExpectAccurateSections(cylinder, 8, 0, 3 * R);
        }
        for (const auto& [su, sv] : {std::pair{1, 1}, std::pair{8, 24}}) {
            Body shaft = OneFace("shaft " + std::to_string(52 * su * sv) + size, SteppedShaft(R, su, sv).release(),
                                 CVektor(1, 0, 0));
            shaft.reference = SteppedShaft(R, 1, 1);
            ExpectAccurateSections(shaft, 40, 0, 8 * R);
        }
    }
}

TEST(SectionAccuracy, AnyUpDirectionGivesTheSameSections)
{
    // The up direction only turns the frame within the planes. One leaning
    // towards the cut direction once sheared the frame (areas off by up to
    // 6 %), one along it gave no frame (area error 0.36, reported as
    // success).
    const double R = 5.0;
    const struct {
        const char* what;
        CVektor up;
    } cases[]{
        {"perpendicular", CVektor(0, 0, 1)},
        {"leaning towards the cut direction", CVektor(1, 0, 0.01)},
        {"along the cut direction", CVektor(1, 0, 0)},
        {"against the cut direction", CVektor(-2, 0, 0)},
    };
    for (const auto& c : cases) {
        Body shaft = OneFace(std::string("shaft, up ") + c.what, SteppedShaft(R, 1, 1).release(), CVektor(1, 0, 0));
        ExpectAccurateSections(shaft, 40, 0, 8 * R, CVektor(1, 0, 0), c.up);
    }
}

TEST(SectionAccuracy, NurbsSectionsLieOnThePlaneAndCloseAcrossFaces)
{
    // Small bodies too: the joints must close to a tenth of a thousandth of
    // the body, whatever the Bezier stand-in's absolute tolerance.
    for (const double R : {1.0, 40.0}) {
        const std::string size = " R=" + std::to_string(int(R));
        {
            Body sphere =
                OneFace("NURBS sphere" + size, new CNurbsSurf(CVertex(0, 0, 0), R, "sphere"), CVektor(0, 0, 1));
            ExpectAccurateSections(sphere, 32, -R, R);
        }
        {
            std::unique_ptr<CNurbsSurf> torus(CNurbsSurf::MakeTorus(3 * R, R, "torus"));
            Body across = OneFace("NURBS torus" + size, torus.release(), CVektor(0, 0, 1));
            ExpectAccurateSections(across, 32, -R, R);
        }
        // A cone: its seam joins the loops.
        {
            const CConical cone(CVertex(0, 0, 0), CVektor(1, 0, 0), R, 0.3, CVektor(0, 0, 1));
            Body b = OneFace("NURBS cone" + size, cone.ToRotSurf(3 * R), CVektor(1, 0, 0));
            ExpectAccurateSections(b, 64, 0, 3 * R);
        }
        // The sphere as four faces meeting along a parallel and two
        // meridians, cut across them: every loop runs through all four.
        {
            Body quarters;
            quarters.name = "sphere in four faces" + size;
            quarters.axis = CVektor(0, 0, 1);
            quarters.size = 2 * R;
            auto whole = std::make_unique<CNurbsSurf>(CVertex(0, 0, 0), R, "sphere");
            const BoundingRect r = whole->GetParamRange();
            const double um = r.xmin + 0.3 * (r.xmax - r.xmin), vm = r.ymin + 0.37 * (r.ymax - r.ymin);
            for (int k = 0; k < 4; ++k) {
                auto face = std::make_unique<CNurbsSurf>(*whole);
                face->TrimToParamRange(k % 2 ? um : r.xmin, k / 2 ? vm : r.ymin, k % 2 ? r.xmax : um,
                                       k / 2 ? r.ymax : vm);
                quarters.faces.push_back(std::move(face));
            }
            quarters.exactSection = [R](double w, double& perimeter) {
                const double r = std::sqrt(R * R - w * w);
                perimeter = 2.0 * std::numbers::pi * r;
                return std::numbers::pi * r * r;
            };
            ExpectAccurateSections(quarters, 32, -R, R, CVektor(1, 0, 0));
        }
    }
}

TEST(SectionAccuracy, ClippedSectionsEndOnThePlane)
{
    // Trimmed faces cut obliquely to their parameter lines: where a section
    // leaves the trim loop its end still lies on the plane.
    const double R = 20.0;
    std::vector<std::pair<std::string, std::unique_ptr<CSurface>>> faces;
    faces.emplace_back("Bezier", std::unique_ptr<CSurface>(CBezSurf::CBezSurfRound(R, "sphere")));
    faces.emplace_back("NURBS", std::make_unique<CNurbsSurf>(CVertex(0, 0, 0), R, "sphere"));
    for (auto& [kind, face] : faces) {
        const BoundingRect r = face->GetParamRange();
        const auto at = [&](double a, double b) {
            return CVertex(r.xmin + a * (r.xmax - r.xmin), r.ymin + b * (r.ymax - r.ymin), 0.0);
        };
        CVertexArray outer{at(0.05, 0.1), at(0.9, 0.3), at(0.6, 0.9), at(0.1, 0.7), at(0.05, 0.1)};
        face->SetOuterTrimLoop(&outer);
        Body body;
        body.name = kind + " trimmed sphere";
        body.size = 2 * R;
        body.faces.push_back(std::move(face));
        const SectionParams params = CellCentrePlanes(-R, R, 16, CVektor(1, 0, 0), CVektor(0, 0, 1));
        body.faces.front()->GenCutLines(params);
        int clipped = 0;
        for (int i = 0; i < params.planeCount; ++i) {
            const PlaneResult cut = CutPlane(body, params, i);
            clipped += cut.openLoops;
            EXPECT_LE(cut.worstOffPlane, 1e-9 * body.size) << body.name << " plane " << i;
        }
        EXPECT_GT(clipped, 0) << body.name;
    }
}

}  // namespace

TEST(SectionAccuracy, TinyBodiesScaleTheirStepsAndTolerances)
{
    // Spheres of radius 0.1 down to 1e-4: once their sections lost 0.13 %
    // (R = 0.1) up to 36 % of the area (R = 0.001, five points), and at
    // R = 1e-4 the planes' shift off faces moved most of them off the body.
    for (const double R : {0.1, 0.01, 1e-3, 1e-4}) {
        const std::string size = " R=" + std::to_string(R);
        {
            Body sphere = OneFace("sphere" + size, CBezSurf::CBezSurfRound(R, "sphere"), CVektor(0, 0, 1));
            ExpectAccurateSections(sphere, 24, -R, R);
        }
        {
            Body sphere =
                OneFace("NURBS sphere" + size, new CNurbsSurf(CVertex(0, 0, 0), R, "sphere"), CVektor(0, 0, 1));
            ExpectAccurateSections(sphere, 24, -R, R);
        }
    }
}

TEST(SectionAccuracy, NurbsShaftSectionsStayOnTheirPlanesAtFilletEdges)
{
    // A shaft of radius 20 with fillets of 3, revolved about x as a NURBS
    // surface and cut along z where the planes pass the edge between an end
    // face and its fillet (r = 17): points there lay up to 1.5e-3 off their
    // planes. Every point must lie on its plane within 1e-7 of the body.
    const double p[][2] = {{0, 0}, {0, 20}, {40, 20}, {40, 12}, {70, 12}, {70, 0}};
    CMatrix2D<CVertex> grid(6, 1);
    for (std::uint32_t i = 0; i < 6; ++i)
        grid.elements[i] = CVertex(p[i][0], p[i][1], 0);
    const std::unique_ptr<CCseg> profile(CCseg::FromFilletedPolyline(grid, 3.0));
    ASSERT_TRUE(profile);
    const std::unique_ptr<CGeo> nurbs(profile->ToNurbs());
    const auto* curve = dynamic_cast<const CCnurb*>(nurbs.get());
    ASSERT_TRUE(curve);
    const RevolutionAxis axis{CVertex(0, 0, 0), CVektor(1, 0, 0), 0.0, 2.0 * std::numbers::pi, 1};
    CNurbsSurf body(*curve, axis, "shaft");
    const double size = 70.0;
    // Points on the knot line between the end face and its fillet (v = 1),
    // 1.6e-4 below the plane z = -16.9001235: a full Newton step from there
    // overshoots into the end face's span.
    {
        SectionPlaneLines lines;
        auto polyline = std::make_unique<SectionPolyline>();
        for (const double u : {4.594558292, 4.830219668}) {
            SectionPoint q{};
            q.values[0] = u;
            q.values[1] = 1.0;
            polyline->push_back(q);
        }
        lines.polylines.push_back(std::move(polyline));
        const double w = -16.9001235;
        RefineSectionLinesOntoPlane(body, CVektor(0, 0, 1), w, 1e-12 * size, lines);
        for (const SectionPoint& q : *lines.polylines.front())
            EXPECT_NEAR(body.PointAt(q.values[0], q.values[1]).z, w, 1e-7 * size) << "refined from u " << q.values[0];
    }
    // Planes every 0.2 on both sides, at cell centres of [-18, -15] and
    // [15, 18].
    for (const double side : {-1.0, 1.0}) {
        const SectionParams params =
            CellCentrePlanes(side > 0 ? 15.0 : -18.0, side > 0 ? 18.0 : -15.0, 15, CVektor(0, 0, 1), CVektor(1, 0, 0));
        body.GenCutLines(params);
        for (int i = 0; i < params.planeCount; ++i) {
            const std::unique_ptr<CVertexMatrix> lines(body.GetCutLines(i));
            ASSERT_TRUE(lines) << i;
            const double w = params.PlanePosition(i);
            for (const CVertexArray& line : lines->Rows())
                for (const CVertex& q : line)
                    ASSERT_NEAR(q.z, w, 1e-7 * size) << "plane " << i << " at " << w << ", point x " << q.x;
        }
    }
}
