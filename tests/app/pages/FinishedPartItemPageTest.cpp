/*
 * Checks the page of one station of the finished product: the rows and their enabled state, edits
 * reaching the plan, undo names, cold and warm sizes, vanished targets, toolbar commands and the
 * worker's later recomputation. A number edit goes from the grid through the page into the
 * document's plan, names the pending undo step and stamps the document; the views wait for the
 * worker. Tests read the plan back through Read, which holds the plan lock, and the fixture fixes
 * the global cold/warm setting so that sizes have a known meaning.
 */
#include "tests/app/pages/PageTestSupport.h"

#include "app/pages/CSelectedFinishedPartItem.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"

#include <functional>

namespace {

using namespace pagetest;
using FinishedPartItem = CSelectedFinishedPartItem;

// The default project's finished product: two circular stations, the
// second 203 mm long.
class FinishedPartItemPage : public PageTest {
  protected:
    void SetUp() override
    {
        PageTest::SetUp();
        m_coldWarm = GetGlobalSettings().coldWarm;
        // 0 selects warm sizes, so the numbers in the tests do not depend on the setting found.
        GetGlobalSettings().coldWarm = 0;
        m_doc = NewProject();
        ASSERT_NE(m_doc, nullptr);
        // The plan is read under its owner lock; only the product's index is kept, which later
        // code can use without holding it.
        CCPOwnerGuard lock(m_doc);
        m_last = m_doc->GetPlan()->lastProduct;
    }
    void TearDown() override
    {
        GetGlobalSettings().coldWarm = m_coldWarm;
        PageTest::TearDown();
    }
    // `index` counts from 0 while the page's Position row counts from 1, so Station(1) shows
    // position 2.
    SSelectionIdent Station(int index) { return Ident(SELKIND_PASS_ITEM, *m_doc, m_last, index); }
    // Reads the station under the plan lock.
    template <class T> T Read(int index, const std::function<T(CWalzposition&)>& read)
    {
        // The lock ends with this function, so T should be a plain value and not a pointer or
        // reference into the plan. The station must exist, because GetPosition's result is
        // dereferenced.
        CCPOwnerGuard lock(m_doc);
        return read(*m_doc->GetPlan()->GetPosition(m_last, index));
    }
    // A pending undo step the edit names.
    void OpenUndoStep()
    {
        m_doc->GetUndoHistory().PushUndo(std::make_unique<CUndoStep>("", m_doc->GetDocumentId()));
    }
    std::string NewestUndoName()
    {
        // No named step gives an empty string, which the tests read as nothing recorded.
        const CUndoStep* step = m_doc->GetUndoHistory().NewestNamedStep();
        return step ? step->GetName() : std::string();
    }

