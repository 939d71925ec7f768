/*
 * Exercises CMassenverteilung from the outside: curves built by MakeCurve go into its list, a call
 * changes the list, the stations or the spine, and the result is read back by index. Several
 * results also depend on process-wide state, namely the cold/warm display, the plan reader, the
 * lookup host and the current profile. ColdViewScope and PlanScope undo their part on leaving the
 * block, while the lookup host and the profile are put back by hand. New tests must restore what
 * they set in the same way, or later tests see it.
 */
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "MassDisTestUtil.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"

#include <gtest/gtest.h>

#include <algorithm>

using massdis_test::ColdViewScope;
using massdis_test::MakeCurve;
using massdis_test::PlanScope;

TEST(MassDistribution, StationsAreSortedAndThinned)
{
    CMassenverteilung md;
    md.SetPosLaengen({5, 0, 0.05, 0.12, 0.2});
    // The distance is taken from the last station kept, not from the last one given: 0.05 goes,
    // being too near 0, 0.12 stays, and 0.2 goes because it is only 0.08 past 0.12.
    EXPECT_EQ(md.GetPosLaengen(), (std::vector<double>{0, 0.12, 5}));

    md.AppendCurve(MakeCurve(&md, MCT_FINISHED, {{0, 1}, {5, 1}}, 0));
    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{0, 1}, {5, 1}}, 0));
    // Fills the computed points first, so that an empty array further down can only come from the
    // change of stations.
    md.UpdateAllCurves();
    md.SetPosLaengen({1, 2});
    EXPECT_TRUE(md.GetCurve(0).GetComputedPoints().IsEmpty()) << "plan curves follow the stations";
    EXPECT_FALSE(md.GetCurve(1).GetComputedPoints().IsEmpty());
}

TEST(MassDistribution, ReferenceXAndDisplayedStations)
{
    PlanScope plans;
    plans.Set(3, 0.015, 0.012, 4);
    CMassenverteilung md(3);
    EXPECT_EQ(md.GetReferenceX(), 0.0) << "no curves";
    // The raw points start at 7 and the initial x is 2, so the two candidates for the reference
    // can be told apart.
    md.AppendCurve(MakeCurve(&md, MCT_TARGET, {{7, 1}, {9, 1}}, 2));
    EXPECT_EQ(md.GetReferenceX(), 7.0) << "the target's first raw x";
    // The finished product wins over the target although it comes later in the list.
    md.AppendCurve(MakeCurve(&md, MCT_FINISHED, {{0, 1}, {5, 1}}, 40));
    EXPECT_EQ(md.GetReferenceX(), 40.0) << "the finished product's initial x";

    md.SetPosLaengen({0, 100.3});
    {
        ColdViewScope cold(true);
        const std::vector<double> shown = md.GetDisplayedPositions();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_NEAR(shown[0], 40.0, 1e-12);
        // The cold factor is 1 + 0.015 - 0.012 = 1.003, not the quotient 1.015 / 1.012, which
        // would miss the tolerance. The station becomes 100.3 / 1.003 = 100 and the unscaled
        // reference 40 is added after that, giving 140.
        EXPECT_NEAR(shown[1], 100.3 / 1.003 + 40.0, 1e-12);
    }
    {
        ColdViewScope warm(false);
        // Warm positions are only shifted by the reference, with no division by the factor.
        EXPECT_EQ(md.GetDisplayedPositions(), (std::vector<double>{40.0, 140.3}));
    }

    CMasListItemInfo rotated = md.GetCurve(1).GetHeader();
    rotated.scheme = 4;
    md.GetCurve(1).SetHeader(rotated);
    // Takes the scheme over from the curve and returns true only if that changed it, hence the
    // false on the second call.
    EXPECT_TRUE(md.UpdateScheme());
    EXPECT_EQ(md.GetScheme(), 4);
    EXPECT_EQ(md.GetReferenceX(), 0.0) << "rotation profiles start at the axis";
    EXPECT_FALSE(md.UpdateScheme());
}

