// Undo as the user meets it on the road of a project, and the target curve
// sketched in the diagram: each action on the curves is a step of its own,
// every undo and redo leaves curves and plan in step, and a sketch ends or
// is dropped however the user leaves it, never leaving a second target.

#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/WxTestApp.h"

#include "app/document/CKestrovaDoc.h"
#include "app/shell/AppCommands.h"
#include "app/shell/DocumentCommands.h"
#include "app/ui/CADViewFactory.h"
#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDocNotebook.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"
#include "app/view/CCADViewEx.h"

#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"
#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace wxtest;

// The helpers are named apart: the window tests are compiled several files to a unit.
namespace undosketch_window {

// The projects of a test show the CAD view (the other tests keep the placeholder).
class CRealViews {
public:
    CRealViews() { InstallCADViewFactory(); }
    ~CRealViews() { CChildFrame::SetViewFactory({}); }
    CRealViews(const CRealViews&) = delete;
    CRealViews& operator=(const CRealViews&) = delete;
};

CKestrovaDoc* NewSettledProject()
{
    if (!Send(ID_FILE_NEW))
        return nullptr;
    CKestrovaDoc* doc = ActiveProject();
    return doc && PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)) ? doc : nullptr;
}

bool Settle(CKestrovaDoc& doc)
{
    return PumpUntil([&] { return WorkerIsDone(doc); }, std::chrono::seconds(60));
}

CCADViewEx* ViewOf(CKestrovaDoc& doc)
{
    CChildFrame* child = Frame().GetNotebook()->FindChild(&doc);
    auto* window = child ? dynamic_cast<CCADViewWindow*>(child->GetViewWindow()) : nullptr;
    return window ? &window->View() : nullptr;
}

std::string StatusLine()
{
    return Frame().GetStatusBar()->GetStatusText(0).utf8_string();
}

// The Undo item's text as the menu shows it; empty while it is disabled.
std::string UndoText(CKestrovaDoc& doc)
{
    std::optional<SDocumentCommandState> state;
    PumpUntil([&] { return (state = GetDocumentCommandState(doc, CommandId(57643))).has_value(); });
    return state && state->enabled ? state->text : std::string();
}

// The project's window takes the keys.
void FocusView(CKestrovaDoc& doc)
{
    wxWindow* window = Frame().GetNotebook()->FindChild(&doc)->GetViewWindow();
    window->SetFocus();
    PumpUntil([&] { return wxWindow::FindFocus() == window; });
}

// The diagram page shown and painted: its mapping and name tags are those on screen.
CMassDisDiagram* ShowDiagram(CKestrovaDoc& doc)
{
    if (!Send(20351))
        return nullptr;
    CCADViewEx* view = ViewOf(doc);
    if (!view)
        return nullptr;
    view->Invalidate();
    PumpUntil([&] { return view->GetDiagram() && view->GetDiagram()->GetFont(); });
    return view->GetDiagram();
}

SViewPoint PixelOf(const CMassDisDiagram& diagram, double x, double y)
{
    return {diagram.ToPixelXInt(x), diagram.ToPixelYInt(y)};
}

// A left click of the user at a diagram point: press and release.
void ClickAt(CCADViewEx& view, double x, double y)
{
    const SViewPoint p = PixelOf(*view.GetDiagram(), x, y);
    view.OnMouseMove(0, p);
    view.OnLButtonDown(MK_LEFT, p);
    view.OnLButtonUp(0, p);
}

struct STargetCurve {
    int id = 0;
    std::vector<CPoint2D> points;
};

std::vector<STargetCurve> Targets(CKestrovaDoc& doc)
{
    CCPOwnerGuard lock(&doc);
    std::vector<STargetCurve> targets;
    for (const CMasListItem& curve : doc.GetMassDistribution()->GetCurves())
        if (curve.GetType() == MCT_TARGET)
            targets.push_back({curve.GetId(), curve.GetRawPoints().Points()});
    return targets;
}

// What the user sees of a project: the curves of the user's (type, name,
// points) and the plan (products, the finished part's length), where the
// finished part's curve and the first station stand, and whether every
// product has its curve in the diagram and no curve outlives its product.
struct SProjectPrint {
    std::vector<std::tuple<int32_t, std::string, size_t>> userCurves;
    int products = 0;
    double finishedLength = 0.0;
    double finishedCurveStart = 0.0;
    double firstStation = 0.0;
    bool planCurvesInStep = false;

