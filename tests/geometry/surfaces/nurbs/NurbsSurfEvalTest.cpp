// Points, derivatives, normals, box and centroid of NURBS surfaces.

#include "NurbsSurfTestUtil.h"

#include "geometry/core/Bernstein.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/surfaces/TrimState.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

using namespace nurbssurftest;

namespace {

// Cox-de Boor by its definition on the full knot vector (half-open spans).
double BasisRef(const std::vector<double>& U, int i, int p, double t)
{
    if (p == 0) return U[i] <= t && t < U[i + 1] ? 1.0 : 0.0;
    double a = 0.0, b = 0.0;
    if (U[i + p] > U[i]) a = (t - U[i]) / (U[i + p] - U[i]) * BasisRef(U, i, p - 1, t);
    if (U[i + p + 1] > U[i + 1]) b = (U[i + p + 1] - t) / (U[i + p + 1] - U[i + 1]) * BasisRef(U, i + 1, p - 1, t);
    return a + b;
}

CVertex PointRef(const CNurbsSurf& s, double u, double v)
{
    const std::vector<double> U = s.knotsU.GetValues(), V = s.knotsV.GetValues();
    CVertex A;
    double W = 0.0;
    for (int j = 0; j < s.GetNetRows(); ++j)
        for (int i = 0; i < s.GetNetColumns(); ++i) {
            const double w = s.rational ? s.weights(i, j) : 1.0;
            const double c = BasisRef(U, i, s.orderU - 1, u) * BasisRef(V, j, s.orderV - 1, v) * w;
            A += c * s.controlPoints(i, j);
            W += c;
        }
    return A * (1.0 / W);
}

// Central differences of the surface in u and v.
CVektor DiffU(const CSurface& s, double u, double v, double h = 1e-5)
{
    return (s.PointAt(u + h, v) - s.PointAt(u - h, v)) * (0.5 / h);
}
CVektor DiffV(const CSurface& s, double u, double v, double h = 1e-5)
{
    return (s.PointAt(u, v + h) - s.PointAt(u, v - h)) * (0.5 / h);
}

} // namespace

TEST(NurbsSurfEval, BicubicBezierPatchMatchesBernsteinForm)
{
    const CKnots k4 = Knots(4, {0, 0, 0, 0, 1, 1, 1, 1});
    const CNurbsSurf s = MakeSurf(4, 4, k4, k4, Wavy);
    for (double u : {0.0, 0.2, 0.55, 1.0})
        for (double v : {0.0, 0.4, 0.9, 1.0}) {
            double bu[4], bv[4];
            BernsteinValues(u, 3, bu);
            BernsteinValues(v, 3, bv);
            CVertex ref;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) ref += bu[i] * bv[j] * Wavy(i, j);
            ExpectNear(s.PointAt(u, v), ref, 1e-10);
            ExpectNear(s.PointAtRational(u, v), ref, 1e-10);
            ExpectNear(s.PointAtPolynomial(u, v), ref, 1e-10);
        }
}

TEST(NurbsSurfEval, PointsMatchTheBasisDefinitionOnNonUniformKnots)
{
    for (bool weighted : {false, true}) {
        const CNurbsSurf s = CubicQuadratic(weighted);
        ASSERT_EQ(s.rational, weighted);
        for (double u : {0.0, 0.3, 0.7, 1.1, 1.9})
            for (double v : {1.0, 1.5, 2.2, 3.9}) ExpectNear(s.PointAt(u, v), PointRef(s, u, v), 1e-10);
    }
}

