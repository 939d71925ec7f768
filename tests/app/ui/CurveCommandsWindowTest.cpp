// The mass-distribution curves as the user works on them in the window:
// the curve commands of the Project menu, the curve's page in the
// properties pane, and two projects open side by side.

#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/WxTestApp.h"

#include "app/document/CKestrovaDoc.h"
#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/pages/CSelectedMassDisCurve.h"
#include "app/shell/AppCommands.h"
#include "app/ui/CExplorerPanel.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/COutputWnd.h"
#include "app/ui/CPropertiesWnd.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Dialog/api/RowValue.h"
#include "Lumo_Dialog/grid/CWxGridAdapter.h"
#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CCPOwner.h"

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace wxtest;

// The helpers are named apart: the window tests are compiled several files to a unit.
namespace curvecommands_window {

// A new project whose worker has built its default plan and its curves.
CKestrovaDoc* NewQuietProject()
{
    if (!Send(ID_FILE_NEW))
        return nullptr;
    CKestrovaDoc* doc = ActiveProject();
    return doc && PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)) ? doc : nullptr;
}

std::vector<int> CurveIds(CKestrovaDoc& doc)
{
    CCPOwnerGuard lock(&doc);
    std::vector<int> ids;
    for (const CMasListItem& curve : doc.GetMassDistribution()->GetCurves())
        ids.push_back(curve.GetId());
    return ids;
}

// "New empty curve" from the menu; the new curve's id (0 when none came).
int NewEmptyCurve(CKestrovaDoc& doc)
{
    const std::vector<int> before = CurveIds(doc);
    if (!Send(20624))
        return 0;
    for (int id : CurveIds(doc))
        if (std::find(before.begin(), before.end(), id) == before.end())
            return id;
    return 0;
}

// The curve of that id, read under the plan lock; the curve's displayed data brought up to date.
template <class F> auto ReadCurve(CKestrovaDoc& doc, int curveId, F read)
{
    CCPOwnerGuard lock(&doc);
    CMassenverteilung& md = *doc.GetMassDistribution();
    CMasListItem& curve = md.GetCurve(md.GetCurves().IndexOfId(curveId));
    curve.UpdatePoints(false);
    return read(curve);
}

IGridRow* PageRow(std::uint64_t rowId)
{
    auto* adapter = dynamic_cast<CWxGridAdapter*>(Frame().GetPropertiesPane()->GetPropertyGrid());
    return adapter ? adapter->FindByData(rowId) : nullptr;
}

} // namespace curvecommands_window

using namespace curvecommands_window;

// Whether a curve of the user's shows is kept in the project file: each
// command that shows or hides it is a change the project asks to save, and
// the saved file keeps it.
TEST(CurveCommands, ShowingOrHidingTheUsersCurveIsAChangeTheSavedProjectKeeps)
{
    CScriptedPrompt prompt;
    CKestrovaDoc* doc = NewQuietProject();
    ASSERT_NE(doc, nullptr);
    const int curve = NewEmptyCurve(*doc);
    ASSERT_NE(curve, 0);
    const std::string path = RunFolder() + "/curve-shown.kpf";
    prompt.Answer(path);
    ASSERT_TRUE(Send(ID_FILE_SAVE));
    ASSERT_TRUE(ShowCurvePage(*doc, curve));

    const struct {
        int command;
        const char* name;
        bool shown;
    } steps[] = {
        {20642, "Show or hide the curve", false},
        {20621, "Show all curves", true},
        {20622, "Hide all curves", false},
        {20640, "Hide all curves except this", true},
        {20622, "Hide all curves", false},
    };
    for (const auto& step : steps) {
        ASSERT_FALSE(doc->IsModified()) << step.name;
        ASSERT_TRUE(Send(step.command)) << step.name;
        EXPECT_EQ(ReadCurve(*doc, curve, [](CMasListItem& c) { return c.GetHeader().showcurve != 0; }), step.shown)
            << step.name;
        EXPECT_TRUE(doc->IsModified()) << step.name << ": closing would drop it without asking";
        ASSERT_TRUE(Send(ID_FILE_SAVE)) << step.name;
    }

    ClearPropertiesPane();
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    auto* reopened = dynamic_cast<CKestrovaDoc*>(App().OpenFile(path));
    ASSERT_NE(reopened, nullptr);
    const std::vector<int> shownOfPlain = [&] {
        CCPOwnerGuard lock(reopened);
        std::vector<int> shown;
        for (const CMasListItem& c : reopened->GetMassDistribution()->GetCurves())
            if (c.GetType() == MCT_PLAIN)
                shown.push_back(c.GetHeader().showcurve);
        return shown;
    }();
    EXPECT_EQ(shownOfPlain, std::vector<int>{0}) << "the hidden curve came back hidden";
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}