    bool operator==(const SProjectPrint& o) const
    {
        const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a)); };
        return userCurves == o.userCurves && products == o.products && near(finishedLength, o.finishedLength) &&
               near(finishedCurveStart, o.finishedCurveStart) && near(firstStation, o.firstStation) &&
               planCurvesInStep == o.planCurvesInStep;
    }
};

std::ostream& operator<<(std::ostream& out, const SProjectPrint& p)
{
    out << "{curves";
    for (const auto& [type, name, points] : p.userCurves)
        out << " " << type << ":" << name << ":" << points;
    return out << ", products " << p.products << ", finished length " << p.finishedLength << ", finished curve at "
               << p.finishedCurveStart << ", first station " << p.firstStation << ", plan curves in step "
               << p.planCurvesInStep << "}";
}

SProjectPrint PrintOf(CKestrovaDoc& doc)
{
    CCPOwnerGuard lock(&doc);
    SProjectPrint print;
    CMassenverteilung& md = *doc.GetMassDistribution();
    const CKaliberplan& plan = *doc.GetPlan();
    print.products = plan.GetProductCount();
    if (const CWalzprodukt* finished = plan.GetFinishedProduct())
        print.finishedLength = finished->GetTotalLength();
    std::vector<bool> hasCurve(static_cast<size_t>(print.products), false);
    bool beyond = false;
    for (CMasListItem& curve : md.GetCurves()) {
        const int32_t type = curve.GetType();
        if (IsStoredCurveType(type))
            print.userCurves.emplace_back(type, curve.GetName(), curve.GetRawPoints().GetSize());
        const int product = type == MCT_FINISHED ? plan.lastProduct : PlanProductIndexOfCurveType(type);
        if (product >= 0 && product < print.products)
            hasCurve[static_cast<size_t>(product)] = true;
        else if (product >= 0)
            beyond = true;
        if (type == MCT_FINISHED) {
            curve.UpdatePoints(true);
            if (!curve.GetComputedPoints().IsEmpty())
                print.finishedCurveStart = curve.GetComputedPoints()[0].x;
        }
    }
    print.planCurvesInStep = !beyond && std::find(hasCurve.begin(), hasCurve.end(), false) == hasCurve.end();
    const std::vector<double> stations = md.GetDisplayedPositions();
    print.firstStation = stations.empty() ? -1.0 : stations.front();
    return print;
}

} // namespace undosketch_window

using namespace undosketch_window;

