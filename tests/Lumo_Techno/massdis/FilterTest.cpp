/*
 * Checks how a list of curve filters changes points and how it is stored in archive nodes. A
 * filter multiplies y by a factor and then adds an offset, within a closed x range; the list
 * applies its filters one after another to the points left by the previous one. WriteText and
 * ReadText carry the list under the key "filterarray", with defaults standing in for values that
 * are absent.
 */
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/massdis/CFilterArray.h"
#include "geometry/core/CPoint2DArray.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace {

// Applies the filters in the order given to a copy, because Apply changes its argument and the
// caller reuses the same input curve.
std::vector<CPoint2D> Filtered(const CPoint2DArray& in, const std::vector<CFilter>& filters)
{
    CFilterArray list;
    for (const CFilter& f : filters)
        list.Add(f);
    CPoint2DArray points = in;
    list.Apply(points);
    return points.Points();
}

} // namespace

TEST(CurveFilter, AppliesInOrderWithRampsAtTheRangeEnds)
{
    const CPoint2DArray flat{{0, 100}, {30, 100}};
    struct Case {
        const char* what;
        std::vector<CFilter> filters;
        std::vector<CPoint2D> expected;
    };
    // The constructor arguments are factor, offset, range start and range end. A range end inside
    // the curve gets two points 0.001 apart, one with the old and one with the new height, which
    // keeps the step steep: 100 at 11.999, 200 at 12. Offset after factor gives (100 * 2 + 10) * 3
    // = 630.
    const Case cases[] = {
        {"defaults change nothing", {CFilter()}, {{0, 100}, {30, 100}}},
        {"range inside the curve ramps in and out",
         {CFilter(2.0, 0.0, 12.0, 15.0)},
         {{0, 100}, {11.999, 100}, {12, 200}, {15, 200}, {15.001, 100}, {30, 100}}},
        {"closed range: an end on a point filters it", {CFilter(2.0, 0.0, 0.0, 30.0)}, {{0, 200}, {30, 200}}},
        {"two doublings multiply by four", {CFilter(2.0), CFilter(2.0)}, {{0, 400}, {30, 400}}},
        {"offset after factor, then the next filter", {CFilter(2.0, 10.0), CFilter(3.0)}, {{0, 630}, {30, 630}}},
        {"range beside the curve changes nothing", {CFilter(5.0, 0.0, 40.0, 50.0)}, {{0, 100}, {30, 100}}},
    };
    for (const Case& c : cases) {
        const std::vector<CPoint2D> got = Filtered(flat, c.filters);
        // Guards the indexing below; a wrong size ends the whole test, not just this case.
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-9) << c.what << " point " << i;
            EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-9) << c.what << " point " << i;
        }
    }
}

TEST(CurveFilter, NodeArrayRoundTripKeepsUnboundedEnds)
{
    CFilterArray none;
    CArchiveNode curveNode;
    none.WriteText(curveNode);
    EXPECT_EQ(curveNode.GetValue("filterarray"), nullptr) << "no filters, no key";

    CFilterArray filters;
    filters.Add(CFilter(2.0, -3.5, -DBL_MAX, 12.0));
    filters.Add(CFilter(4.0, 0.0, 1.0, DBL_MAX));
    filters.Add(CFilter());
    filters.WriteText(curveNode);

    // Through the text form, which prints the doubles.
    CArchiveNode root;
    root.AddChild("curve") = curveNode;
    CArchiveNode loaded;
    // An unbounded end is stored as the largest double, so the text needs 17 significant digits:
    // with 16 it would round up to a value beyond the double range.
    const std::string text = CArchive2::SaveToString(root, CArchive2::modeText);
    CArchive2("filters").LoadFromMemory(text.data(), text.size(), loaded);

    CFilterArray back;
    back.ReadText(*loaded.GetChild("curve"));
    EXPECT_EQ(back, filters);
    EXPECT_EQ(back[0].minimum, -1.7976931348623157e308);
    EXPECT_EQ(back[1].maximum, 1.7976931348623157e308);
}

TEST(CurveFilter, ReadingTakesNewFilterValuesForMissingKeys)
{
    CArchiveNode element;
    // Only the offset is given, so factor and range must come from a default filter; the second
    // array element is an empty node and must become a default filter as a whole.
    element.AddChild("filter").SetDouble("offset", 7.0);
    CArchiveNode curveNode;
    curveNode.SetValue("filterarray", CArchiveValue::NodeArray({element, CArchiveNode()}));

    CFilterArray read;
    read.ReadText(curveNode);
    ASSERT_EQ(read.GetSize(), 2);
    EXPECT_EQ(read[0], CFilter(1.0, 7.0));
    EXPECT_EQ(read[1], CFilter());

    // A value of another type under the key means no filters.
    CArchiveNode wrongType;
    wrongType.SetInt("filterarray", 3);
    CFilterArray none;
    none.ReadText(wrongType);
    EXPECT_TRUE(none.IsEmpty());
}
