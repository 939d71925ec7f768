/*
 * Checks the page that lists a project's spine line, one group of rows per point with its position
 * and corner radius. Edits go from a grid row or a toolbar command through the pane into the
 * project's mass distribution, and the tests read the result there. The hint tells whether
 * anything changed: 4 after a change, 0 otherwise. Delete and insert need a selected row,
 * digitising needs an active CAD view, and import asks for a file, so the tests supply a selection
 * call, a fake view and a scripted prompt.
 */
#include "tests/app/pages/PageTestSupport.h"

#include "app/pages/CSelectedSpineLine.h"
#include "app/pages/SpineLineDigitizing.h"

#include "Lumo_Basic/host/FilePrompt.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"

namespace {

using namespace pagetest;
using SpineLine = CSelectedSpineLine;

// A project whose spine line has three points with their radii.
class SpineLinePage : public PageTest {
  protected:
    void SetUp() override
    {
        PageTest::SetUp();
        m_doc = NewProject();
        // Stops here if no project was made; the spine set-up below dereferences the document.
        ASSERT_NE(m_doc, nullptr);
        CVertexArray points;
        points.Add(CVertex(0, 0, 0));
        points.Add(CVertex(100, 0, 0));
        points.Add(CVertex(100, 50, 0));
        // The radii run parallel to the points, one each. Three different values let a test see
        // from the radii alone which point was removed.
        MassDis().SetSpine(points, {5.0, 6.0, 7.0});
    }
    CMassenverteilung& MassDis() { return *m_doc->GetMassDistribution(); }
    // The point array may be null when there is no spine; that counts as zero points.
    int PointCount() { return MassDis().GetSpinePoints() ? MassDis().GetSpinePoints()->GetSize() : 0; }
    // Asks the pane for a command's state the way a toolbar would. The result is 1 or 0, or -1 if
    // the pane never called Enable for that id, so an unhandled command is not mistaken for a
    // disabled one.
    int Enabled(int id)
    {
        struct Ui : ICmdUI {
            int id = 0;
            int enabled = -1;
            int GetId() const override { return id; }
            void Enable(bool on) override { enabled = on; }
            void Check(bool) override {}
        } ui;
        ui.id = id;
        m_pane->OnUpdatePageCommand(ui);
        return ui.enabled;
    }