// A point typed into the curve's page changes the curve's volume: the page
// shows the new volume at once, as the diagram's legend does, and so for a
// curve hidden from the diagram.
TEST(CurveCommands, ThePagesVolumeFollowsATypedPoint)
{
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden curve" : "shown curve");
        CKestrovaDoc* doc = NewQuietProject();
        ASSERT_NE(doc, nullptr);
        const int curve = NewEmptyCurve(*doc);
        ASSERT_NE(curve, 0);
        if (hidden) {
            ASSERT_TRUE(doc->ToggleCurveShown(curve));
        }
        ASSERT_TRUE(ShowCurvePage(*doc, curve));
        // The curve's volume as it stands, computed for a hidden curve too.
        const auto volumeOf = [&] {
            return ReadCurve(*doc, curve, [](CMasListItem& c) {
                c.UpdatePoints(true);
                return c.GetHeader().volumeCm3;
            });
        };
        const auto shownVolume = [] {
            IGridRow* row = PageRow(CSelectedMassDisCurve::RowVolume);
            return row ? RowValueAsDouble(row->Value()) : -1.0;
        };
        const double before = volumeOf();
        ASSERT_GT(before, 0.0);
        EXPECT_NEAR(shownVolume(), before, 1e-9);

        // The empty curve is a band of one area: doubling the area at its start
        // makes it a trapezoid of one and a half times the volume.
        const double area = ReadCurve(*doc, curve, [](CMasListItem& c) { return c.GetRawPoints()[0].y; });
        const std::string typed = std::to_string(2.0 * area);
        ASSERT_NO_FATAL_FAILURE(TypeIntoPaneRow(CSelectedMassDisCurve::RowPointArea, typed.c_str()));
        const double after = volumeOf();
        ASSERT_NEAR(after, 1.5 * before, 1e-6 * before) << "the typed area reached the curve";
        EXPECT_NEAR(shownVolume(), after, 1e-9) << "the page still shows the volume before the edit";

        ClearPropertiesPane();
        CModalGuard::Instance().Expect(wxID_NO);
        ASSERT_TRUE(Send(ID_FILE_CLOSE));
        EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
    }
}

