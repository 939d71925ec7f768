// Groove parts: the product half shifted by the corrections, drafted on its
// side and given the land at the parting line.

#include "Lumo_Techno/passdesign/CQuerschnitt.h"

#include "Lumo_Techno/passdesign/CKreis.h"
#include "Lumo_Techno/passdesign/COval.h"
#include "geometry/core/CEdge.h"
#include "geometry/curves/CComposite.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {


// Pieces: 2 lower left with land, 6 lower left without.
constexpr int kWithLand = 2, kWithoutLand = 6;

// Builds the product contour first, because the groove parts are derived from its half, then
// expects pieces 2 and up to exist. A failed ASSERT leaves only this helper; the calling test goes
// on.
void BuildGroove(CQuerschnitt& q)
{
    q.UpdateProductContour();
    ASSERT_TRUE(q.data.productContourValid);
    EXPECT_TRUE(q.UpdateGrooveContour());
    ASSERT_TRUE(q.data.grooveContourValid);
    for (int i = 2; i < CQuerschnitt::kPieceCount; ++i)
        ASSERT_NE(q.GetPiece(i), nullptr) << i;
}

} // namespace

TEST(GrooveContour, UncorrectedGrooveFollowsTheProduct)
{
    COval q;
    q.data.productArea = 1500;
    BuildGroove(q);
    const CComposite& bare = *q.GetPiece(kWithoutLand);
    const CComposite& product = *q.GetPiece(0);
    EXPECT_NEAR(bare.GetEndPoint().x, product.GetEndPoint().x, 1e-9);
    EXPECT_NEAR(bare.GetEndPoint().y, 0.0, 1e-9);
    EXPECT_NEAR(q.data.grooveHalfHeightBottom, product.GetStartPoint().y, 1e-9);
    EXPECT_EQ(q.data.grooveHalfHeightTop, q.data.grooveHalfHeightBottom);
    EXPECT_NEAR(q.data.grooveArea, 4 * bare.AreaIntegral(), 1e-6);
    // Without corrections or drafts, groove and product enclose the same area, so their ratio is
    // 1.
    EXPECT_NEAR(q.data.grooveAreaRatio, 1.0, 1e-6);
    EXPECT_FALSE(q.UpdateGrooveContour());
}

TEST(GrooveContour, WidthCorrection)
{
    struct Case {
        double correction, shift;
        bool topLine;
    };
    // Half the correction goes to each side: 2.0 moves the contour by 1.0. Up to and including 0.1
    // a widening is ignored, while 0.11 counts. Moving outwards opens a gap at the top, closed by
    // a horizontal line as first member; a negative value moves inwards and needs none, as the
    // contour still starts at x = 0.
    for (const Case c : {Case{0.1, 0.0, false}, {0.11, 0.055, true}, {2.0, 1.0, true}, {-1.0, -0.5, false}}) {
        COval q;
        q.data.productArea = 1500;
        q.data.radiusWidthCorrection = c.correction;
        BuildGroove(q);
        const CComposite& bare = *q.GetPiece(kWithoutLand);
        EXPECT_NEAR(bare.GetEndPoint().x, q.GetPiece(0)->GetEndPoint().x + c.shift, 1e-9) << c.correction;
        EXPECT_NEAR(bare.GetStartPoint().x, 0.0, 1e-9) << c.correction;
        const CGeo* first = bare.GetAt(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->IsEdge() && first->GetStartPoint().y == first->GetEndPoint().y, c.topLine) << c.correction;
    }
}

TEST(GrooveContour, HeightCorrection)
{
    // Half of 2e-6 would be 1e-6, well above the tolerance of 1e-9, so this case proves that tiny
    // corrections are dropped.
    for (auto [correction, rise] : {std::pair{2e-6, 0.0}, {1.0, 0.5}, {-1.0, -0.5}}) {
        CKreis q;
        q.data.productArea = 400 * kPi;
        q.data.radiusHeightCorrection = correction;
        BuildGroove(q);
        EXPECT_NEAR(q.data.grooveHalfHeightBottom, 20 + rise, 1e-9) << correction;
        EXPECT_NEAR(q.GetPiece(kWithoutLand)->GetEndPoint().y, 0.0, 1e-9) << correction;
    }
}

TEST(GrooveContour, LandHeightAndEnd)
{
    // A small groove gets a lower land: 0.98 at radius 2, but 1.5 at both 4 and 20.
    for (auto [radius, landHeight] : {std::pair{2.0, 0.98}, {4.0, 1.5}, {20.0, 1.5}}) {
        CKreis q;
        q.data.productArea = kPi * radius * radius;
        BuildGroove(q);
        const CComposite& withLand = *q.GetPiece(kWithLand);
        const CGeo* land = withLand.GetAt(withLand.GetSize() - 1);
        ASSERT_TRUE(land && land->IsEdge()) << radius;
        EXPECT_NEAR(land->GetStartPoint().y, landHeight, 1e-9) << radius;
        EXPECT_NEAR(land->GetEndPoint().y, landHeight, 1e-9) << radius;
        // Without tool dimensions of the plan's own the land is 0.5 long.
        EXPECT_NEAR(land->GetEndPoint().x - land->GetStartPoint().x, 0.5, 1e-9) << radius;
        // The parts without land come last: their width at the parting line stands.
        EXPECT_NEAR(q.data.grooveHalfWidthBottomLeft, radius, 1e-9) << radius;
        // A part with land stores where the contour meets the land's height.
        ASSERT_TRUE(q.BuildGroovePart(CF_GROOVE | CF_LOWER | CF_LEFT));
        // The circle at the land's height: for radius 4 the root of 16 - 2.25, about 3.708.
        // Building the part with land alone leaves this value in the record instead of the full
        // radius.
        const double x = std::sqrt(radius * radius - landHeight * landHeight);
        EXPECT_NEAR(q.data.grooveHalfWidthBottomLeft, x, 1e-6) << radius;
    }
}

TEST(GrooveContour, LargerSideGivesTheGrooveArea)
{
    COval q;
    q.data.productArea = 1500;
    q.data.draftAngleRight = 5 * kPi / 180;
    BuildGroove(q);
    // Only the right side is drafted, which makes its quarter larger. The groove area is four
    // times that larger quarter, not the sum of the actual sides.
    const double left = q.GetPiece(6)->AreaIntegral(), right = q.GetPiece(7)->AreaIntegral();
    EXPECT_GT(right, left);
    EXPECT_NEAR(q.data.grooveArea, 4 * right, 1e-6);
}
