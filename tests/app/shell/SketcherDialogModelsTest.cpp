// The sketch page's scale and dimension dialogs without their windows:
// steps and limits of their number edits and the messages they send.
#include "app/document/ISketcherHost.h"
#include "app/shell/CDimensionDialogModel.h"
#include "app/shell/CSketcherScaleModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Equality compares l exactly. That suits 125.5 and 25.0, which are sent as given; the spun value
// is checked with a tolerance instead.
struct SPosted {
    unsigned message;
    std::int64_t w;
    double l;
    bool operator==(const SPosted&) const = default;
};

// The poster captures this, so a mailbox must outlive the models that send to it; the tests
// declare it first.
class Mailbox {
public:
    SketcherMessagePoster Poster()
    {
        return [this](unsigned m, std::int64_t w, double l) { posted.push_back({m, w, l}); };
    }
    std::vector<SPosted> posted;
};

TEST(SpinValue, StepsOnTheGridAndStopsAtTheLimits)
{
    struct SCase {
        double lower, upper, value;
        int delta;
        bool accepted;
        double result;
    };
    // A value goes to the nearest 0.1 and then moves by delta: 0.14 becomes 0.1, and one step up
    // gives 0.2. From 999.9 a step reaches 1000, which still counts as inside. The result 0 of a
    // refused case is not compared.
    const SCase cases[] = {
        {-10000, 10000, 0.14, 1, true, 0.2},
        {-10000, 10000, 0.0, -1, true, -0.1},
        {-10000, 10000, 10000.0, 1, false, 0},
        {0.1, 1000, 0.1, -1, false, 0},  // a length not below 0.1
        {1, 1000, 1.0, -1, false, 0},    // a height or radius not below 1
        {1, 1000, 999.96, 1, false, 0},  // rounds to 1000, one more step leaves
        {1, 1000, 999.9, 1, true, 1000},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " by " << c.delta);
        const CSpinValue spin(0.1, c.lower, c.upper);
        double result = -1;
        ASSERT_EQ(spin.CanStep(c.value, c.delta, result), c.accepted);
        if (c.accepted) {
            EXPECT_NEAR(result, c.result, 1e-9);
        }
    }
}

TEST(SketcherScaleDialog, SendsItsLengthResetAndCancel)
{
    Mailbox box;
    CSketcherScaleModel x(1, box.Poster());
    EXPECT_EQ(x.GetDirectionText(), "Direction X");
    EXPECT_EQ(CSketcherScaleModel(2, nullptr).GetDirectionText(), "Direction Y");

    EXPECT_TRUE(x.Enter(0.14));
    // Entering the value already held reports no change.
    EXPECT_FALSE(x.Enter(0.14));
    EXPECT_TRUE(x.Spin(1));
    EXPECT_NEAR(x.GetValue(), 0.2, 1e-12);
    EXPECT_TRUE(box.posted.empty()) << "spinning the scale sends nothing";

    // Apply carries the direction 1 and the length; Reset and Cancel carry 0 in both places.
    x.Apply(125.5);
    x.Reset();
    EXPECT_EQ(x.GetValue(), 0.0);
    x.Reset(); // a stored 0 still resets the view
    x.Cancel();
    const std::vector<SPosted> expected = {
        {kMsgSketchScaleApply, 1, 125.5},
        {kMsgSketchScaleReset, 0, 0.0},
        {kMsgSketchScaleReset, 0, 0.0},
        {kMsgSketchScaleCancel, 0, 0.0},
    };
    EXPECT_EQ(box.posted, expected);
}

TEST(DimensionDialog, SendsAppliedAndSpunValuesWithinItsLimits)
{
    Mailbox box;
    CDimensionDialogModel dlg(box.Poster());
    SDimensionDialogRequest r;
    r.dimensionId = 77;
    r.value = 1.1;
    r.lower = 1.0;
    r.upper = 1000.0;
    r.oldValueSuffix = " 1.1";
    dlg.Open(r);
    EXPECT_EQ(dlg.GetOldValueText(), "Old value 1.1");

    // Unlike the scale dialog, a spin here sends its value at once: 1.1 steps down to 1.0 and is
    // posted.
    EXPECT_TRUE(dlg.Spin(-1));
    EXPECT_FALSE(dlg.Spin(-1)) << "a height or radius stays at 1 or more";
    EXPECT_TRUE(dlg.Apply(25));
    EXPECT_FALSE(dlg.Apply(1000.5));
    // NaN is neither below the lower nor above the upper limit, so a plain test for being outside
    // would let it pass.
    EXPECT_FALSE(dlg.Apply(std::nan("")));
    EXPECT_EQ(dlg.GetLastApplied(), 25.0);

    // Typed but neither applied nor spun: closing drops it.
    EXPECT_TRUE(dlg.Enter(40));
    dlg.Deactivated();
    EXPECT_FALSE(dlg.IsOpen());
    EXPECT_FALSE(dlg.Spin(1));

    // Refused steps and values, Enter and Deactivated post nothing, which leaves the first spin
    // and the Apply of 25.
    ASSERT_EQ(box.posted.size(), 2u);
    EXPECT_EQ(box.posted[0].message, kMsgDimensionValue);
    EXPECT_EQ(box.posted[0].w, 77);
    EXPECT_NEAR(box.posted[0].l, 1.0, 1e-12);
    EXPECT_EQ(box.posted[1], (SPosted{kMsgDimensionValue, 77, 25.0}));
}

} // namespace