TEST(MassDistribution, ActivePlanFactorFollowsTheActiveView)
{
    struct View : CLookupView {
        bool IsCADView() const override { return true; }
        int32_t GetViewMode() const override { return 6; }
        bool SetViewMode(const ViewModeRecord&) override { return false; }
        void ResizeToClient() override {}
        void Invalidate() override {}
    };
    // Holds a plain pointer to its view, so the view must outlive it. The id is what ties the
    // document to its plan.
    struct Document : CLookupDocument {
        int32_t id;
        View* view;
        int32_t GetDocumentId() const override { return id; }
        std::vector<CLookupView*> GetLookupViews() const override { return {view}; }
        void LockPlan() override {}
        void UnlockPlan() override {}
        CLookupPlan* GetLookupPlan() override { return nullptr; }
        CLookupCurveList* GetLookupCurveList() override { return nullptr; }
    };
    struct Host : CLookupHost {
        std::vector<CLookupDocument*> docs;
        CLookupView* active = nullptr;
        std::vector<CLookupDocument*> GetAllDocuments() override { return docs; }
        CLookupView* GetActiveCADView() override { return active; }
    };
    View v1, v2;
    Document d1, d2;
    d1.id = 11, d1.view = &v1;
    d2.id = 12, d2.view = &v2;
    Host host;
    host.docs = {&d1, &d2};
    host.active = &v2;
    // The host is a local object, so it has to be taken out again before the test ends. The checks
    // in between are EXPECTs, which do not leave the test early.
    SetLookupHost(&host);
    PlanScope plans;
    // Plan 11 would give a factor of 1, so 1.015 can only come from the document of the active
    // view, not from the first in the list.
    plans.Set(11, 0.0, 0.0, 2);
    plans.Set(12, 0.015, 0.012, 4);
    EXPECT_EQ(GetActiveDocumentId(), 12);
    // With argument 0 only the expansion counts: 1 + 0.015. Taking off the cooling as well would
    // give 1.003.
    EXPECT_NEAR(GetActivePlanScaleFactor(0), 1.015, 1e-12);
    // Without an active view the factor falls back to 1, though both plans are still set.
    host.active = nullptr;
    EXPECT_EQ(GetActivePlanScaleFactor(0), 1.0);
    SetLookupHost(nullptr);
}

TEST(MassDistribution, CurveListOperations)
{
    CMassenverteilung md;
    EXPECT_EQ(md.AppendCurve(MakeCurve(nullptr, MCT_PLAIN, {{0, 1}, {1, 1}}, 0, "a")), 0);
    EXPECT_EQ(md.InsertCurve(0, MakeCurve(nullptr, MCT_AXIAL, {{0, 2}, {1, 2}}, 0, "b")), 0);
    EXPECT_EQ(md.GetCurve(1).GetName(), "a");
    EXPECT_EQ(md.GetCurve(0).GetOwner(), &md) << "the list owns its copies";
    // The failed insertion leaves the list as it was, which is why the duplicate below lands at
    // index 2.
    EXPECT_THROW(md.InsertCurve(5, CMasListItem()), std::out_of_range);

    const int copy = md.DuplicateCurve(0);
    EXPECT_EQ(copy, 2);
    const CMasListItem& dup = md.GetCurve(copy);
    EXPECT_EQ(dup.GetName(), "Copy_of_b");
    EXPECT_EQ(dup.GetType(), MCT_COPY);
    EXPECT_EQ(dup.GetHeader().color, 0u);
    EXPECT_NE(dup.GetId(), md.GetCurve(0).GetId());
    EXPECT_EQ(dup.GetRawPoints().Points(), md.GetCurve(0).GetRawPoints().Points());

    EXPECT_EQ(md.RemoveCurve(0), 0);
    EXPECT_EQ(md.GetCurveCount(), 2);
    EXPECT_EQ(md.GetCurve(0).GetName(), "a");
    // Takes a curve id, unlike the calls above, which take an index.
    EXPECT_FALSE(md.AlignInitialX(md.GetCurve(0).GetId()));
}