// Derive, a sketched target, Create Finished Product and a new pass: four
// steps, each named after its action. Undoing them one by one gives back the
// project as it was before each (the finished part and plan before Create
// Finished Product, its curves with them), and redoing them the project as
// it was after; at every step each product has its curve and no curve is
// left of a product the plan no longer has.
TEST(UndoSteps, EveryActionOnTheRoadIsAStepAndEveryUndoLeavesCurvesAndPlanInStep)
{
    CRealViews views;
    CScriptedPrompt prompt;
    CKestrovaDoc* doc = NewSettledProject();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(UndoText(*doc), "") << "a new project has nothing to undo";
    prompt.Answer(std::string(KESTROVA_FIXTURES) + "/document/bar.stl");
    ASSERT_TRUE(Send(CommandId(33414)));
    ASSERT_NE(doc->GetGeometry(), nullptr) << "imported";
    ASSERT_TRUE(Settle(*doc));

    std::vector<SProjectPrint> before;
    std::vector<std::string> names;
    const auto step = [&](const std::string& name, const std::function<void()>& act) {
        ASSERT_TRUE(Settle(*doc));
        before.push_back(PrintOf(*doc));
        act();
        ASSERT_TRUE(Settle(*doc));
        EXPECT_EQ(UndoText(*doc), "Undo: " + name);
        names.push_back(name);
    };

    step("Derive mass distribution", [&] { ASSERT_TRUE(Send(20665)); });
    step("Digitize target curve", [&] {
        CMassDisDiagram* diagram = ShowDiagram(*doc);
        ASSERT_NE(diagram, nullptr);
        CCADViewEx& view = *ViewOf(*doc);
        ASSERT_TRUE(Send(20655));
        for (const auto& [x, y] : {std::pair{0.0, 190.0}, {60.0, 170.0}, {140.0, 170.0}, {200.0, 190.0}})
            ClickAt(view, x, y);
        view.OnRButtonDown(MK_RIGHT, PixelOf(*view.GetDiagram(), 200.0, 190.0));
        ASSERT_EQ(Targets(*doc).size(), 1u);
        EXPECT_EQ(Targets(*doc)[0].points.size(), 4u);
    });
    step("Create Finished Product", [&] { ASSERT_TRUE(Send(20668)); });
    step("New pass", [&] { ASSERT_TRUE(Send(2462)); });
    const SProjectPrint last = PrintOf(*doc);
    ASSERT_TRUE(last.planCurvesInStep) << last;
    ASSERT_NE(before[2].finishedLength, before[3].finishedLength) << "Create Finished Product made another part";
    ASSERT_EQ(last.products, before[3].products + 1) << "a pass was added";

    // Undo History lists the four steps, newest first; cancelled, it changes nothing.
    CModalGuard::Instance().Expect(wxID_CANCEL);
    ASSERT_TRUE(Send(32045));
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered()) << "Undo History showed its list";
    EXPECT_EQ(CModalGuard::Instance().LastChoices(),
              (std::vector<std::string>{"Undo: New pass", "Undo: Create Finished Product",
                                        "Undo: Digitize target curve", "Undo: Derive mass distribution"}));
    EXPECT_EQ(PrintOf(*doc), last);

    for (size_t i = before.size(); i-- > 0;) {
        SCOPED_TRACE("undo " + names[i]);
        ASSERT_TRUE(Send(CommandId(57643)));
        ASSERT_TRUE(Settle(*doc));
        const SProjectPrint now = PrintOf(*doc);
        EXPECT_TRUE(now.planCurvesInStep) << now;
        EXPECT_EQ(now, before[i]);
        EXPECT_LE(Targets(*doc).size(), 1u);
    }
    EXPECT_EQ(UndoText(*doc), "");
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE("redo " + names[i]);
        ASSERT_TRUE(Send(CommandId(57644)));
        ASSERT_TRUE(Settle(*doc));
        EXPECT_EQ(UndoText(*doc), "Undo: " + names[i]);
        EXPECT_EQ(PrintOf(*doc), i + 1 < before.size() ? before[i + 1] : last);
    }

    // The history's list undoes every step up to the one chosen: the
    // second entry, Create Finished Product, takes the pass with it; the
    // redo entries then follow the undo entries.
    CModalGuard::Instance().ExpectChoice(1);
    ASSERT_TRUE(Send(32045));
    ASSERT_TRUE(Settle(*doc));
    EXPECT_EQ(PrintOf(*doc), before[2]);
    EXPECT_EQ(UndoText(*doc), "Undo: Digitize target curve");
    CModalGuard::Instance().ExpectChoice(3); // the second redo entry
    ASSERT_TRUE(Send(32045));
    EXPECT_EQ(CModalGuard::Instance().LastChoices(),
              (std::vector<std::string>{"Undo: Digitize target curve", "Undo: Derive mass distribution",
                                        "Redo: Create Finished Product", "Redo: New pass"}));
    ASSERT_TRUE(Settle(*doc));
    EXPECT_EQ(PrintOf(*doc), last);

    CModalGuard::Instance().Expect(wxID_NO);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
    EXPECT_TRUE(prompt.AllAnswered());
}

