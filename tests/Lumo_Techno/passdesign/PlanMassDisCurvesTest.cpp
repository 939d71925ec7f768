// The plan's side of the mass distribution: one pass-plan curve per product
// for plans of any length, shown cold with the product's own thermal factor,
// the finished product's stations, and the area curves of product bodies.

#include "PlanTestUtil.h"

#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/PlanScaleFactor.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/ProductAreaCurve.h"
#include "Lumo_Techno/passdesign/SPlanRebuildServices.h"
#include "Lumo_Techno/passdesign/SPositionParams.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MeshServices.h"
#include "geometry/surfaces/CNurbsSurf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace plantest;

namespace {

// Checks how a plan's products become curves of a mass distribution, and how the area curves
// behind them are summed, cut and cleaned. The fixture ties a plan, its owner and a mass
// distribution together; the thermal values for the document id are read back from the same plan
// through a callback. SyncMassDisCurves works on products flagged ProductCurveStale, takes their
// warm points from a function and clears the flag, so tests set the flag again to force another
// pass. Results are compared by curve type, id, raw points and cold volume. The tests after the
// fixture's own work on bare curves, bodies and a surface group.
constexpr int32_t kDocumentId = 812;
// Not owned. The reader is a free function and reaches the fixture's plan through this pointer,
// which is set only between SetUp and TearDown.
const CKaliberplan* g_thermalPlan = nullptr;

// Answers only for the fixture's document and only while a plan with raw material is set.
// Otherwise it returns false and leaves the output untouched.
bool ReadThermal(int32_t documentId, SPlanThermal& out)
{
    if (documentId != kDocumentId || !g_thermalPlan || !g_thermalPlan->rawMaterial)
        return false;
    out.expansion = g_thermalPlan->rawMaterial->values.expansion;
    out.cooling = g_thermalPlan->rawMaterial->values.cooling;
    out.lastProduct = g_thermalPlan->lastProduct;
    return true;
}

void Quiet(OutputChannel, const std::string&) {}

// Every product's warm area curve holds the same cold body: lengths grow by
// the product's thermal factor T, areas by T^2.
CVertexArray WarmCurveOf(CWalzprodukt& product)
{
    // The factor depends on the product's place in the plan, so each product gets different warm
    // points for one cold body. With T = 1.02 the point (100, 700) becomes (102, 728.28), and the
    // volume under the curve grows by T^3.
    const double t = product.GetPlan()->ThermalFactor(product.GetIndexInPlan());
    CVertexArray curve;
    for (const CVertex& p : {CVertex(0, 400, 0), CVertex(30, 900, 0), CVertex(60, 500, 0), CVertex(100, 700, 0)})
        curve.Add(CVertex(p.x * t, p.y * t * t, 0));
    return curve;
}

class PlanMassDisCurvesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetOutputCallback(Quiet);
        SetPlanThermalReader(ReadThermal);
        GetGlobalSettings().coldWarm = 1;
        g_thermalPlan = &plan;
        plan.listener = &owner;
        owner.plan = &plan;
    }
    void TearDown() override
    {
        // The callbacks go first, so the reader is no longer registered when the pointer is
        // cleared. The plan itself is a member and dies only after TearDown.
        SetPlanThermalReader(nullptr);
        SetOutputCallback(nullptr);
        g_thermalPlan = nullptr;
    }

    // Gives the types in list order, so one comparison checks which curves exist and also where
    // they stand.
    std::vector<int32_t> CurveTypes() const
    {
        std::vector<int32_t> types;
        for (const CMasListItem& curve : md.GetCurves())
            types.push_back(curve.GetType());
        return types;
    }

    RecordingOwner owner;
    CKaliberplan plan;
    CMassenverteilung md{kDocumentId};
};

