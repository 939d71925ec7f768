/*
 * Checks how a curve list answers queries by index, by id and by position. The tests append curves
 * through a CMassenverteilung and look at them through the list reference from GetCurves.
 * Selection lives as a mark in the curve headers, while the search by position compares a point
 * with the visible curves.
 */
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "MassDisTestUtil.h"

#include <gtest/gtest.h>

using massdis_test::MakeCurve;

TEST(CurveList, Selection)
{
    CMassenverteilung md;
    CMasListArray& list = md.GetCurves();
    EXPECT_EQ(list.GetSelectedIndex(), -1);
    EXPECT_EQ(list.GetSelectedId(), 0);
    EXPECT_EQ(list.IndexOfId(12345), -1);
    EXPECT_EQ(list.FindNearestCurve(0, 0), -1);

    for (int i = 0; i < 4; ++i)
        md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{0, 1}, {1, 1}}, 0));
    // SelectCurve returns the index that was selected before the call, so the first call gives -1.
    EXPECT_EQ(list.SelectCurve(1), -1);
    EXPECT_EQ(list.GetSelectedId(), list[1].GetId());
    EXPECT_EQ(list.IndexOfId(list[2].GetId()), 2);
    // Index 1 is selected already, and -1 and 4 lie outside 0 to 3.
    for (int ignored : {1, -1, 4})
        EXPECT_EQ(list.SelectCurve(ignored), 1) << ignored;
    // The earlier mark stays until its page clears it; the lower index wins.
    EXPECT_EQ(list.SelectCurve(3), 1);
    EXPECT_TRUE(list[3].GetHeader().selected);
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    CMasListItemInfo h = list[1].GetHeader();
    h.selected = false;
    list[1].SetHeader(h);
    EXPECT_EQ(list.GetSelectedIndex(), 3);
}

TEST(CurveList, FindNearestCurve)
{
    CMassenverteilung md;
    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{0, 100}, {100, 100}}, 0, "high"));
    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{0, 98}, {100, 98}}, 0, "low"));
    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{0, 99}}, 0, "one point"));
    CMasListItem hidden = MakeCurve(&md, MCT_PLAIN, {{0, 99}, {100, 99}}, 0, "hidden");
    CMasListItemInfo h = hidden.GetHeader();
    h.showcurve = 0;
    hidden.SetHeader(h);
    md.AppendCurve(hidden);
    CMasListArray& list = md.GetCurves();

    struct Case {
        const char* what;
        double x, y;
        int expected;
    };
    // At y 98.4 the lower curve is 0.4 away and the upper 1.6. At y 99 both are 1 away, and the
    // earlier index wins.
    const Case cases[] = {
        {"nearer to the lower curve", 50, 98.4, 1},
        {"nearer to the upper curve", 50, 99.7, 0},
        {"exactly on the later curve wins at once", 50, 98, 1},
        {"beyond the end: no perpendicular foot", 102, 100, -1},
        {"outside every margin", 50, 200, -1},
        {"hidden curves are not found", 50, 99, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.FindNearestCurve(c.x, c.y), c.expected) << c.what;
}
