// The side view of a rolled product and the dimensions of a side view and of
// a sketched outline. The products are round: a section's half-height is
// sqrt(area / pi), so every number can be worked out by hand.

#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/SCSData.h"
#include "Lumo_Techno/passdesign/SPositionParams.h"
#include "drawing/dimension/CBemGde.h"
#include "drawing/dimension/CBemHorz.h"
#include "drawing/dimension/CBemRadius.h"
#include "drawing/dimension/CBemRising.h"
#include "drawing/dimension/CBemText.h"
#include "drawing/dimension/CBemVert.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/CPassTemplateBuilder.h"
#include "drawing/templates/CSchablone.h"
#include "drawing/templates/TemplateRoles.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CRoundedPolygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

double SideHalfHeight(double area)
{
    return std::sqrt(area / std::numbers::pi);
}

// A round product of one position per area; lengths[i] is the length of
// position i + 1, so the stations are their running sums from 0.
CWalzprodukt* AddRoundProduct(CKaliberplan& plan, const std::vector<double>& areas,
                              const std::vector<double>& lengths, double fillet)
{
    auto* product = new CWalzprodukt();
    for (size_t i = 0; i < areas.size(); ++i) {
        SPositionParams params;
        params.positionLength = i == 0 ? lengths.front() : lengths[i - 1];
        params.filletUser = fillet;
        SCSData data;
        data.Reset();
        data.type = CS_CIRCLE;
        data.productArea = areas[i];
        data.widthToHeight = 1.0;
        product->AddPosition(new CWalzposition(params, data));
    }
    plan.SetProduct(1, product);
    plan.LinkOwners();
    CWalzprodukt* stored = plan.GetProduct(1);
    stored->UpdatePositionStations();
    stored->PrepareGeometry();
    return stored;
}

template <class T>
std::vector<const T*> OfKind(const CSchablone& t)
{
    std::vector<const T*> out;
    for (const auto& a : t.annotations)
        if (const auto* d = dynamic_cast<const T*>(a.get()))
            out.push_back(d);
    return out;
}

std::vector<double> Values(const std::vector<const CBemRising*>& dims)
{
    std::vector<double> v;
    for (const CBem* d : dims)
        v.push_back(d->value);
    return v;
}

class ProductSideView : public ::testing::Test {
protected:
    void SetUp() override { plan.BuildDefaultPlan(); }
    CKaliberplan plan;
    TemplateLayout layout;
};

} // namespace

