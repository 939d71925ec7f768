/*
 * Shows a mass distribution curve in the property pane and checks that typed values, row buttons
 * and toolbar commands reach the curve in the project, along with the undo name, the refresh hint
 * and the change event that go with them. The base fixture creates a project with one curve; a
 * second fixture adds a finished product with four stations, so that there are sections to join
 * into composites. Tests hold the curve's id and look the curve up again under the document guard
 * whenever they read it. A clicked composite row is replaced by a later UI task, so those tests
 * drain the tasks before they use the new rows.
 */
#include "tests/app/pages/PageTestSupport.h"

#include "app/pages/CSelectedMassDisCurve.h"

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"

#include <cfloat>
#include <functional>

namespace {

using namespace pagetest;
using MassDisCurve = CSelectedMassDisCurve;

// A project with one imported curve of five points.
class MassDisCurvePage : public PageTest {
  protected:
    void SetUp() override
    {
        PageTest::SetUp();
        m_doc = NewProject();
        // Fatal, because the curve added next needs the document; a failure here keeps the test
        // body from running.
        ASSERT_NE(m_doc, nullptr);
        m_curve = AddCurve(MCT_PLAIN, "Imported");
        m_handlers.push_back(CEventManager::GetInstance().AddScopedHandler<CMDCurveChangedEvent>(
            [this](CMDCurveChangedEvent* e) {
                // Flattens the event into the common record so that whole sequences can be
                // compared in one step. Curve events have no use for the last field and leave it
                // 0.
                m_events.push_back({"Curve", e->GetObjectKind(), e->GetDocumentId(), e->m_curveId, 0});
            }));
    }
    // Returns the curve's id because an index shifts when curves are removed. The index from
    // AppendCurve is used under the same guard that covered the append.
    int AddCurve(int32_t type, const std::string& name)
    {
        CCPOwnerGuard lock(m_doc);
        CMassenverteilung& md = *m_doc->GetMassDistribution();
        const int index = md.AppendCurve(doctest::MakeCurve(md, type, name, 1.0));
        return md.GetCurve(index).GetId();
    }
    // Reads from m_curve, whichever curve the page shows, and needs it to be in the list still. T
    // cannot be deduced from a lambda, so callers name it, and it should be a value type: a
    // reference would outlive the guard.
    template <class T> T Read(const std::function<T(CMasListItem&)>& read)
    {
        CCPOwnerGuard lock(m_doc);
        CMassenverteilung& md = *m_doc->GetMassDistribution();
        return read(md.GetCurve(md.GetCurves().IndexOfId(m_curve)));
    }
    SSelectionIdent CurveIdent(int id)
    {
        SSelectionIdent ident = Ident(MassDisCurve::kKind, *m_doc);
        // The base ident names the page kind and the document; the object id narrows it to one
        // curve.
        ident.objectId = id;
        return ident;
    }