    CKestrovaDoc* m_doc = nullptr;
};

TEST_F(SpineLinePage, ShowsAndEditsThePoints)
{
    ASSERT_TRUE(Show(Ident(SpineLine::kKind, *m_doc)));
    EXPECT_EQ(m_window.toolbar, 475);
    // A row id is the point's zero-based index times 65536 plus the row's base id. The radius of
    // point 3 is 2 * 65536 + 168 = 131240.
    EXPECT_EQ(Grid().Dump(), R"dump(group "Point 1" =  #166
  point "Point" = 0;0;0 #167
  number "Radius" = 5 mm #168
group "Point 2" =  #65702
  point "Point" = 100;0;0 #65703
  number "Radius" = 6 mm #65704
group "Point 3" =  #131238
  point "Point" = 100;50;0 #131239
  number "Radius" = 7 mm #131240
)dump");

    // Item indexes count from zero, so 2 is the group titled Point 3 and the last radius changes
    // from 7 to 9.
    ASSERT_TRUE(Grid().Type(Row(SpineLine::ItemRow(2, SpineLine::RowRadius)), "9"));
    EXPECT_EQ(MassDis().GetCornerRadii(), (std::vector<double>{5.0, 6.0, 9.0}));
    EXPECT_EQ(m_hints, std::vector<int>{4});

    IGridRow& point = Row(SpineLine::ItemRow(1, SpineLine::RowPoint));
    // The row is filled directly and the pane told afterwards; the pane has to take the new
    // position from the row it is given.
    point.SetValue(SGridPoint{120, 10, 0});
    m_pane->OnPropertyChanged({static_cast<std::uint32_t>(point.DataId()), "", &point});
    EXPECT_EQ((*MassDis().GetSpinePoints())[1].x, 120.0);
    EXPECT_EQ((*MassDis().GetSpinePoints())[1].y, 10.0);
}

TEST_F(SpineLinePage, ToolbarChangesThePointList)
{
    ASSERT_TRUE(Show(Ident(SpineLine::kKind, *m_doc)));
    // Without a selected row there is nothing to delete or insert before.
    EXPECT_EQ(Enabled(SpineLine::CmdDelete), 0);
    EXPECT_EQ(m_pane->OnPageCommand(SpineLine::CmdDelete), 0);
    EXPECT_EQ(PointCount(), 3);

    // A row inside a group stands for its whole point. Selecting the radius of the second point
    // and deleting removes that point, leaving the radii 5 and 7.
    m_pane->OnGridSelectionChanged(static_cast<std::uint32_t>(SpineLine::ItemRow(1, SpineLine::RowRadius)), 0);
    EXPECT_EQ(Enabled(SpineLine::CmdDelete), 1);
    EXPECT_EQ(m_pane->OnPageCommand(SpineLine::CmdDelete), 4);
    EXPECT_EQ(MassDis().GetCornerRadii(), (std::vector<double>{5.0, 7.0}));
    // One top-level group per point, so the grid was rebuilt to match the shortened spine.
    EXPECT_EQ(Grid().TopCount(), 2u);

    EXPECT_EQ(m_pane->OnPageCommand(SpineLine::CmdAppend), 4);
    EXPECT_EQ(PointCount(), 3);
    // The appended point has radius 7, the same as the point that was last before it.
    EXPECT_EQ(MassDis().GetCornerRadii().back(), 7.0);

    EXPECT_EQ(m_pane->OnPageCommand(SpineLine::CmdDeleteAll), 4);
    EXPECT_EQ(PointCount(), 0);
    // With no points left the command has nothing to act on and switches itself off.
    EXPECT_EQ(Enabled(SpineLine::CmdDeleteAll), 0);

    // Appending to an empty spine starts at the origin with the profile's radius.
    EXPECT_EQ(m_pane->OnPageCommand(SpineLine::CmdAppend), 4);
    EXPECT_EQ(PointCount(), 1);
    EXPECT_EQ(MassDis().GetCornerRadii().front(), GetMassDisProfiles().GetCurrent().cornerRadius);
}

// The first point's own row is a selected row like any other: Delete and
// Insert act on point 1 from it.
TEST_F(SpineLinePage, TheFirstPointsOwnRowIsASelection)
{
    ASSERT_TRUE(Show(Ident(SpineLine::kKind, *m_doc)));
    // The first group's id is 166, index 0 times 65536 plus the base. Its index part is zero,
    // which must not be read as having no selection.
    m_pane->OnGridSelectionChanged(static_cast<std::uint32_t>(Grid().Top(0)->DataId()), 0);
    EXPECT_EQ(Enabled(SpineLine::CmdInsert), 1);
    EXPECT_EQ(Enabled(SpineLine::CmdDelete), 1);
    EXPECT_EQ(m_pane->OnPageCommand(SpineLine::CmdDelete), 4);
    EXPECT_EQ(MassDis().GetCornerRadii(), (std::vector<double>{6.0, 7.0}));
}

TEST_F(SpineLinePage, ARowOfAPointThatHasGoneChangesNothing)
{
    ASSERT_TRUE(Show(Ident(SpineLine::kKind, *m_doc)));
    // Fetched while the third point still exists. The spine is then replaced behind the page's
    // back, so this row keeps index 2 although only indexes 0 and 1 remain.
    IGridRow& last = Row(SpineLine::ItemRow(2, SpineLine::RowRadius));
    CVertexArray two;
    two.Add(CVertex(0, 0, 0));
    two.Add(CVertex(10, 0, 0));
    MassDis().SetSpine(two, {1.0, 2.0});
    m_hints.clear();
    // The grid itself accepts the text; it is the pane that finds no point for the row, reports
    // hint 0 and leaves both radii alone.
    EXPECT_TRUE(Grid().Type(last, "11"));
    EXPECT_EQ(m_hints, std::vector<int>{0});
    EXPECT_EQ(MassDis().GetCornerRadii(), (std::vector<double>{1.0, 2.0}));
}

// The active CAD view as the page sees it: its mode only.
class CModeView : public CLookupView {
  public:
    explicit CModeView(int mode) : m_mode(mode) {}
    bool IsCADView() const override { return true; }
    int32_t GetViewMode() const override { return m_mode; }
    bool SetViewMode(const ViewModeRecord&) override { return false; }
    void ResizeToClient() override {}
    void Invalidate() override {}
    // Public and changeable, so a test can switch the mode of a view that is already active.
    int m_mode;
};

TEST_F(SpineLinePage, DigitizeStartsDigitisingInTheActiveCadView)
{
    std::vector<CLookupView*> started;
    // Replaces the real start of digitising with a recorder, so the test sees which view was
    // passed and no input mode begins.
    SetSpineLineDigitizeStarter([&](CLookupView& view) { started.push_back(&view); });
    CModeView view(1);
    CLookupView* active = nullptr;
    // The source captures the pointer by reference, so assigning it later changes the active view
    // without registering a new source.
    m_manager.SetActiveViewSource([&] { return active; });
    ASSERT_TRUE(Show(Ident(SpineLine::kKind, *m_doc)));

    // No active CAD view: nothing to start, the button is off.
    EXPECT_EQ(Enabled(SpineLine::CmdDigitize), 0);
    EXPECT_EQ(m_pane->OnPageCommand(SpineLine::CmdDigitize), 0);
    EXPECT_TRUE(started.empty());

    active = &view;
    EXPECT_EQ(Enabled(SpineLine::CmdDigitize), 1);
    // Returns 0 even though digitising was started, because the spine has not changed yet and
    // there is nothing to redraw.
    EXPECT_EQ(m_pane->OnPageCommand(SpineLine::CmdDigitize), 0);
    EXPECT_EQ(started, std::vector<CLookupView*>{&view});
    // Only the CAD page offers it.
    view.m_mode = 9;
    EXPECT_EQ(Enabled(SpineLine::CmdDigitize), 0);
    EXPECT_EQ(PointCount(), 3) << "digitising changes the spine only when the user ends it";

    // Both callbacks refer to local variables of this test and must be removed before those go out
    // of scope.
    SetSpineLineDigitizeStarter({});
    m_manager.SetActiveViewSource({});
}

// Answers the open prompts with the given paths in turn (empty: cancelled).
class CScriptedPrompt : public IFilePrompt {
  public:
    explicit CScriptedPrompt(std::vector<std::string> answers) : m_answers(std::move(answers))
    {
        // The old prompt has to be read before this one is installed, otherwise the destructor
        // would restore the object being destroyed.
        m_previous = GetFilePrompt();
        SetFilePrompt(this);
    }
    ~CScriptedPrompt() override { SetFilePrompt(m_previous); }
    bool PromptFileName(const SFilePromptRequest& request, SFilePromptResult& result) override
    {
        requests.push_back(request);
        // Once the answers are used up, further prompts count as cancelled, so an unexpected extra
        // request cannot read past the list.
        const std::string answer = m_next < m_answers.size() ? m_answers[m_next++] : std::string();
        if (answer.empty())
            return false;
        result.paths = {answer};
        result.filterIndex = 1;
        return true;
    }
    bool PromptFolder(const std::string&, std::string&) override { return false; }
    std::vector<SFilePromptRequest> requests;

