/*
 * Checks that tool dimensions left open are filled in, and that a full set survives being written
 * to an archive node and read back. Completion works on a bare SToolDimensions, while storage goes
 * through CWalzenabmessung, whose WriteText and ReadText move its dimensions to and from a node.
 * The reading tests build nodes by hand with few keys, so that the reader's fallbacks show. Angles
 * are radians in memory and degrees in the node.
 */
#include "Lumo_Techno/passdesign/CWalzenabmessung.h"

#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {


// Values that differ from the reader's defaults in nearly every field, so a key that is not
// written or not read shows up as a wrong value. The two groove depths, 1.75 and 7.5, differ from
// each other as well, which exposes a mix-up of their keys.
SToolDimensions Unusual()
{
    SToolDimensions d;
    d.diameterOuter = 461;
    d.diameterInner = 300;
    d.flashSize = 2.5;
    d.flashRadiusDefault = 4.25;
    d.cutterRadius = 6.5;
    d.grooveDepth = 1.75;
    d.productAngleDefault = 0.05;
    d.grooveRadius = 900;
    d.toolWidth = {70, 71, 72, 73, 74};
    d.toolCornerRadius = {2.5, 3.0, 3.0, 3.0, 3.0};
    d.toolAngle = {kPi / 3, kPi / 4, kPi / 5, kPi / 6, kPi / 7};
    d.sameWidth = 0;
    d.sameAngle = 1;
    d.innerGrooveRadius = 330;
    d.outerGrooveRadius = 380;
    d.rollGrooveDepth = 7.5;
    d.grooveChampfer = 1.25;
    d.grooveCornerRadius = 0.75;
    d.innerFeatherRadius = 331;
    d.featherDepth = 6.5;
    return d;
}

} // namespace

TEST(ToolDimensions, BuiltInValuesAreComplete)
{
    SToolDimensions d;
    d.Complete();
    EXPECT_EQ(d, SToolDimensions::BuiltIn());
    EXPECT_EQ(CWalzenabmessung().dimensions, SToolDimensions::BuiltIn());
}

TEST(ToolDimensions, CompletionFromTheStandardTools)
{
    // Near a standard outer diameter: its row.
    SToolDimensions near;
    near.diameterOuter = 462;
    // Zero marks a size as not given, which is what asks Complete to supply it.
    near.innerGrooveRadius = 0;
    near.Complete();
    EXPECT_EQ(near.innerGrooveRadius, 340);
    EXPECT_EQ(near.outerGrooveRadius, 390);
    EXPECT_EQ(near.rollGrooveDepth, 8);
    EXPECT_EQ(near.featherDepth, 7);
    EXPECT_EQ(near.grooveCornerRadius, 0.5);
    EXPECT_EQ(near.innerFeatherRadius, 340);

    // Between two rows (5 away counts as no match): from the roll diameters.
    for (double outer : {465.0, 500.0}) {
        SToolDimensions d;
        d.diameterOuter = outer;
        d.diameterInner = 240;
        d.innerGrooveRadius = d.outerGrooveRadius = d.rollGrooveDepth = 0;
        d.grooveChampfer = d.grooveCornerRadius = d.innerFeatherRadius = d.featherDepth = 0;
        d.Complete();
        // For 465 and 240 the middle is 352.5, giving groove radii of 332.5 and 372.5 and a
        // feather radius of 333.5; for 500 it is 370, giving 350, 390 and 351.
        const double middle = (outer + 240) / 2;
        EXPECT_EQ(d.innerGrooveRadius, middle - 20) << outer;
        EXPECT_EQ(d.outerGrooveRadius, middle + 20) << outer;
        EXPECT_EQ(d.rollGrooveDepth, 6) << outer;
        EXPECT_EQ(d.grooveChampfer, 1.0) << outer;
        EXPECT_EQ(d.grooveCornerRadius, 0.5) << outer;
        EXPECT_EQ(d.innerFeatherRadius, middle - 19) << outer;
        EXPECT_EQ(d.featherDepth, 5) << outer;
    }
}