    CKestrovaDoc* m_doc = nullptr;
    int m_curve = 0;
};

// The dump without the date row, which shows when the test ran.
std::string WithoutDate(const std::string& dump)
{
    // Walks the dump line by line and copies what does not contain the quoted caption. The quotes
    // matter, because values are dumped without them and so cannot match.
    std::string out;
    size_t from = 0;
    while (from < dump.size()) {
        const size_t end = dump.find('\n', from);
        // The + 1 takes the line break along, so the kept lines join up to the same layout as
        // before.
        const std::string line = dump.substr(from, end - from + 1);
        if (line.find("\"Date\"") == std::string::npos)
            out += line;
        // Without a further line break the position jumps to the end of the text, which ends the
        // loop.
        from = end == std::string::npos ? dump.size() : end + 1;
    }
    return out;
}

TEST_F(MassDisCurvePage, ShowsTheCurvesRows)
{
    ASSERT_TRUE(Show(CurveIdent(m_curve)));
    EXPECT_EQ(m_window.caption, "Imported");
    EXPECT_EQ(m_window.toolbar, 471);
    // The command runs before the dump, which is why "Offset 1" shows the factor 2. Its result 4
    // is the same value the edits below give as their hint.
    EXPECT_EQ(m_pane->OnPageCommand(MassDisCurve::CmdFilter2), 4);
    // Rows of a point carry the point's index in their data id: 65536 times the index plus the
    // row's own number. Point 1 has X at 183, point 2 at 65536 + 183 = 65719 and point 3 at 131072
    // + 183 = 131255.
    EXPECT_EQ(WithoutDate(Grid().Dump()), R"dump(group "Information" =  #0
  number "Volume" = 102.1 cm³ #7
group "Display properties" =  #0
  value "Name" = Imported #5
  check "Show curve" = 1 #9
  check "Show header" = 1 #10
  colour "Color" = #000000 #11
  number "Initial point" = 0 mm #12
group "Offsets" =  #0
  group "Offset 1" =  #15
    number "Factor:" = 2 #16
    number "Offset:" = 0 mm² #17
    number "Minimum:" = 0 mm #18
    number "Maximum:" = 160 mm #19
group "Composite" =  #0
  buttons "1 - 2" =  #20
group "Edit point data" =  #0
  pair "Point 1" =  #0
    number "X-Position" = 0 mm #183
    number "Area" = 300 mm² #184
  pair "Point 2" =  #0
    number "X-Position" = 40 mm #65719
    number "Area" = 342.1 mm² #65720
  pair "Point 3" =  #0
    number "X-Position" = 80 mm #131255
    number "Area" = 345.5 mm² #131256
  pair "Point 4" =  #0
    number "X-Position" = 120 mm #196791
    number "Area" = 307.1 mm² #196792
  pair "Point 5" =  #0
    number "X-Position" = 160 mm #262327
    number "Area" = 262.2 mm² #262328
)dump");
    // Both limits sit at the ends of the curve: no limit, boxes cleared.
    EXPECT_EQ(Row(MassDisCurve::RowMinimum).Number().checkState, 2);
    EXPECT_EQ(Row(MassDisCurve::RowMaximum).Number().checkState, 2);
}

TEST_F(MassDisCurvePage, EachEditReachesTheCurve)
{
    using Reader = std::function<double(CMasListItem&)>;
    // One line per edited value: the row, the typed text and where the curve must hold the result.
    // ItemRow counts points from 0, so index 1 is "Point 2". Its new position 45 stays between its
    // neighbours at 0 and 80, so the order of the points is not touched and the area case after it
    // finds the same point.
    const struct {
        std::uint64_t id;
        std::string typed;
        Reader stored;
        double expected;
        int eventKind; // 0: none
    } cases[] = {
        {MassDisCurve::RowInitialPoint, "5", [](CMasListItem& c) { return c.GetHeader().initialX; }, 5.0, 0},
        {MassDisCurve::RowFactor, "3", [](CMasListItem& c) { return c.GetFilters()[0].faktor; }, 3.0, 0},
        {MassDisCurve::RowOffset, "10", [](CMasListItem& c) { return c.GetFilters()[0].offset; }, 10.0, 0},
        {MassDisCurve::ItemRow(1, MassDisCurve::RowPointX), "45", [](CMasListItem& c) { return c.GetRawPoints()[1].x; }, 45.0,
         0},
        {MassDisCurve::ItemRow(1, MassDisCurve::RowPointArea), "350", [](CMasListItem& c) { return c.GetRawPoints()[1].y; },
         350.0, 0},
    };
    ASSERT_TRUE(Show(CurveIdent(m_curve)));
    // The factor and offset cases work on the curve's first filter, so a filter command runs
    // before the loop. The events so far are then dropped.
    m_pane->OnPageCommand(MassDisCurve::CmdFilter1);
    TakeEvents();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        m_hints.clear();
        // Gives the edit an unnamed undo step of its own, which the page then names. Without a
        // fresh step, the name checked below could come from the previous case.
        m_doc->GetUndoHistory().PushUndo(std::make_unique<CUndoStep>("", m_doc->GetDocumentId()));
        // The caption is read before typing because the edit may replace the row.
        const std::string caption = Row(c.id).Caption();
        ASSERT_TRUE(Grid().Type(Row(c.id), c.typed));
        EXPECT_NEAR(Read<double>(c.stored), c.expected, 1e-9);
        EXPECT_EQ(m_hints, std::vector<int>{4});
        // The row's caption goes in unchanged, including a colon: the factor case expects "Curve
        // Imported: Factor: changed".
        EXPECT_EQ(m_doc->GetUndoHistory().NewestNamedStep()->GetName(),
                  "Curve Imported: " + caption + " changed");
        // Value edits post no curve event; the hint checked above is their sign to refresh.
        EXPECT_TRUE(TakeEvents().empty());
    }

