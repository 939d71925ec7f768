// Product bodies: the revolved and swept quarter bodies, their slots and
// identifiers, the exported and capped pieces and the position volumes
// measured on them.

#include "ProductFixtures.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Techno/passdesign/CWalzenabmessung.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/BezierBodyVolume.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/core/BoundingBox.h"
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/CTrirep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

using namespace plantest;

namespace {

double Radius(double area)
{
    return std::sqrt(area / std::numbers::pi);
}

std::vector<int> Idents(const CGroupArray& group)
{
    std::vector<int> out;
    for (int i = 0; i < group.GetSize(); ++i)
        out.push_back(group.GetAt(i)->GetIdent());
    return out;
}

std::vector<std::string> Names(const CGroupArray& group)
{
    std::vector<std::string> out;
    for (int i = 0; i < group.GetSize(); ++i)
        out.push_back(group.GetAt(i)->GetName());
    return out;
}

} // namespace

TEST(ProductBodies, SlotsAndIdentifiers)
{
    const std::vector<std::tuple<int, int, int>> table{
        {5, 0, 0x15}, {9, 1, 0x19}, {6, 2, 0x16}, {10, 3, 0x1A}, {262, 4, 0x116}, {266, 5, 0x11A}, {13, 1, 0x1D},
    };
    for (const auto& [flags, slot, ident] : table) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(CWalzprodukt::BodySlot(flags), slot);
        EXPECT_EQ(CWalzprodukt::BodyIdent(flags), ident);
    }
    const std::vector<std::pair<int, int>> exported{{1, 0x19}, {2, 0x29}, {4, 0x25}, {8, 0x15}, {3, 0x39},
                                                    {12, 0x35}, {9, 0x1D}, {6, 0x2D}, {15, 0x3D}};
    for (const auto& [mask, ident] : exported)
        EXPECT_EQ(CWalzprodukt::ExportIdent(mask), ident) << mask;
}

TEST(ProductBodies, RevolvedRoundBodyHoldsTheExactVolume)
{
    // A cylinder stretch and a cone stretch without fillets: the volume of
    // revolution is exact, the body's volume is measured on its patches.
    CKaliberplan plan;
    const double a0 = 700.0, a1 = 700.0, a2 = 1500.0;
    CWalzprodukt* product = AddProduct(plan, 0, CS_CIRCLE, {a0, a1, a2}, 30.0);
    ASSERT_TRUE(product->IsRound());
    product->BuildProductBody(13);
    ASSERT_NE(product->GetBody(9), nullptr);
    EXPECT_EQ(product->GetBody(9)->GetName(), "Rotsurf");

    const double r0 = Radius(a0), r1 = Radius(a1), r2 = Radius(a2);
    const double cylinder = std::numbers::pi * r0 * r0 * 30.0;
    const double cone = std::numbers::pi * 30.0 * (r1 * r1 + r1 * r2 + r2 * r2) / 3.0;

    product->UpdateRoundVolumes();
    EXPECT_NEAR(product->GetAt(1)->params.volume, cylinder, 1e-9 * cylinder);
    EXPECT_NEAR(product->GetAt(2)->params.volume, cone, 1e-9 * cone);

    product->UpdateBodyVolumes();
    EXPECT_NEAR(product->GetAt(1)->params.volume, cylinder, 1e-3 * cylinder);
    EXPECT_NEAR(product->GetAt(2)->params.volume, cone, 1e-3 * cone);
}

TEST(ProductBodies, SymmetricSecondHalfIsACloneOfTheFirst)
{
    CKaliberplan plan;
    CWalzprodukt* product = AddProduct(plan, 0, CS_OVAL, {900.0, 700.0, 800.0}, 25.0, 4.0);
    ASSERT_FALSE(product->IsRound());
    product->BuildProductBody(13);
    CSurface* upper = product->GetBody(9);
    CSurface* lower = product->GetBody(5);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(upper->GetIdent(), 0x19);
    EXPECT_EQ(lower->GetIdent(), 0x15);
    EXPECT_EQ(upper->GetName(), "Product Surface no 0");
    for (double u : {0.0, 0.5, 1.0})
        for (double v : {0.0, 1.0, 2.5}) {
            const CVertex p = upper->PointAt(u, v), q = lower->PointAt(u, v);
            EXPECT_NEAR((p - q).Length(), 0.0, 1e-12);
        }
    // The body runs along +X from the first to the last station, the
    // section quarter in y >= 0, z <= 0.
    const BoundingBox box = upper->GetBoundingBox();
    EXPECT_NEAR(box.xmin, 0.0, 1e-6);
    EXPECT_NEAR(box.xmax, 50.0, 1e-6);
    EXPECT_GE(box.ymin, -1e-6);
    EXPECT_LE(box.zmax, 1e-6);
}

