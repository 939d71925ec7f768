// Cross sections build quarter contours that enclose the asked area.

#include "Lumo_Techno/passdesign/CQuerschnitt.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/passdesign/CKreis.h"
#include "Lumo_Techno/passdesign/CQuadrat.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/ISectionHost.h"
#include "Lumo_Techno/passdesign/QuerschnittFactory.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCseg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Builds cross sections from a type, an area and a width-to-height ratio and checks the quarter
// contours, the derived dimensions, the spline forms, copies and stored records. Section returns a
// configured object without a contour; UpdateProductContour then finds a size that gives the asked
// area, fills piece 0 (lower) and piece 1 (upper) and sets productContourValid. A piece covers one
// quarter, so areas are compared with four times its integral. That flag also decides whether a
// further update does any work, so a test that changes the record after a build clears it first.
struct SectionCase {
    uint32_t type;
    double area, ratio;
    bool grooveDepthOption = false;
    double draftAngle = 0.0;
};

std::string Describe(const SectionCase& c)
{
    return "type 0x" + std::to_string(c.type) + " area " + std::to_string(c.area) + " ratio " +
           std::to_string(c.ratio);
}

std::unique_ptr<CQuerschnitt> Section(const SectionCase& c)
{
    std::unique_ptr<CQuerschnitt> q(CreateQuerschnittByType(c.type));
    // The factory strips the higher bits of the type (0x21 comes back as 1), so the full value is
    // stored again here; otherwise the variants in the tables would be built as plain shapes.
    q->data.type = c.type;
    q->data.productArea = c.area;
    q->data.widthToHeight = c.ratio;
    if (c.grooveDepthOption) {
        q->data.optionGrooveDepth = true;
        q->data.grooveDepth = 2.0;
    }
    if (c.draftAngle > 0.0) {
        q->data.optionDraftAngle = true;
        q->data.productDraftAngle = c.draftAngle;
    }
    return q;
}

// From the top on +Y to +X; every arc runs clockwise except the concave
// fillet that joins a leading groove to the shape.
void ExpectQuarterConventions(const CComposite& piece, bool leadingGroove, const std::string& what)
{
    // Neighbouring quarters meet on the axes, so the ends must lie on them: the start at x = 0
    // with positive y, the end at y = 0 with positive x.
    const CVertex s = piece.GetStartPoint(), e = piece.GetEndPoint();
    EXPECT_NEAR(s.x, 0.0, 1e-9) << what;
    EXPECT_GT(s.y, 0.0) << what;
    EXPECT_NEAR(e.y, 0.0, 1e-9) << what;
    EXPECT_GT(e.x, 0.0) << what;
    int concave = 0;
    for (const CGeo* m : piece.GetMembers()) {
        // The sign of the radius carries the direction: clockwise arcs have a negative one, so a
        // positive radius marks the concave fillet.
        if (m && m->IsCircle() && static_cast<const CCircle*>(m)->radius > 0.0)
            ++concave;
    }
    EXPECT_LE(concave, leadingGroove ? 1 : 0) << what;
}

} // namespace