TEST(NurbsSurfEval, DerivativesAgreeWithDifferences)
{
    for (bool weighted : {false, true}) {
        const CNurbsSurf s = CubicQuadratic(weighted);
        for (double u : {0.15, 0.8, 1.6})
            for (double v : {1.2, 2.0, 3.3}) {
                CVektor du[2], dv[2], sec[5], fn[3];
                s.DerivsU2(u, v, du);
                s.DerivsV2(u, v, dv);
                s.SecondDerivs(u, v, sec);
                s.FirstDerivsAndNormal(u, v, fn);
                ExpectNear(du[0], DiffU(s, u, v), 1e-6);
                ExpectNear(dv[0], DiffV(s, u, v), 1e-6);
                const double h = 1e-4;
                ExpectNear(du[1], (s.DerivU(u + h, v) - s.DerivU(u - h, v)) * (0.5 / h), 1e-5);
                ExpectNear(dv[1], (s.DerivV(u, v + h) - s.DerivV(u, v - h)) * (0.5 / h), 1e-5);
                const CVektor uv = (s.DerivU(u, v + h) - s.DerivU(u, v - h)) * (0.5 / h);
                // SecondDerivs: S_u, S_uu, S_v, S_vv, S_uv.
                ExpectNear(sec[0], du[0], 1e-9);
                ExpectNear(sec[1], du[1], 1e-9);
                ExpectNear(sec[2], dv[0], 1e-9);
                ExpectNear(sec[3], dv[1], 1e-9);
                ExpectNear(sec[4], uv, 1e-5);
                ExpectNear(fn[0], du[0], 1e-12);
                ExpectNear(fn[1], dv[0], 1e-12);
                ExpectNear(fn[2], Normalized(Cross(du[0], dv[0])), 1e-12);
                // The span-taking forms agree with the plain ones inside a span.
                ExpectNear(s.DerivU(u, v, s.knotsU.FindSpan(u), s.knotsV.FindSpan(v)), du[0], 1e-12);
            }
    }
}

TEST(NurbsSurfEval, LinearDirectionHasNoPolynomialButARationalSecondDerivative)
{
    // Order 2 in both directions; the rational one has varying weights.
    const CKnots k2 = Knots(2, {0, 0, 1, 2, 2});
    const CNurbsSurf poly = MakeSurf(2, 2, k2, k2, Wavy);
    const CNurbsSurf rat = MakeSurf(2, 2, k2, k2, Wavy, VaryingWeight);
    ASSERT_TRUE(rat.rational);
    CVektor d[2], sec[5];
    poly.DerivsU2(0.4, 0.6, d);
    ExpectNear(d[1], kZeroVector, 0.0);
    poly.SecondDerivs(0.4, 0.6, sec);
    ExpectNear(sec[3], kZeroVector, 0.0);
    // The rational derivative pair stops at the degree too...
    rat.DerivsU2(0.4, 0.6, d);
    ExpectNear(d[0], DiffU(rat, 0.4, 0.6), 1e-6);
    ExpectNear(d[1], kZeroVector, 0.0);
    // ...while the full second derivatives follow the weights.
    rat.SecondDerivs(0.4, 0.6, sec);
    const double h = 1e-4;
    const CVektor svv = (rat.PointAt(0.4, 0.6 + h) - 2.0 * rat.PointAt(0.4, 0.6) + rat.PointAt(0.4, 0.6 - h)) *
                        (1.0 / (h * h));
    EXPECT_GT(sec[3].Length(), 1e-3);
    ExpectNear(sec[3], svv, 1e-4);
}

TEST(NurbsSurfEval, VanishingWeightSumGivesTheUndividedNumerator)
{
    const CKnots k2 = Knots(2, {0, 0, 1, 1});
    CNurbsSurf s = MakeSurf(2, 2, k2, k2, [](int i, int j) { return CVertex(2.0 + i, 3.0 * j, 1.0); },
                            [](int i, int) { return i == 0 ? 1.0 : -1.0; });
    ASSERT_TRUE(s.rational);
    // At u = 0.5 the weights cancel: A = 0.5 P0 - 0.5 P1 (averaged over v).
    ExpectNear(s.PointAt(0.5, 0.5), CVertex(-0.5, 0.0, 0.0), 1e-12);
}