    // The name is stored trimmed and announced.
    ASSERT_TRUE(Grid().Type(Row(MassDisCurve::RowName), "  Renamed "));
    EXPECT_EQ(Read<std::string>([](CMasListItem& c) { return c.GetName(); }), "Renamed");
    // A new name is announced with kind 40, a change of visibility further down with 41.
    EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"Curve", 40, m_doc->GetDocumentId(), m_curve, 0}}));

    // Hiding the curve hides its header too and locks the header's box.
    Grid().Click(Row(MassDisCurve::RowShowCurve));
    // Packs both flags into one number so that a single read checks them: 1 would mean that the
    // curve is still shown, 2 the header, 3 both.
    EXPECT_EQ(
        Read<int>([](CMasListItem& c) { return c.GetHeader().showcurve + 2 * c.GetHeader().showheader; }), 0);
    EXPECT_FALSE(Row(MassDisCurve::RowShowHeader).IsEnabled());
    EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"Curve", 41, m_doc->GetDocumentId(), m_curve, 0}}));
}

TEST_F(MassDisCurvePage, PointButtonsCopyAndDelete)
{
    ASSERT_TRUE(Show(CurveIdent(m_curve)));
    // The row of a point pair has data id 0 and cannot be looked up itself, so it is reached as
    // the parent of its X row. Button 0 copies the point and button 1 deletes it.
    IGridRow* pointRow = Grid().FindByData(MassDisCurve::RowPointX)->Parent();
    Grid().Click(*pointRow, 0); // copy point 1
    EXPECT_EQ(Read<int>([](CMasListItem& c) { return c.GetRawPoints().GetSize(); }), 6);
    // The copy goes in right behind its original: index 1 held 342.1 before and now holds the 300
    // of point 1.
    EXPECT_EQ(Read<double>([](CMasListItem& c) { return c.GetRawPoints()[1].y; }), 300.0);
    EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"Curve", 39, m_doc->GetDocumentId(), m_curve, 0}}));
    // The rows follow the curve once the click is over.
    EXPECT_NE(Grid().FindByData(MassDisCurve::ItemRow(5, MassDisCurve::RowPointX)), nullptr);

    // The row is looked up anew in each pass because a click that changes the points replaces the
    // rows. Four deletions take the six points down to two.
    for (int i = 0; i < 4; ++i)
        Grid().Click(*Grid().FindByData(MassDisCurve::RowPointX)->Parent(), 1);
    TakeEvents();
    EXPECT_EQ(Read<int>([](CMasListItem& c) { return c.GetRawPoints().GetSize(); }), 2);
    // The last two points stay.
    Grid().Click(*Grid().FindByData(MassDisCurve::RowPointX)->Parent(), 1);
    EXPECT_EQ(Read<int>([](CMasListItem& c) { return c.GetRawPoints().GetSize(); }), 2);
    // A refused deletion is not announced either.
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(MassDisCurvePage, ADeletedCurveEmptiesThePaneAfterTheEvent)
{
    ASSERT_TRUE(Show(CurveIdent(m_curve)));
    IPropertyPage* page = m_pane->GetPage();
    // The test posts just the event and leaves the curve in the project, so it is the event with
    // kind 38 that empties the pane, not a failed lookup.
    CEventManager::GetInstance().PostEvent(new CMDCurveChangedEvent(38, m_doc->GetDocumentId(), m_curve));
    CEventManager::GetInstance().DispatchPendingEvents();
    // The page outlives the dispatch that told it.
    EXPECT_EQ(m_pane->GetPage(), page);
    // The pane drops the page in a posted task, since the page's own handler is still running
    // during the dispatch.
    DrainUIThreadTasks();
    EXPECT_EQ(m_pane->GetPage(), nullptr);
    EXPECT_EQ(Grid().TopCount(), 0u);
}

TEST_F(MassDisCurvePage, APlanCurvesPointsAreReadOnly)
{
    const int planCurve = AddCurve(MCT_FINISHED, "Finished");
    ASSERT_TRUE(Show(CurveIdent(planCurve)));
    EXPECT_FALSE(Row(MassDisCurve::RowPointX).IsEditable());
    // Typing into a locked row is turned down by the grid, which reports false.
    EXPECT_FALSE(Grid().Type(Row(MassDisCurve::RowPointArea), "500"));
    struct Ui : ICmdUI {
        // Starts at -1 so that a page that does not call Enable can be told from one that disables
        // the command with 0.
        int enabled = -1;
        int GetId() const override { return MassDisCurve::CmdDeleteCurve; }
        void Enable(bool on) override { enabled = on; }
        void Check(bool) override {}
    } ui;
    m_pane->OnUpdatePageCommand(ui);
    EXPECT_EQ(ui.enabled, 0);
}