  private:
    std::vector<std::string> m_answers;
    size_t m_next = 0;
    IFilePrompt* m_previous = nullptr;
};

TEST_F(SpineLinePage, ImportTakesTheFilesFirstCurveAsTheSpineLine)
{
    const std::string fixtures = KESTROVA_FIXTURES;
    // The answers are consumed in this order: a cancel, a mesh file without curves, then the file
    // that holds the spine curve.
    CScriptedPrompt prompt({"", fixtures + "/document/bar.stl", fixtures + "/app/spine_line.igs"});
    ASSERT_TRUE(Show(Ident(SpineLine::kKind, *m_doc)));
    const std::string before = Grid().Dump();

    // Cancelled, then a file without any curve: the spine stays as it was.
    for (int i = 0; i < 2; ++i) {
        m_hints.clear();
        EXPECT_EQ(m_pane->OnPageCommand(SpineLine::CmdImport), 0) << i;
        EXPECT_EQ(PointCount(), 3) << i;
        EXPECT_EQ(Grid().Dump(), before) << i;
    }
    // Two requests prove that both rounds really asked for a file, rather than returning 0 before
    // the prompt.
    ASSERT_EQ(prompt.requests.size(), 2u);
    EXPECT_TRUE(prompt.requests[0].open);
    EXPECT_TRUE(prompt.requests[0].checkBoxText.empty()) << "no replace box";
    EXPECT_NE(prompt.requests[0].filter.find("*.stp"), std::string::npos);

    EXPECT_EQ(m_pane->OnPageCommand(SpineLine::CmdImport), 4);
    // The spline's polyline runs from (0, 0, 0) to (50, 30, 0) through its corner.
    const int count = PointCount();
    // Two end points and the corner between them are the least a usable polyline can have. The
    // exact count depends on how the curve is divided, so it is not fixed here.
    ASSERT_GE(count, 3);
    const CVertexArray& spine = *MassDis().GetSpinePoints();
    EXPECT_NEAR(spine[0].x, 0.0, 1e-6);
    EXPECT_NEAR(spine[count - 1].x, 50.0, 1e-6);
    EXPECT_NEAR(spine[count - 1].y, 30.0, 1e-6);
    // The rows show the new spine, every radius the profile's default.
    EXPECT_NE(Grid().FindByData(SpineLine::ItemRow(count - 1, SpineLine::RowPoint)), nullptr);
    EXPECT_EQ(Grid().FindByData(SpineLine::ItemRow(count, SpineLine::RowPoint)), nullptr);
}

} // namespace
