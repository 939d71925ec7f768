// Asymmetric halves: one half's top replaced by a flat, spheric, nose or
// disc form, the values in force clamped and shown back.

#include "Lumo_Techno/passdesign/CQuerschnitt.h"

#include "Lumo_Techno/passdesign/CQuadrat.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Half {
    uint8_t kind;
    double H1, H2, R1, R2, R3;
};

// A square with a modified upper half; its plain lower half gives the
// shape's own half height.
void BuildUpper(CQuadrat& q, const Half& half, uint32_t type = CS_SQUARE | CS_ASYMMETRIC_TOP)
{
    q.data.type = type;
    q.data.productArea = 2500;
    q.data.asymmetryTop = half.kind;
    q.data.asymmetryH1Top = half.H1;
    q.data.asymmetryH2Top = half.H2;
    q.data.asymmetryR1Top = half.R1;
    q.data.asymmetryR2Top = half.R2;
    q.data.asymmetryR3Top = half.R3;
    q.UpdateProductContour();
}

} // namespace

TEST(AsymmetricHalves, EveryKindKeepsTheArea)
{
    const Half halves[] = {
        {1, 20, 0, 3, 0, 0}, {2, 25, 0, 3, 60, 0}, {3, 15, 25, 3, 6, 4}, {4, 0, 0, 3, 40, 0},
    };
    for (const Half& half : halves) {
        CQuadrat q;
        BuildUpper(q, half);
        ASSERT_TRUE(q.data.productContourValid) << int(half.kind);
        const CComposite* lower = q.GetPiece(0);
        const CComposite* upper = q.GetPiece(1);
        ASSERT_TRUE(lower && upper);
        EXPECT_NEAR(2 * (lower->AreaIntegral() + upper->AreaIntegral()), 2500, 0.001) << int(half.kind);
        EXPECT_NE(upper->AreaIntegral(), lower->AreaIntegral()) << int(half.kind);
        EXPECT_NEAR(upper->GetStartPoint().x, 0.0, 1e-9) << int(half.kind);
        EXPECT_NEAR(upper->GetStartPoint().y, q.data.halfHeightTop, 1e-9) << int(half.kind);
        EXPECT_NEAR(upper->GetEndPoint().y, 0.0, 1e-9) << int(half.kind);
        // The values in force are shown back in the asked ones.
        EXPECT_EQ(q.data.asymmetryH1Top, q.data.appliedAsymmetryTop[0]) << int(half.kind);
        EXPECT_EQ(q.data.asymmetryR2Top, q.data.appliedAsymmetryTop[3]) << int(half.kind);
    }
}

TEST(AsymmetricHalves, FlatHeightIsClamped)
{
    CQuadrat plain;
    BuildUpper(plain, {0, 0, 0, 0, 0, 0}, CS_SQUARE);
    const double h = plain.data.contourHalfHeight;

    CQuadrat high;
    BuildUpper(high, {1, 1000, 0, 3, 0, 0});
    ASSERT_TRUE(high.data.productContourValid);
    EXPECT_NEAR(high.data.appliedAsymmetryTop[0], high.data.halfHeightBottom - 0.3, 0.05 * h);
    EXPECT_LT(high.data.halfHeightTop, high.data.halfHeightBottom);

    CQuadrat low;
    BuildUpper(low, {1, 0.5, 0, 3, 0, 0});
    ASSERT_TRUE(low.data.productContourValid);
    EXPECT_EQ(low.data.appliedAsymmetryTop[0], 2.1); // flash size 1 without plan: 2.1 is the larger floor
    EXPECT_EQ(low.data.halfHeightTop, 2.1);
}

TEST(AsymmetricHalves, NoseAndDiscClamps)
{
    CQuadrat nose;
    BuildUpper(nose, {3, 15, 10, 3, 6, 4}); // H2 not above H1 + 0.3
    ASSERT_TRUE(nose.data.productContourValid);
    EXPECT_NEAR(nose.data.appliedAsymmetryTop[1], nose.data.appliedAsymmetryTop[0] + 0.3, 1e-12);

    CQuadrat disc;
    BuildUpper(disc, {4, 0, 0, 3, 0.5, 0});
    ASSERT_TRUE(disc.data.productContourValid);
    EXPECT_NEAR(disc.data.appliedAsymmetryTop[3], disc.data.radiusTop + 1.0, 1e-12);
}