// The target curve is the engineer's own, drawn by hand and stored with the
// project: its points, composites and delete button stay the user's.
TEST_F(MassDisCurvePage, TheTargetCurveIsEditedLikeAnImportedOne)
{
    const int target = AddCurve(MCT_TARGET, "Target");
    ASSERT_TRUE(Show(CurveIdent(target)));
    EXPECT_TRUE(Row(MassDisCurve::RowPointX).IsEditable());
    EXPECT_NE(Grid().Dump().find("\"Composite\""), std::string::npos);
    // Both commands must be switched on for a target curve, whereas deletion is disabled for the
    // plan curve in the test before.
    for (int command : {MassDisCurve::CmdDeleteCurve, MassDisCurve::CmdMirrorCurve}) {
        struct Ui : ICmdUI {
            int id = 0;
            int enabled = -1;
            int GetId() const override { return id; }
            void Enable(bool on) override { enabled = on; }
            void Check(bool) override {}
        } ui;
        ui.id = command;
        m_pane->OnUpdatePageCommand(ui);
        EXPECT_EQ(ui.enabled, 1) << command;
    }
    ASSERT_TRUE(Grid().Type(Row(MassDisCurve::RowPointArea), "500"));
    CCPOwnerGuard lock(m_doc);
    CMassenverteilung& md = *m_doc->GetMassDistribution();
    // Looked up by its own id, because the Read helper is tied to m_curve.
    EXPECT_DOUBLE_EQ(md.GetCurve(md.GetCurves().IndexOfId(target)).GetRawPoints()[0].y, 500.0);
}

TEST_F(MassDisCurvePage, APageWhoseCurveIsGoneDoesNothing)
{
    ASSERT_TRUE(Show(CurveIdent(m_curve)));
    // The row is fetched while the curve exists. No event follows the removal, so the page keeps
    // its rows and the reference stays usable.
    IGridRow& x = Row(MassDisCurve::RowInitialPoint);
    {
        // The inner block releases the guard before the page is used again.
        CCPOwnerGuard lock(m_doc);
        CMassenverteilung& md = *m_doc->GetMassDistribution();
        md.RemoveCurve(md.GetCurves().IndexOfId(m_curve));
    }
    m_hints.clear();
    // The grid accepts the text, so this is true; it is the page that finds no curve to store it
    // in. The hint is then 0 where a stored edit gives 4.
    EXPECT_TRUE(Grid().Type(x, "7"));
    EXPECT_EQ(m_hints, std::vector<int>{0});
    EXPECT_EQ(m_pane->OnPageCommand(MassDisCurve::CmdFilter2), 0);
    EXPECT_TRUE(TakeEvents().empty());
}