TEST(CrossSection, ContourEnclosesTheAreaForEveryShape)
{
    const double deg = std::numbers::pi / 180.0;
    // Rows with 0x40 in the type switch on the groove depth, which Section sets to 2. Rows with
    // 0x20 give a draft angle of 3 to 5 degrees, converted to radians. The ratios run from 0.9 to
    // 2.5, so sections higher than wide are covered too.
    const SectionCase cases[] = {
        {0x01, 1500, 1.001},
        {0x08, 1500, 2.0},  {0x08, 900, 1.4},  {0x08, 1200, 0.9},
        {0x03, 1500, 1.5},  {0x03, 1500, 2.5},
        {0x02, 1500, 1.001}, {0x12, 1500, 1.001}, {0x02, 400, 1.001},
        {0x04, 1500, 1.001}, {0x14, 1500, 1.001},
        {0x05, 1500, 1.5},  {0x05, 1500, 2.5},  {0x15, 2500, 1.2},
        {0x06, 1500, 1.001}, {0x06, 1500, 1.8}, {0x16, 1500, 1.001}, {0x16, 5000, 1.8},
        {0x41, 1500, 1.001, true}, {0x48, 1500, 2.0, true}, {0x45, 1500, 1.5, true},
        {0x21, 1500, 1.001, false, 5 * deg}, {0x28, 1500, 2.0, false, 3 * deg}, {0x25, 1500, 1.5, false, 4 * deg},
    };
    for (const SectionCase& c : cases) {
        const auto q = Section(c);
        const std::string what = Describe(c);
        q->UpdateProductContour();
        ASSERT_TRUE(q->data.productContourValid) << what;
        const CComposite* lower = q->GetPiece(0);
        const CComposite* upper = q->GetPiece(1);
        ASSERT_TRUE(lower && upper) << what;
        // An area of 1500 means 375 for the quarter; the tolerance applies to the full area.
        EXPECT_NEAR(4.0 * lower->AreaIntegral(), c.area, 0.001) << what;
        EXPECT_NEAR(upper->AreaIntegral(), lower->AreaIntegral(), 1e-12) << what;
        ExpectQuarterConventions(*lower, c.grooveDepthOption, what);
        // Lower and upper half are alike in these cases, so the smallest and the largest half
        // height both equal the bottom one.
        EXPECT_EQ(q->data.halfHeightMin, q->data.halfHeightBottom) << what;
        EXPECT_EQ(q->data.halfHeightMax, q->data.halfHeightBottom) << what;
        EXPECT_NEAR(q->data.halfWidth, lower->GetEndPoint().x, 1e-12) << what;
        // Asked again, nothing is rebuilt.
        EXPECT_FALSE(q->UpdateProductContour()) << what;
    }
}

TEST(CrossSection, RhombRecordShowsTheCornerRadiiInForce)
{
    for (const SectionCase& c : {SectionCase{0x06, 1500, 1.8}, SectionCase{0x16, 5000, 1.8}}) {
        const auto q = Section(c);
        const std::string what = Describe(c);
        q->UpdateProductContour();
        ASSERT_TRUE(q->data.productContourValid) << what;
        const SCSData& d = q->data;
        // No radius option is on, so the build has to write the radii it used into the record.
        // They depend on the size it found and are therefore computed from d.sizeParameter after
        // the build.
        EXPECT_DOUBLE_EQ(d.radiusTop, d.RhombTopRadius(d.sizeParameter, kDefaultEffective, d.widthToHeight)) << what;
        EXPECT_DOUBLE_EQ(d.radiusSide, d.RhombSideRadius(d.sizeParameter, kDefaultEffective, d.widthToHeight)) << what;
        const CComposite* lower = q->GetPiece(0);
        // The casts below need arcs at index 0 (top corner) and index 2 (side corner), hence the
        // check for exactly three members.
        ASSERT_TRUE(lower && lower->GetSize() == 3) << what;
        EXPECT_NEAR(std::fabs(static_cast<const CCircle*>(lower->GetAt(0))->radius), d.radiusTop, 1e-9) << what;
        EXPECT_NEAR(std::fabs(static_cast<const CCircle*>(lower->GetAt(2))->radius), d.radiusSide, 1e-9) << what;

        // Switching the options on keeps the contour as it is.
        const double halfWidth = d.halfWidth, halfHeight = d.contourHalfHeight;
        // With the options on, the radii written by the first build count as given values and must
        // lead to the same contour. Without clearing the valid flag the update would keep the old
        // pieces. d refers to the live record, so the earlier dimensions had to be copied before
        // this point.
        q->data.optionRadiusTop = q->data.optionRadiusSide = true;
        q->data.productContourValid = false;
        q->UpdateProductContour();
        ASSERT_TRUE(q->data.productContourValid) << what;
        EXPECT_NEAR(q->data.halfWidth, halfWidth, 1e-4) << what;
        EXPECT_NEAR(q->data.contourHalfHeight, halfHeight, 1e-4) << what;
    }
}

TEST(CrossSection, CircleConvergesAtOnce)
{
    CKreis circle;
    circle.data.productArea = 100 * std::numbers::pi;
    circle.UpdateProductContour();
    EXPECT_TRUE(circle.data.productContourValid);
    // For a plain circle the size parameter is the area itself, so the first try already fits and
    // the two are exactly equal. An area of 100 pi gives the radius 10.
    EXPECT_EQ(circle.data.sizeParameter, circle.data.productArea);
    EXPECT_NEAR(circle.data.contourHalfHeight, 10.0, 1e-12);
}