TEST(AsymmetricHalves, HalfWithoutItsBitStaysPlain)
{
    CQuadrat q;
    BuildUpper(q, {1, 20, 0, 3, 0, 0}, CS_SQUARE);
    ASSERT_TRUE(q.data.productContourValid);
    EXPECT_EQ(q.GetPiece(1)->AreaIntegral(), q.GetPiece(0)->AreaIntegral());
    EXPECT_EQ(q.data.halfHeightTop, q.data.halfHeightBottom);
}

TEST(AsymmetricHalves, FormsThatDoNotFitLeaveTheHalfAndTheAskedValues)
{
    // A disc radius that no normal of the half reaches gave an arc that ended
    // off its own circle (sometimes even a converged contour of that shape);
    // it now leaves the half as the shape built it, as a nose that does not
    // fit does. Either way the asked values stay: they were replaced by what
    // an earlier build had left in force (zeros at first), so the next build
    // made a different top.
    struct Case {
        uint32_t type;
        double area;
        Half half;
        bool fits;
    };
    constexpr uint32_t kPlain = CS_SQUARE | CS_ASYMMETRIC_TOP;
    constexpr uint32_t kRound = CS_SQUARE | CS_ROUND_EDGES | CS_ASYMMETRIC_TOP;
    const Case cases[] = {
        {kPlain, 2500, {4, 0, 0, 3, 40, 0}, true},   {kPlain, 2500, {4, 0, 0, 3, 60, 0}, false},
        {kPlain, 800, {4, 0, 0, 3, 30, 0}, false},   {kRound, 2500, {4, 0, 0, 3, 30, 0}, true},
        {kRound, 2500, {4, 0, 0, 3, 45, 0}, false},  {kRound, 800, {4, 0, 0, 3, 24, 0}, false},
        {kPlain, 2500, {3, 15, 60, 3, 2, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type << std::dec << ", area " << c.area
                                        << ", kind " << int(c.half.kind) << ", R2 " << c.half.R2);
        CQuadrat q;
        q.data.reduction = 0.1; // round edges need it
        BuildUpper(q, c.half, c.type);
        if (c.area != 2500) {
            q.data.productArea = c.area;
            q.data.productContourValid = false;
            q.UpdateProductContour();
        }
        for (int build = 0; build < 2; ++build) {
            ASSERT_TRUE(q.data.productContourValid);
            const CComposite& lower = *q.GetPiece(0);
            const CComposite& upper = *q.GetPiece(1);
            for (const CGeo* m : upper.GetMembers()) {
                if (!m || !m->IsCircle())
                    continue;
                const auto* arc = static_cast<const CCircle*>(m);
                EXPECT_NEAR((arc->start - arc->center).Length(), std::fabs(arc->radius), 1e-4);
                EXPECT_NEAR((arc->end - arc->center).Length(), std::fabs(arc->radius), 1e-4);
            }
            EXPECT_NEAR(2 * (lower.AreaIntegral() + upper.AreaIntegral()), c.area, 0.001);
            if (c.fits) {
                EXPECT_NE(upper.AreaIntegral(), lower.AreaIntegral());
            } else {
                EXPECT_NEAR(upper.AreaIntegral(), lower.AreaIntegral(), 1e-9);
                EXPECT_EQ(q.data.asymmetryH1Top, c.half.H1);
                EXPECT_EQ(q.data.asymmetryH2Top, c.half.H2);
                EXPECT_EQ(q.data.asymmetryR2Top, c.half.R2);
                EXPECT_EQ(q.data.asymmetryR3Top, c.half.R3);
            }
            // Built again from what the record shows, the half stays as it is.
            q.data.productContourValid = false;
            q.UpdateProductContour();
        }
    }
}