TEST(MassDistribution, Superposition)
{
    ColdViewScope cold(true);
    CMassenverteilung md;
    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{10, 0}, {20, 100}}, 0, "rising"));
    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{0, 100}, {10, 0}}, 0, "falling"));
    EXPECT_EQ(md.AddToSuperposition(-1), -1);

    const int super = md.AddToSuperposition(0);
    ASSERT_EQ(super, 2);
    const CMasListItem& s = md.GetCurve(super);
    EXPECT_EQ(s.GetType(), MCT_SUPERPOSITION);
    EXPECT_EQ(s.GetName(), "Superimpose");
    // The curve is stored as displayed, moved so that its first x of 10 lies on the initial x of
    // 0.
    EXPECT_EQ(s.GetRawPoints().Points(), (std::vector<CPoint2D>{{0, 0}, {10, 100}})) << "the displayed points";
    EXPECT_EQ(md.AddToSuperposition(super), super) << "not onto itself";

    EXPECT_EQ(md.AddToSuperposition(1), super);
    EXPECT_EQ(md.GetCurveCount(), 3) << "one superposition curve";
    // The computed points have to be renewed from the merged raw points before they are read.
    md.GetCurve(super).UpdatePoints(false);
    EXPECT_NEAR(md.GetCurve(super).GetComputedPoints().InterpolateAt(5).y, 50.0, 1e-9);
    // The superposition is the upper envelope, not the sum: at 9 the curves give 90 and 10, and 90
    // remains. At 5 both give 50, where a sum would be 100.
    EXPECT_NEAR(md.GetCurve(super).GetComputedPoints().InterpolateAt(9).y, 90.0, 1e-9);
}

TEST(MassDistribution, KeepPreviousFinishedCurve)
{
    CMassenverteilung md;
    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{0, 1}, {1, 1}}, 0));
    EXPECT_EQ(md.KeepPreviousFinishedCurve(), 0);
    EXPECT_EQ(md.GetCurveCount(), 1);

    CMasListItem fin = MakeCurve(&md, MCT_FINISHED, {{0, 5}, {10, 5}}, 3, "fin");
    md.AppendCurve(fin);
    // Returns the id of the new curve, which is put directly before the finished product and so
    // moves that from index 1 to 2.
    const int id = md.KeepPreviousFinishedCurve();
    EXPECT_NE(id, 0);
    ASSERT_EQ(md.GetCurveCount(), 3);
    const CMasListItem& old = md.GetCurve(1);
    EXPECT_EQ(old.GetId(), id);
    EXPECT_EQ(old.GetType(), MCT_PREVIOUS_FINISHED);
    EXPECT_EQ(old.GetName(), "Old:Finished product");
    EXPECT_EQ(old.GetHeader().showheader, 0);
    EXPECT_EQ(old.GetHeader().initialX, 3.0);
    EXPECT_EQ(old.GetRawPoints().Points(), (std::vector<CPoint2D>{{0, 5}, {10, 5}}));
    EXPECT_EQ(md.GetCurve(2).GetType(), MCT_FINISHED);

    *md.GetCurve(2).GetPointsUpdate() = CPoint2DArray{{0, 7}, {10, 7}};
    // A return of 0 means that no curve was made. It covers both a list without a finished product
    // and an old curve whose points were merely overwritten.
    EXPECT_EQ(md.KeepPreviousFinishedCurve(), 0) << "refreshed, not made again";
    EXPECT_EQ(md.GetCurveCount(), 3);
    EXPECT_EQ(md.GetCurve(1).GetRawPoints()[0].y, 7.0);
}