// The finished product with four stations (sections 1 to 4), the mass
// distribution knowing them.
class CompositeRows : public MassDisCurvePage {
  protected:
    // Extends the base set-up, which must run first because it creates the document and the curve
    // used here.
    void SetUp() override
    {
        MassDisCurvePage::SetUp();
        CCPOwnerGuard lock(m_doc);
        CWalzprodukt* finished = m_doc->GetPlan()->GetFinishedProduct();
        ASSERT_NE(finished, nullptr);
        // Copies the last station until there are four, so the product must have at least one to
        // start from. A longer product would be left as it is.
        while (finished->GetCount() < 4)
            finished->AddPosition(new CWalzposition(*finished->GetAt(finished->GetCount() - 1)));
        // One position for each of the four stations, which gives three sections between them.
        m_doc->GetMassDistribution()->SetPosLaengen({0, 100, 200, 300});
    }
    // State i belongs to the section from station i to station i + 1; index 0 has no section. 0
    // means no composite, 1 starts one and 2 joins the section to the one before. {0, 1, 2, 0}
    // thus makes one composite from 1 to 3 and leaves 3 - 4 plain.
    void SetStates(const std::vector<int>& ops) // operation per state index, -1 skipped
    {
        CCPOwnerGuard lock(m_doc);
        CMassenverteilung& md = *m_doc->GetMassDistribution();
        CMasListItem& curve = md.GetCurve(md.GetCurves().IndexOfId(m_curve));
        for (size_t i = 0; i < ops.size(); ++i)
            if (ops[i] >= 0)
                curve.SetCompositeState(static_cast<int>(i), ops[i]);
    }
    std::vector<int32_t> States()
    {
        return Read<std::vector<int32_t>>([](CMasListItem& c) { return c.GetComposites(); });
    }
    // Lists the captions below the top-level "Composite" group, one per line, and gives an empty
    // text when there is no such group.
    std::string CompositeDump()
    {
        std::string out;
        for (size_t i = 0; i < Grid().TopCount(); ++i) {
            IGridRow* group = Grid().Top(i);
            if (group->Caption() != "Composite")
                continue;
            for (size_t j = 0; j < group->ChildCount(); ++j)
                out += group->Child(j)->Caption() + "\n";
        }
        return out;
    }
    // The index counts rows, not sections: once sections are joined, the rows after them move up.
    // It throws when the group is missing, since there is no row to refer to.
    IGridRow& CompositeRow(size_t index)
    {
        for (size_t i = 0; i < Grid().TopCount(); ++i)
            if (Grid().Top(i)->Caption() == "Composite")
                return *Grid().Top(i)->Child(index);
        throw std::out_of_range("no composite group");
    }
    // Gives an empty text when no step has a name yet.
    std::string NewestUndoName()
    {
        const CUndoStep* step = m_doc->GetUndoHistory().NewestNamedStep();
        return step ? step->GetName() : std::string();
    }
    // Pushes an unnamed step for the next click to name, in place of the surrounding program.
    void OpenUndoStep()
    {
        m_doc->GetUndoHistory().PushUndo(std::make_unique<CUndoStep>("", m_doc->GetDocumentId()));
    }
};