    CKestrovaDoc* m_doc = nullptr;
    int m_last = 0;
    std::uint8_t m_coldWarm = 1;
};

TEST_F(FinishedPartItemPage, ShowsTheStationsRows)
{
    ASSERT_TRUE(Show(Station(1)));
    EXPECT_EQ(m_window.caption, "Finished product");
    EXPECT_EQ(m_window.toolbar, 472);
    EXPECT_EQ(Grid().Dump(), R"(group "Information" =  #0
  value "Position" = 2 #29
  number "Width" = 50.5 mm #38
  number "Height" = 50.5 mm #37
  value "Dimensions defined in" = Warm condition #30
group "Shape" =  #0
  section "Type" = Circle #28 {Circle:1,Oval:8,Lens:3,Square:2,Square flat:4,Rhomb:6,Rectangle:5}
  check "Draft angle" = 0 #31
  check "Leading groove" = 0 #32
  check "Round edges" = 0 #33
group "Dimensions" =  #0
  number "Cross-section area" = 2006.9 mm² #34
  number "Diameter" = 50.5 mm #35
  number "Edge length" = 0 mm #36
  number "Corner radius" = 0 mm #40
  number "Length" = 203 mm #39
  number "Fillet radius" = 10.1 mm #41
  check "Fillet radius limitation" = 0 #42
group "Asymmetrical shape" =  #0
  icons "Top side skew" = 0 #43 {None:0,Flat:1,Spheric:2,Nose:3,Disc:4}
  number "Height 1" = 0 mm #45
  number "Height 2" = 0 mm #46
  number "Radius 1" = 0 mm #47
  number "Radius 2" = 0 mm #48
  number "Radius 3" = 0 mm #49
  icons "Bottom side skew" = 0 #44 {None:0,Flat:1,Spheric:2,Nose:3,Disc:4}
  number "Height 1" = 0 mm #50
  number "Height 2" = 0 mm #51
  number "Radius 1" = 0 mm #52
  number "Radius 2" = 0 mm #53
  number "Radius 3" = 0 mm #54
group "Move cross-section" =  #0
  number "Offset" = 0 mm #55
  buttons "" =  #0
)");
    // A circle: its diameter is edited, no edge or corner; no skew values
    // without a skew; width and height only shown.
    const struct {
        std::uint64_t id;
        bool enabled;
    } states[] = {{FinishedPartItem::RowDiameter, true},    {FinishedPartItem::RowEdgeLength, false}, {FinishedPartItem::RowCornerRadius, false},
                  {FinishedPartItem::RowRoundEdges, false}, {FinishedPartItem::RowLength, true},      {FinishedPartItem::RowTopValues, false},
                  {FinishedPartItem::RowWidth, false},      {FinishedPartItem::RowHeight, false},     {FinishedPartItem::RowArea, true}};
    for (const auto& s : states)
        EXPECT_EQ(Row(s.id).IsEnabled(), s.enabled) << s.id;
}

TEST_F(FinishedPartItemPage, EachEditReachesTheStation)
{
    using Reader = std::function<double(CWalzposition&)>;
    // Area and diameter describe one circle, so both are read back from productArea. A diameter of
    // 40 has radius 20 and gives pi * 400, about 1256.64; it replaces the 2500 typed just before.
    const struct {
        std::uint64_t id;
        std::string typed;
        Reader stored;
        double expected;
    } cases[] = {
        {FinishedPartItem::RowLength, "250", [](CWalzposition& p) { return p.GetParameters().positionLength; }, 250.0},
        {FinishedPartItem::RowFilletRadius, "4", [](CWalzposition& p) { return p.GetParameters().filletUser; }, 4.0},
        {FinishedPartItem::RowArea, "2500", [](CWalzposition& p) { return p.GetSection()->data.productArea; }, 2500.0},
        {FinishedPartItem::RowDiameter, "40", [](CWalzposition& p) { return p.GetSection()->data.productArea; },
         std::numbers::pi * 400.0},
    };
    ASSERT_TRUE(Show(Station(1)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // A fresh unnamed step per case, so the name checked below can only come from this edit.
        OpenUndoStep();
        m_stamped.clear();
        m_hints.clear();
        ASSERT_TRUE(Grid().Type(Row(c.id), c.typed));
        EXPECT_NEAR(Read<double>(1, c.stored), c.expected, 1e-6);
        EXPECT_EQ(NewestUndoName(), "Finished part: " + Row(c.id).Caption() + " changed");
        // The pane stamps the document (the worker waits a quiet second from
        // there); hint 0 redraws nothing, the views follow the worker.
        EXPECT_EQ(m_stamped, std::vector<std::int32_t>{m_doc->GetDocumentId()});
        EXPECT_EQ(m_hints, std::vector<int>{0});
        EXPECT_TRUE(m_viewHints.empty());
        EXPECT_TRUE(TakeEvents().empty());
    }

    // The check box and the list rows.
    Grid().Click(Row(FinishedPartItem::RowFilletLimit));
    EXPECT_EQ(Read<int>(1, [](CWalzposition& p) { return int(p.GetParameters().fixedFillet); }), 1);

    Choose(Row(FinishedPartItem::RowType), std::string("Square"));
    // 2 is the value the list carries for Square, as in the dump above.
    EXPECT_EQ(Read<std::uint32_t>(1, [](CWalzposition& p) { return p.GetSection()->data.type; }), 0x2u);
    EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"FinishedPart", 51, m_doc->GetDocumentId(), 1, 0}}));
    // The square's rows are there now.
    EXPECT_TRUE(Row(FinishedPartItem::RowEdgeLength).IsEnabled());
    // Same page, new shape: the edge length takes over from the diameter.
    EXPECT_FALSE(Row(FinishedPartItem::RowDiameter).IsEnabled());
}