TEST(ToolDimensions, NodeRoundTrip)
{
    CWalzenabmessung written;
    written.dimensions = Unusual();
    CArchiveNode calibration;
    // WriteText adds a child named toolDimensions to the node it gets, whereas ReadText wants that
    // child itself, so the caller has to fetch it first.
    written.WriteText(calibration);
    const CArchiveNode* node = calibration.GetChild("toolDimensions");
    ASSERT_NE(node, nullptr);
    // Peers read the roll groove depth under its old key.
    EXPECT_EQ(node->GetDouble("grooveDepth", 0), 7.5);

    // Through both file forms too.
    for (int mode : {CArchive2::modeText, CArchive2::modeBinary}) {
        const std::string bytes = CArchive2::SaveToString(calibration, mode);
        CArchiveNode loaded;
        CArchive2("unused").LoadFromMemory(bytes.data(), bytes.size(), loaded);
        CWalzenabmessung read;
        read.ReadText(*loaded.GetChild("toolDimensions"));
        // Angles are stored in degrees, the text form with 13 digits.
        SToolDimensions got = read.dimensions;
        const SToolDimensions expected = Unusual();
        // Angles may differ in the last digits after the conversion: kPi / 7 is 25.714285...
        // degrees, which no finite text holds. Once checked with a tolerance, each is overwritten
        // by its expected value, so that the comparison of the whole struct below can stay exact
        // for the other fields.
        for (int i = 0; i < SToolDimensions::kToolCount; ++i) {
            EXPECT_NEAR(got.toolAngle[i], expected.toolAngle[i], 1e-12) << mode;
            got.toolAngle[i] = expected.toolAngle[i];
        }
        EXPECT_EQ(got, expected) << mode;
    }
}

TEST(ToolDimensions, OldNodesKeepOneGrooveDepth)
{
    CArchiveNode node;
    node.SetString("product", "Brinmar");
    // With only this key present, its value has to serve both depths.
    node.SetDouble("grooveDepth", 8.0);
    CWalzenabmessung read;
    read.ReadText(node);
    EXPECT_EQ(read.dimensions.grooveDepth, 8.0);
    EXPECT_EQ(read.dimensions.rollGrooveDepth, 8.0);
}

TEST(ToolDimensions, ReaderDefaults)
{
    CArchiveNode node;
    node.SetString("product", "Brinmar");
    CWalzenabmessung read;
    read.ReadText(node);
    const SToolDimensions& d = read.dimensions;
    EXPECT_EQ(d.diameterOuter, 370);
    EXPECT_EQ(d.diameterInner, 240);
    EXPECT_EQ(d.cutterRadius, 3.1);
    EXPECT_EQ(d.flashSize, 4);
    EXPECT_EQ(d.flashRadiusDefault, 3);
    EXPECT_EQ(d.grooveDepth, 1.5);
    // Without any depth key the two depths fall back to different values, 1.5 and 7, unlike the
    // old node above, where one stored value fills both.
    EXPECT_EQ(d.rollGrooveDepth, 7);
    EXPECT_EQ(d.grooveRadius, 500);
    EXPECT_EQ(d.innerGrooveRadius, 320);
    EXPECT_EQ(d.outerGrooveRadius, 340);
    EXPECT_EQ(d.grooveCornerRadius, 1);
    EXPECT_EQ(d.innerFeatherRadius, 320);
    EXPECT_EQ(d.featherDepth, 6);
    EXPECT_EQ(d.toolCornerRadius[0], 5);
    EXPECT_EQ(d.toolCornerRadius[1], 3);
    EXPECT_EQ(d.sameWidth, 1);

    // A different product name makes the reader ignore the node's sizes, so the 999 must not
    // arrive. The same object is read into again, which also shows that the values of the first
    // read are replaced.
    CArchiveNode other;
    other.SetString("product", "Another");
    other.SetDouble("diameterOuter", 999);
    read.ReadText(other);
    EXPECT_EQ(read.dimensions, SToolDimensions::BuiltIn());
}

TEST(ToolDimensions, AnglesAreStoredInDegrees)
{
    CArchiveNode node;
    node.SetString("product", "Brinmar");
    // Two of five angles are given: 90 and 45 degrees become kPi / 2 and kPi / 4, and the third
    // keeps its default of kPi / 2. The widths go the other way, with six values for five places.
    node.SetValue("toolAngle", CArchiveValue::Array({CArchiveValue::Double(90), CArchiveValue::Double(45)}));
    node.SetValue("toolWidth", CArchiveValue::Array({CArchiveValue::Double(1), CArchiveValue::Double(2),
                                                     CArchiveValue::Double(3), CArchiveValue::Double(4),
                                                     CArchiveValue::Double(5), CArchiveValue::Double(6)}));
    // A flag stored as 7 comes back as 1.
    node.SetInt("sameAngle", 7);
    CWalzenabmessung read;
    read.ReadText(node);
    const SToolDimensions& d = read.dimensions;
    EXPECT_DOUBLE_EQ(d.toolAngle[0], kPi / 2);
    EXPECT_DOUBLE_EQ(d.toolAngle[1], kPi / 4);
    EXPECT_EQ(d.toolAngle[2], kPi / 2);
    EXPECT_EQ(d.toolWidth[4], 5); // at most five are taken
    EXPECT_EQ(d.sameAngle, 1);
}