TEST_F(CompositeRows, RowsFollowTheStatesAndButtonsJoinAndSplitSections)
{
    SetStates({0, 1, 2, 0});
    ASSERT_EQ(States(), (std::vector<int32_t>{0, 1, 2, 0}));
    ASSERT_TRUE(Show(CurveIdent(m_curve)));
    EXPECT_EQ(CompositeDump(), "1 - 3   [Composite]\n3 - 4\n");
    EXPECT_EQ(CompositeRow(0).DataId(), MassDisCurve::RowComposite);
    EXPECT_EQ(CompositeRow(0).Kind(), RowKind::MultiButton);

    // Remove on the first row clears states 1 and 2.
    OpenUndoStep();
    m_hints.clear();
    // Button 0 creates a composite, 1 joins the section to the one before and 2 removes the
    // composite. The row covers 1 - 3, so both of its states go back to 0.
    Grid().Click(CompositeRow(0), 2);
    EXPECT_EQ(m_hints, std::vector<int>{4});
    EXPECT_EQ(States(), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(NewestUndoName(), "Curve Imported: Remove Composite");
    // The clicked row stays until the click is over.
    EXPECT_EQ(CompositeDump(), "1 - 3   [Composite]\n3 - 4\n");
    // The rebuild waits in a task because the clicked row must outlive its own click.
    DrainUIThreadTasks();
    EXPECT_EQ(CompositeDump(), "1 - 2\n2 - 3\n3 - 4\n");
    // Removing what is no composite changes nothing and names no undo step.
    OpenUndoStep();
    // Counted after the unnamed step went in, so an equal count shows that the click added none of
    // its own.
    const int steps = CUndoHistory::CountUndoSteps(m_doc->GetUndoHistory().GetUndoList());
    Grid().Click(CompositeRow(0), 2);
    EXPECT_EQ(CUndoHistory::CountUndoSteps(m_doc->GetUndoHistory().GetUndoList()), steps);

    // Create on "3 - 4", then join "2 - 3" to nothing before it (refused),
    // create on "2 - 3" and join "3 - 4" to it.
    Grid().Click(CompositeRow(2), 0);
    // Drained after each click, since the next CompositeRow call would otherwise pick from the old
    // rows.
    DrainUIThreadTasks();
    EXPECT_EQ(States(), (std::vector<int32_t>{0, 0, 0, 1}));
    EXPECT_EQ(CompositeDump(), "1 - 2\n2 - 3\n3 - 4   [Composite]\n");
    Grid().Click(CompositeRow(1), 0);
    DrainUIThreadTasks();
    // At this point the rows 2 - 3 and 3 - 4 are separate composites, so index 2 is the section 3
    // - 4. Joining turns its state from 1 into 2, and the two rows become 2 - 4.
    Grid().Click(CompositeRow(2), 1);
    DrainUIThreadTasks();
    EXPECT_EQ(States(), (std::vector<int32_t>{0, 0, 1, 2}));
    EXPECT_EQ(CompositeDump(), "1 - 2\n2 - 4   [Composite]\n");
    // No change event: the refresh comes from the click itself.
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(CompositeRows, CommandsCreateAndDeleteAllComposites)
{
    ASSERT_TRUE(Show(CurveIdent(m_curve)));
    struct Ui : ICmdUI {
        int enabled = -1;
        int GetId() const override { return MassDisCurve::CmdDeleteComposites; }
        void Enable(bool on) override { enabled = on; }
        void Check(bool) override {}
    } ui;
    // A fresh curve has no composites, so deletion is disabled, and running the command anyway
    // reports 0 for nothing done.
    m_pane->OnUpdatePageCommand(ui);
    EXPECT_EQ(ui.enabled, 0);
    EXPECT_EQ(m_pane->OnPageCommand(MassDisCurve::CmdDeleteComposites), 0);

    EXPECT_EQ(m_pane->OnPageCommand(MassDisCurve::CmdCreateComposites), 4);
    // The command makes a composite of its own from each section, hence three times 1 and no 2.
    // Index 0 stays 0 because no section belongs to it.
    EXPECT_EQ(States(), (std::vector<int32_t>{0, 1, 1, 1}));
    EXPECT_EQ(Read<int>([](CMasListItem& c) { return c.GetHeader().composite; }), 1);
    // Unlike the row buttons, the command posts a curve event.
    EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"Curve", 39, m_doc->GetDocumentId(), m_curve, 0}}));
    EXPECT_EQ(CompositeDump(), "1 - 2   [Composite]\n2 - 3   [Composite]\n3 - 4   [Composite]\n");
    m_pane->OnUpdatePageCommand(ui);
    EXPECT_EQ(ui.enabled, 1);

    EXPECT_EQ(m_pane->OnPageCommand(MassDisCurve::CmdDeleteComposites), 4);
    // Deleting empties the list of states instead of filling it with zeros, and the header flag
    // goes with it. The rows remain, because the stations decide which sections exist.
    EXPECT_TRUE(States().empty());
    EXPECT_EQ(Read<int>([](CMasListItem& c) { return c.GetHeader().composite; }), 0);
    EXPECT_EQ(CompositeDump(), "1 - 2\n2 - 3\n3 - 4\n");
}

TEST_F(CompositeRows, APlanCurveHasNoCompositeGroup)
{
    const int planCurve = AddCurve(MCT_FINISHED, "Finished");
    ASSERT_TRUE(Show(CurveIdent(planCurve)));
    EXPECT_EQ(Grid().Dump().find("\"Composite\""), std::string::npos);
}

TEST_F(MassDisCurvePage, LeavingTheCurveClearsItsSelectedFlag)
{
    {
        CCPOwnerGuard lock(m_doc);
        CMassenverteilung& md = *m_doc->GetMassDistribution();
        CMasListItem& curve = md.GetCurve(md.GetCurves().IndexOfId(m_curve));
        // The header is changed in a copy and handed back through SetHeader; the guard ends with
        // this block, before the page is shown.
        CMasListItemInfo header = curve.GetHeader();
        header.selected = true;
        curve.SetHeader(header);
    }
    ASSERT_TRUE(Show(CurveIdent(m_curve)));
    // Another page of the same curve keeps it selected.
    CSelectedMassDisCurve same(CurveIdent(m_curve));
    // OnDeselect is told which page comes next. This one names the same curve, so the flag has to
    // stay.
    m_pane->GetPage()->OnDeselect(&same);
    EXPECT_TRUE(Read<bool>([](CMasListItem& c) { return c.GetHeader().selected; }));
    // Showing another curve makes the pane deselect the first page for real. Read still looks at
    // the first curve, whose flag must now be cleared.
    ASSERT_TRUE(Show(CurveIdent(AddCurve(MCT_PLAIN, "Other"))));
    EXPECT_FALSE(Read<bool>([](CMasListItem& c) { return c.GetHeader().selected; }));
}

} // namespace