TEST(CrossSection, FeaturesThatAddAreaShrinkTheSize)
{
    const auto q = Section({0x48, 1500, 2.0, true});
    q->UpdateProductContour();
    ASSERT_TRUE(q->data.productContourValid);
    // The groove takes part of the 1500, so the size can no longer equal the area as it does for
    // the plain circle. The depth of 2 lies on top of the contour's half height.
    EXPECT_NE(q->data.sizeParameter, q->data.productArea);
    EXPECT_NEAR(q->data.halfHeightWithFlash, q->data.contourHalfHeight + 2.0, 1e-12);
}

TEST(CrossSection, ImpossibleShapeLeavesNoValidContour)
{
    // At a ratio of 1.5 even a full rectangle of area 1500 is about 31.6 high, so the half height
    // is at least 15.8 and an arc of radius 5 cannot span the lens.
    const auto lens = Section({0x03, 1500, 1.5});
    lens->data.optionRadiusTop = true;
    lens->data.radiusTop = 5.0; // below the half height
    // The return value tells that a build was attempted, not that it succeeded; success shows only
    // in productContourValid.
    EXPECT_TRUE(lens->UpdateProductContour());
    EXPECT_FALSE(lens->data.productContourValid);
    EXPECT_EQ(lens->GetPiece(0), nullptr);
}

TEST(CrossSection, NarrowOvalsAndLensesBecomeOneArc)
{
    // A section no wider than high is a circle of the shape's top radius;
    // just below a ratio of 1 it must not vanish while 1 itself builds.
    for (uint32_t type : {0x08u, 0x03u})
        for (double ratio : {1.0, 0.999, 0.9, 0.6}) {
            const auto q = Section({type, 1500, ratio});
            const std::string what = Describe({type, 1500, ratio});
            q->UpdateProductContour();
            ASSERT_TRUE(q->data.productContourValid) << what;
            const CComposite& lower = *q->GetPiece(0);
            // One quarter arc replaces the usual members, and the asked ratio is given up for it:
            // even at 0.6 width and height are equal. An area of 1500 makes the radius about
            // 21.85.
            ASSERT_EQ(lower.GetSize(), 1) << what;
            ASSERT_TRUE(lower.GetAt(0)->IsCircle()) << what;
            const double r = static_cast<const CCircle*>(lower.GetAt(0))->radius;
            // The arc runs clockwise, so its radius is negative and is negated for the comparison.
            EXPECT_NEAR(-r, q->data.contourHalfHeight, 1e-9) << what;
            EXPECT_NEAR(q->data.halfWidth, q->data.contourHalfHeight, 1e-9) << what;
            if (type == 0x03u) {
                EXPECT_NEAR(q->data.radiusTop, q->data.contourHalfHeight, 1e-9) << what;
            }
            EXPECT_NEAR(4.0 * lower.AreaIntegral(), 1500.0, 0.001) << what;
        }
}

TEST(CrossSection, RadiiTheShapeDoesNotUseAreCleared)
{
    const auto flat = Section({0x04, 1500, 1.001});
    // Values are put into radii that the shape has no use for. The build must reset them to
    // exactly 0, so that the record shows only radii in force.
    flat->data.radiusTop = 7.0;
    flat->data.radiusSide = 9.0;
    flat->UpdateProductContour();
    ASSERT_TRUE(flat->data.productContourValid);
    EXPECT_EQ(flat->data.radiusTop, 0.0);
    EXPECT_EQ(flat->data.radiusSide, 0.0);

    const auto rhomb = Section({0x06, 1500, 1.5});
    rhomb->data.radiusDiagonal = 7.0;
    rhomb->UpdateProductContour();
    ASSERT_TRUE(rhomb->data.productContourValid);
    EXPECT_EQ(rhomb->data.radiusDiagonal, 0.0);
}

TEST(CrossSection, RecordsWithoutAnAreaBuildNothing)
{
    // A plain test for area <= 0 would let NaN and infinity through, so both are tried next to
    // zero and a negative area. In each case the update returns true yet leaves no piece behind.
    for (double area : {0.0, -5.0, std::nan(""), double(INFINITY)}) {
        const auto q = Section({0x08, area, 2.0});
        EXPECT_TRUE(q->UpdateProductContour());
        EXPECT_FALSE(q->data.productContourValid) << area;
        EXPECT_EQ(q->GetPiece(0), nullptr) << area;
    }
    const auto q = Section({0x06, 1500, 1.5});
    // A NaN radius must prevent a valid contour even though this test does not switch the radius
    // option on.
    q->data.radiusTop = std::nan("");
    q->UpdateProductContour();
    EXPECT_FALSE(q->data.productContourValid);
}

