// The section record's reset and scaling, and the tables of the type word.

#include "Lumo_Techno/passdesign/SCSData.h"

#include "Lumo_Techno/passdesign/CrossSectionType.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

// The i-th of the 60 doubles, which lie in order at the start of the record.
double& ValueAt(SCSData& d, int i)
{
    // Addresses the value by byte offset, so i must stay within 0 to 59 and no other member may
    // lie between the doubles. The layout test below guards part of this.
    return *reinterpret_cast<double*>(reinterpret_cast<unsigned char*>(&d) + i * sizeof(double));
}

// Every double of the record set to a distinct value, every flag set.
SCSData Filled()
{
    SCSData d;
    // Quarter steps from 1.0 to 15.75 are exact in binary, so products with 2 and 4 can be
    // compared for equality.
    for (int i = 0; i < 60; ++i)
        ValueAt(d, i) = 1.0 + i * 0.25;
    d.type = 0x1B2;
    d.asymmetryTop = 3;
    d.asymmetryBot = 4;
    d.optionRadiusTop = d.optionRadiusDiagonal = d.optionRadiusSide = true;
    d.optionFlashRadius = d.optionGrooveDepth = d.optionDraftAngle = true;
    d.productContourValid = d.grooveContourValid = true;
    return d;
}

} // namespace

TEST(SCSData, DoublesLieInTheirHistoricalOrder)
{
    // Spot checks at the start, middle and end. The index tests here and ValueAt rely on this
    // order, so a member inserted between the doubles shifts what follows. appliedAsymmetryBottom
    // begins at index 55, which puts its fifth element at 59, the last double.
    EXPECT_EQ(offsetof(SCSData, sizeParameter), 0u);
    EXPECT_EQ(offsetof(SCSData, reserved39), 39 * sizeof(double));
    EXPECT_EQ(offsetof(SCSData, asymmetryR3Bot), 49 * sizeof(double));
    EXPECT_EQ(offsetof(SCSData, appliedAsymmetryBottom) + 4 * sizeof(double), 59 * sizeof(double));
}

TEST(SCSData, ResetClearsEverything)
{
    SCSData d = Filled();
    d.Reset();
    // Starts from a record with every value and flag set, so a member that Reset forgets shows up
    // against a fresh one.
    EXPECT_EQ(d, SCSData{});
    EXPECT_FALSE(d.grooveContourValid);
    EXPECT_EQ(d.type, 0u);
}

TEST(SCSData, ScaleByOneChangesNoBit)
{
    SCSData d = Filled();
    // The sum is not exactly 0.3, so any rounding on the way through Scale would show in its last
    // bits.
    d.reduction = 0.1 + 0.2; // a value with a long mantissa
    const SCSData before = d;
    d.Scale(1.0);
    // Compares the bytes of the doubles only; the members behind them are left to the comparison
    // operator below.
    EXPECT_EQ(std::memcmp(&d, &before, 60 * sizeof(double)), 0);
    EXPECT_EQ(d, before);
}

TEST(SCSData, ScaleByTwoScalesAreasAndLengthsOnly)
{
    SCSData before = Filled();
    SCSData d = before;
    d.Scale(2.0);
    // The indices left at factor 1 are 18 to 22, 27, 28 and 33 to 39. A new or moved double needs
    // its place in these ranges.
    for (int i = 0; i < 60; ++i) {
        double factor = 1.0;
        if (i <= 2)
            factor = 4.0; // areas
        else if ((i >= 3 && i <= 17) || (i >= 23 && i <= 26) || (i >= 29 && i <= 32) || i >= 40)
            factor = 2.0; // lengths and the asymmetry values
        EXPECT_EQ(ValueAt(d, i), ValueAt(before, i) * factor) << "value " << i;
    }
    // Repeats some of the values by name, which ties the index ranges above to actual members.
    EXPECT_EQ(d.productArea, before.productArea * 4);
    EXPECT_EQ(d.radiusTop, before.radiusTop * 2);
    EXPECT_EQ(d.asymmetryR3Bot, before.asymmetryR3Bot * 2);
    for (double SCSData::*kept : {&SCSData::flashRadiusLeft, &SCSData::radiusWidthCorrection, &SCSData::reduction,
                                  &SCSData::productDraftAngle, &SCSData::widthToHeight})
        EXPECT_EQ(d.*kept, before.*kept);
    EXPECT_EQ(d.type, before.type);
    // Scale leaves the contour flag alone, so dropping an outdated contour is up to the caller.
    EXPECT_TRUE(d.productContourValid);
}

