#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"

#include "Lumo_Basic/events/CEventManager.h"

#include "DiagramTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace diagram_test;
using massdis_test::MakeCurve;

namespace {

// A diagram whose pixels are diagram units with y up: pixel (x, 1000 - y).
void MapOneToOne(CMassDisDiagram& d)
{
    SMassDisRange r{0, 1000, 0, 1000};
    d.SetRange(r);
    d.SetPlotRect({0, 0, 1000, 1000});
    d.UpdatePixelMapping();
}

struct SEvent {
    int objectKind;
    int documentId;
    int curveId;
};

// Records the curve-changed events, delivered at once or at the next dispatch.
// Events an earlier test of the program left queued are delivered before the
// log starts: they are not this test's.
class CEventLog {
public:
    CEventLog() : m_reg(Register()) {}
    std::vector<SEvent> events;

private:
    SEventRegistration Register()
    {
        CEventManager& manager = CEventManager::GetInstance();
        manager.DispatchPendingEvents();
        return manager.AddScopedHandler<CMDCurveChangedEvent>([this](CMDCurveChangedEvent* e) {
            events.push_back({e->m_objectKind, e->m_documentId, e->m_curveId});
        });
    }
    SEventRegistration m_reg;
};

struct SStep {
    int x, y, event;
};

// Replays mouse events on a tool; returns the answers.
std::vector<bool> Replay(CMassDisDiagram& d, int tool, const std::vector<SStep>& steps)
{
    std::vector<bool> answers;
    for (const SStep& s : steps)
        answers.push_back(d.OnTool(tool, s.x, 1000 - s.y, s.event));
    return answers;
}

} // namespace

TEST(DiagramTools, FiveClickSketchReplacesTheOlderTargetCurve)
{
    CTestDocument doc(61);
    CHostScope host({&doc});
    massdis_test::ColdViewScope warm(false);
    doc.md.AppendCurve(MakeCurve(&doc.md, MCT_TARGET, {{0, 100}, {50, 100}}, 0, "old target"));
    CMassDisDiagram d(61);
    MapOneToOne(d);
    CEventLog log;
    using T = CMassDisDiagram;
    const std::vector<bool> answers = Replay(d, T::TOOL_SKETCH_TARGET,
                                             {{100, 500, T::TOOL_MOVE},
                                              {100, 500, T::TOOL_CLICK},
                                              {101, 480, T::TOOL_MOVE},
                                              {101, 480, T::TOOL_CLICK},
                                              {104, 470, T::TOOL_CLICK},
                                              {110, 5, T::TOOL_CLICK},
                                              {120, 400, T::TOOL_CLICK}});
    EXPECT_EQ(answers, std::vector<bool>(7, true));
    EXPECT_EQ(d.GetActiveTool(), T::TOOL_SKETCH_TARGET);
    const int newId = d.GetPickedCurveId();
    ASSERT_GT(newId, 0);
    EXPECT_TRUE(log.events.empty()) << "no event while points are added";
    ASSERT_EQ(doc.md.GetCurveCount(), 2);

    EXPECT_TRUE(d.OnSketchTargetCurve(500, 500, T::TOOL_END));
    EXPECT_EQ(d.GetActiveTool(), 0);
    EXPECT_EQ(d.GetPickedCurveId(), -1);
    ASSERT_EQ(doc.md.GetCurveCount(), 1) << "the older target curve is removed";
    const CMasListItem& target = doc.md.GetCurve(0);
    EXPECT_EQ(target.GetId(), newId);
    EXPECT_EQ(target.GetName(), "Target product");
    EXPECT_EQ(target.GetType(), MCT_TARGET);
    EXPECT_EQ(target.GetHeader().color, 0x00C800u);
    EXPECT_EQ(target.GetHeader().initialX, 100.0);
    const std::vector<CPoint2D> expected{{100, 500}, {104, 470}, {120, 400}};
    EXPECT_EQ(target.GetRawPoints().Points(), expected);
    ASSERT_EQ(log.events.size(), 1u) << "delivered at once";
    EXPECT_EQ(log.events[0].objectKind, 35);
    EXPECT_EQ(log.events[0].documentId, 61);
    EXPECT_EQ(log.events[0].curveId, 0);
    EXPECT_EQ(doc.lockDepth, 0);
}