// "Cold/warm display mode" is one setting for all projects: given in one
// project, the other project's plan curves show the new state too, not the
// values of the state before under the new state's name.
TEST(CurveCommands, ColdWarmGivenInOneProjectTurnsTheOtherProjectsCurvesToo)
{
    CKestrovaDoc* other = NewQuietProject();
    ASSERT_NE(other, nullptr);
    CKestrovaDoc* active = NewQuietProject();
    ASSERT_NE(active, nullptr);
    ASSERT_NE(other, active);
    const auto finished = [](CKestrovaDoc& doc) {
        CCPOwnerGuard lock(&doc);
        return doc.GetMassDistribution()->GetCurves().IndexOfType(MCT_FINISHED) >= 0
                   ? doc.GetMassDistribution()->GetCurve(doc.GetMassDistribution()->GetCurves().IndexOfType(MCT_FINISHED)).GetId()
                   : 0;
    };
    const int otherFinished = finished(*other);
    const int activeFinished = finished(*active);
    ASSERT_NE(otherFinished, 0);
    ASSERT_NE(activeFinished, 0);
    const auto shown = [](CKestrovaDoc& doc, int id) {
        return ReadCurve(doc, id, [](CMasListItem& c) { return std::make_pair(c.GetHeader().volumeCm3, c.GetLegend()); });
    };
    const auto otherBefore = shown(*other, otherFinished);
    ASSERT_EQ(shown(*active, activeFinished), otherBefore) << "two projects of the same default plan";

    const int stateBefore = GetGlobalSettings().coldWarm;
    ASSERT_EQ(ActiveProject(), active);
    ASSERT_TRUE(Send(20620));
    Pump();
    ASSERT_NE(GetGlobalSettings().coldWarm, stateBefore);
    const auto otherAfter = shown(*other, otherFinished);
    EXPECT_NE(otherAfter.first, otherBefore.first) << "the other project kept the volume of the state before";
    EXPECT_NE(otherAfter.second, otherBefore.second) << "the other project's legend kept the state before";
    EXPECT_EQ(otherAfter, shown(*active, activeFinished)) << "both projects show the one state";

    ASSERT_TRUE(Send(20620)); // the display back as it was
    Pump();
    EXPECT_EQ(GetGlobalSettings().coldWarm, stateBefore);
    EXPECT_EQ(shown(*other, otherFinished), otherBefore);
    for (CKestrovaDoc* doc : {active, other}) {
        ASSERT_EQ(ActiveProject(), doc);
        if (doc->IsModified())
            CModalGuard::Instance().Expect(wxID_NO);
        ASSERT_TRUE(Send(ID_FILE_CLOSE));
    }
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
    EXPECT_FALSE(App().GetDocManager().IsOpen(other));
    EXPECT_FALSE(App().GetDocManager().IsOpen(active));
}

// The worker holds the plan for a while after every change (an import, a
// new curve). The Project menu opened meanwhile still knows the commands
// whose state asks nothing of the plan: the derive of the geometry just
// imported and the undo of the curve just made.
TEST(CurveCommands, TheProjectMenuKnowsDeriveAndUndoWhileTheWorkerHoldsThePlan)
{
    CScriptedPrompt prompt;
    CKestrovaDoc* doc = NewQuietProject();
    ASSERT_NE(doc, nullptr);
    prompt.Answer(std::string(KESTROVA_TESTDATA) + "/step/xr1-tu-rod.stp");
    ASSERT_TRUE(Send(CommandId(33414)));
    ASSERT_NE(doc->GetGeometry(), nullptr) << "imported";
    ASSERT_NE(NewEmptyCurve(*doc), 0);
    ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)));

    // Another thread holds the plan as the worker does (for a few seconds at
    // most, so that a menu that waited for it could not hang the test).
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::thread worker([&] {
        CCPOwnerGuard lock(doc);
        holding = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!release && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const struct {
        int id;
        const char* text;
    } items[] = {{20665, "&CAD Based Mass Data"}, {CommandId(57643), "Undo: New empty curve"}};
    for (const auto& item : items) {
        SCOPED_TRACE(item.text);
        wxUpdateUIEvent update(item.id);
        update.SetEventObject(Frame().GetMenuBar()->GetMenu(0));
        Frame().GetEventHandler()->ProcessEvent(update);
        EXPECT_TRUE(update.GetSetEnabled()) << "the menu kept the state from before";
        EXPECT_TRUE(update.GetEnabled());
        EXPECT_EQ(update.GetText().utf8_string().rfind(item.text, 0), 0u) << update.GetText().utf8_string();
    }
    release = true;
    worker.join();

    CModalGuard::Instance().Expect(wxID_NO);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
    EXPECT_TRUE(prompt.AllAnswered());
}

// Undo of Create Finished Product takes back the finished part with its
// curves: the finished-product curve, the billet and the stations stand as
// before the command, and redo puts the part on its target again. A curve
// step taken before it leaves the part where it lies.
TEST(CurveCommands, UndoAndRedoOfCreateFinishedProductMoveThePartWithItsCurves)
{
    CKestrovaDoc* doc = NewQuietProject();
    ASSERT_NE(doc, nullptr);
    const int target = NewEmptyCurve(*doc);
    ASSERT_NE(target, 0);
    ASSERT_TRUE(ShowCurvePage(*doc, target));
    ASSERT_NO_FATAL_FAILURE(TypeIntoPaneRow(CSelectedMassDisCurve::RowInitialPoint, "7.5"));
    ClearPropertiesPane();
    ASSERT_TRUE(doc->MakeTargetCurve(target)); // the user sketches or picks it; no menu command names it
    ASSERT_NE(NewEmptyCurve(*doc), 0);
    ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)));

    // Where each curve starts and where the first station stands.
    const auto starts = [&] {
        CCPOwnerGuard lock(doc);
        CMassenverteilung& md = *doc->GetMassDistribution();
        std::vector<double> at;
        for (int32_t type : {MCT_TARGET, MCT_FINISHED, MCT_BILLET}) {
            const int index = md.GetCurves().IndexOfType(type);
            CMasListItem* curve = index >= 0 ? &md.GetCurve(index) : nullptr;
            if (curve)
                curve->UpdatePoints(true);
            at.push_back(curve && !curve->GetComputedPoints().IsEmpty() ? curve->GetComputedPoints()[0].x : -1.0);
        }
        const std::vector<double> stations = md.GetDisplayedPositions();
        at.push_back(stations.empty() ? -1.0 : stations.front());
        return at;
    };
    const auto expectStarts = [](const std::vector<double>& now, const std::vector<double>& expected,
                                 const char* what) {
        ASSERT_EQ(now.size(), expected.size());
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_NEAR(now[i], expected[i], 1e-6) << what << " (" << i << ")";
    };
    const std::vector<double> before = starts();
    ASSERT_TRUE(Send(20668));
    ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)));
    const std::vector<double> created = starts();
    ASSERT_NEAR(created[0], 7.5, 0.5) << "the typed start (the filter rounds the first point)";
    ASSERT_NEAR(created[1], created[0], 1e-6) << "the finished part lies on its target";

    ASSERT_TRUE(Send(CommandId(57643)));
    ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)));
    expectStarts(starts(), before, "undone: as before the command");
    ASSERT_TRUE(Send(CommandId(57643))); // the curve made before it
    ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)));
    expectStarts(starts(), before, "a curve step before it moves nothing of the part");
    ASSERT_TRUE(Send(CommandId(57644)));
    ASSERT_TRUE(Send(CommandId(57644)));
    ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)));
    expectStarts(starts(), created, "redone: on the target again");

    CModalGuard::Instance().Expect(wxID_NO);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}