TEST(NurbsSurfEval, DegenerateCornerMovesInsideForTheNormal)
{
    // Row 0 collapsed to one point: a cone-like patch with S_u = 0 there.
    const CKnots k3 = Knots(3, {0, 0, 0, 1, 1, 1});
    const CNurbsSurf s = MakeSurf(3, 3, k3, k3, [](int i, int j) {
        const double a = 0.5 * i;
        return j == 0 ? CVertex(0, 0, 1) : CVertex(j * std::cos(a), j * std::sin(a), 1.0 - 0.5 * j);
    });
    CVektor out[3];
    s.FirstDerivsAndNormal(0.0, 0.0, out);
    EXPECT_NEAR(out[2].Length(), 1.0, 1e-12);
    EXPECT_GT(out[0].Length(), 0.0);
    // It is the normal of the point moved inside, close to the normals near the corner.
    EXPECT_EQ(s.PointAt(0.0, 0.0), CVertex(0, 0, 1));
    EXPECT_GT(Dot(out[2], s.UnitNormal(0.05, 0.05)), 0.99);
}

TEST(NurbsSurfEval, FlatSurfaceBoxAndControlPointCentroid)
{
    const CKnots k3 = Knots(3, {0, 0, 0, 1, 2, 2, 2});
    // A flat, curved-in-plane surface at z = 5 whose control points bulge out
    // beyond the surface.
    const CNurbsSurf s = MakeSurf(3, 3, k3, k3, [](int i, int j) {
        return CVertex(i + (i == 1 ? 0.5 : 0.0), j * j, 5.0);
    });
    const BoundingBox box = s.GetBoundingBox();
    EXPECT_EQ(box.zmin, 5.0);
    EXPECT_EQ(box.zmax, 5.0);
    // The knot grid reaches the corners: x from 0 to 3, y from 0 to 9.
    EXPECT_NEAR(box.xmin, 0.0, 1e-12);
    EXPECT_NEAR(box.xmax, 3.0, 1e-12);
    EXPECT_NEAR(box.ymax, 9.0, 1e-12);
    CVertex mean;
    for (const CVertex& p : s.controlPoints.elements) mean += p;
    ExpectNear(s.GetCentroid(), mean * (1.0 / 16.0), 1e-12);
    EXPECT_EQ(CNurbsSurf().GetCentroid(), kOrigin);
}

TEST(NurbsSurfEval, BoxOfATrimmedSurfaceWithoutMeshIsTheBoxOfItsFace)
{
    // A face cut out of a large surface: its box is that of the region
    // inside the loops, not of the knots around them (a part's box, and with
    // it the grid of its mass distribution, took in whole untrimmed sheets).
    const CKnots k3 = Knots(3, {0, 0, 0, 1, 1, 1});
    // Flat at z = 0 over [0, 100]^2, and a dome of height 8 over it.
    for (const double height : {0.0, 8.0}) {
        CNurbsSurf s = MakeSurf(3, 3, k3, k3, [height](int i, int j) {
            return CVertex(50.0 * i, 50.0 * j, i == 1 && j == 1 ? 2 * height : 0.0);
        });
        const CVertexArray triangle({{0.3, 0.3, 0}, {0.7, 0.3, 0}, {0.5, 0.7, 0}, {0.3, 0.3, 0}});
        ASSERT_TRUE(s.SetOuterTrimLoop(&triangle));
        ASSERT_EQ(s.ClassifyTrimLoops(), TRIM_TRIMMED);
        const BoundingBox box = s.GetBoundingBox();
        EXPECT_NEAR(box.xmin, 30.0, 1e-9) << height;
        EXPECT_NEAR(box.xmax, 70.0, 1e-9) << height;
        EXPECT_NEAR(box.ymin, 30.0, 1e-9) << height;
        EXPECT_NEAR(box.ymax, 70.0, 1e-9) << height;
        // The dome's top (u = v = 0.5, z = 4 with these weights of one)
        // lies inside the loop, away from its border.
        EXPECT_NEAR(box.zmax, s.PointAt(0.5, 0.5).z, 0.02 * height + 1e-12) << height;
    }
}