// Leaving a sketch without its right button: cancelled, the unfinished
// curve goes and the older target stays; ended after the sketched curve was
// taken away meanwhile (an undo), the older target stays too. The reasons a
// click is refused are told apart before it is made.
TEST(DiagramTools, ACancelledOrOrphanedSketchKeepsTheOlderTarget)
{
    CTestDocument doc(64);
    CHostScope host({&doc});
    massdis_test::ColdViewScope warm(false);
    doc.md.AppendCurve(MakeCurve(&doc.md, MCT_TARGET, {{0, 100}, {50, 100}}, 0, "old target"));
    const int older = doc.md.GetCurve(0).GetId();
    CMassDisDiagram d(64);
    MapOneToOne(d);
    using T = CMassDisDiagram;
    const auto targets = [&] {
        std::vector<int> ids;
        for (const CMasListItem& c : doc.md.GetCurves())
            if (c.GetType() == MCT_TARGET)
                ids.push_back(c.GetId());
        return ids;
    };

    EXPECT_EQ(d.SketchRefusalAt(0, 1000), T::SKETCH_TAKEN) << "the first point is taken anywhere";
    Replay(d, T::TOOL_SKETCH_TARGET, {{100, 500, T::TOOL_CLICK}, {200, 400, T::TOOL_CLICK}});
    EXPECT_TRUE(d.IsSketching());
    EXPECT_EQ(d.SketchPointCount(), 2);
    struct SCase {
        int x, y;
        T::ESketchRefusal expected;
    };
    for (const SCase& c : {SCase{202, 400, T::SKETCH_TOO_CLOSE}, SCase{150, 400, T::SKETCH_TOO_CLOSE},
                           SCase{203, 9, T::SKETCH_TOO_LOW}, SCase{203, 10, T::SKETCH_TAKEN}})
        EXPECT_EQ(d.SketchRefusalAt(c.x, 1000 - c.y), c.expected) << c.x << ", " << c.y;
    ASSERT_EQ(targets().size(), 2u);

    CEventLog log;
    EXPECT_TRUE(d.CancelSketch());
    EXPECT_FALSE(d.IsSketching());
    EXPECT_EQ(d.GetActiveTool(), 0);
    EXPECT_EQ(targets(), std::vector<int>{older});
    ASSERT_EQ(log.events.size(), 1u) << "the removal is told at once";
    EXPECT_FALSE(d.CancelSketch()) << "nothing left to drop";

    // The sketched curve vanishes before the right button.
    Replay(d, T::TOOL_SKETCH_TARGET, {{100, 500, T::TOOL_CLICK}, {200, 400, T::TOOL_CLICK}});
    const int sketched = d.GetPickedCurveId();
    doc.md.RemoveCurve(doc.md.GetCurves().IndexOfId(sketched));
    Replay(d, T::TOOL_SKETCH_TARGET, {{0, 0, T::TOOL_END}});
    EXPECT_EQ(targets(), std::vector<int>{older});
    EXPECT_EQ(doc.lockDepth, 0);
}