TEST(CrossSectionType, RadiiByType)
{
    struct Case {
        uint32_t type;
        bool top, diagonal, side, roundEdgeShape;
    };
    // Adding 0x10 to the square 0x02 brings in the diagonal radius, while 0x80 on top of that
    // (0x92) changes nothing. For 0x06 the same bit has the same effect. A word without a known
    // shape, such as 0x07, has no radii at all.
    const Case cases[] = {
        {0x12, true, true, true, true},    {0x02, true, false, true, true},
        {0x04, false, true, false, true},  {0x05, false, true, false, true},
        {0x03, true, false, false, false}, {0x01, false, false, false, false},
        {0x08, true, false, true, false},  {0x06, true, false, true, true},
        {0x16, true, true, true, true},    {0x92, true, true, true, true},
        {0x07, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasRadiusTop(c.type), c.top) << std::hex << c.type;
        EXPECT_EQ(HasRadiusDiagonal(c.type), c.diagonal) << std::hex << c.type;
        EXPECT_EQ(HasRadiusSide(c.type), c.side) << std::hex << c.type;
        EXPECT_EQ(IsRoundEdgeShape(c.type), c.roundEdgeShape) << std::hex << c.type;
    }
}

TEST(CrossSectionType, DisplayColourFollowsTheLowFiveBits)
{
    // Masking with 0x1F makes 0x21 equal to 0x01 and 0x82 equal to 0x02. Bit 0x10 lies inside the
    // mask, so 0x12 has a colour other than 0x02. Combinations without an entry, such as 0x11, are
    // white.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x01, 0x00FF00}, {0x21, 0x00FF00}, {0x02, 0xFF0000}, {0x82, 0xFF0000}, {0x12, 0xFFFF00},
        {0x32, 0xFFFF00}, {0x14, 0xFFFF00}, {0x15, 0xFF00FF}, {0x16, 0x008000}, {0x05, 0x800080},
        {0x06, 0x808000}, {0x08, 0xC0C0C0}, {0x03, 0x00FFFF}, {0x04, 0xFF0000}, {0x07, 0xFFFFFF},
        {0x00, 0xFFFFFF}, {0x11, 0xFFFFFF},
    };
    for (auto [type, colour] : cases)
        EXPECT_EQ(CrossSectionDisplayColor(type), colour) << std::hex << type;
}

TEST(CrossSectionType, ValidTypeWords)
{
    EXPECT_EQ(ValidCrossSectionTypes().size(), 48u);
    for (uint32_t type : ValidCrossSectionTypes()) {
        EXPECT_GE(CrossSectionShapeIndex(type), 0) << std::hex << type;
        // Only squares are built in asymmetric halves.
        if (type & CS_ASYMMETRIC) {
            EXPECT_EQ(type & CS_SHAPE_MASK, CS_SQUARE) << std::hex << type;
        }
    }
    // The shapes 0x01 and 0x08 exist, but neither may carry bit 0x10, so 0x11 and 0x18 are
    // refused.
    for (uint32_t type : {0x00u, 0x07u, 0x27u, 0x11u, 0x18u, 0x86u, 0x0Fu})
        EXPECT_FALSE(IsValidCrossSectionType(type)) << std::hex << type;
    for (uint32_t type : {0x01u, 0x1B2u, 0x75u, 0x36u, 0x68u})
        EXPECT_TRUE(IsValidCrossSectionType(type)) << std::hex << type;
}

TEST(CrossSectionType, NamesInTableOrder)
{
    // Both tables must keep this order, as they are read by the same shape index.
    const char* longNames[] = {"Circle", "Oval", "Lens", "Square", "Square flat", "Rhomb", "Rectangle"};
    const char* shortNames[] = {"C", "O", "L", "S", "SF", "R", "T"};
    for (int i = 0; i < kCrossSectionShapeCount; ++i) {
        EXPECT_EQ(CrossSectionLongNames()[i], longNames[i]);
        EXPECT_EQ(CrossSectionShortNames()[i], shortNames[i]);
    }
    // The modifier bits do not enter the name: 0x12 is still a square and 0x48 an oval. An unknown
    // shape gives an empty string.
    EXPECT_EQ(GetCrossSectionTypeName(0x12), "Square");
    EXPECT_EQ(GetCrossSectionTypeName(0x48), "Oval");
    EXPECT_EQ(GetCrossSectionTypeName(0x07), "");
}