// A VDA-FS file of one open surface, imported and derived from the Project
// menu, gave a curve reported "done" whose volume belongs to no body. The
// output pane says the geometry is open, and the curve's page shows why
// beside its volume. A real part imported and derived: it runs in the
// road's entry, which has the time for it.
TEST(ProjectRoad, ACurveDerivedFromAnOpenSurfaceSaysSoInTheOutputAndOnItsPage)
{
    CScriptedPrompt prompt;
    CKestrovaDoc* doc = NewQuietProject();
    ASSERT_NE(doc, nullptr);
    prompt.Answer(std::string(KESTROVA_TESTDATA) + "/vda/SURF_FLAE0001.vda");
    ASSERT_TRUE(Send(CommandId(33414)));
    ASSERT_NE(doc->GetGeometry(), nullptr) << "imported";
    const std::vector<int> before = CurveIds(*doc);
    ASSERT_TRUE(Send(20665));
    int derived = 0;
    for (int id : CurveIds(*doc))
        if (std::find(before.begin(), before.end(), id) == before.end())
            derived = id;
    ASSERT_NE(derived, 0);

    const std::string output = ProjectOutput();
    EXPECT_NE(output.find(", not from a closed solid. Open geometry: "), std::string::npos) << output;
    ASSERT_TRUE(ShowCurvePage(*doc, derived));
    IGridRow* row = PageRow(CSelectedMassDisCurve::RowGeometry);
    ASSERT_NE(row, nullptr) << "no row for the geometry on the curve's page";
    EXPECT_EQ(row->ValueText().rfind("Open geometry: ", 0), 0u) << row->ValueText();
    EXPECT_FALSE(row->IsEnabled());

    ClearPropertiesPane();
    CModalGuard::Instance().Expect(wxID_NO);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
    EXPECT_TRUE(prompt.AllAnswered());
}