// A refit makes a new diagram in the middle of a sketch: it goes on there.
TEST(DiagramTools, ASketchGoesOnInTheDiagramThatReplacesItsOwn)
{
    CTestDocument doc(65);
    CHostScope host({&doc});
    massdis_test::ColdViewScope warm(false);
    using T = CMassDisDiagram;
    CMassDisDiagram first(65);
    MapOneToOne(first);
    Replay(first, T::TOOL_SKETCH_TARGET, {{100, 500, T::TOOL_CLICK}, {200, 400, T::TOOL_CLICK}});
    CMassDisDiagram second(65);
    MapOneToOne(second);
    second.ContinueToolOf(first);
    Replay(second, T::TOOL_SKETCH_TARGET, {{300, 450, T::TOOL_CLICK}, {0, 0, T::TOOL_END}});
    ASSERT_EQ(doc.md.GetCurveCount(), 1);
    EXPECT_EQ(doc.md.GetCurve(0).GetRawPoints().Points(), (std::vector<CPoint2D>{{100, 500}, {200, 400}, {300, 450}}));
}

TEST(DiagramTools, SketchEndsQueueTheEventOrNone)
{
    CTestDocument doc(62);
    CHostScope host({&doc});
    massdis_test::ColdViewScope warm(false);
    CMassDisDiagram d(62);
    MapOneToOne(d);
    CEventLog log;
    using T = CMassDisDiagram;
    // A single click and the right button: no curve, no event.
    Replay(d, T::TOOL_SKETCH_TARGET, {{100, 500, T::TOOL_CLICK}, {0, 0, T::TOOL_END}});
    EXPECT_EQ(doc.md.GetCurveCount(), 0);
    CEventManager::GetInstance().DispatchPendingEvents();
    EXPECT_TRUE(log.events.empty());

    Replay(d, T::TOOL_SKETCH_TARGET, {{100, 500, T::TOOL_CLICK}, {200, 400, T::TOOL_CLICK}});
    const int id = d.GetPickedCurveId();
    Replay(d, T::TOOL_SKETCH_TARGET, {{0, 0, T::TOOL_END}});
    EXPECT_TRUE(log.events.empty()) << "queued, not sent";
    CEventManager::GetInstance().DispatchPendingEvents();
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].objectKind, 37);
    EXPECT_EQ(log.events[0].curveId, id);
}

TEST(DiagramTools, ColdSketchStoresWarmValues)
{
    CTestDocument doc(63);
    CHostScope host({&doc});
    massdis_test::ColdViewScope cold(true);
    massdis_test::PlanScope plans;
    plans.Set(63, 0.012, 0.0, 3);
    CMassDisDiagram d(63);
    MapOneToOne(d);
    using T = CMassDisDiagram;
    Replay(d, T::TOOL_SKETCH_TARGET, {{100, 100, T::TOOL_CLICK}, {200, 300, T::TOOL_CLICK}});
    ASSERT_EQ(doc.md.GetCurveCount(), 1);
    const CPoint2DArray& raw = doc.md.GetCurve(0).GetRawPoints();
    ASSERT_EQ(raw.GetSize(), 2);
    EXPECT_NEAR(raw[1].x, 202.4, 1e-9);
    EXPECT_NEAR(raw[1].y, 307.2432, 1e-9);
    EXPECT_NEAR(doc.md.GetCurve(0).GetHeader().initialX, 101.2, 1e-9);
}