TEST_F(FinishedPartItemPage, ARefusedShapeKeepsTheTypeAndRecordsNothing)
{
    ASSERT_TRUE(Show(Station(1)));
    Choose(Row(FinishedPartItem::RowType), std::string("Square"));
    TakeEvents();
    // Opened after the change to Square, so the empty name below speaks for the refused click
    // alone.
    OpenUndoStep();
    // A square takes no leading groove: the type word stays, nothing is
    // recorded, and the row is not put back.
    Grid().Click(Row(FinishedPartItem::RowLeadingGroove));
    EXPECT_EQ(Read<std::uint32_t>(1, [](CWalzposition& p) { return p.GetSection()->data.type; }), 0x2u);
    EXPECT_EQ(NewestUndoName(), "");
    EXPECT_EQ(RowValueAsInt(Row(FinishedPartItem::RowLeadingGroove).Value()), 1);
}

TEST_F(FinishedPartItemPage, ColdModeShowsAndTakesColdSizes)
{
    {
        CCPOwnerGuard lock(m_doc);
        CKaliberplan& plan = *m_doc->GetPlan();
        // With cooling at 0 the warm size is the cold size times 1.013: a stored 101.3 is shown as
        // 100, and a typed 120 is stored as 120 * 1.013 = 121.56.
        plan.rawMaterial->values.expansion = 0.013;
        plan.rawMaterial->values.cooling = 0.0;
        SPositionParams params = plan.GetPosition(m_last, 1)->GetParameters();
        params.positionLength = 101.3;
        ASSERT_EQ(plan.GetPosition(m_last, 1)->SetParameters(params), 0);
    }
    GetGlobalSettings().coldWarm = 1;
    ASSERT_TRUE(Show(Station(1)));
    EXPECT_NEAR(RowValueAsDouble(Row(FinishedPartItem::RowLength).Value()), 100.0, 1e-9);
    EXPECT_EQ(RowValueText(Row(FinishedPartItem::RowColdWarm).Value()), "Cold condition");

    ASSERT_TRUE(Grid().Type(Row(FinishedPartItem::RowLength), "120"));
    EXPECT_NEAR(Read<double>(1, [](CWalzposition& p) { return p.GetParameters().positionLength; }), 121.56,
                1e-9);

    // Switching to warm refreshes the page from the document's event.
    GetGlobalSettings().coldWarm = 0;
    CEventManager::GetInstance().PostEvent(new CProjectSettingsChangedEvent(12, m_doc->GetDocumentId()));
    TakeEvents();
    // The plan keeps warm sizes, so only the display changes: the stored 121.56 now appears as it
    // is.
    EXPECT_NEAR(RowValueAsDouble(Row(FinishedPartItem::RowLength).Value()), 121.56, 1e-9);
}

