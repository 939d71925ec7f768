/*
 * Drives the shift model without a window: its callback turns each posted message into a log line,
 * and the tests compare the lines in order. Track only previews, Release previews and also keeps
 * the new shift, and Apply posts it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Lumo_Dialog/api/CMassShiftModel.h"

namespace {

struct Posted {
    std::vector<std::string> log;
    CMassShiftModel model{[this](CMassShiftModel::Message m, double shift) {
        log.push_back(fmt::format("{} {}", m == CMassShiftModel::kApply ? "apply" : "preview", shift));
    }};
    // Hands over the lines and leaves the log empty, so each check sees only the messages since
    // the last one.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

using Log = std::vector<std::string>;

} // namespace

TEST(MassShiftModel, DragPreviewsAndReleaseMovesTheShift)
{
    Posted p;
    EXPECT_DOUBLE_EQ(p.model.Track(20), 2.0);
    EXPECT_DOUBLE_EQ(p.model.Track(50), 5.0);
    EXPECT_EQ(p.model.Shift(), 0.0) << "dragging leaves the shift";
    p.model.Release(50);
    EXPECT_EQ(p.Take(), (Log{"preview 2", "preview 5", "preview 5"}));
    // A second drag moves from there, at most 10 either way.
    p.model.Track(-100);
    p.model.Release(-100);
    // The track position counts in tenths and adds to the kept shift: 5 - 100 / 10 = -5.
    EXPECT_EQ(p.Take(), (Log{"preview -5", "preview -5"}));
    p.model.Apply(p.model.Shift());
    EXPECT_EQ(p.Take(), (Log{"apply -5", "preview 0"}));
}

TEST(MassShiftModel, SpinSnapsToTheStepGridAndSameShiftPostsNothing)
{
    Posted p;
    // 0.26 snaps to 0.3 before the step, hence 0.4.
    p.model.Spin(1, 0.26);
    EXPECT_DOUBLE_EQ(p.model.Shift(), 0.4);
    p.model.Spin(-1, 0.4);
    EXPECT_DOUBLE_EQ(p.model.Shift(), 0.3);
    p.Take();
    EXPECT_FALSE(p.model.SetShift(p.model.Shift()));
    p.model.Spin(0, p.model.Shift());
    EXPECT_TRUE(p.Take().empty());
    // Closing withdraws an unapplied preview.
    p.model.SetShift(0.0);
    EXPECT_EQ(p.Take(), (Log{"preview 0"}));
}
