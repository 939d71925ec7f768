// Every edit of a section is checked, applied or rejected with its code, and
// announced by change hints.

#include "Lumo_Techno/passdesign/SetCSdata.h"

#include "Lumo_Basic/log/Output.h"
#include "Lumo_Techno/passdesign/CLinse.h"
#include "Lumo_Techno/passdesign/CQuadrat.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/ISectionHost.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Stands in for the position that owns a section. It answers with fixed values, the built-in tool,
// stage 0 and no previous section, so that results depend on the edited record alone, and it
// records each change hint.
class RecordingHost : public ISectionHost {
public:
    const SToolDimensions* GetToolDimensions() const override { return &SToolDimensions::BuiltIn(); }
    bool HasOwnToolDimensions() const override { return false; }
    double GetEffective() const override { return kDefaultEffective; }
    int GetStageIndex() const override { return 0; }
    const CQuerschnitt* GetPreviousSection() const override { return nullptr; }
    void InvalidateProductBodies() override {}
    void InvalidateGrooveBodies() override {}
    void NotifyChange(int hint, bool productSide) override
    {
        // Both lists grow together, so entry i of each belongs to the same call.
        hints.push_back(hint);
        productSides.push_back(productSide);
    }
    std::vector<int> hints;
    std::vector<bool> productSides;
};

// Global because the output callback is a free function without an object to store into; SetUp
// empties it.
std::vector<std::string> g_lines;

void Capture(OutputChannel channel, const std::string& text)
{
    // Rejected edits are reported on this channel; text on other channels must not disturb the
    // line count.
    if (channel == OUTPUT_TIMING)
        g_lines.push_back(text);
}

struct EditCase {
    const char* what;
    // Changes a copy of the section's record, which is then offered to SetCSdata.
    std::function<void(SCSData&)> edit;
    int code;
    // The hints expected in exactly this order; empty unless the edit is applied.
    std::vector<int> hints;
};

} // namespace

class SetCSdataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host comes first, since the section is linked to it before its contour is built.
        square.host = &host;
        square.data.type = CS_SQUARE;
        square.data.productArea = 1500;
        square.data.reduction = 0.02;
        // The edits start from a built contour, and some cases use dimensions such as halfWidth
        // that belong to it.
        square.UpdateProductContour();
        ASSERT_TRUE(square.data.productContourValid);
        g_lines.clear();
        SetOutputCallback(Capture);
    }
    // Detaches Capture, so that output of later tests no longer lands in g_lines.
    void TearDown() override { SetOutputCallback(nullptr); }

    // Declared before the section, which keeps a pointer to it, and therefore destroyed after it.
    RecordingHost host;
    CQuadrat square;
};

TEST_F(SetCSdataTest, CodesAndHints)
{
    // Code 0 means applied, 1 nothing to change, 100 a value that is not finite, and the others
    // name a refusal. Where several checks fail, the later one decides: area 0 alone gives 18,
    // with another shape 2, and another shape with a stray asymmetry value gives 15. Round edges
    // are refused at a reduction of 2 % and accepted at 3 %.
    const EditCase cases[] = {
        {"same record", [](SCSData&) {}, 1, {}},
        {"radius without its option", [](SCSData& d) { d.radiusTop = 3.0; }, 1, {}},
        {"width ratio of a square", [](SCSData& d) { d.widthToHeight = 2.0; }, 1, {}},
        {"area zero", [](SCSData& d) { d.productArea = 0.0; }, 18, {}},
        {"smallest area", [](SCSData& d) { d.productArea = 1e-6; }, 0, {11}},
        {"round edges at 2 %", [](SCSData& d) { d.type = 0x12; }, 10, {}},
        {"round edges at 3 %", [](SCSData& d) { d.type = 0x12; d.reduction = 0.03; }, 0, {8, 11}},
        {"other shape", [](SCSData& d) { d.type = CS_OVAL; }, 2, {}},
        {"later error wins", [](SCSData& d) { d.productArea = 0; d.type = CS_OVAL; }, 2, {}},
        {"asymmetry value without bits",
         [](SCSData& d) { d.type = CS_OVAL; d.asymmetryR2Bot = 1.0; }, 15, {}},
        {"reduction", [](SCSData& d) { d.reduction = 0.2; }, 0, {8, 11}},
        {"flash radius", [](SCSData& d) { d.flashRadiusRight = 4.0; }, 0, {15}},
        {"draft angles of the groove", [](SCSData& d) { d.draftAngleLeft = 0.05; }, 0, {15}},
        {"diagonal option on a square", [](SCSData& d) { d.optionRadiusDiagonal = true; }, 13, {}},
        {"top option on a square", [](SCSData& d) { d.optionRadiusTop = true; }, 0, {11}},
        {"width correction too large", [](SCSData& d) { d.radiusWidthCorrection = d.halfWidth * 1.1; }, 8, {}},
        {"height correction", [](SCSData& d) { d.radiusHeightCorrection = 1.0; }, 0, {15}},
        {"height correction too large",
         [](SCSData& d) { d.radiusHeightCorrection = d.halfHeightMean + 1.0; }, 9, {}},
        {"disc on a square flat", [](SCSData& d) { d.type = CS_SQUARE_FLAT; d.asymmetryTop = 4; }, 16, {}},
        {"asymmetric upper half", [](SCSData& d) { d.asymmetryTop = 1; }, 0, {11}},
        {"not finite", [](SCSData& d) { d.productArea = std::nan(""); }, 100, {}},
        {"not finite among the asymmetry values",
         [](SCSData& d) { d.asymmetryH2Top = INFINITY; }, 100, {}},
    };
    for (const EditCase& c : cases) {
        // Applied cases alter the shared section, so each round sets type, area and reduction
        // again. The hints are not part of SetUp and are cleared separately.
        SetUp();
        host.hints.clear();
        // Taken after SetUp, so it holds the state that a refused edit must leave untouched.
        const SCSData before = square.data;
        SCSData edited = square.data;
        c.edit(edited);
        const int code = SetCSdata(square, edited, true);
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(host.hints, c.hints) << c.what;
        if (code != 0) {
            EXPECT_EQ(square.data, before) << c.what;
        }
        // Unchanged and non-finite records return without a report; any other refusal writes
        // exactly one line.
        const bool reported = code != 0 && code != 1 && code != 100;
        EXPECT_EQ(g_lines.size(), reported ? 1u : 0u) << c.what;
        if (reported && !g_lines.empty()) {
            EXPECT_EQ(g_lines[0], "SetCSdata error code: " + std::to_string(code)) << c.what;
        }
    }
}

