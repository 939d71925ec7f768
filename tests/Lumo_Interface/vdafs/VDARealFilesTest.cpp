// The real files of other systems import as the geometry they describe.
#include "VDATestFiles.h"

#include "Lumo_Interface/vdafs/CVDAFile.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/surfaces/CBezSurf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace vdatest;

namespace {

std::string TestFile(const char* name)
{
    return std::string(KESTROVA_TESTDATA) + "/vda/" + name;
}

double DistanceToSegment(const CVertex& p, const CVertex& a, const CVertex& b)
{
    const CVektor ab = b - a;
    const double length2 = Dot(ab, ab);
    const double t = length2 > 0.0 ? std::clamp(Dot(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    return Distance(p, a + t * ab);
}

} // namespace

// One trimmed face: an outer loop of four boundary curves and a circular hole
// of two. Every loop point, mapped onto the surface, lies on the model-space
// boundary curves the file gives for its CONS.
TEST(VDARealFiles, FaceImportsAsOneTrimmedSurfaceOnItsBoundaryCurves)
{
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    CVDAFile file(TestFile("FC267.vda"));
    ASSERT_TRUE(file.ReadStatements());
    std::unique_ptr<CGroupArray> group(file.ConvertItems());
    ASSERT_TRUE(group);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(group->GetName(), "FC267.vda");
    ASSERT_EQ(group->GetSize(), 1);
    auto* face = dynamic_cast<CBezSurf*>(group->GetAt(0));
    ASSERT_TRUE(face);
    EXPECT_EQ(face->GetName(), "FC267");
    ASSERT_TRUE(face->trimLoops);
    ASSERT_EQ(face->trimLoops->GetSize(), 2);
    EXPECT_EQ(face->ClassifyTrimLoops(), TRIM_TRIMMED);

    // The model-space curves, sampled finely.
    std::vector<std::vector<CVertex>> boundary;
    for (const char* name : {"CV20", "CV22", "CV41", "CV42", "CV67", "CV87"}) {
        auto* item = dynamic_cast<CVDA_CURVE*>(file.FindItem(name));
        ASSERT_TRUE(item && item->curve) << name;
        const double t0 = item->curve->GetStartParam();
        const double t1 = item->curve->GetEndParam();
        std::vector<CVertex> samples;
        for (int i = 0; i <= 2000; ++i)
            samples.push_back(item->curve->PointAt(t0 + (t1 - t0) * i / 2000.0));
        boundary.push_back(std::move(samples));
    }
    double worst = 0.0;
    for (const CVertexArray& loop : *face->trimLoops) {
        EXPECT_LT(loop.EndGap(), 1e-9);
        for (const CVertex& uv : loop) {
            const CVertex p = face->PointAt(uv.x, uv.y);
            double nearest = std::numeric_limits<double>::max();
            for (const auto& curve : boundary)
                for (std::size_t i = 1; i < curve.size(); ++i)
                    nearest = std::min(nearest, DistanceToSegment(p, curve[i - 1], curve[i]));
            worst = std::max(worst, nearest);
        }
    }
    EXPECT_LT(worst, 0.001);
}

// The surface of the standard's example: one patch in s, two in t, given as
// power coefficients. The surface passes through the corners the file's
// polynomials give. (Along s = 1 of their common border the two patches of
// the file disagree in z; the patch net joins them there, so only the
// corners where the file agrees with itself are checked.)
TEST(VDARealFiles, SurfacePassesThroughTheCornersOfTheFile)
{
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    CGroupArray* read = nullptr;
    CVDAFile(TestFile("SURF_FLAE0001.vda")).Read(&read);
    std::unique_ptr<CGroupArray> group(read);
    ASSERT_TRUE(group);
    EXPECT_TRUE(log.Entries().empty());
    ASSERT_EQ(group->GetSize(), 1);
    auto* surface = dynamic_cast<CBezSurf*>(group->GetAt(0));
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->GetName(), "FLAE0001");
    EXPECT_EQ(surface->patchNet.GetColumns(), 1u);
    EXPECT_EQ(surface->patchNet.GetRows(), 2u);

    // Coefficients as the file lists them: per coordinate, t power outer,
    // s power inner.
    struct Patch {
        int orderS, orderT;
        std::vector<double> x, y, z;
    };
    const Patch patches[] = {
        {3,
         4,
         {10.0, -109.7905273, 99.7905273, -435.4880676, 362.0031738, -179.0955811, 659.1868286, -341.9046631,
          -0.0001373, -203.6987610, 148.9971161, 0.0000687},
         {-200.0, 0.0000610, 0.0000610, 78.6699371, 49.3620300, -0.0000458, 251.8892059, -137.0170898,
          0.0001831, -160.5591431, 87.6550064, 0.0000801},
         {0.0, -195.5648041, 4.4351959, 0.0, -11.6449585, 11.6439972, 0.0, 0.0026550, 0.0000458, 0.0,
          0.0017090, -0.0000305}},
        {3,
         3,
         {30.0, 59.3051147, -79.3051147, 104.9971161, 25.3555603, -80.6948853, -134.9971161, 75.3393250, 0.0},
         {-30.0, 0.0000038, 0.0000038, 149.9713440, -5.3660049, 0.0, 0.0286560, 5.3660011, 0.0000038},
         {0.0, -207.2088165, 7.2088165, 0.0, 7.2088928, 7.2088013, 0.0, 0.0000763, 0.0000153}},
    };
    auto polynomial = [](const Patch& patch, const std::vector<double>& c, double s, double t) {
        double sum = 0.0;
        for (int j = 0; j < patch.orderT; ++j)
            for (int i = 0; i < patch.orderS; ++i)
                sum += c[std::size_t(j * patch.orderS + i)] * std::pow(s, i) * std::pow(t, j);
        return sum;
    };
    const struct {
        int row;
        double s, t;
    } corners[] = {{0, 0.0, 0.0}, {0, 1.0, 0.0}, {0, 0.0, 1.0}, {1, 0.0, 0.0}, {1, 0.0, 1.0}, {1, 1.0, 1.0}};
    for (const auto& [row, s, t] : corners) {
        const Patch& patch = patches[row];
        const CVertex expected(polynomial(patch, patch.x, s, t), polynomial(patch, patch.y, s, t),
                               polynomial(patch, patch.z, s, t));
        const CVertex p = surface->PointAt(s, row + t);
        EXPECT_LT(Distance(p, expected), 1e-6) << "patch " << row << " s " << s << " t " << t;
    }
}