TEST_F(FinishedPartItemPage, APageWhoseStationIsGoneDoesNothing)
{
    // A station that is not there: no rows.
    EXPECT_TRUE(Show(Station(7)));
    // Show still succeeds, leaving an empty grid.
    EXPECT_EQ(Grid().TopCount(), 0u);

    ASSERT_TRUE(Show(Station(1)));
    // The row is fetched while the station exists and kept by reference, to be typed into after
    // the station and later the document are gone.
    IGridRow& length = Row(FinishedPartItem::RowLength);
    {
        CCPOwnerGuard lock(m_doc);
        m_doc->GetPlan()->GetFinishedProduct()->RemovePosition(1);
    }
    m_hints.clear();
    // Type reports that the row took the text, not that anything was stored.
    EXPECT_TRUE(Grid().Type(length, "300"));
    EXPECT_EQ(m_hints, std::vector<int>{0});
    // Station 0 is the one left; its 0 shows that the edit was not diverted to a neighbour.
    EXPECT_EQ(Read<double>(0, [](CWalzposition& p) { return p.GetParameters().positionLength; }), 0.0);
    EXPECT_EQ(m_pane->OnPageCommand(20050), 0);

    // The document closed under the page: edits and commands are ignored.
    m_manager.CloseDocument(*m_doc);
    m_hints.clear();
    EXPECT_TRUE(Grid().Type(length, "310"));
    EXPECT_EQ(m_hints, std::vector<int>{0});
    EXPECT_EQ(m_pane->OnPageCommand(20058), 0);
}

TEST_F(FinishedPartItemPage, ToolbarStepsThroughAndEditsTheStations)
{
    ASSERT_TRUE(Show(Station(0)));
    const int doc = m_doc->GetDocumentId();
    // Previous on the first station: no target.
    EXPECT_EQ(m_pane->OnPageCommand(20057), 0);
    // Next asks the explorer (at once) for the next station's item.
    EXPECT_EQ(m_pane->OnPageCommand(20058), 4);
    // The page itself does not move: the request is only an event, so the commands below still act
    // on station 0.
    EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"Selection", SELKIND_PASS_ITEM, doc, m_last, 1}}));

    OpenUndoStep();
    EXPECT_EQ(m_pane->OnPageCommand(20050), 16); // Append
    EXPECT_EQ(NewestUndoName(), "Finished part: Append changed");
    // Appending adds the third station, whose index 2 the event carries.
    EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"PassPart", 59, doc, m_last, 2}}));
    EXPECT_EQ(m_pane->OnPageCommand(12345), 0);

    // Three stations now, the page on the first.
    struct Ui : ICmdUI {
        int id = 0;
        // -1 means Enable was not called, which differs from being disabled with 0.
        int enabled = -1;
        int GetId() const override { return id; }
        void Enable(bool on) override { enabled = on; }
        void Check(bool) override {}
    };
    // On the first of three stations the previous command, 20057, is off and the next one, 20058,
    // is on.
    const struct {
        int id;
        int enabled;
    } expected[] = {{20050, 1}, {20051, 0}, {20052, 0}, {20053, 0}, {20054, 1},
                    {20055, 1}, {20056, 0}, {20057, 0}, {20058, 1}, {20059, 1}};
    for (const auto& e : expected) {
        Ui ui;
        ui.id = e.id;
        m_pane->OnUpdatePageCommand(ui);
        EXPECT_EQ(ui.enabled, e.enabled) << e.id;
    }
}

TEST_F(FinishedPartItemPage, AnEditIsRecomputedByTheWorkerAfterTheQuietSecond)
{
    RunWorkerPass(); // the new plan's own pass
    // Counted after the plan's first pass, so any increase later is due to the edit.
    const int before = m_services.Builds();
    ASSERT_TRUE(Show(Station(1)));
    ASSERT_TRUE(Grid().Type(Row(FinishedPartItem::RowLength), "260"));
    // Typing alone builds nothing; the work waits for the worker.
    EXPECT_EQ(m_services.Builds(), before);
    RunWorkerPass();
    EXPECT_GT(m_services.Builds(), before);
    // The recomputation must keep the typed length.
    EXPECT_NEAR(Read<double>(1, [](CWalzposition& p) { return p.GetParameters().positionLength; }), 260.0,
                1e-9);
}

} // namespace