TEST_F(SetCSdataTest, AppliedEditsAmendTheRecord)
{
    // Without the draft bit the angle is kept for later and nothing changes.
    SCSData edited = square.data;
    // The angle stays in the local record, so the next call offers it again together with the type
    // that makes it count.
    edited.productDraftAngle = 0.05;
    EXPECT_EQ(SetCSdata(square, edited, true), 1);
    // Adds bit 0x20, the draft bit, to the square 0x02.
    edited.type = 0x22;
    ASSERT_EQ(SetCSdata(square, edited, true), 0);
    // The edit never set this option; SetCSdata turns it on itself when the draft angle takes
    // effect.
    EXPECT_TRUE(square.data.optionDraftAngle);
    EXPECT_EQ(square.data.productDraftAngle, 0.05);

    // Starts again from the stored record, because the call may have amended it beyond what was
    // passed in.
    edited = square.data;
    edited.optionRadiusSide = true;
    // Raised now because round edges are refused at the 2 % set up by the fixture.
    edited.reduction = 0.03;
    ASSERT_EQ(SetCSdata(square, edited, false), 0);
    edited = square.data;
    edited.type = 0x12;
    // The last argument asks for the contour to be rebuilt at once; with false the edit is stored
    // and the contour only marked as outdated.
    ASSERT_EQ(SetCSdata(square, edited, false), 0);
    EXPECT_FALSE(square.data.optionRadiusSide); // round edges take the radii from the formulas
    EXPECT_FALSE(square.data.productContourValid); // rebuilt when asked
}

TEST_F(SetCSdataTest, RadiusThatCannotBeBuiltRestoresTheOldData)
{
    SCSData edited = square.data;
    edited.optionRadiusTop = true;
    edited.radiusTop = 500.0; // larger than the half side
    const SCSData before = square.data;
    // The radius passes as a value and fails only when the contour is built, so the data is
    // already changed by then and has to be put back.
    EXPECT_EQ(SetCSdata(square, edited, true), 3);
    // Listeners hear nothing of an edit that was undone.
    EXPECT_TRUE(host.hints.empty());
    EXPECT_EQ(square.data.radiusTop, before.radiusTop);
    EXPECT_FALSE(square.data.optionRadiusTop);
    EXPECT_TRUE(square.data.productContourValid); // the old contour is built again
}

TEST_F(SetCSdataTest, FailedRebuildWithoutRadiusEditIsNoSuccess)
{
    CLinse lens;
    lens.host = &host;
    lens.data.productArea = 1500;
    lens.data.optionRadiusTop = true;
    // The radius is fixed by its option, so it cannot adapt when the area grows.
    lens.data.radiusTop = 40.0;
    lens.UpdateProductContour();
    ASSERT_TRUE(lens.data.productContourValid);
    SCSData edited = lens.data;
    edited.productArea = 15000; // the lens no longer fits under its top radius
    // The rebuild fails here too, but the edit touched the area and no radius, hence code 6
    // instead of 3.
    EXPECT_EQ(SetCSdata(lens, edited, true), 6);
    EXPECT_TRUE(host.hints.empty());
    EXPECT_EQ(lens.data.productArea, 1500);
    // Restoring the area is not enough: the contour must be valid again for the old 1500.
    EXPECT_TRUE(lens.data.productContourValid);
}
