// The sketch page's scale and dimension dialogs without their windows:
// steps and limits of their number edits and the messages they send.
#include "Lumo_Dialog/api/CDimensionDialogModel.h"
#include "Lumo_Dialog/api/CSketcherScaleModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// The message is held as a plain unsigned number, so one list type serves both models although
// each has its own Message type. The defaulted comparison is exact for the double too, so values
// reached by stepping are compared with EXPECT_NEAR instead.
struct SPosted {
    unsigned message;
    std::int64_t w;
    double l;
    bool operator==(const SPosted&) const = default;
};

class Mailbox {
public:
    template <class Message>
    std::function<void(Message, std::int64_t, double)> Poster()
    {
        // The function handed out keeps a pointer to this mailbox, so the mailbox must stay where
        // it is and outlive the model that posts to it. The tests declare the box before the model
        // for this reason.
        return [this](Message m, std::int64_t w, double l) { posted.push_back({m, w, l}); };
    }
    std::vector<SPosted> posted;
};

TEST(SketcherScaleDialog, SendsItsLengthResetAndCancel)
{
    Mailbox box;
    CSketcherScaleModel x(1, box.Poster<CSketcherScaleModel::Message>());
    EXPECT_EQ(x.GetDirectionText(), "Direction X");
    EXPECT_EQ(CSketcherScaleModel(2, nullptr).GetDirectionText(), "Direction Y");

    EXPECT_TRUE(x.Enter(0.14));
    EXPECT_FALSE(x.Enter(0.14));
    // A step goes to the next multiple of 0.1 and does not add 0.1 to the typed number: 0.14
    // becomes 0.2, not 0.24.
    EXPECT_TRUE(x.Spin(1)); // 0.14 lies on 0.1 of the step grid
    EXPECT_NEAR(x.GetValue(), 0.2, 1e-12);
    // Zero is no lower limit here, since a step down from 0 gives -0.1.
    x.Enter(0);
    EXPECT_TRUE(x.Spin(-1));
    EXPECT_NEAR(x.GetValue(), -0.1, 1e-12);
    // At 10000 a further step up is refused: Spin returns false and the value stays exactly as it
    // was.
    x.Enter(10000);
    EXPECT_FALSE(x.Spin(1));
    EXPECT_EQ(x.GetValue(), 10000.0);
    EXPECT_TRUE(box.posted.empty()) << "spinning the scale sends nothing";

    x.Apply(125.5);
    x.Reset();
    EXPECT_EQ(x.GetValue(), 0.0);
    x.Reset(); // a stored 0 still resets the view
    x.Cancel();
    // Apply carries the direction given to the constructor (1) with the value, while Reset and
    // Cancel send zeros in both places.
    const std::vector<SPosted> expected = {
        {CSketcherScaleModel::kApply, 1, 125.5},
        {CSketcherScaleModel::kReset, 0, 0.0},
        {CSketcherScaleModel::kReset, 0, 0.0},
        {CSketcherScaleModel::kCancel, 0, 0.0},
    };
    EXPECT_EQ(box.posted, expected);
}

TEST(DimensionDialog, SendsAppliedAndSpunValuesWithinItsLimits)
{
    Mailbox box;
    CDimensionDialogModel dlg(box.Poster<CDimensionDialogModel::Message>());
    // The limits belong to this opening: 1.1 steps down to 1.0, and the next step down would leave
    // the range of 1 to 1000.
    dlg.Open(77, 1.1, 1.0, 1000.0, " 1.1"); // a height: not below 1
    EXPECT_EQ(dlg.GetOldValueText(), "Old value 1.1");

    EXPECT_TRUE(dlg.Spin(-1));
    EXPECT_FALSE(dlg.Spin(-1)) << "a height or radius stays at 1 or more";
    CDimensionDialogModel length(nullptr);
    length.Open(5, 0.1, 0.1, 1000.0, " 0.1");
    EXPECT_FALSE(length.Spin(-1)) << "a length stays at 0.1 or more";
    length.Enter(1000);
    EXPECT_FALSE(length.Spin(1)) << "nothing above 1000";
    EXPECT_TRUE(dlg.Apply(25));
    // A refused Apply, for a number above the maximum or for NaN, leaves the last applied 25 in
    // place.
    EXPECT_FALSE(dlg.Apply(1000.5));
    EXPECT_FALSE(dlg.Apply(std::nan("")));
    EXPECT_EQ(dlg.GetLastApplied(), 25.0);

    // Typed but neither applied nor spun: closing drops it.
    EXPECT_TRUE(dlg.Enter(40));
    dlg.Deactivated();
    EXPECT_FALSE(dlg.IsOpen());
    EXPECT_FALSE(dlg.Spin(1));

    // Two messages are left from the whole sequence, the step to 1.0 and the applied 25. The
    // refused calls, the typed 40, the closing and the spin after it posted nothing.
    ASSERT_EQ(box.posted.size(), 2u);
    EXPECT_EQ(box.posted[0].message, 0x8009u);
    EXPECT_EQ(box.posted[0].w, 77);
    EXPECT_NEAR(box.posted[0].l, 1.0, 1e-12);
    EXPECT_EQ(box.posted[1], (SPosted{0x8009, 77, 25.0}));
}

} // namespace