TEST_F(ProductSideView, RoundProductByHand)
{
    const std::vector<double> areas{2000, 2000, 1200, 800, 800, 1500};
    CWalzprodukt& product = *AddRoundProduct(plan, areas, std::vector<double>(5, 20.0), 5.0);
    CSchablone t(product, layout);
    EXPECT_EQ(t.kind, TEMPLATE_PRODUCT_SIDE_VIEW);
    EXPECT_EQ(t.product, &product);
    EXPECT_EQ(t.position, nullptr);
    EXPECT_EQ(t.name, product.GetCaption(0));
    ASSERT_NE(t.geometry, nullptr);

    // Stations at 0, 20, .. 100, each line symmetric about the axis; the
    // profiles and the centre line (overhang max(0.02 * 100, 5)) last.
    const auto& members = t.geometry->GetMembers();
    ASSERT_GE(members.size(), 9u);
    const size_t first = members.size() - 9;
    for (size_t i = 0; i < first; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(members[i]->GetIdent(), 0) << "transition marks come first";
        EXPECT_EQ(members[i]->GetColor(), 0x00FF9CFAu);
        EXPECT_EQ(const_cast<CGeo*>(members[i])->GetAttachment<CDrawAttachment>()->m_nLineType, 1);
        // Lower profile, axis, upper profile across the product, beside a
        // station (within the fillet): the transition planes turned into the view.
        const auto* mark = dynamic_cast<const CComposite*>(members[i]);
        ASSERT_TRUE(mark);
        const CVertex lowerEnd = mark->GetStartPoint(), w = mark->PointAt(1.0), upperEnd = mark->GetEndPoint();
        EXPECT_NEAR(w.y, 0.0, 1e-9);
        EXPECT_NEAR(lowerEnd.y, -upperEnd.y, 1e-9);
        EXPECT_GE(upperEnd.y, SideHalfHeight(800) - 1e-6);
        EXPECT_LE(upperEnd.y, SideHalfHeight(2000) + 1e-6);
        const double station = 20.0 * std::round(w.x / 20.0);
        EXPECT_GT(station, 0.0);
        EXPECT_LT(station, 100.0);
        EXPECT_LT(std::fabs(w.x - station), 5.0);
        EXPECT_NEAR(upperEnd.x, w.x, 1e-6) << "a round product's transitions stand square to the axis";
    }
    EXPECT_GT(first, 0u) << "the inner positions of a rounded profile have transitions";
    for (int i = 0; i < 6; ++i) {
        const CGeo& line = *members[first + static_cast<size_t>(i)];
        EXPECT_EQ(line.GetIdent(), ROLE_STATION);
        EXPECT_EQ(line.GetIdentIndex(), i);
        EXPECT_NEAR(line.GetStartPoint().x, 20.0 * i, 1e-9);
        EXPECT_NEAR(line.GetStartPoint().y, -line.GetEndPoint().y, 1e-9);
        EXPECT_GT(line.GetEndPoint().y, 0.0);
    }
    const auto* upper = dynamic_cast<const CComposite*>(members[first + 6]);
    const auto* lower = dynamic_cast<const CComposite*>(members[first + 7]);
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->GetIdent(), ROLE_UPPER_PROFILE);
    EXPECT_EQ(upper->GetColor(), 0x01000018u);
    EXPECT_NEAR(upper->GetStartPoint().y, SideHalfHeight(2000), 1e-6);
    EXPECT_NEAR(lower->GetEndPoint().y, -SideHalfHeight(1500), 1e-6) << "the mirror of the upper profile";
    const CGeo& centre = *members[first + 8];
    EXPECT_NEAR(centre.GetStartPoint().x, -5.0, 1e-9);
    EXPECT_NEAR(centre.GetEndPoint().x, 105.0, 1e-9);
    EXPECT_EQ(centre.GetColor(), 0x00FF0000u);

    t.AddProductDimensions(product, layout);
    // y0 = -m - max(0.04 m, 10) with m the largest half-height.
    const double m = SideHalfHeight(2000);
    const double y0 = -m - 10.0;
    const auto texts = OfKind<CBemText>(t);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0]->position.x, -5.0, 1e-9);
    EXPECT_NEAR(texts[0]->position.y, y0, 1e-9);
    EXPECT_EQ(texts[0]->texts[0], t.name);
    // The long caption would lie on the first running distances: it hangs below them.
    EXPECT_LT(texts[0]->style.textOffset, -3.6);

    const auto lengths = OfKind<CBemHorz>(t);
    ASSERT_EQ(lengths.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(lengths[i]->value, 20.0, 1e-9);
        EXPECT_NEAR(lengths[i]->p1.y, -SideHalfHeight(areas[i]), 1e-6);
        EXPECT_NEAR(lengths[i]->p3.y, y0, 1e-9);
        EXPECT_EQ(lengths[i]->style.flags, static_cast<std::uint32_t>(BEM_TEXT_INSIDE));
    }
    EXPECT_EQ(Values(OfKind<CBemRising>(t)), (std::vector<double>{20, 40, 60, 80, 100}));

    // Equal neighbours 0/1 and 3/4 share a diameter midway; 2 and 5 get their own height.
    const auto heights = OfKind<CBemVert>(t);
    ASSERT_EQ(heights.size(), 4u);
    struct Expected {
        double x, value;
        bool diameter;
    };
    const Expected expected[] = {{10, 2 * SideHalfHeight(2000), true},
                                 {70, 2 * SideHalfHeight(800), true},
                                 {40, 2 * SideHalfHeight(1200), false},
                                 {100, 2 * SideHalfHeight(1500), false}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(heights[i]->p1.x, expected[i].x, 1e-9);
        EXPECT_NEAR(heights[i]->value, expected[i].value, 1e-6);
        EXPECT_EQ(heights[i]->style.HasFlag(BEM_PREFIX_DIAMETER), expected[i].diameter);
        EXPECT_EQ(heights[i]->style.textAlign, static_cast<std::uint32_t>(BEM_TA_BASELINE));
    }
    EXPECT_EQ(heights[0]->GetDisplayText().rfind("\xC3\x98", 0), 0u);

    // One radius per fillet of the upper profile, each 5.
    const auto radii = OfKind<CBemRadius>(t);
    EXPECT_EQ(radii.size(), 4u);
    for (const CBemRadius* r : radii) {
        EXPECT_NEAR(r->value, 5.0, 1e-6);
        EXPECT_NEAR(Distance(r->p1, r->p2), 5.0, 1e-6) << "the leader ends at the centre";
    }
}