TEST(CrossSection, FactoryAndClone)
{
    // Unknown types give null, so the result has to be checked before use when the type comes from
    // data.
    EXPECT_EQ(CreateQuerschnittByType(7), nullptr);
    EXPECT_EQ(CreateQuerschnittByType(0), nullptr);
    std::unique_ptr<CQuerschnitt> circle(CreateQuerschnittByType(0x21));
    ASSERT_TRUE(circle && circle->IsKindOf(KS_RUNTIME_CLASS(CKreis)));
    EXPECT_EQ(circle->data.type, 1u);
    struct Default {
        uint32_t type;
        double ratio;
    };
    // The starting ratio depends on the shape: 1.5 for types 3 and 5, 2.0 for 8, and 1.001 for 2
    // and 6.
    for (Default d : {Default{3, 1.5}, {5, 1.5}, {8, 2.0}, {2, 1.001}, {6, 1.001}}) {
        std::unique_ptr<CQuerschnitt> q(CreateQuerschnittByType(d.type));
        EXPECT_EQ(q->data.widthToHeight, d.ratio) << d.type;
        EXPECT_EQ(q->data.flashRadiusLeft, 1.0);
    }

    const auto square = Section({0x12, 1500, 1.001});
    square->UpdateProductContour();
    std::unique_ptr<CQuerschnitt> copy(square->Clone());
    ASSERT_TRUE(copy && copy->IsKindOf(KS_RUNTIME_CLASS(CQuadrat)));
    EXPECT_EQ(copy->data, square->data);
    ASSERT_NE(copy->GetPiece(0), nullptr);
    // The copy owns pieces of its own: different pointers, same area. The valid flag is copied
    // along with them, so the copy has nothing to rebuild.
    EXPECT_NE(copy->GetPiece(0), square->GetPiece(0));
    EXPECT_EQ(copy->GetPiece(0)->AreaIntegral(), square->GetPiece(0)->AreaIntegral());
    EXPECT_FALSE(copy->UpdateProductContour());

    SCSData record = square->data;
    // Only the record is taken over here, not the pieces, so the valid flag must be cleared
    // although it is set in the source; the contour has to be built first.
    std::unique_ptr<CQuerschnitt> fromData(CreateQuerschnittFromData(record));
    EXPECT_FALSE(fromData->data.productContourValid);
}

TEST(CrossSection, SplineFormsAreMadeOnceAndDroppedWithTheirPiece)
{
    const auto q = Section({0x08, 1500, 2.0});
    EXPECT_EQ(q->GetContourCurve(CF_PRODUCT), nullptr); // a product part needs its half
    // No update was called before, so the request has to build the product piece itself. Asked
    // again it returns the same pointer: the section keeps the curve and the caller must not
    // delete it.
    const CCseg* lower = q->GetContourCurve(CF_PRODUCT | CF_LOWER);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(q->GetContourCurve(CF_PRODUCT | CF_LOWER), lower);
    const CVertex s = lower->GetStartPoint(), e = lower->GetEndPoint();
    EXPECT_NEAR(s.y, q->GetPiece(0)->GetStartPoint().y, 1e-9);
    EXPECT_NEAR(e.x, q->GetPiece(0)->GetEndPoint().x, 1e-9);
    EXPECT_NE(q->GetContourCurve(CF_GROOVE | CF_UPPER | CF_RIGHT), nullptr);
    SCSData record = q->data;
    q->AssignData(record);
    // Discarding the piece also drops its spline form, so lower must not be used from here on. The
    // next request builds both anew.
    q->DiscardProductContour();
    EXPECT_EQ(q->GetPiece(0), nullptr);
    EXPECT_NE(q->GetContourCurve(CF_PRODUCT | CF_LOWER), nullptr);
}