TEST(NurbsSurfEval, InconsistentDataEvaluatesToNeutralValues)
{
    CNurbsSurf s = CubicQuadratic(true);
    CNurbsSurf wrongKnots = s;
    wrongKnots.knotsU = Knots(4, {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5});  // more spans than columns
    CNurbsSurf highOrder = s;
    highOrder.orderU = 17;
    CNurbsSurf shortWeights = s;
    shortWeights.weights.Resize(2, 2);
    for (const CNurbsSurf* bad : {&wrongKnots, &highOrder, &shortWeights}) {
        EXPECT_EQ(bad->PointAt(0.5, 1.5), kOrigin);
        CVektor sec[5];
        bad->SecondDerivs(0.5, 1.5, sec);
        EXPECT_EQ(sec[4], kZeroVector);
        EXPECT_EQ(bad->RowPointAt(0, 0.5).point, kOrigin);
    }
    EXPECT_EQ(CNurbsSurf().PointAt(0.0, 0.0), kOrigin);
}

TEST(NurbsSurfEval, ControlLinePointsCarryTheirWeightSums)
{
    const CNurbsSurf s = CubicQuadratic(true);
    // A column curve at v, weighted by its weight sum, rebuilds the surface
    // point through the u basis: the iso curve's homogeneous control points.
    const double u = 0.7, v = 2.2;
    CVertex A;
    double W = 0.0;
    double Nu[16];
    const int su = s.knotsU.FindSpan(u);
    s.knotsU.EvalBasis(u, su, Nu);
    for (int i = 0; i < s.orderU; ++i) {
        const CNurbsSurf::WeightedPoint q = s.ColumnPointAt(su + i, v);
        A += Nu[i] * q.weight * q.point;
        W += Nu[i] * q.weight;
    }
    ExpectNear(A * (1.0 / W), s.PointAt(u, v), 1e-10);
    const CNurbsSurf::WeightedPoint r = s.RowPointAt(1, 0.7);
    EXPECT_GT(r.weight, 1.0);
    EXPECT_EQ(CubicQuadratic(false).RowPointAt(1, 0.7).weight, 1.0);
}

// The sample grid of a face's trimming is evaluated with the basis values
// of each parameter found once; every point must be PointAt's, bit for bit,
// in u-major order, on knots, inside spans, outside the domain and for
// data that cannot be evaluated.
TEST(NurbsSurfEval, GridPointsAreThePointsOneByOne)
{
    CNurbsSurf shortWeights = CubicQuadratic(true);
    shortWeights.weights.Resize(2, 2);
    const std::vector<double> us = {-0.5, 0.0, 0.3, 0.7, 1.0, 1.1, 1.9, 2.0, 2.5};
    const std::vector<double> vs = {0.5, 1.0, 1.5, 2.2, 3.0, 3.9, 4.0, 4.5};
    for (const CNurbsSurf& s : {CubicQuadratic(false), CubicQuadratic(true), shortWeights}) {
        CVertexArray grid;
        grid.Add(CVertex(1, 2, 3));  // replaced, not appended to
        s.PointsAtGrid(us, vs, grid);
        ASSERT_EQ(grid.size(), us.size() * vs.size());
        for (std::size_t i = 0; i < us.size(); ++i)
            for (std::size_t j = 0; j < vs.size(); ++j) {
                const CVertex expected = s.PointAt(us[i], vs[j]);
                const CVertex& got = grid.Points()[i * vs.size() + j];
                for (int a = 0; a < 3; ++a)
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(got[a]), std::bit_cast<std::uint64_t>(expected[a]))
                        << "u " << us[i] << " v " << vs[j] << " axis " << a << " rational " << s.rational;
            }
    }
}