TEST_F(ProductSideView, CloseStationsShowTheRunningDistanceOfTheLowerOne)
{
    // Stations 0, 20 and 21: the last two stand closer than half a text height.
    struct Case {
        std::vector<double> areas;
        std::vector<double> expected;
    };
    for (const Case& c : {Case{{2000, 1000, 1500}, {21}}, Case{{2000, 1500, 1000}, {20}}}) {
        CWalzprodukt& product = *AddRoundProduct(plan, c.areas, {20.0, 1.0}, 0.0);
        CSchablone t(product, layout);
        t.AddProductDimensions(product, layout);
        EXPECT_EQ(Values(OfKind<CBemRising>(t)), c.expected);
    }
}

TEST(SketchedOutline, DimensionsFromTheCorners)
{
    TemplateLayout layout;
    struct Case {
        std::vector<QPoint> corners;
        std::vector<double> heightX; // stations of the height dimensions, in order
        std::vector<double> heights;
    };
    const std::vector<Case> cases{
        // Two pairs of equal corners: two diameters, no single heights.
        {{QPoint(0, 10, 0, 0), QPoint(30, 10, 0, 5), QPoint(50, 6, 0, 5), QPoint(80, 6, 0, 0)}, {15, 65}, {20, 12}},
        // The first corner differs from its neighbour: it has its own height.
        {{QPoint(0, 8, 0, 0), QPoint(30, 10, 0, 5), QPoint(50, 6, 0, 5), QPoint(80, 6, 0, 0)}, {65, 0, 30}, {12, 16, 20}},
    };
    for (const Case& c : cases) {
        CRoundedPolygon polygon;
        polygon.SetCorners(c.corners);
        CSchablone t;
        t.kind = TEMPLATE_PRODUCT_SIDE_VIEW;
        t.name = "PRODUCT";
        t.AddContourDimensions(polygon, layout);

        // y0 = -ymax - max(0.02 (ymax - ymin), 10) = -20 for every case.
        const auto texts = OfKind<CBemText>(t);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NEAR(texts[0]->position.y, -20.0, 1e-9);
        EXPECT_NEAR(texts[0]->position.x, 0.0, 1e-9);
        EXPECT_EQ(Values(OfKind<CBemRising>(t)), (std::vector<double>{30, 50, 80}));
        const auto heights = OfKind<CBemVert>(t);
        ASSERT_EQ(heights.size(), c.heights.size());
        for (size_t i = 0; i < heights.size(); ++i) {
            EXPECT_NEAR(heights[i]->p1.x, c.heightX[i], 1e-9);
            EXPECT_NEAR(heights[i]->value, c.heights[i], 1e-9);
        }
        EXPECT_TRUE(heights[0]->style.HasFlag(BEM_PREFIX_DIAMETER)) << "an outline is round";
        // The two inner corners' fillets.
        const auto radii = OfKind<CBemRadius>(t);
        ASSERT_EQ(radii.size(), 2u);
        for (const CBemRadius* r : radii)
            EXPECT_NEAR(r->value, 5.0, 1e-9);
    }
}

TEST_F(ProductSideView, ThePlansCacheBuildsTheDimensionedSideView)
{
    InstallPassTemplateBuilder();
    CWalzprodukt& product = *AddRoundProduct(plan, {2000, 1200, 800}, {20.0, 20.0}, 0.0);
    auto* warm = dynamic_cast<CSchablone*>(product.GetProductTemplate(layout, false));
    ASSERT_NE(warm, nullptr);
    EXPECT_EQ(warm->kind, TEMPLATE_PRODUCT_SIDE_VIEW);
    EXPECT_FALSE(warm->cold);
    ASSERT_FALSE(warm->annotations.empty());
    EXPECT_EQ(OfKind<CBemHorz>(*warm).size(), 2u);
    auto* cold = dynamic_cast<CSchablone*>(product.GetProductTemplate(layout, true));
    ASSERT_NE(cold, nullptr);
    EXPECT_TRUE(cold->cold);
    const double factor = cold->GetBoundingBox(false).Width() / warm->GetBoundingBox(false).Width();
    EXPECT_LT(factor, 1.0);
    EXPECT_NEAR(OfKind<CBemHorz>(*cold)[0]->value, 20.0 * factor, 1e-9);
    SetPassTemplateBuilder(nullptr);
}

