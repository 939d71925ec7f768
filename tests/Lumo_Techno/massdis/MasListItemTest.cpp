/*
 * Tests a single mass curve together with the distribution that owns it. UpdatePoints derives the
 * displayed points from the raw ones by shifting, converting to cold dimensions, filtering and
 * clamping, and volumes, legends and segment texts follow from the result. The conversion depends
 * on state outside the curve: the cold or warm view, the plan registered for the owner's document
 * and the owner's scheme. The scope objects set view and plans for a limited time, so they must be
 * alive when the points are computed. Header, composite and filter setters are checked for what
 * they return and for which computed data they discard.
 */
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "MassDisTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>

using massdis_test::ColdViewScope;
using massdis_test::MakeCurve;
using massdis_test::PlanScope;

namespace {

// Document number that ties a distribution to its plan: plans.Set and the CMassenverteilung
// constructor must receive the same one for the thermal factor to apply.
constexpr int32_t kDoc = 7;

// The size is asserted first because the loop indexes by the expected count. The assertion leaves
// only this helper, so a caller that loops over cases goes on with the next one.
void ExpectPoints(const CPoint2DArray& got, const std::vector<CPoint2D>& expected, const std::string& what)
{
    ASSERT_EQ(got.GetSize(), static_cast<int>(expected.size())) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(got[static_cast<int>(i)].x, expected[i].x, 1e-9) << what << " point " << i;
        EXPECT_NEAR(got[static_cast<int>(i)].y, expected[i].y, 1e-9) << what << " point " << i;
    }
}

} // namespace

TEST(MassCurve, DisplayedPointsShiftConvertFilterAndClamp)
{
    PlanScope plans;
    plans.Set(kDoc, 0.015, 0.012, 4);
    CMassenverteilung axial(kDoc);
    CMassenverteilung rotation(kDoc);
    // UpdateScheme works from the curves in the list, so a curve with scheme 4 has to be in place
    // before the call. From then on y is a height in this distribution and is divided by f, not by
    // f squared as an area is.
    rotation.AppendCurve(MakeCurve(&rotation, MCT_PLAIN, {{0, 1}, {1, 1}}, 0));
    CMasListItemInfo rotated = rotation.GetCurve(0).GetHeader();
    rotated.scheme = 4;
    rotation.GetCurve(0).SetHeader(rotated);
    ASSERT_TRUE(rotation.UpdateScheme());

    const double fin = 1.003;     // 1 + e - c
    const double billet = 1.015;  // 1 + e
    const double stage2 = 1.009;  // 1 + e - 2 c / 4
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        CMassenverteilung* owner;
        int32_t type;
        std::vector<CPoint2D> raw;
        double initialX;
        bool cold;
        std::vector<CFilter> filters;
        std::vector<CPoint2D> expected;
    };
    // The shift moves the first raw x to the initial x: 10 becomes 0 and 20 becomes 10. Filters
    // come after it, so the range 12 to 15 refers to displayed x and would be 22 to 25 in raw x.
    // Clamping comes last: 100 - 500 gives 0, while 700 - 500 stays 200.
    const Case cases[] = {
        {"shift to initial x 0", &axial, MCT_PLAIN, {{10, 100}, {20, 100}}, 0, true, {}, {{0, 100}, {10, 100}}},
        {"shift to initial x 5", &axial, MCT_AXIAL, {{10, 100}, {20, 50}}, 5, true, {}, {{5, 100}, {15, 50}}},
        {"shift within 1e-6 is noise", &axial, MCT_PLAIN, {{10, 100}, {20, 100}}, 10 + 5e-7, true, {},
         {{10, 100}, {20, 100}}},
        {"plain curves stay warm", &axial, MCT_PLAIN, {{0, 100}, {10, 100}}, 0, true, {}, {{0, 100}, {10, 100}}},
        {"finished product cold: x / f, area / f^2", &axial, MCT_FINISHED, {{10, 100}, {20, 100}}, 10, true, {},
         {{10 / fin, 100 / (fin * fin)}, {20 / fin, 100 / (fin * fin)}}},
        {"target product uses the finished factor", &axial, MCT_TARGET, {{0, 100}, {10, 100}}, 0, true, {},
         {{0, 100 / (fin * fin)}, {10 / fin, 100 / (fin * fin)}}},
        {"billet is stage 0", &axial, MCT_BILLET, {{0, 100}, {10, 100}}, 0, true, {},
         {{0, 100 / (billet * billet)}, {10 / billet, 100 / (billet * billet)}}},
        {"product 2 is stage 2", &axial, 8, {{0, 100}, {10, 100}}, 0, true, {},
         {{0, 100 / (stage2 * stage2)}, {10 / stage2, 100 / (stage2 * stage2)}}},
        {"warm view leaves plan curves", &axial, MCT_FINISHED, {{0, 100}, {10, 100}}, 0, false, {},
         {{0, 100}, {10, 100}}},
        {"rotation profile: height / f", &rotation, MCT_FINISHED, {{0, 100}, {10, 100}}, 0, true, {},
         {{0, 100 / fin}, {10 / fin, 100 / fin}}},
        {"filter in displayed coordinates", &axial, MCT_PLAIN, {{10, 100}, {40, 100}}, 0, true,
         {CFilter(2.0, 0.0, 12.0, 15.0)},
         {{0, 100}, {11.999, 100}, {12, 200}, {15, 200}, {15.001, 100}, {30, 100}}},
        {"negative areas clamp at 0", &axial, MCT_PLAIN, {{0, 100}, {10, 700}}, 0, true, {CFilter(1.0, -500.0)},
         {{0, 0}, {10, 200}}},
        {"NaN areas become 0", &axial, MCT_PLAIN, {{0, nan}, {10, 5}}, 0, true, {}, {{0, 0}, {10, 5}}},
    };
    for (const Case& c : cases) {
        // The view has to be set before UpdatePoints, which reads it, and it ends with the
        // iteration so that the next case starts from its own setting.
        ColdViewScope view(c.cold);
        CMasListItem curve = MakeCurve(c.owner, c.type, c.raw, c.initialX);
        for (const CFilter& f : c.filters)
            curve.AddFilter(f);
        curve.UpdatePoints(false);
        ExpectPoints(curve.GetComputedPoints(), c.expected, c.what);
    }
}