// Runs the same plan with eight and nine products, because the type numbers change there: places 0
// to 6 have types 6 to 12, the pass at place 7 has 1007, and the finished product has 5 wherever
// it stands.
TEST_F(PlanMassDisCurvesTest, EveryProductOfALongPlanGetsItsOwnCurveWithTheSameColdVolume)
{
    struct Case {
        int products;
        std::vector<int32_t> types;
    } cases[] = {
        {8, {6, 7, 8, 9, 10, 11, 12, 5}},
        {9, {6, 7, 8, 9, 10, 11, 12, 1007, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.products);
        // The mass distribution is shared by both cases. Without clearing it, the second case
        // would meet the curves of the first instead of making its own.
        md.GetCurves().Items().clear();
        // The count includes the billet, so nine products mean a pass count setting of eight. The
        // 0.05 is the cooling of the raw material, and false drops the limit table.
        BuildPlanFromCurve(plan, TargetCurve(8), c.products, 0.05, false);
        plan.LinkOwners();
        ASSERT_EQ(plan.GetProductCount(), c.products);
        plan.listener = &owner;

        const int created = plan.SyncMassDisCurves(&md, WarmCurveOf);
        ASSERT_EQ(CurveTypes(), c.types);
        EXPECT_EQ(created, md.GetCurve(md.GetCurveCount() - 1).GetId()) << "the id of the last curve made";
        for (int i = 0; i <= plan.lastProduct; ++i)
            EXPECT_FALSE(plan.GetProduct(i)->flags & ProductCurveStale);

        md.GetCurve(0).UpdatePoints(true);
        // The first curve serves as the reference. It must be above zero, or the relative
        // tolerance below would shrink to nothing.
        const double coldVolume = md.GetCurve(0).GetHeader().volume;
        EXPECT_GT(coldVolume, 0.0);
        for (CMasListItem& curve : md.GetCurves()) {
            EXPECT_TRUE(curve.IsPassPlanCurve()) << curve.GetType();
            curve.UpdatePoints(true);
            // The warm points are exact scalings of one body, so only rounding may remain. A
            // thermal factor wrong by 0.1 % would already shift the volume by about 0.3 %, far
            // outside this tolerance.
            EXPECT_NEAR(curve.GetHeader().volume, coldVolume, 1e-9 * coldVolume) << curve.GetName();
        }
        // Index 7 is the last of eight products but still a pass among nine, so the same place
        // must carry a different name.
        EXPECT_EQ(md.GetCurve(7).GetName(), c.products == 9 ? "Pass 7" : "Finished product");
    }
}

// Here no point function is passed, so the curves come from the products just built rather than
// from scaled copies of one body. The volumes therefore agree only to 1 %, not to rounding.
TEST_F(PlanMassDisCurvesTest, AfterTheProductsAreBuiltEveryCurveShowsTheSameColdVolume)
{
    BuildPlanFromCurve(plan, TargetCurve(6), 4, 0.05, false);
    plan.LinkOwners();
    plan.listener = &owner;
    plan.BuildProductsExact();
    plan.SyncMassDisCurves(&md);
    ASSERT_EQ(md.GetCurveCount(), plan.GetProductCount());
    // Looked up by type and not by index. The index is negative when there is no such curve, which
    // the assertion stops before it is used.
    const int finished = md.GetCurves().IndexOfType(MCT_FINISHED);
    ASSERT_GE(finished, 0);
    md.GetCurve(finished).UpdatePoints(true);
    const double coldVolume = md.GetCurve(finished).GetHeader().volume;
    ASSERT_GT(coldVolume, 0.0);
    for (CMasListItem& curve : md.GetCurves()) {
        curve.UpdatePoints(true);
        EXPECT_NEAR(curve.GetHeader().volume, coldVolume, 0.01 * coldVolume) << curve.GetName();
    }
}

TEST_F(PlanMassDisCurvesTest, ASecondSyncUpdatesTheCurvesAndKeepsThePreviousFinishedOne)
{
    ASSERT_TRUE(plan.BuildDefaultPlan());
    plan.listener = &owner;
    ASSERT_NE(plan.SyncMassDisCurves(&md, WarmCurveOf), 0);
    ASSERT_EQ(CurveTypes(), (std::vector<int32_t>{MCT_BILLET, MCT_FINISHED}));
    const int32_t billetId = md.GetCurve(0).GetId();

    // Nothing stale: nothing happens.
    EXPECT_EQ(plan.SyncMassDisCurves(&md, WarmCurveOf), 0);

    // Sync skips products whose flag is clear, so the flag is set by hand to stand for a
    // recalculated plan.
    plan.ForEachProduct([](CWalzprodukt* p) { p->flags |= ProductCurveStale; });
    const int previous = plan.SyncMassDisCurves(&md, [](CWalzprodukt& p) {
        CVertexArray curve = WarmCurveOf(p);
        // Doubles the areas and keeps the stations, so old and new points can be told apart by
        // their y value alone.
        curve.ScaleAxes(CVertex(1, 2, 1));
        return curve;
    });
    ASSERT_EQ(CurveTypes(), (std::vector<int32_t>{MCT_BILLET, MCT_PREVIOUS_FINISHED, MCT_FINISHED}));
    // The only curve made by this sync is the one holding the previous finished product, so its id
    // is what comes back. The billet's curve is updated in place and keeps its id.
    EXPECT_EQ(previous, md.GetCurve(1).GetId());
    EXPECT_EQ(md.GetCurve(0).GetId(), billetId);
    // Raw points stay warm: the first area of 400 is doubled to 800 and still carries T^2 of its
    // own product.
    EXPECT_DOUBLE_EQ(md.GetCurve(0).GetRawPoints()[0].y, 800.0 * std::pow(plan.ThermalFactor(0), 2));
    EXPECT_DOUBLE_EQ(md.GetCurve(1).GetRawPoints()[0].y, 400.0 * std::pow(plan.ThermalFactor(1), 2))
        << "the previous finished curve keeps the old points";

    // Computed again unchanged (an undo reads the plan back): no new curve,
    // and the earlier finished product stays the one to compare with.
    const auto doubled = [](CWalzprodukt& p) {
        CVertexArray curve = WarmCurveOf(p);
        curve.ScaleAxes(CVertex(1, 2, 1));
        return curve;
    };
    plan.ForEachProduct([](CWalzprodukt* p) { p->flags |= ProductCurveStale; });
    // All products are stale again but deliver the same points as before, so no curve is made and
    // the result is 0.
    EXPECT_EQ(plan.SyncMassDisCurves(&md, doubled), 0);
    ASSERT_EQ(CurveTypes(), (std::vector<int32_t>{MCT_BILLET, MCT_PREVIOUS_FINISHED, MCT_FINISHED}));
    // The value tells the two outcomes apart: had this sync moved the finished curve to the
    // previous one again, 800 would stand here instead of 400.
    EXPECT_DOUBLE_EQ(md.GetCurve(1).GetRawPoints()[0].y, 400.0 * std::pow(plan.ThermalFactor(1), 2))
        << "the previous finished curve still holds the finished product before the change";
}

TEST_F(PlanMassDisCurvesTest, AProductWithoutAreaCurveGetsNoCurveButIsNoLongerStale)
{
    ASSERT_TRUE(plan.BuildDefaultPlan());
    plan.listener = &owner;
    const int created = plan.SyncMassDisCurves(&md, [](CWalzprodukt& p) {
        // A single point spans no length, so the finished product counts as having no area curve
        // while the billet still gets its four points.
        return p.IsLastProduct() ? CVertexArray{CVertex(0, 1, 0)} : WarmCurveOf(p);
    });
    ASSERT_EQ(CurveTypes(), (std::vector<int32_t>{MCT_BILLET}));
    EXPECT_EQ(created, md.GetCurve(0).GetId());
    // The flag is cleared although no curve was made, so the product is not tried again at each
    // sync.
    EXPECT_FALSE(plan.GetFinishedProduct()->flags & ProductCurveStale);

    plan.listener = nullptr; // no document: nothing to sync into
    plan.GetBillet()->flags |= ProductCurveStale;
    EXPECT_EQ(plan.SyncMassDisCurves(&md, WarmCurveOf), 0);
    // With no listener the sync leaves early and keeps the flag, so the change is still pending
    // for a later sync.
    EXPECT_TRUE(plan.GetBillet()->flags & ProductCurveStale);
}

// Curves belong to places in the plan, not to particular passes. Deleting a pass moves the later
// ones forward, so the last pass place loses its curve and the moved passes only need new points.
TEST_F(PlanMassDisCurvesTest, ADeletedPassTakesOnlyTheCurveOfThePlaceThePlanNoLongerHas)
{
    BuildPlanFromCurve(plan, TargetCurve(8), 9, 0.05, false);
    plan.LinkOwners();
    plan.listener = &owner;
    plan.SyncMassDisCurves(&md, WarmCurveOf);
    // The project's own curves (a copy, a target) sit among the plan's.
    CMasListItemInfo copy;
    copy.type = MCT_COPY;
    md.InsertCurve(2, CMasListItem(&md, copy));
    CMasListItemInfo target;
    target.type = MCT_TARGET;
    md.AppendCurve(CMasListItem(&md, target));
    EXPECT_TRUE(plan.RemoveMassDisCurvesOfMissingPasses(&md).empty()) << "every place has its product";

    // One pass near the end and one near the start, so that few and then many passes move forward.
    for (const int pass : {6, 1}) {
        SCOPED_TRACE(pass);
        std::vector<int> idsBefore;
        int gone = 0;
        // Must be worked out before the deletion, which lowers lastProduct. With nine products the
        // last pass is at place 7, type 1007; in the second round it is at place 6, type 12.
        const int32_t goneType = PlanProductCurveType(plan.lastProduct - 1, plan.lastProduct);
        for (const CMasListItem& curve : md.GetCurves()) {
            idsBefore.push_back(curve.GetId());
            if (curve.GetType() == goneType)
                gone = curve.GetId();
        }
        ASSERT_TRUE(plan.DeletePass(pass));
        EXPECT_TRUE(plan.GetProduct(pass)->flags & ProductCurveStale) << "the pass moved into the place";
        // The finished product's curve type does not depend on its place, so moving forward does
        // not make its curve stale.
        EXPECT_FALSE(plan.GetFinishedProduct()->flags & ProductCurveStale);
        EXPECT_EQ(plan.RemoveMassDisCurvesOfMissingPasses(&md), std::vector<int>{gone});
        // Taking out the one removed id leaves the expected list with its order intact, so a curve
        // that was moved or made anew would show up.
        std::erase(idsBefore, gone);
        std::vector<int> idsAfter;
        for (const CMasListItem& curve : md.GetCurves())
            idsAfter.push_back(curve.GetId());
        EXPECT_EQ(idsAfter, idsBefore) << "every other curve stays, in its place";
        // Clears the stale flags of the moved passes, so the next round starts from curves that
        // are up to date.
        plan.SyncMassDisCurves(&md, WarmCurveOf);
    }
    // Types 1007 and 12 are gone after two deletions. The copy still sits behind type 7, where it
    // was inserted, and the target is still last.
    EXPECT_EQ(CurveTypes(), (std::vector<int32_t>{6, 7, MCT_COPY, 8, 9, 10, 11, 5, MCT_TARGET}));
}

TEST_F(PlanMassDisCurvesTest, StationsFollowTheFinishedProductWhenTheyChanged)
{
    ASSERT_TRUE(plan.BuildDefaultPlan());
    CWalzprodukt& finished = *plan.GetFinishedProduct();
    ASSERT_TRUE(finished.flags & ProductStationsChanged);
    plan.UpdateMassDisPositions(&md);
    // The position length is the distance from the previous position, so with two positions it is
    // also the second station.
    const double length = finished.GetAt(1)->params.positionLength;
    EXPECT_EQ(md.GetPosLaengen(), (std::vector<double>{0.0, length}));
    EXPECT_FALSE(finished.flags & ProductStationsChanged);

    // Three stations against the product's two: an unwanted update would show in the count.
    md.SetPosLaengen({0.0, 5.0, 9.0});
    plan.UpdateMassDisPositions(&md); // bit cleared: nothing happens
    EXPECT_EQ(md.GetPosLaengen().size(), 3u);
}

TEST(ProductAreaCurve, SumsAtMatchingStationsOverEveryPoint)
{
    const CVertexArray a{CVertex(0, 10, 0), CVertex(10, 20, 0)};
    const CVertexArray b{CVertex(5, 1, 0), CVertex(15, 3, 0)};
    // Each curve is interpolated at the other's stations and adds nothing outside its own range.
    // At 5 this gives 15 + 1 = 16, at 10 it gives 20 + 2 = 22, while 0 and 15 have one curve only.
    const CVertexArray sum = SumAreaCurves(a, b);
    const std::vector<CVertex> expected{CVertex(0, 10, 0), CVertex(5, 16, 0), CVertex(10, 22, 0),
                                        CVertex(15, 3, 0)};
    ASSERT_EQ(sum.Points().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(sum.Points()[i].x, expected[i].x);
        EXPECT_DOUBLE_EQ(sum.Points()[i].y, expected[i].y);
    }

    // Long curves are summed to their ends, not over their first points only.
    CVertexArray lower, upper;
    for (int i = 0; i < 1500; ++i) {
        lower.Add(CVertex(i, 100, 0));
        upper.Add(CVertex(i, 50, 0));
    }
    const CVertexArray whole = SumAreaCurves(lower, upper);
    // Both curves share their stations, so equal ones merge to 1500 points instead of 3000.
    ASSERT_EQ(whole.GetSize(), 1500);
    for (const CVertex& p : whole)
        ASSERT_DOUBLE_EQ(p.y, 150.0) << p.x;
}

TEST(ProductAreaCurve, QuarterBodySectionsGiveTheQuarterArea)
{
    // A quarter section of area 6 (fan from the axis over the polyline)
    // swept 100 mm along the rolling axis.
    const std::unique_ptr<CCseg> contour(
        CCseg::FromPolyline(CVertexArray{CVertex(0, 0, 3), CVertex(0, 2, 2), CVertex(0, 3, 0)}));
    ASSERT_NE(contour, nullptr);
    CBezSurf body(*contour, CVektor(100, 0, 0), "quarter");
    const CVertexArray curve = BodySectionAreaCurve(body, 0.0, 100.0, 41);
    ASSERT_EQ(curve.GetSize(), 41);
    EXPECT_NEAR(curve.First().x, 0.0, 1e-4);
    EXPECT_NEAR(curve.Last().x, 100.0, 1e-4);
    for (const CVertex& p : curve)
        EXPECT_NEAR(p.y, 6.0, 1e-6) << p.x;
    EXPECT_EQ(body.GetCutLines(0), nullptr) << "the body keeps no section lines";

    CVertexArray cleaned = curve;
    CleanAreaCurve(cleaned);
    // All 41 sections have the same area, so the inner points lie on a straight line and only the
    // two ends remain.
    EXPECT_EQ(cleaned.GetSize(), 2);
}

// A quarter body: the quarter section of the polyline (fanned from the
// axis) swept 100 mm along the rolling axis.
std::unique_ptr<CSurface> QuarterBody(const CVertexArray& quarter)
{
    const std::unique_ptr<CCseg> contour(CCseg::FromPolyline(quarter));
    return std::make_unique<CBezSurf>(*contour, CVektor(100, 0, 0), "quarter");
}

TEST(ProductAreaCurve, ProductAreaFromItsQuarterBodies)
{
    const CVertexArray six{CVertex(0, 0, 3), CVertex(0, 2, 2), CVertex(0, 3, 0)}; // quarter area 6
    const CVertexArray eight{CVertex(0, 0, 4), CVertex(0, 4, 0)};                 // quarter area 8
    struct Case {
        const char* what;
        uint32_t type;
        bool upperBody;
        double area; // 0: no curve
    } cases[] = {
        {"symmetric: four lower quarters", CS_OVAL, true, 24.0},
        {"asymmetric: both halves summed and doubled", CS_OVAL | CS_ASYMMETRIC_TOP, true, 28.0},
        {"asymmetric without its upper half: no curve", CS_OVAL | CS_ASYMMETRIC_TOP, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SCSData data;
        data.type = c.type;
        SPositionParams params;
        params.positionLength = 50.0;
        CWalzprodukt product(3, params, data);
        product.bodies[0] = QuarterBody(six);
        if (c.upperBody)
            product.bodies[1] = QuarterBody(eight);
        const CVertexArray curve = ProductAreaPoints(product);
        if (c.area == 0.0) {
            // Fewer than two points is how a missing curve is reported.
            EXPECT_LT(curve.GetSize(), 2);
            continue;
        }
        ASSERT_EQ(curve.GetSize(), 2) << "a constant area keeps only its ends";
        EXPECT_NEAR(curve.First().x, 0.0, 1e-4);
        EXPECT_NEAR(curve.Last().x, 100.0, 1e-4);
        EXPECT_NEAR(curve.First().y, c.area, 1e-6);
        EXPECT_NEAR(curve.Last().y, c.area, 1e-6);
    }
}

TEST(PlanGroupMeshes, FollowTheSettingsDesignWithItsFullCriteria)
{
    // The settings design carries every criterion: the sides of a patch are
    // cut by the largest edge (1000) and the patch border is flagged for the
    // display. Without them each patch came out as two triangles.
    InstallMeshServices();
    CGroupArray group("3D-Products");
    auto* square = new CNurbsSurf(CVertex(0, 0, 0), CVertex(2500, 0, 0), CVertex(0, 2500, 0), CVertex(2500, 2500, 0),
                                  "square");
    group.Add(square);
    BuildGroupMeshes(group);
    const CTrirep* mesh = square->GetTrirep();
    ASSERT_NE(mesh, nullptr);
    // A side of 2500 with edges of at most 1000 needs three pieces, so the square has 3 * 3 cells
    // of two triangles each.
    EXPECT_EQ(mesh->triangles.size(), 18u) << "three pieces per side";
    int borderEdges = 0;
    for (const CTripel& t : mesh->triangles)
        for (int e = 0; e < 3; ++e)
            if (t.neighbour[static_cast<std::size_t>(e)] < 0) {
                ++borderEdges;
                // Masking with both flags and comparing with both demands that each is set,
                // whatever other flags the edge has.
                EXPECT_EQ(t.edgeFlags[static_cast<std::size_t>(e)] & (EdgeDomainBorder | EdgeKnotLine),
                          EdgeDomainBorder | EdgeKnotLine);
            }
    EXPECT_EQ(borderEdges, 12);
}

} // namespace