TEST(DiagramTools, LabelToolsPlaceAndClearLabels)
{
    CTestDocument doc(64);
    CHostScope host({&doc});
    massdis_test::ColdViewScope warm(false);
    doc.md.AppendCurve(MakeCurve(&doc.md, MCT_PLAIN, {{100, 400}, {300, 400}, {500, 800}}, 100, "upper"));
    doc.md.AppendCurve(MakeCurve(&doc.md, MCT_PLAIN, {{100, 200}, {500, 200}}, 100, "lower"));
    CMassDisDiagram d(64);
    MapOneToOne(d);
    using T = CMassDisDiagram;
    const CMasListItem& upper = doc.md.GetCurve(0);

    // A click away from every curve picks nothing.
    EXPECT_FALSE(d.OnPlaceDiameterLabel(700, 1000 - 900, T::TOOL_CLICK));
    EXPECT_FALSE(d.OnPlaceDiameterLabel(700, 1000 - 900, T::TOOL_MOVE));
    // Circle label: the anchor is the curve's point at the click's x; the text goes where the second click is.
    EXPECT_EQ(Replay(d, T::TOOL_DIAMETER_LABEL, {{400, 605, T::TOOL_CLICK}, {450, 700, T::TOOL_MOVE}, {450, 700, T::TOOL_CLICK}}),
              (std::vector<bool>{true, true, true}));
    ASSERT_EQ(upper.GetLabels().size(), 1u);
    EXPECT_EQ(upper.GetLabels()[0].kind, 1);
    EXPECT_DOUBLE_EQ(upper.GetLabels()[0].pointA.y, 600.0);
    EXPECT_EQ(upper.GetLabels()[0].text.rfind("600.0 mm\u00b2", 0), 0u);
    EXPECT_EQ(d.GetActiveTool(), 0);

    // Vertical label between the curves at x = 200: 400 - 200.
    Replay(d, T::TOOL_AREA_DIFFERENCE_LABEL, {{200, 400, T::TOOL_CLICK}, {200, 900, T::TOOL_CLICK}});
    EXPECT_EQ(d.GetPickedCurveId(), upper.GetId()) << "a second click on no curve keeps waiting";
    Replay(d, T::TOOL_AREA_DIFFERENCE_LABEL, {{260, 205, T::TOOL_CLICK}});
    ASSERT_EQ(upper.GetLabels().size(), 2u);
    EXPECT_EQ(upper.GetLabels()[1].kind, 4);
    EXPECT_EQ(upper.GetLabels()[1].text, "200.0 mm\u00b2");
    EXPECT_EQ(upper.GetLabels()[1].pointB.x, 200.0) << "B at the anchor's x";

    // Horizontal label at area 600: the upper curve crosses it at x = 400;
    // the lower curve never reaches it, so B's x is 0.
    Replay(d, T::TOOL_LENGTH_LABEL, {{410, 600, T::TOOL_CLICK}, {300, 205, T::TOOL_CLICK}});
    ASSERT_EQ(upper.GetLabels().size(), 3u);
    EXPECT_EQ(upper.GetLabels()[2].kind, 3);
    EXPECT_DOUBLE_EQ(upper.GetLabels()[2].pointA.x, 400.0);
    EXPECT_EQ(upper.GetLabels()[2].text, "400.0 mm");

    // Same curve twice with the vertical tool: a difference of 0.
    Replay(d, T::TOOL_AREA_DIFFERENCE_LABEL, {{150, 200, T::TOOL_CLICK}, {400, 200, T::TOOL_CLICK}});
    ASSERT_EQ(doc.md.GetCurve(1).GetLabels().size(), 1u);
    EXPECT_EQ(doc.md.GetCurve(1).GetLabels()[0].text, "0.00 mm\u00b2");

    // The right button cancels a picked label tool.
    EXPECT_TRUE(d.OnPlaceSquareLabel(200, 1000 - 400, T::TOOL_CLICK));
    EXPECT_FALSE(d.OnPlaceSquareLabel(0, 0, T::TOOL_END));
    EXPECT_EQ(d.GetPickedCurveId(), -1);

    EXPECT_TRUE(d.OnClearCurveLabels(200, 1000 - 400, T::TOOL_CLICK));
    EXPECT_TRUE(upper.GetLabels().empty());
    EXPECT_EQ(doc.md.GetCurve(1).GetLabels().size(), 1u);
    EXPECT_TRUE(d.OnClearCurveLabels(200, 1000 - 400, T::TOOL_CLICK)) << "no labels: still true";
    EXPECT_FALSE(d.OnClearCurveLabels(200, 1000 - 400, T::TOOL_MOVE));

    CMassDisDiagram orphan(999);
    EXPECT_FALSE(orphan.OnSketchTargetCurve(1, 1, T::TOOL_CLICK));
    EXPECT_EQ(orphan.GetActiveTool(), 0) << "nothing changes without the document";
    EXPECT_EQ(doc.lockDepth, 0);
}