// Both curves have the same raw points and differ only in the owner's document. Plan 1 gives the
// factor 1 and changes nothing; plan 2 gives 1 + 0.5 - 0.1 = 1.4, so x = 10 becomes about 7.14 and
// the area 100 about 51.02.
TEST(MassCurve, ColdFactorComesFromTheCurvesOwnProject)
{
    PlanScope plans;
    plans.Set(1, 0.0, 0.0, 3);  // this project's plan: no thermal change
    plans.Set(2, 0.5, 0.1, 3);  // another project's plan
    ColdViewScope view(true);
    CMassenverteilung own(1);
    CMasListItem curve = MakeCurve(&own, MCT_FINISHED, {{0, 100}, {10, 100}}, 0);
    curve.UpdatePoints(false);
    ExpectPoints(curve.GetComputedPoints(), {{0, 100}, {10, 100}}, "own plan");

    CMassenverteilung other(2);
    CMasListItem moved = MakeCurve(&other, MCT_FINISHED, {{0, 100}, {10, 100}}, 0);
    moved.UpdatePoints(false);
    ExpectPoints(moved.GetComputedPoints(), {{0, 100 / (1.4 * 1.4)}, {10 / 1.4, 100 / (1.4 * 1.4)}}, "other plan");
}

TEST(MassCurve, ThermalFactorPerStage)
{
    // Expansion 0.015, shrinkage 0.012, four stages. Stage n takes n quarters of the shrinkage, so
    // stage 0 has 1.015 and stage 4 has 1.003, the same as -1 for the finished product. Stage 5
    // lies past the last one and yields exactly 1.
    const SPlanThermal plan{0.015, 0.012, 4};
    EXPECT_NEAR(PlanThermalFactor(plan, -1), 1.003, 1e-12);
    EXPECT_NEAR(PlanThermalFactor(plan, 0), 1.015, 1e-12);
    EXPECT_NEAR(PlanThermalFactor(plan, 4), 1.003, 1e-12);
    EXPECT_EQ(PlanThermalFactor(plan, 5), 1.0);
    // A plan of the finished product alone has no stage to divide by.
    const SPlanThermal single{0.015, 0.012, 0};
    EXPECT_NEAR(PlanThermalFactor(single, 0), 1.003, 1e-12);
    EXPECT_EQ(PlanThermalFactor(single, 1), 1.0);
    // Without a reader or a plan the factor is 1.
    EXPECT_EQ(GetPlanScaleFactor(kDoc, -1), 1.0);
    // The factor was queried once before this scope exists and is queried again with the scope but
    // no plan set. Both must give 1, which also requires that a plan set for kDoc by another test
    // is gone.
    PlanScope plans;
    EXPECT_EQ(GetPlanScaleFactor(kDoc, -1), 1.0);
    EXPECT_EQ(GetActivePlanScaleFactor(-1), 1.0);
}