TEST(ProductBodies, SweptBodyVolumesFollowTheSections)
{
    // Equal sections make a prism: its volume is area times length exactly.
    CKaliberplan plan;
    CWalzprodukt* prism = AddProduct(plan, 0, CS_OVAL, {800.0, 800.0, 800.0}, 25.0);
    prism->BuildProductBody(13);
    prism->UpdateBodyVolumes();
    for (int i = 1; i < 3; ++i)
        EXPECT_NEAR(prism->GetAt(i)->params.volume, 800.0 * 25.0, 1e-3 * 800.0 * 25.0) << i;

    // Sections that change: close to the frustums between them.
    CWalzprodukt* product = AddProduct(plan, 1, CS_OVAL, {900.0, 600.0, 800.0, 800.0}, 25.0);
    product->BuildProductBody(13);
    product->UpdateBodyVolumes();
    for (int i = 1; i < 4; ++i) {
        const double a = AreaOf(product->GetAt(i - 1)), b = AreaOf(product->GetAt(i));
        const double frustum = (a + b + std::sqrt(a * b)) * 25.0 / 3.0;
        EXPECT_NEAR(product->GetAt(i)->params.volume, frustum, 0.02 * frustum) << i;
    }
}

TEST(ProductBodies, ExportedPiecesCarryTheirQuadrants)
{
    CKaliberplan plan;
    CWalzprodukt* product = AddProduct(plan, 0, CS_OVAL, {900.0, 700.0, 800.0}, 25.0);
    const std::vector<std::pair<int, int>> single{{1, 0x19}, {2, 0x29}, {4, 0x25}, {8, 0x15},
                                                  {3, 0x39}, {12, 0x35}, {9, 0x1D}, {6, 0x2D}, {15, 0x3D}};
    for (const auto& [mask, ident] : single) {
        SCOPED_TRACE(mask);
        std::unique_ptr<CGroupArray> group = product->Build3DOutput(mask);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(Idents(*group), std::vector<int>{ident}) << "the pieces join into one";
        EXPECT_EQ(group->GetName(), product->GetCaption(0));
        EXPECT_EQ(group->GetAt(0)->GetIdentIndex(), 0);
    }
    // The quadrants lie where their masks say.
    const std::vector<std::tuple<int, double, double>> sides{{1, 1, -1}, {2, 1, 1}, {4, -1, 1}, {8, -1, -1}};
    for (const auto& [mask, ySign, zSign] : sides) {
        const BoundingBox box = product->Build3DOutput(mask)->GetAt(0)->GetBoundingBox();
        EXPECT_GT(ySign * (box.ymin + box.ymax), 0.0) << mask;
        EXPECT_GT(zSign * (box.zmin + box.zmax), 0.0) << mask;
    }
}

TEST(ProductBodies, ClosedExportAddsTheCapsItNeeds)
{
    CKaliberplan plan;
    CWalzprodukt* product = AddProduct(plan, 0, CS_OVAL, {900.0, 700.0, 800.0}, 25.0);
    const std::string body = "Product Surface no 0";
    const std::vector<std::pair<int, std::vector<std::string>>> table{
        {15, {body, "Front", "Back"}},
        {8, {body, "Front", "Back", "Center", "Base"}},
        {3, {body, "Front", "Back", "Base"}},
        {9, {body, "Front", "Back", "Center"}},
    };
    for (const auto& [mask, names] : table) {
        std::unique_ptr<CGroupArray> closed = product->BuildClosed3DOutput(mask);
        ASSERT_NE(closed, nullptr);
        EXPECT_EQ(Names(*closed), names) << mask;
        for (int i = 0; i < closed->GetSize(); ++i)
            EXPECT_EQ(closed->GetAt(i)->GetColor(), 0xFFFF66u);
    }
}