TEST(MassDistribution, SpineLineSketch)
{
    CMassenverteilung md;
    const double defaultRadius = GetMassDisProfiles().GetCurrent().cornerRadius;
    md.SketchSpineLine(CVertex(0, 0, 0), 1);
    md.SketchSpineLine(CVertex(100, 0, 0), 1);
    md.SketchSpineLine(CVertex(100, 100, 0), 1);
    // Mode 2 ends the sketch and does not add its point, so three points remain, each with the
    // profile's corner radius.
    EXPECT_TRUE(md.SketchSpineLine(CVertex(), 2));
    ASSERT_NE(md.GetSpinePoints(), nullptr);
    EXPECT_EQ(md.GetSpinePoints()->GetSize(), 3);
    EXPECT_EQ(md.GetSketchPoints(), nullptr);
    EXPECT_EQ(md.GetCornerRadii(), std::vector<double>(3, defaultRadius));
    ASSERT_NE(md.GetSpineCurve(), nullptr);
    EXPECT_EQ(md.GetSpineCurve()->GetColor(), 0xFF0000u);

    // A sketch of one point is dropped and the spine line stays.
    md.SketchSpineLine(CVertex(5, 5, 5), 1);
    md.SketchSpineLine(CVertex(), 2);
    EXPECT_EQ(md.GetSketchPoints(), nullptr);
    EXPECT_EQ(md.GetSpinePoints()->GetSize(), 3);

    md.InsertSpinePoint(1);
    EXPECT_EQ(md.GetSpinePoints()->GetSize(), 4);
    // Index 2 held (100, 100, 0) before. The point at index 1 now stands there too, and the radii
    // grow in step with the points.
    EXPECT_EQ((*md.GetSpinePoints())[2], CVertex(100, 0, 0));
    EXPECT_EQ(md.GetCornerRadii().size(), 4u);

    // A line that returns to its start has no curve.
    md.SetSpine(CVertexArray{CVertex(0, 0, 0), CVertex(50, 0, 0), CVertex(0, 0.0005, 0)}, {});
    // The last point is 0.0005 off the first, so the ends are compared with a tolerance and not
    // for equality.
    EXPECT_EQ(md.GetSpineCurve(), nullptr);
}

TEST(MassDistribution, ProfilePostProcessingOfACurve)
{
    CConfigStorage<lumo::SMassDisProfile>& profiles = GetMassDisProfiles();
    lumo::SMassDisProfile& profile = profiles.GetCurrent();
    const lumo::SMassDisProfile saved = profile;

    CMassenverteilung md;
    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{10, 1}, {20, 1}}, 10));
    profile.Reset();
    md.ApplyProfileToCurve(0);
    EXPECT_TRUE(md.GetCurve(0).GetFilters().IsEmpty());
    EXPECT_EQ(md.GetCurve(0).GetHeader().initialX, 10.0);

    profile.filter2 = profile.filter4 = profile.shiftZero = profile.autoColor = true;
    std::vector<uint32_t> colors;
    for (int i = 0; i < 10; ++i) {
        md.ApplyProfileToCurve(0);
        colors.push_back(md.GetCurve(0).GetHeader().color);
    }
    // Restored before the first ASSERT, which would otherwise leave the test with the changed
    // profile still in place.
    profile = saved;

    const CFilterArray& filters = md.GetCurve(0).GetFilters();
    // Each pass appends its two filters to those already there, so ten passes leave 20.
    ASSERT_EQ(filters.GetSize(), 20);
    EXPECT_EQ(filters[0], CFilter(2.0));
    EXPECT_EQ(filters[1], CFilter(4.0));
    EXPECT_EQ(md.GetCurve(0).GetHeader().initialX, 0.0);

    // Nine colours in their order, then the cycle starts again.
    const std::vector<uint32_t> cycle{0x000000, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x0080FF,
                                      0x9F00C0, 0x008000, 0x00FF00, 0x00FFFF};
    // The place in the cycle carries over between calls, so the first colour may be any of the
    // nine. If it is at index 7, the next are 8, 0 and 1, and the tenth is 7 again.
    const auto start = std::find(cycle.begin(), cycle.end(), colors[0]);
    ASSERT_NE(start, cycle.end());
    for (std::size_t i = 0; i < colors.size(); ++i)
        EXPECT_EQ(colors[i], cycle[(static_cast<std::size_t>(start - cycle.begin()) + i) % 9]) << i;
}