TEST(MassCurve, VolumeLegendAndCaption)
{
    ColdViewScope view(true);
    CMasListItemInfo fresh;
    CMasListItem curve(nullptr, fresh);
    *curve.GetPointsUpdate() = CPoint2DArray{{10, 100}, {20, 100}};
    curve.UpdatePoints(false);
    // Area times length: 100 mm2 * 10 mm = 1000 mm3, which is 1.0 cm3. The legend shows the cm3
    // value with one decimal.
    EXPECT_DOUBLE_EQ(curve.GetHeader().volume, 1000.0);
    EXPECT_DOUBLE_EQ(curve.GetHeader().volumeCm3, 1.0);
    EXPECT_EQ(curve.GetLegend(), "Unnamed curve: 1.0");

    CMasListItem finished = MakeCurve(nullptr, MCT_FINISHED, {{0, 12340}, {10, 12340}}, 0, "Finished product");
    finished.UpdatePoints(false);
    EXPECT_EQ(finished.GetLegend(), "Finished product (cold): 123.4");
    {
        // The caption follows the view at the time of the call; no new UpdatePoints is needed
        // between the two views.
        ColdViewScope warm(false);
        EXPECT_EQ(finished.GetCaption(), "Finished product (warm)");
    }

    // x radius, y height: the volume of revolution about the y axis (a cone here).
    CMassenverteilung rotation;
    // The line from (0, 1) to (1, 0) turned about the y axis is a cone of radius 1 and height 1,
    // hence the volume pi / 3. The scheme has to be set and UpdateScheme called before
    // UpdatePoints, or y would be taken for an area.
    CMasListItem profile = MakeCurve(&rotation, MCT_ROTATION, {{0, 1}, {1, 0}}, 0);
    CMasListItemInfo h = profile.GetHeader();
    h.scheme = 4;
    profile.SetHeader(h);
    rotation.AppendCurve(profile);
    rotation.UpdateScheme();
    rotation.GetCurve(0).UpdatePoints(false);
    EXPECT_NEAR(rotation.GetCurve(0).GetHeader().volume, std::numbers::pi / 3.0, 1e-12);
}

// The argument of UpdatePoints forces the computation of a hidden curve. The finished product is
// computed without it, and a curve of one point stays empty even when forced.
TEST(MassCurve, HiddenCurvesAreComputedOnlyWhenForcedExceptTheFinishedProduct)
{
    CMasListItem hidden = MakeCurve(nullptr, MCT_PLAIN, {{0, 1}, {1, 1}}, 0);
    CMasListItemInfo h = hidden.GetHeader();
    h.showcurve = 0;
    hidden.SetHeader(h);
    hidden.UpdatePoints(false);
    EXPECT_TRUE(hidden.GetComputedPoints().IsEmpty());
    hidden.UpdatePoints(true);
    EXPECT_EQ(hidden.GetComputedPoints().GetSize(), 2);

    CMasListItem finished = MakeCurve(nullptr, MCT_FINISHED, {{0, 1}, {1, 1}}, 0);
    h = finished.GetHeader();
    h.showcurve = 0;
    finished.SetHeader(h);
    finished.UpdatePoints(false);
    EXPECT_EQ(finished.GetComputedPoints().GetSize(), 2);

    CMasListItem single = MakeCurve(nullptr, MCT_PLAIN, {{0, 1}}, 0);
    single.UpdatePoints(true);
    EXPECT_TRUE(single.GetComputedPoints().IsEmpty());
}