namespace {

// The page boxes of the annotations' texts (the caption's too), each with
// the index of its annotation, the texts as tall as they print at the scale.
std::vector<std::pair<BoundingBox2D, size_t>> TextBoxes(const CSchablone& t, double scale)
{
    std::vector<std::pair<BoundingBox2D, size_t>> boxes;
    for (size_t i = 0; i < t.annotations.size(); ++i)
        for (const auto& item : t.annotations[i]->items) {
            if (item->style.itemType != BEM_ITEM_TEXT)
                continue;
            BoundingBox2D box = item->GetRotatedTextBox(scale);
            if (box.IsEmpty())
                continue;
            box.xmin += item->p1.x;
            box.xmax += item->p1.x;
            box.ymin += item->p1.y;
            box.ymax += item->p1.y;
            boxes.emplace_back(box, i);
        }
    return boxes;
}

// Pairs of annotations whose texts share more than an edge.
std::vector<std::pair<size_t, size_t>> OverlappingTexts(const CSchablone& t, double scale)
{
    const auto boxes = TextBoxes(t, scale);
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const BoundingBox2D& a = boxes[i].first;
            const BoundingBox2D& b = boxes[j].first;
            if (boxes[i].second != boxes[j].second && a.xmin < b.xmax - 1e-6 && b.xmin < a.xmax - 1e-6 &&
                a.ymin < b.ymax - 1e-6 && b.ymin < a.ymax - 1e-6)
                pairs.emplace_back(boxes[i].second, boxes[j].second);
        }
    return pairs;
}

} // namespace

TEST_F(ProductSideView, AProductOfTwoHundredStationsDimensionsFewerOfThemWithNoTextOnAnother)
{
    // A 590 mm forging of 205 passes of 2.9 mm with a wavy section and one
    // sharp step at station 101.
    const size_t n = 205;
    std::vector<double> areas;
    for (size_t i = 0; i < n; ++i)
        areas.push_back((i > 100 ? 900.0 : 0.0) + 2000.0 + 300.0 * std::sin(0.15 * double(i)));
    const double pass = 590.0 / double(n - 1);
    CWalzprodukt& product = *AddRoundProduct(plan, areas, std::vector<double>(n - 1, pass), 1.0);
    for (double scale : {1.0, 0.5}) {
        SCOPED_TRACE(scale);
        layout.values[TLV_SCALE_PRODUCT_SIDE_VIEW] = scale;
        CSchablone t(product, layout);
        t.AddProductDimensions(product, layout);
        EXPECT_TRUE(OverlappingTexts(t, scale).empty());
        ASSERT_EQ(OfKind<CBemText>(t).size(), 1u) << "the caption stays";

        // The kept stations run from the first to the last, their pass lengths a chain over the whole length.
        const auto lengths = OfKind<CBemHorz>(t);
        EXPECT_GT(lengths.size(), 10u);
        EXPECT_LT(lengths.size(), n / 2);
        double sum = 0.0;
        for (const CBemHorz* d : lengths)
            sum += d->value;
        EXPECT_NEAR(sum, 590.0, 1e-6);
        const auto running = Values(OfKind<CBemRising>(t));
        ASSERT_FALSE(running.empty());
        EXPECT_NEAR(running.back(), 590.0, 1e-6);
        // The step keeps a station of its own (the two beside it stand closer than a text height).
        bool before = false, after = false;
        for (const CBemVert* h : OfKind<CBemVert>(t)) {
            before = before || std::fabs(h->p1.x - 100 * pass) < 1e-6;
            after = after || std::fabs(h->p1.x - 101 * pass) < 1e-6;
        }
        EXPECT_TRUE(before || after);
    }

    // The sheet draws the view at a third of its size (the texts keep their
    // printed height) and dimensions it anew: fewer stations, the same values.
    layout.values[TLV_SCALE_PRODUCT_SIDE_VIEW] = 1.0;
    CSchablone t(product, layout);
    t.AddProductDimensions(product, layout);
    const size_t full = OfKind<CBemHorz>(t).size();
    t.Scale(1.0 / 3.0, false);
    ASSERT_FALSE(OverlappingTexts(t, 1.0).empty()) << "shrunk, the texts crowd";
    t.FitSideViewDimensions(layout, 1.0);
    EXPECT_TRUE(OverlappingTexts(t, 1.0).empty());
    EXPECT_LT(OfKind<CBemHorz>(t).size(), full);
    EXPECT_NEAR(Values(OfKind<CBemRising>(t)).back(), 590.0, 1e-6);
    EXPECT_NEAR(OfKind<CBemRising>(t).back()->p2.x, 590.0 / 3.0, 1e-6);
}