// Points and first derivatives of the low orders take loops of fixed length
// and one basis table per direction; they must give the numbers of the
// general sums bit for bit (PointsAtGrid and DerivU / DerivV go the general
// way), at knots, ends and beyond the range as well.
TEST(NurbsSurfEval, PointsAndFirstDerivativesAreThoseOfTheGeneralSums)
{
    struct SOrderCase {
        int ou, ov;
        CKnots ku, kv;
    };
    const std::vector<SOrderCase> cases = {
        {2, 2, Knots(2, {0, 0, 1, 1}), Knots(2, {0, 0, 3, 3})},
        {2, 4, Knots(2, {0, 0, 0.5, 2, 2}), Knots(4, {0, 0, 0, 0, 1, 1, 1, 1})},
        {4, 2, Knots(4, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}), Knots(2, {0, 0, 20, 20})},
        {3, 3, Knots(3, {0, 0, 0, 0.4, 0.4, 1, 1, 1}), Knots(3, {1, 1, 1, 1.5, 2.5, 4, 4, 4})},
        {3, 4, Knots(3, {0, 0, 0, 1, 1, 1}), Knots(4, {0, 0, 0, 0, 0.3, 1.1, 2, 2, 2, 2})},
        {4, 4, Knots(4, {0, 0, 0, 0, 0.3, 0.3, 0.3, 2, 2, 2, 2}), Knots(4, {0, 0, 0, 0, 1, 1, 1, 1})},
        {5, 3, Knots(5, {0, 0, 0, 0, 0, 0.7, 1, 1, 1, 1, 1}), Knots(3, {0, 0, 0, 1, 2, 2, 2})},
        {2, 5, Knots(2, {0, 0, 1, 2, 2}), Knots(5, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1})},
    };
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    int together = 0;
    for (const SOrderCase& c : cases)
        for (const char* weighted : {"no", "varying", "rational without weights"}) {
            CNurbsSurf s = MakeSurf(c.ou, c.ov, c.ku, c.kv, Wavy,
                                    weighted == std::string_view("varying")
                                        ? std::function<double(int, int)>(VaryingWeight)
                                        : nullptr);
            // Rational with no weights stored: PointAt divides by the sum of
            // the basis values, which need not be 1 to the bit.
            if (weighted == std::string_view("rational without weights"))
                s.rational = true;
            const BoundingRect r = s.GetParamRange();
            std::vector<double> us, vs;
            for (int i = -1; i <= 9; ++i) {
                us.push_back(r.xmin + (r.xmax - r.xmin) * i / 8.0);
                vs.push_back(r.ymin + (r.ymax - r.ymin) * i / 8.0);
            }
            // The interior knots themselves.
            us.push_back(0.3);
            us.push_back(0.4);
            vs.push_back(1.5);
            CVertexArray grid;
            s.PointsAtGrid(us, vs, grid);
            for (std::size_t i = 0; i < us.size(); ++i)
                for (std::size_t j = 0; j < vs.size(); ++j) {
                    const double u = us[i], v = vs[j];
                    const CVertex p = s.PointAt(u, v);
                    const CVertex& general = grid.Points()[i * vs.size() + j];
                    CVektor d[3];
                    s.FirstDerivsAndNormal(u, v, d);
                    const CVektor du = s.DerivU(u, v), dv = s.DerivV(u, v);
                    // The section points' Newton steps: checked once, the
                    // point with the derivatives where they come together.
                    ASSERT_TRUE(s.Evaluable());
                    const CVertex unchecked = s.PointAtEvaluable(u, v);
                    CVertex point;
                    CVektor su, sv;
                    const bool both = s.PointAndFirstDerivsEvaluable(u, v, point, su, sv);
                    // Where the normal vanishes FirstDerivsAndNormal steps aside.
                    const bool aside = Cross(du, dv).Length() < 1e-10;
                    for (int a = 0; a < 3; ++a) {
                        SCOPED_TRACE(::testing::Message() << "orders " << c.ou << " " << c.ov << " weighted "
                                                          << weighted << " u " << u << " v " << v << " axis " << a);
                        EXPECT_EQ(bits(p[a]), bits(general[a]));
                        EXPECT_EQ(bits(d[0][a]), bits(du[a]));
                        EXPECT_EQ(bits(d[1][a]), bits(dv[a]));
                        EXPECT_EQ(bits(unchecked[a]), bits(p[a]));
                        if (both) {
                            together += a == 0;
                            EXPECT_EQ(bits(point[a]), bits(p[a]));
                            if (!aside) {
                                EXPECT_EQ(bits(su[a]), bits(d[0][a]));
                                EXPECT_EQ(bits(sv[a]), bits(d[1][a]));
                            }
                        }
                    }
                }
        }
    // Most points of these orders come with their derivatives.
    EXPECT_GT(together, 0);
}

