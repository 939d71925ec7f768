/*
 * Checks how a command id finds its handler among the tables of view, document, frame and
 * application, and how application messages map to the same targets. Route runs the handler and
 * returns the target that took the command, or nullopt if none did. The document and the frame
 * come before the application, whose wide range overlaps some of their ids. Tables can be unset at
 * run time, even by a handler that is still running.
 */
#include "app/shell/AppMessages.h"
#include "app/shell/CCommandRouter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Four tables as the program sets them up: the view and the document own
// their commands, the frame and the application the rest; the frame has a
// fixed id in front of a range.
struct SRoutingFixture {
    // Each handler appends its table's tag and the id, so a test sees which one ran and how often.
    std::vector<std::string> calls;
    CCommandTable view, document, frame, app;
    CCommandRouter router;

    SRoutingFixture()
    {
        // The handlers capture this and the router gets the tables' addresses, so a copied fixture
        // would still route into the original. The tags are kept as bare pointers, which works
        // because they are string literals.
        auto record = [this](const char* who) { return [this, who](int id) { calls.push_back(who + std::to_string(id)); }; };
        view.Add(20700, 20712, record("view:"));
        document.Add(33414, record("doc:"));
        document.Add(57603, record("doc:")); // save belongs to the document
        frame.Add(57602, record("frame:"));
        // 2220 also lies in the range 2000 to 2999 added next. The fixed entry is expected to win,
        // while 2230 falls through to the range.
        frame.Add(2220, record("frame-fixed:"));
        frame.Add(2000, 2999, record("frame-range:"));
        // This range covers 57602 and 57603 as well, which makes them the probes for the order of
        // the targets.
        app.Add(57600, 57665, record("app:"));
        router.SetTarget(ECommandTarget::View, &view);
        router.SetTarget(ECommandTarget::Document, &document);
        router.SetTarget(ECommandTarget::Frame, &frame);
        router.SetTarget(ECommandTarget::App, &app);
    }
};

TEST(CommandRouter, EachCommandReachesTheFirstTargetThatHandlesIt)
{
    struct SCase {
        int id;
        std::optional<ECommandTarget> target;
        const char* call;
    };
    const SCase cases[] = {
        {20705, ECommandTarget::View, "view:20705"},
        {33414, ECommandTarget::Document, "doc:33414"},
        {57603, ECommandTarget::Document, "doc:57603"}, // before the application's range
        {57602, ECommandTarget::Frame, "frame:57602"},  // before the application's range
        {2220, ECommandTarget::Frame, "frame-fixed:2220"},
        {2230, ECommandTarget::Frame, "frame-range:2230"},
        {57601, ECommandTarget::App, "app:57601"},
        {12345, std::nullopt, nullptr},
    };
    for (const SCase& c : cases) {
        // A new fixture for each case, so calls holds only what this one command caused.
        SRoutingFixture f;
        EXPECT_EQ(f.router.Route(c.id), c.target) << c.id;
        if (c.call) {
            // Exactly one call: an id that the document or the frame took must not reach the
            // application's range too.
            ASSERT_EQ(f.calls.size(), 1u) << c.id;
            EXPECT_EQ(f.calls[0], c.call);
        } else {
            EXPECT_TRUE(f.calls.empty());
        }
    }
}

TEST(CommandRouter, WithoutAViewOrDocumentTheirCommandsGoNowhereAndTheRestStillRoutes)
{
    SRoutingFixture f;
    f.router.SetTarget(ECommandTarget::View, nullptr);
    f.router.SetTarget(ECommandTarget::Document, nullptr);
    EXPECT_EQ(f.router.Route(20705), std::nullopt);
    EXPECT_EQ(f.router.Route(33414), std::nullopt);
    EXPECT_EQ(f.router.Route(57603), ECommandTarget::App) << "without a document the application takes save";
    EXPECT_EQ(f.router.Route(57602), ECommandTarget::Frame);
}

TEST(CommandRouter, AHandlerMayTakeItsOwnTableAway)
{
    CCommandRouter router;
    // Held by pointer so that the handler can destroy the very table that holds it. Route then has
    // to return its target without touching the table again. The reset stands last in the handler,
    // as its captures may go with the table.
    auto table = std::make_unique<CCommandTable>();
    int calls = 0;
    table->Add(1, [&](int) {
        ++calls;
        router.SetTarget(ECommandTarget::View, nullptr);
        table.reset(); // the view closed itself
    });
    router.SetTarget(ECommandTarget::View, table.get());
    EXPECT_EQ(router.Route(1), ECommandTarget::View);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(router.Route(1), std::nullopt);
}

TEST(AppMessages, EachMessageGoesToItsTarget)
{
    EXPECT_EQ(RouteAppMessage(AppMsg::CurveShiftApply), ECommandTarget::Document);
    EXPECT_EQ(RouteAppMessage(AppMsg::CurveShiftPreview), ECommandTarget::Document);
    // The four messages 0x8006 to 0x8009 form the view's block; 0x800A, right behind it, is
    // checked below to have no target.
    for (int m = 0x8006; m <= 0x8009; ++m)
        EXPECT_EQ(RouteAppMessage(static_cast<AppMsg>(m)), ECommandTarget::View) << m;
    EXPECT_EQ(RouteAppMessage(AppMsg::RefreshDropDowns), ECommandTarget::Frame);
    EXPECT_EQ(RouteAppMessage(AppMsg::NumericEdit), std::nullopt) << "goes to the edit's parent only";
    EXPECT_EQ(RouteAppMessage(static_cast<AppMsg>(0x8003)), std::nullopt);
    EXPECT_EQ(RouteAppMessage(static_cast<AppMsg>(0x800A)), std::nullopt);
}

} // namespace