// The 3D view shows the inside of a surface as its back (marked in the
// view): on a closed product body, mantle and caps alike, every triangle
// as drawn faces out of the body and agrees with its shading normals.
TEST(ProductBodies, ClosedBodiesFaceOutwardAsTheyAreDrawn)
{
    CKaliberplan plan;
    CWalzprodukt* billet = AddProduct(plan, 0, CS_CIRCLE, {900.0, 900.0, 900.0}, 25.0);
    CWalzprodukt* oval = AddProduct(plan, 1, CS_OVAL, {900.0, 700.0, 800.0}, 25.0);
    for (CWalzprodukt* product : {billet, oval}) {
        std::unique_ptr<CGroupArray> closed = product->BuildClosed3DOutput(15);
        ASSERT_NE(closed, nullptr);
        const BoundingBox box = closed->GetBoundingBox();
        const CVertex centre((box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2, (box.zmin + box.zmax) / 2);
        for (int m = 0; m < closed->GetSize(); ++m) {
            CGeo& piece = *closed->GetAt(m);
            SCOPED_TRACE(product->GetCaption(0) + ": " + piece.GetName());
            piece.GenTrirep(CTridesign(0.1, 5.0, 0.3, 1, TridesignFullMask));
            CTrirep* mesh = piece.GetTrirep();
            ASSERT_NE(mesh, nullptr);
            mesh->EvaluateVertices();
            mesh->ComputeNormals();
            int inward = 0, againstNormals = 0, counted = 0;
            for (const CTripel& t : mesh->triangles) {
                if (!t.kept)
                    continue;
                const CVertex& a = mesh->vertices[size_t(t.vertexIndex[0])];
                const CVertex& b = mesh->vertices[size_t(t.vertexIndex[1])];
                const CVertex& c = mesh->vertices[size_t(t.vertexIndex[2])];
                const CVektor facing = Cross(b - a, c - a);
                if (facing.Length() < 1e-9)
                    continue;
                ++counted;
                const CVertex middle((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3);
                inward += Dot(facing, middle - centre) < 0.0;
                againstNormals += Dot(facing, mesh->normals[size_t(t.normalIndex[0])]) < 0.0;
            }
            EXPECT_GT(counted, 0);
            EXPECT_EQ(inward, 0) << "of " << counted << " triangles";
            EXPECT_EQ(againstNormals, 0) << "of " << counted << " triangles";
        }
    }
}

TEST(ProductBodies, GrooveBodyNeedsToolsAndThreePositions)
{
    CKaliberplan plan;
    CWalzprodukt* billet = AddProduct(plan, 0, CS_CIRCLE, {900.0, 900.0, 900.0}, 25.0);
    CWalzprodukt* two = AddProduct(plan, 1, CS_OVAL, {900.0, 700.0}, 25.0);
    CWalzprodukt* three = AddProduct(plan, 2, CS_OVAL, {900.0, 700.0, 800.0}, 25.0);
    ASSERT_EQ(plan.toolDimensions, nullptr);
    EXPECT_FALSE(three->BuildGrooveBody(10)) << "no tool dimensions of the plan's own";
    plan.toolDimensions = std::make_unique<CWalzenabmessung>();
    plan.LinkOwners();
    EXPECT_FALSE(two->BuildGrooveBody(10));
    EXPECT_EQ(two->GetOrBuildBody(10), nullptr);
    (void)billet;
}

TEST(ProductBodies, ProductWithOnePositionHasNoBody)
{
    CKaliberplan plan;
    CWalzprodukt* product = AddProduct(plan, 0, CS_OVAL, {900.0});
    EXPECT_EQ(product->GetOrBuildBody(9), nullptr);
    std::unique_ptr<CGroupArray> group = product->BuildClosed3DOutput(15);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetSize(), 0);
}

namespace {

// Largest distance between the borders of neighbouring patches, sampled at
// eleven points along every interior patch border.
double LargestSeamGap(const CBezSurf& s)
{
    double gap = 0.0;
    for (int i = 0; i < s.nu; ++i)
        for (int j = 0; j < s.nv; ++j)
            for (int k = 0; k <= 10; ++k) {
                const double t = k / 10.0;
                if (i + 1 < s.nu)
                    gap = std::max(gap, (s.Patch(i, j).PointAt(1.0, t) - s.Patch(i + 1, j).PointAt(0.0, t)).Length());
                if (j + 1 < s.nv)
                    gap = std::max(gap, (s.Patch(i, j).PointAt(t, 1.0) - s.Patch(i, j + 1).PointAt(t, 0.0)).Length());
            }
    return gap;
}

// Volume between the surface and the plane z = 0 over its whole domain.
double VolumeToPlaneZ(const CBezSurf& s)
{
    CBezSurf copy(s);
    const std::unique_ptr<CBezSurf> power(CBezSurf::CloneAsPowerBasis(copy));
    CVertexArray start, end;
    for (int i = 0; i <= s.nu; ++i) {
        start.Add(CVertex(i, 0.0, 0.0));
        end.Add(CVertex(i, s.nv, 0.0));
    }
    return std::abs(VolumeBetweenUvPolylines(*power, start, end));
}

class CapturingSink : public CLogSink {
public:
    CapturingSink() { RegisterLogSink(LOG_INFO, this); }
    ~CapturingSink() override { RemoveLogSink(this); }
    void Write(int, const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(text);
    }
    bool Holds(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    std::mutex mutex;
    std::vector<std::string> lines;
};

// A generated plan of four products (passes of ovals and circles) with tool
// dimensions of its own, its lengths fitted.
} // namespace

// An asymmetric product needs both halves for its volumes: with one half
// built the volumes keep their values instead of taking half of the real ones.
TEST(ProductBodies, AsymmetricVolumesNeedBothHalves)
{
    CKaliberplan plan;
    CWalzprodukt* product = AddProduct(plan, 0, 0x82, {900.0, 700.0, 800.0}, 25.0);
    for (int i = 0; i < 3; ++i) {
        SCSData& data = product->GetAt(i)->GetSection()->data;
        data.asymmetryTop = 1;
        data.asymmetryH1Top = 2.0;
        data.productContourValid = false;
    }
    ASSERT_FALSE(product->IsSymmetric());
    product->UpdateFrustumVolumes();
    std::vector<double> frustums;
    for (int i = 0; i < 3; ++i)
        frustums.push_back(product->GetAt(i)->params.volume);

    product->BuildProductBody(5);
    ASSERT_NE(product->GetBody(5), nullptr);
    ASSERT_EQ(product->GetBody(9), nullptr);
    product->UpdateBodyVolumes();
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(product->GetAt(i)->params.volume, frustums[static_cast<size_t>(i)]) << i;

    product->BuildProductBody(9);
    ASSERT_NE(product->GetBody(9), nullptr);
    product->UpdateBodyVolumes();
    for (int i = 1; i < 3; ++i)
        EXPECT_NEAR(product->GetAt(i)->params.volume, frustums[static_cast<size_t>(i)],
                    0.02 * frustums[static_cast<size_t>(i)])
            << i;
}

TEST(ProductBodies, GrooveStationsStartAtTheSecondPosition)
{
    CKaliberplan plan;
    BuildPlanWithTools(plan);
    for (int p = 0; p <= plan.lastProduct; ++p) {
        const CWalzprodukt* product = plan.GetProduct(p);
        ASSERT_GE(product->GetCount(), 3);
        EXPECT_EQ(product->GetAt(1)->params.groovePosition, 0.0) << p;
        for (int i = 2; i < product->GetCount(); ++i)
            EXPECT_NEAR(product->GetAt(i)->params.groovePosition - product->GetAt(i - 1)->params.groovePosition,
                        product->GetAt(i)->params.positionLength, 1e-9)
                << p << " " << i;
    }
}

// The groove of a pass lies on the roll: along the axis from the groove
// station of the second position to that of the last (the flash rounding's
// arcs may lean a little beyond the last), radially between the roll's bore
// and its outer radius, sideways within half the tool width. Its patches
// meet within a tenth of a millimetre (the rounding joins the groove along
// its fitted contact line), and the room it leaves beside the plane z = 0 is
// a quarter of the groove sections swept along the axis, less the flash gap
// and the rounded flash edge.
TEST(ProductBodies, GrooveBodySpansItsStationsOnTheRoll)
{
    CKaliberplan plan;
    BuildPlanWithTools(plan);
    const SToolDimensions& tools = plan.toolDimensions->dimensions;
    for (int p = 1; p <= plan.lastProduct; ++p) {
        SCOPED_TRACE(p);
        CWalzprodukt* product = plan.GetProduct(p);
        ASSERT_TRUE(product->BuildGrooveBody(10));
        const auto* body = dynamic_cast<const CBezSurf*>(product->GetBody(10));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetIdent(), 0x1A);

        const int n = product->GetCount();
        const double stage = std::clamp(product->GetStageIndex(), 0, 4);
        const BoundingBox box = body->GetBoundingBox();
        EXPECT_NEAR(box.xmin, 0.0, 0.01);
        EXPECT_NEAR(box.xmax, product->GetAt(n - 1)->params.groovePosition, 0.5);
        EXPECT_GT(box.xmax, 20.0);
        EXPECT_NEAR(box.ymin, 0.5 * tools.diameterInner, 1e-6);
        EXPECT_LE(box.ymax, 0.5 * tools.diameterOuter + 1e-6);
        EXPECT_NEAR(box.zmin, -0.5 * tools.toolWidth[static_cast<size_t>(stage)], 1e-6);
        EXPECT_LE(box.zmax, 1e-6);
        EXPECT_LT(LargestSeamGap(*body), 0.15);

        double expected = 0.0;
        for (int i = 2; i < n; ++i)
            expected += 0.125 * product->GetAt(i)->params.positionLength *
                        (product->GetAt(i - 1)->GetSection()->data.grooveArea +
                         product->GetAt(i)->GetSection()->data.grooveArea);
        const double volume = VolumeToPlaneZ(*body);
        EXPECT_LT(volume, expected);
        EXPECT_GT(volume, 0.8 * expected);
    }
}

// The entry rounding joins the groove when its ball touches the face x = 0,
// and is refused, leaving the groove as it was, when the groove lies too far
// from the face for any contact. A refused rounding leaves the body sharp
// and says so in the log.
TEST(ProductBodies, GrooveFeatherNeedsContactWithTheEntryFace)
{
    CKaliberplan plan;
    BuildPlanWithTools(plan);
    CWalzprodukt* product = plan.GetProduct(2);
    std::unique_ptr<CBezSurf> groove = product->SweepGrooveSurface(10 | 0x1000);
    ASSERT_NE(groove, nullptr);
    groove->RotateAboutYAxis(0.5 * std::numbers::pi);

    std::unique_ptr<CBezSurf> near = std::make_unique<CBezSurf>(*groove);
    ASSERT_TRUE(CWalzprodukt::AddGrooveFeather(near, 3.0));
    EXPECT_EQ(near->nv, groove->nv + 1);
    EXPECT_EQ(near->nu, groove->nu);
    for (int i = 0; i <= near->nu; ++i)
        EXPECT_NEAR(near->PointAt(near->SpanBoundaryU(i), near->SpanBoundaryV(0)).x, 0.0, 1e-6) << i;
    EXPECT_LT(LargestSeamGap(*near), 0.15);

    std::unique_ptr<CBezSurf> far = std::make_unique<CBezSurf>(*groove);
    far->Translate(CVektor(100.0, 0.0, 0.0));
    const CBezSurf* before = far.get();
    EXPECT_FALSE(CWalzprodukt::AddGrooveFeather(far, 3.0));
    EXPECT_EQ(far.get(), before);
    EXPECT_EQ(far->nv, groove->nv);

    // A ball far larger than the groove finds no contact either.
    CapturingSink log;
    plan.toolDimensions->dimensions.toolCornerRadius.fill(1000.0);
    ASSERT_TRUE(product->BuildGrooveBody(6));
    EXPECT_TRUE(log.Holds("entry edge stays sharp"));
    EXPECT_NE(product->GetBody(6), nullptr);
}

// A flash gap wider than the groove is deep leaves the flash rounding no
// edge to round: the groove body is skipped, and the log says why.
TEST(ProductBodies, GrooveBodyWithoutRoomForTheFlashBlendIsSkipped)
{
    CKaliberplan plan;
    BuildPlanWithTools(plan);
    plan.toolDimensions->dimensions.flashSize = 200.0;
    CapturingSink log;
    CWalzprodukt* product = plan.GetProduct(1);
    EXPECT_FALSE(product->BuildGrooveBody(10));
    EXPECT_EQ(product->GetBody(10), nullptr);
    EXPECT_TRUE(log.Holds("no room for the flash blend"));
}