TEST(CrossSection, FlashRadius)
{
    CKreis q;
    EXPECT_EQ(q.GetFlashRadius(0x40), 5.0);
    q.data.optionFlashRadius = true;
    q.data.flashRadiusLeft = 0.05;
    q.data.flashRadiusRight = 7.0;
    // Bit 0x40 asks for the left radius and 0x80 for the right one. The left 0.05 is raised to the
    // minimum of 0.1, which is also the result for both sides together. With no side bit, or with
    // the option off, the answer is 5.0.
    EXPECT_EQ(q.GetFlashRadius(0x40), 0.1);
    EXPECT_EQ(q.GetFlashRadius(0x80), 7.0);
    EXPECT_EQ(q.GetFlashRadius(0xC0), 0.1);
    EXPECT_EQ(q.GetFlashRadius(0), 5.0);
}

TEST(CrossSection, LeadingGrooveOfACircleLimitsItsDepth)
{
    // For a radius of 20 the depth is limited to about 8.283, so a stored 9 is cut back while 5
    // stays.
    for (auto [stored, kept] : {std::pair{9.0, (std::sqrt(2.0) - 1) * 20 - 0.001}, {5.0, 5.0}}) {
        CKreis q;
        q.data.type = 0x41;
        q.data.optionGrooveDepth = true;
        q.data.grooveDepth = stored;
        q.data.contourHalfHeight = 20;
        q.data.halfWidth = 20;
        q.data.productArea = 400 * std::numbers::pi;
        q.data.optionRadiusTop = true;
        q.data.radiusTop = 20;
        const double g = q.GetLeadingGrooveRadius();
        EXPECT_NEAR(q.data.grooveDepth, kept, 1e-12);
        // The limit keeps S just below the root of 800 (twice 20 squared), so the inner root stays
        // real. Stored 5: S = 25, the second term is about 19.1 and the result is 5. Stored 9: the
        // second term is about 14.26, so the radius is 9, taken from the depth before it was cut.
        const double S = kept + 20;
        EXPECT_NEAR(g, std::min(std::max(1.0, stored), (S + std::sqrt(800 - S * S)) / 2), 1e-12);
    }
    CKreis plain;
    EXPECT_EQ(plain.GetLeadingGrooveRadius(), -1.0);
}

TEST(CrossSection, NodeRoundTrip)
{
    CQuadrat q;
    q.data.type = 0x182;
    q.data.productArea = 1234.5;
    q.data.reduction = 0.2;
    q.data.widthToHeight = 1.3;
    q.data.optionRadiusSide = true;
    q.data.radiusSide = 3.5;
    q.data.asymmetryTop = 2;
    q.data.asymmetryH1Top = 4.5;
    q.data.asymmetryR3Top = 1.5;
    q.data.asymmetryBot = 0;
    q.data.asymmetryH1Bot = 9.0; // not stored while the lower half is plain
    q.data.draftAngleLeft = 0.1;
    CArchiveNode position;
    q.WriteText(position);
    const CArchiveNode* node = position.GetChild("crosssection");
    ASSERT_NE(node, nullptr);
    // The key is spelled this way in the stored node and has to stay so, or existing records would
    // lose their reduction.
    EXPECT_NE(node->GetValue("reducton"), nullptr);
    EXPECT_EQ(node->GetValue("asymmetryH1Bot"), nullptr);

    CQuadrat read;
    read.ReadText(position);
    SCSData expected = read.data;
    // Compared exactly: a value such as 0.2 must come back as the same double.
    for (auto field : {&SCSData::productArea, &SCSData::reduction, &SCSData::widthToHeight, &SCSData::radiusSide,
                       &SCSData::asymmetryH1Top, &SCSData::asymmetryR3Top, &SCSData::draftAngleLeft})
        EXPECT_EQ(read.data.*field, q.data.*field);
    EXPECT_EQ(read.data.type, 0x182u);
    EXPECT_EQ(read.data.asymmetryTop, 2);
    EXPECT_TRUE(read.data.optionRadiusSide);
    EXPECT_EQ(read.data.asymmetryH1Bot, 0.0);

    // A node without values is legal: the area reads as 0 and the type remains that of the class,
    // 1 for CKreis.
    CArchiveNode bare;
    bare.AddChild("crosssection");
    CKreis fromBare;
    fromBare.ReadText(bare);
    EXPECT_EQ(fromBare.data.productArea, 0.0);
    EXPECT_EQ(fromBare.data.type, 1u);
    (void)expected;
}