// The target curve's sketch tool: Escape drops the unfinished curve and
// keeps the older target; another page or another tool ends the sketch as
// the right button would; refused clicks and clicks on a name tag say why
// on the status bar; the saved project holds one target.
TEST(TargetSketch, EscapeDropsTheSketchAndEveryOtherWayOutEndsItWithOneTarget)
{
    CRealViews views;
    CScriptedPrompt prompt;
    CKestrovaDoc* doc = NewSettledProject();
    ASSERT_NE(doc, nullptr);
    CMassDisDiagram* diagram = ShowDiagram(*doc);
    ASSERT_NE(diagram, nullptr);
    CCADViewEx& view = *ViewOf(*doc);

    // An older target, sketched and ended by the right button.
    ASSERT_TRUE(Send(20655));
    EXPECT_NE(StatusLine().find("Digitize target curve"), std::string::npos) << StatusLine();
    EXPECT_EQ(view.CursorId(), 551) << "the pencil shows the tool is on";
    for (const auto& [x, y] : {std::pair{90.0, 500.0}, {120.0, 400.0}, {150.0, 450.0}})
        ClickAt(view, x, y);
    view.OnRButtonDown(MK_RIGHT, PixelOf(*view.GetDiagram(), 150.0, 450.0));
    ASSERT_EQ(Targets(*doc).size(), 1u);
    const int older = Targets(*doc)[0].id;
    EXPECT_NE(StatusLine().find("3 points"), std::string::npos) << StatusLine();

    // A second sketch, left by Escape typed into the view: the older target stays.
    ASSERT_TRUE(Send(20655));
    for (const auto& [x, y] : {std::pair{90.0, 300.0}, {110.0, 350.0}, {130.0, 320.0}})
        ClickAt(view, x, y);
    ASSERT_EQ(Targets(*doc).size(), 2u) << "the sketch under way is in the diagram";
    ClickAt(view, 131.0, 320.0);
    EXPECT_NE(StatusLine().find("3 mm"), std::string::npos) << "a click too close: " << StatusLine();
    ClickAt(view, 200.0, 5.0);
    EXPECT_NE(StatusLine().find("area of 10"), std::string::npos) << "a click too low: " << StatusLine();
    FocusView(*doc);
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return view.GetActiveTool() == 0; })) << "Escape ended the tool";
    ASSERT_EQ(Targets(*doc).size(), 1u);
    EXPECT_EQ(Targets(*doc)[0].id, older) << "Escape dropped the unfinished curve, not the older target";
    EXPECT_NE(StatusLine().find("cancelled"), std::string::npos) << StatusLine();

    // A page switch ends the sketch as the right button would: the new
    // curve replaces the older target.
    struct SWayOut {
        const char* what;
        std::function<void()> leave;
    };
    const SWayOut ways[] = {
        {"a page switch", [] { ASSERT_TRUE(Send(20354)); }},
        {"another tool", [] { ASSERT_TRUE(Send(20656)); }},
        {"a save", [&] {
             prompt.Answer(RunFolder() + "/sketch.kpf");
             ASSERT_TRUE(Send(ID_FILE_SAVE));
         }},
    };
    for (const SWayOut& way : ways) {
        SCOPED_TRACE(way.what);
        ASSERT_NE(ShowDiagram(*doc), nullptr);
        ASSERT_TRUE(Send(20655));
        const int before = Targets(*doc)[0].id;
        for (const auto& [x, y] : {std::pair{100.0, 600.0}, {140.0, 650.0}})
            ClickAt(view, x, y);
        way.leave();
        EXPECT_NE(view.GetActiveTool(), CMassDisDiagram::TOOL_SKETCH_TARGET);
        const std::vector<STargetCurve> targets = Targets(*doc);
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_NE(targets[0].id, before) << "the sketched curve is the target now";
        EXPECT_EQ(targets[0].points.size(), 2u);
    }

    // A click on a curve's name tag is a point like any other, and the
    // status bar says that the tag is not picked.
    diagram = ShowDiagram(*doc);
    ASSERT_NE(diagram, nullptr);
    ASSERT_TRUE(Send(20655));
    ClickAt(view, 0.5, 1500.0); // left of the tags, above them
    SViewPoint tag{-1, -1};
    ASSERT_TRUE(PumpUntil([&] {
        const SIntRect plot = view.GetDiagram()->GetPlotRect();
        for (int y = plot.top; y < plot.bottom && tag.x < 0; y += 2)
            for (int x = plot.left; x < plot.right && tag.x < 0; x += 2)
                if (view.GetDiagram()->CurveTagAt(x, y) != 0)
                    tag = {x, y};
        return tag.x >= 0;
    })) << "the diagram shows name tags";
    view.OnLButtonDown(MK_LEFT, tag);
    view.OnLButtonUp(0, tag);
    EXPECT_NE(StatusLine().find("name tag"), std::string::npos) << StatusLine();
    EXPECT_EQ(view.GetDiagram()->SketchPointCount(), 2) << "the click on the tag set a point";
    FocusView(*doc);
    keys.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return view.GetActiveTool() == 0; }));

    // Reopened: one target, the one the user ended last.
    const std::vector<CPoint2D> keptPoints = Targets(*doc)[0].points;
    ASSERT_TRUE(Send(ID_FILE_SAVE));
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    auto* reopened = dynamic_cast<CKestrovaDoc*>(App().OpenFile(RunFolder() + "/sketch.kpf"));
    ASSERT_NE(reopened, nullptr);
    const std::vector<STargetCurve> targets = Targets(*reopened);
    ASSERT_EQ(targets.size(), 1u) << "no hidden second target";
    EXPECT_EQ(targets[0].points.size(), keptPoints.size());
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}