TEST(MassCurve, HeaderChangesDropWhatTheyMakeStale)
{
    CMassenverteilung md;
    md.AppendCurve(MakeCurve(&md, MCT_FINISHED, {{0, 100}, {10, 100}}, 0, "fin"));
    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{0, 100}, {10, 100}}, 0, "a"));
    md.UpdateAllCurves();
    CMasListItem& fin = md.GetCurve(0);
    CMasListItem& other = md.GetCurve(1);

    // SetHeader returns true when the new header equals the old one and false when something was
    // changed, so a false result here is no failure.
    CMasListItemInfo h = other.GetHeader();
    EXPECT_TRUE(other.SetHeader(h)) << "nothing differs";

    h.name = "renamed";
    EXPECT_FALSE(other.SetHeader(h));
    EXPECT_FALSE(other.GetComputedPoints().IsEmpty()) << "a new name keeps the points";
    EXPECT_EQ(other.GetLegend(), "renamed: 1.0");

    // Name and display flag change in one call. The last differing field decides what is
    // refreshed, so the new name is stored but the legend keeps the old text.
    h.name = "again";
    h.showcurve = 0;
    EXPECT_FALSE(other.SetHeader(h));
    EXPECT_EQ(other.GetLegend(), "renamed: 1.0") << "the display flag came last: nothing rebuilt";

    h.color = 0x123456;
    h.showcurve = 1;
    h.selected = true;
    EXPECT_FALSE(other.SetHeader(h));
    EXPECT_FALSE(other.GetComputedPoints().IsEmpty()) << "selection came last";

    // A pending shift moves the points, so the computed ones are dropped, unlike after the changes
    // of name, flag and selection above.
    h.pendingShift = 3.0;
    other.SetHeader(h);
    EXPECT_TRUE(other.GetComputedPoints().IsEmpty());

    // Computes again first, because the points of other were just dropped and the last check would
    // otherwise hold for that reason alone.
    md.UpdateAllCurves();
    CMasListItemInfo fh = fin.GetHeader();
    fh.initialX = 5.0;
    EXPECT_FALSE(fin.SetHeader(fh));
    EXPECT_TRUE(fin.GetComputedPoints().IsEmpty());
    EXPECT_TRUE(other.GetComputedPoints().IsEmpty()) << "the finished start moves every curve's stations";
}

// The second argument is an action for the given position: 1 starts a composite, 2 continues one
// that was started before, 4 ends it from that position on and 3 clears everything. The result
// tells whether anything changed. Starting at 1 and continuing at 2 and 3 makes one composite;
// action 4 at position 2 then leaves only the start, {0, 1, 0, 0}.
TEST(MassCurve, CompositeStates)
{
    CMassenverteilung md;
    md.SetPosLaengen({0, 10, 20, 30});
    CMasListItem curve = MakeCurve(&md, MCT_PLAIN, {{0, 1}, {30, 1}}, 0);

    EXPECT_FALSE(MakeCurve(nullptr, MCT_PLAIN, {}, 0).SetCompositeState(0, 1)) << "no owner";
    EXPECT_FALSE(curve.SetCompositeState(2, 2)) << "nothing started before";
    // A refused call still leaves one zero for each of the four positions, whereas clearing at the
    // end empties the list.
    EXPECT_EQ(curve.GetComposites(), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_TRUE(curve.SetCompositeState(1, 1));
    EXPECT_EQ(curve.GetHeader().composite, 1);
    EXPECT_TRUE(curve.SetCompositeState(2, 2));
    EXPECT_TRUE(curve.SetCompositeState(3, 2));
    EXPECT_FALSE(curve.SetCompositeState(3, 2)) << "unchanged";
    EXPECT_EQ(curve.CountActiveComposites(), 1);
    EXPECT_TRUE(curve.SetCompositeState(2, 4));
    EXPECT_EQ(curve.GetComposites(), (std::vector<int32_t>{0, 1, 0, 0}));
    EXPECT_TRUE(curve.SetCompositeState(0, 3));
    EXPECT_TRUE(curve.GetComposites().empty());
    EXPECT_EQ(curve.GetHeader().composite, 0);
}

TEST(MassCurve, SegmentVolumesAndCompositeTexts)
{
    ColdViewScope view(true);
    CMassenverteilung md;
    md.SetPosLaengen({0, 10, 20, 30});
    md.AppendCurve(MakeCurve(&md, MCT_FINISHED, {{0, 100}, {30, 100}}, 0, "fin"));
    md.AppendCurve(MakeCurve(&md, MCT_AXIAL, {{0, 200}, {30, 200}}, 0, "part"));
    // The state at a position belongs to the segment that ends there. Position 1 is a composite of
    // a single segment and shows only a percentage. Positions 2 and 3 join the second and third
    // segment to 2000 + 2000 = 4000 mm3, shown as 4.0 in both. The percentage is the finished
    // product's volume over the part's, 2000 / 4000 = 50 %.
    CMasListItem& part = md.GetCurve(1);
    part.SetCompositeState(1, 1);
    part.SetCompositeState(2, 1);
    part.SetCompositeState(3, 2);
    md.UpdateAllCurves();

    const CMasListItem& fin = md.GetCurve(0);
    // The first and last segment reach to the curve's ends.
    EXPECT_EQ(fin.GetSegmentVolumes(), (std::vector<double>{1000, 1000, 1000}));
    EXPECT_EQ(fin.GetSegmentTexts(), (std::vector<std::string>{"1.0", "1.0", "1.0"}));
    EXPECT_EQ(part.GetSegmentVolumes(), (std::vector<double>{2000, 2000, 2000}));
    EXPECT_EQ(part.GetSegmentTexts(), (std::vector<std::string>{"50.0 %", "4.0 : 50.0 %", "4.0 : 50.0 %"}));

    // A curve that covers only part of a segment counts only that part.
    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{5, 100}, {15, 100}}, 5, "short"));
    // The curve runs from 5 to 15, so it fills half of each of the first two segments, 5 mm * 100
    // mm2 = 500 mm3, and nothing of the third.
    md.GetCurve(2).UpdatePoints(false);
    EXPECT_EQ(md.GetCurve(2).GetSegmentVolumes(), (std::vector<double>{500, 500, 0}));
}