// The box of a face's points taken from the surface itself: faces that
// bulge between their knot lines reach their true extent, and a trimmed
// face keeps to its loops.
namespace {

// One biquadratic span over [0, 2] x [0, 1] in the xy plane whose middle
// control point stands `rise` above it: the surface stands rise / 4 above
// its middle, its borders flat.
CNurbsSurf Cushion(double rise)
{
    const CKnots k = Knots(3, {0, 0, 0, 1, 1, 1});
    return MakeSurf(3, 3, k, k, [rise](int i, int j) {
        return CVertex(i, 0.5 * j, i == 1 && j == 1 ? rise : 0.0);
    });
}

// A half cylinder of radius 5 along z of one rational cubic span in u (as
// some systems write it): its corners lie at y = 0, its crown at y = 5.
CNurbsSurf HalfCylinderOfOneSpan()
{
    const CVertex profile[4] = {{5, 0, 0}, {5, 10, 0}, {-5, 10, 0}, {-5, 0, 0}};
    const double weight[4] = {1.0, 1.0 / 3.0, 1.0 / 3.0, 1.0};
    return MakeSurf(
        4, 2, Knots(4, {0, 0, 0, 0, 1, 1, 1, 1}), Knots(2, {0, 0, 20, 20}),
        [&](int i, int j) { return profile[i] + CVektor(0, 0, 20.0 * j); }, [&](int i, int) { return weight[i]; });
}

struct SBoxCase {
    std::string name;
    std::function<CNurbsSurf()> make;
    BoundingBox expected;
};

class PointsBoxOfFaces : public ::testing::TestWithParam<SBoxCase> {};

TEST_P(PointsBoxOfFaces, ReachesTheFacesExtent)
{
    const CNurbsSurf surface = GetParam().make();
    const BoundingBox box = surface.PointsBox();
    const BoundingBox& e = GetParam().expected;
    constexpr double tol = 1e-7;
    EXPECT_NEAR(box.xmin, e.xmin, tol);
    EXPECT_NEAR(box.xmax, e.xmax, tol);
    EXPECT_NEAR(box.ymin, e.ymin, tol);
    EXPECT_NEAR(box.ymax, e.ymax, tol);
    EXPECT_NEAR(box.zmin, e.zmin, tol);
    EXPECT_NEAR(box.zmax, e.zmax, tol);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, PointsBoxOfFaces,
    ::testing::Values(
        SBoxCase{"CushionOfOneSpan", [] { return Cushion(0.8); }, BoundingBox(0, 2, 0, 1, 0, 0.2)},
        SBoxCase{"HalfCylinderOfOneSpan", HalfCylinderOfOneSpan, BoundingBox(-5, 5, 0, 5, 0, 20)},
        // The left half of the cushion: the box keeps to the loop, and its
        // highest point lies on the loop's right side, where u = 0.5.
        SBoxCase{"TrimmedToTheLeftHalf",
                 [] {
                     CNurbsSurf s = Cushion(0.8);
                     s.trimLoops = std::make_unique<CVertexMatrix>();
                     s.trimLoops->Add(CVertexArray(BoundingRect(0.0, 0.5, 0.0, 1.0)));
                     EXPECT_EQ(s.ClassifyTrimLoops(), TRIM_TRIMMED);
                     return s;
                 },
                 // x = 2u, z = 0.8 B(u) B(v) with B(t) = 2t(1 - t): at u = 0.5
                 // and v = 0.5, x = 1 and z = 0.2.
                 BoundingBox(0, 1, 0, 1, 0, 0.2)}),
    [](const ::testing::TestParamInfo<SBoxCase>& info) { return info.param.name; });

} // namespace