TEST(MassCurve, SuperpositionIsTheUpperEnvelopeWithTheCrossing)
{
    // The two lines y = 10x and y = 100 - 10x cross at (5, 50). Neither curve has a point there,
    // so the envelope must add one, or it would cut the corner between the neighbouring points.
    CMasListItem super = MakeCurve(nullptr, MCT_SUPERPOSITION, {{0, 0}, {10, 100}}, 0);
    const CMasListItem other = MakeCurve(nullptr, MCT_PLAIN, {{0, 100}, {10, 0}, {15, 0}}, 0);
    super.Superimpose(other);
    const std::vector<CPoint2D>& p = super.GetRawPoints().Points();
    ASSERT_FALSE(p.empty());
    EXPECT_TRUE(std::any_of(p.begin(), p.end(), [](const CPoint2D& q) {
        return std::fabs(q.x - 5) < 1e-9 && std::fabs(q.y - 50) < 1e-9;
    })) << "the crossing point";
    EXPECT_EQ(p.back(), CPoint2D(15, 0)) << "ends at the larger last x";
    EXPECT_EQ(p.front(), CPoint2D(0, 100));
    for (const CPoint2D& q : p)
        EXPECT_GE(q.y + 1e-9, std::max(0.0, q.x <= 10 ? std::max(q.x * 10, 100 - q.x * 10) : 0.0)) << q.x;

    // A curve without points leaves the superposition as it is.
    const std::vector<CPoint2D> before = p;
    super.Superimpose(MakeCurve(nullptr, MCT_PLAIN, {{3, 3}}, 0));
    EXPECT_EQ(super.GetRawPoints().Points(), before);
}

// Labels arrive in displayed coordinates. This curve is shown 10 to the left of its raw points, so
// the stored x values are 1 + 10 = 11 and 4 + 10 = 14, and a later change of the initial x does
// not detach them from the curve.
TEST(MassCurve, LabelsAreStoredInRawCoordinates)
{
    CMasListItem curve = MakeCurve(nullptr, MCT_PLAIN, {{10, 100}, {20, 100}}, 0);
    curve.AddLabel(SMassDisLabel(3, CVertex(1, 50, 0), CVertex(4, 50, 0)));
    ASSERT_EQ(curve.GetLabels().size(), 1u);
    EXPECT_EQ(curve.GetLabels()[0].pointA.x, 11.0);
    EXPECT_EQ(curve.GetLabels()[0].pointB.x, 14.0);
    EXPECT_EQ(curve.GetLabels()[0].text, "3.0 mm");
    // Kind 1 gives the area and the diameter of a circle with that area: sqrt(4 * 1256.6 / pi) is
    // about 40.0.
    EXPECT_EQ(SMassDisLabel(1, CVertex(0, 1256.6, 0), CVertex()).text, "1257 mm\u00b2; \u230040.0");
    EXPECT_EQ(SMassDisLabel(4, CVertex(0, 0, 0), CVertex(0, 0, 0)).text, "0.00 mm\u00b2");
}

// The arguments are index, factor, offset and range. The result is true only when a filter was
// changed; an unknown index or equal values leave the computed points in place. After a change
// UpdatePoints must run again to show it, here 100 * 3 = 300.
TEST(MassCurve, SetFilterValues)
{
    CMasListItem curve = MakeCurve(nullptr, MCT_PLAIN, {{0, 100}, {10, 100}}, 0);
    curve.AddFilter(CFilter());
    curve.UpdatePoints(false);
    EXPECT_FALSE(curve.SetFilterValues(1, 2, 0, 0, 1)) << "index outside";
    EXPECT_FALSE(curve.SetFilterValues(0, 1, 0, -DBL_MAX, DBL_MAX)) << "same values";
    EXPECT_FALSE(curve.GetComputedPoints().IsEmpty());
    EXPECT_TRUE(curve.SetFilterValues(0, 3, 0, -DBL_MAX, DBL_MAX));
    curve.UpdatePoints(false);
    EXPECT_EQ(curve.GetComputedPoints()[0].y, 300.0);
}
