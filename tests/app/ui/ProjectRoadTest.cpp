// The whole road of a project through the main window, as a user goes it:
// every step is the command a menu item or a toolbar button sends, file
// prompts are answered by a scripted prompt and questions by the modal
// guard; after each step the document is checked. Then the project menu:
// every item reaches a handler. Then nothing typed is lost: closing a
// changed project asks, and the answer decides what the file holds.

#include "tests/support/ScriptedPrompt.h"
#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/WxTestApp.h"

#include "app/document/CKestrovaDoc.h"
#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/pages/CSelectedFinishedPartItem.h"
#include "app/pages/CSelectedRawMaterial.h"
#include "app/shell/AppCommands.h"
#include "app/shell/CDocManagerEx.h"
#include "app/shell/DocumentCommands.h"
#include "app/ui/CADViewFactory.h"
#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDocNotebook.h"
#include "app/ui/CExplorerPanel.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CPropertiesWnd.h"
#include "app/view/CCADViewEx.h"

#include "Lumo_Basic/host/AppProfile.h"
#include "Lumo_Basic/host/FilePrompt.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "Lumo_Basic/profiles/SMassDisProfile.h"
#include "Lumo_Dialog/api/RowValue.h"
#include "Lumo_Dialog/grid/CWxGridAdapter.h"
#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "drawing/sheet/C2DTemplateContainer.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>

using namespace wxtest;

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& stem)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(stem, 0) == 0 && fs::file_size(entry.path()) > 0)
            files.push_back(entry.path());
    return files;
}

int ViewModeOf(CKestrovaDoc& doc)
{
    CChildFrame* child = Frame().GetNotebook()->FindChild(&doc);
    auto* window = child ? dynamic_cast<CCADViewWindow*>(child->GetViewWindow()) : nullptr;
    return window ? window->View().GetViewMode() : 0;
}

template <class F> auto WithPlan(CKestrovaDoc& doc, F read)
{
    CCPOwnerGuard lock(&doc);
    return read(*doc.GetPlan(), *doc.GetMassDistribution());
}

// A new project, once the worker has built its default plan (null if either fails).
CKestrovaDoc* NewSettledProject()
{
    if (!Send(ID_FILE_NEW))
        return nullptr;
    CKestrovaDoc* doc = ActiveProject();
    return doc && PumpUntil([&] { return WorkerIsDone(*doc); }) ? doc : nullptr;
}

bool SelectInExplorer(CKestrovaDoc& doc, std::uint32_t entry, int index1 = -1, int index2 = -1)
{
    SSelectionIdent ident = MakeEntryIdent(entry, static_cast<std::uint32_t>(doc.GetDocumentId()));
    ident.index1 = index1;
    ident.index2 = index2;
    // The first selection opens the folders above the entry (a click needs
    // the entry in sight), the second is the click that shows its page.
    CExplorerPaneCore& explorer = Frame().GetExplorer()->GetCore();
    explorer.SelectIdent(ident);
    Pump();
    const bool found = explorer.SelectIdent(ident);
    Pump();
    return found;
}

double RawMaterialSize(CKestrovaDoc& doc)
{
    return WithPlan(doc, [](CKaliberplan& plan, CMassenverteilung&) {
        return plan.rawMaterial ? plan.rawMaterial->values.size : 0.0;
    });
}

// The projects of a test show the CAD view (the other tests keep the placeholder).
class CCadViews {
public:
    CCadViews() { InstallCADViewFactory(); }
    ~CCadViews() { CChildFrame::SetViewFactory({}); }
    CCadViews(const CCadViews&) = delete;
    CCadViews& operator=(const CCadViews&) = delete;
};

struct SRoadCase {
    const char* file;
    // The whole road (target, finished part, the plan's bodies built, a grid
    // edit, passes, both exports, the sheet on paper) or the part's own
    // steps: import and derive, then save and reopen.
    bool whole;
};

class ProjectRoad : public ::testing::TestWithParam<SRoadCase> {};

TEST_P(ProjectRoad, FromImportToTheExportedFilesWithoutLosingAnEdit)
{
    const fs::path source = fs::path(KESTROVA_TESTDATA) / GetParam().file;
    ASSERT_TRUE(fs::exists(source)) << source;
    const fs::path out = fs::path(RunFolder()) / ("road-" + source.stem().string());
    fs::create_directories(out);
    lumo::SMassDisProfile& profile = GetMassDisProfiles().GetCurrent();
    const lumo::SMassDisProfile profileBefore = profile;
    profile.scheme = 1; // along the part's axis, found by the program
    profile.autoDirection = true;
    // The rolled products, warm, in one file: as chosen on the profile's page.
    lumo::S3DExportProfile& exportProfile = Get3DExportProfiles().GetCurrent();
    const lumo::S3DExportProfile exportBefore = exportProfile;
    exportProfile.elements = 3;
    exportProfile.newFile = false;
    CScriptedPrompt prompt;
    CCadViews views;

    // New project.
    ASSERT_TRUE(Send(ID_FILE_NEW));
    CKestrovaDoc* doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->IsModified());

    // Import: the part on the CAD page.
    prompt.Answer(source.string());
    ASSERT_TRUE(Send(CommandId(33414)));
    ASSERT_NE(doc->GetGeometry(), nullptr) << "imported";
    EXPECT_GT(doc->GetGeometry()->GetSize(), 0);
    EXPECT_EQ(ViewModeOf(*doc), 1) << "the import is shown on the CAD page";
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked.back().title, "Import CAD-Geometry");
    // The next CAD dialog starts in the folder chosen now.
    EXPECT_EQ(GetProfileString("Settings", "CAD directory"), source.parent_path().string());

    // Derive: a curve, shown in the diagram. The plan's own curves (billet,
    // finished part) come and go with the worker, so the new curve is the
    // one whose id was not there before.
    const auto curveIds = [&] {
        return WithPlan(*doc, [](CKaliberplan&, CMassenverteilung& md) {
            std::vector<int> ids;
            for (int i = 0; i < md.GetCurveCount(); ++i)
                ids.push_back(md.GetCurve(i).GetId());
            return ids;
        });
    };
    const std::vector<int> idsBefore = curveIds();
    ASSERT_TRUE(Send(20665));
    int derived = 0;
    for (int id : curveIds())
        if (std::find(idsBefore.begin(), idsBefore.end(), id) == idsBefore.end())
            derived = id;
    ASSERT_NE(derived, 0) << "a mass-distribution curve was derived";
    const int32_t derivedType = WithPlan(*doc, [derived](CKaliberplan&, CMassenverteilung& md) {
        return md.GetCurve(md.GetCurves().IndexOfId(derived)).GetType();
    });
    EXPECT_TRUE(derivedType == MCT_AXIAL || derivedType == MCT_AXIAL_MESH) << derivedType;
    // Every part here is solid: its curve has material (a cylinder whose
    // plane caps gave no section lines once derived to zero across its axis).
    const double largestArea = WithPlan(*doc, [derived](CKaliberplan&, CMassenverteilung& md) {
        double largest = 0.0;
        for (const CPoint2D& p : md.GetCurve(md.GetCurves().IndexOfId(derived)).GetRawPoints().Points())
            largest = std::max(largest, p.y);
        return largest;
    });
    EXPECT_GT(largestArea, 1.0) << "mm^2";
    EXPECT_EQ(ViewModeOf(*doc), 6) << "the new curve is shown in the diagram";
    EXPECT_TRUE(doc->IsModified());

    if (GetParam().whole) {
        // The derived curve is the target of the finished part (the user
        // sketches or picks it; no menu command names it).
        ASSERT_TRUE(doc->MakeTargetCurve(derived));

        // Finished part.
        ASSERT_TRUE(Send(20668));
        const int stations = WithPlan(*doc, [](CKaliberplan& plan, CMassenverteilung&) {
            return plan.GetFinishedProduct() ? plan.GetFinishedProduct()->GetCount() : 0;
        });
        EXPECT_GE(stations, 2) << "the finished part has stations along the target";
        ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)));

        // A value typed into the grid: the raw material's size.
        ASSERT_TRUE(SelectInExplorer(*doc, ENTRY_RAW_MATERIAL, 0));
        const double sizeBefore = RawMaterialSize(*doc);
        TypeIntoPaneRow(CSelectedRawMaterial::RowSize, "61");
        ASSERT_TRUE(PumpUntil([&] { return RawMaterialSize(*doc) != sizeBefore; })) << "the plan took the typed size";
        EXPECT_NEAR(RawMaterialSize(*doc), 61.0, 61.0 * 0.05);

        // A pass made from the finished part (the copy goes in front of it) and
        // deleted again (the delete asks first), by the pass-part buttons.
        const auto productCount = [&] {
            return WithPlan(*doc, [](CKaliberplan& plan, CMassenverteilung&) { return plan.GetProductCount(); });
        };
        const int products = productCount();
        const int finished = products - 1;
        EXPECT_TRUE(SelectInExplorer(*doc, ENTRY_STATION, finished, 0));
        ASSERT_TRUE(Send(2462));
        ASSERT_EQ(productCount(), products + 1);
        EXPECT_TRUE(SelectInExplorer(*doc, ENTRY_STATION, finished, 0)) << "the new pass";
        CModalGuard::Instance().Expect(wxID_OK);
        ASSERT_TRUE(Send(2463));
        EXPECT_TRUE(CModalGuard::Instance().AllAnswered()) << "the delete asked";
        EXPECT_EQ(productCount(), products);
        ClearPropertiesPane();
        ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)));

        // Exports: the 3D bodies and the sheet, each in the project's folder
        // once it has one (none yet: the last export's folder, else the user's documents).
        prompt.Answer((out / "bodies.stp").string());
        ASSERT_TRUE(Send(CommandId(33413)));
        EXPECT_FALSE(FilesStartingWith(out, "bodies").empty()) << "3D export written";
        prompt.Answer((out / "sheet.igs").string());
        ASSERT_TRUE(Send(CommandId(33415)));
        EXPECT_FALSE(FilesStartingWith(out, "sheet").empty()) << "2D export written";
        // The sheet on paper, as a PDF.
        ASSERT_TRUE(Send(20358));
        EXPECT_EQ(ViewModeOf(*doc), 8);
        EXPECT_GT(doc->PrintSheetToPdf((out / "sheet.pdf").string()), 0);
    }

    // Close asks to save: Cancel keeps it open, then Save writes it.
    CModalGuard::Instance().TakeCount();
    CModalGuard::Instance().Expect(wxID_CANCEL);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_EQ(CModalGuard::Instance().TakeCount(), 1) << "closing a changed project asks";
    EXPECT_NE(CModalGuard::Instance().LastMessage().find("Save changes"), std::string::npos);
    std::vector<std::string> buttons = CModalGuard::Instance().LastButtons();
    for (std::string& b : buttons)
        std::replace(b.begin(), b.end(), '_', '&'); // the toolkit's mnemonic mark
    EXPECT_EQ(buttons, (std::vector<std::string>{"&Save", "Do&n't Save", "Cancel"}));
    ASSERT_EQ(ActiveProject(), doc) << "Cancel keeps the project open";
    const std::string path = (out / "project.kpf").string();
    prompt.Answer(path);
    ASSERT_TRUE(Send(ID_FILE_SAVE));
    ASSERT_TRUE(fs::exists(path));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Frame().GetTitle().utf8_string().find('*'), std::string::npos) << "the title no longer shows changes";
    // Saved, the project's exports start in its folder.
    prompt.Answer("");
    ASSERT_TRUE(Send(CommandId(33415)));
    EXPECT_EQ(prompt.asked.back().folder, out.string());
    // The derived curve (the target on the whole road), point by point.
    const int32_t kept = GetParam().whole ? MCT_TARGET : derivedType;
    const auto keptCurve = [kept](CKestrovaDoc& project) {
        return WithPlan(project, [kept](CKaliberplan&, CMassenverteilung& md) {
            const int index = md.GetCurves().IndexOfType(kept);
            return index < 0 ? std::vector<CPoint2D>{} : md.GetCurve(index).GetRawPoints().Points();
        });
    };
    const std::vector<CPoint2D> target = keptCurve(*doc);
    ASSERT_FALSE(target.empty());
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_EQ(CModalGuard::Instance().TakeCount(), 0) << "a saved project closes without asking";
    EXPECT_FALSE(App().GetDocManager().IsOpen(doc));

    // Reopened: the curve and the typed size are there.
    auto* reopened = dynamic_cast<CKestrovaDoc*>(App().OpenFile(path));
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(reopened->IsModified());
    if (GetParam().whole) {
        EXPECT_NEAR(RawMaterialSize(*reopened), 61.0, 61.0 * 0.05);
    }
    const std::vector<CPoint2D> targetRead = keptCurve(*reopened);
    EXPECT_EQ(targetRead.size(), target.size());
    ASSERT_EQ(ActiveProject(), reopened);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_FALSE(App().GetDocManager().IsOpen(reopened));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
    profile = profileBefore;
    exportProfile = exportBefore;
}

// One small part of each kind: STEP, IGES and STL.
INSTANTIATE_TEST_SUITE_P(RealParts, ProjectRoad,
                         ::testing::Values(SRoadCase{"step/xr1-tu-rod.stp", true},
                                           SRoadCase{"iges/OCC8842_cylinder_CATIA.igs", false},
                                           SRoadCase{"stl/TR12J_OCC.stl", false}),
                         [](const auto& info) {
                             return fs::path(info.param.file).extension().string().substr(1);
                         });

// Every item of the project menu bar reaches a handler while a project is
// open, but those that do nothing on purpose.
TEST(ProjectMenu, EveryItemReachesAHandler)
{
    // Items with nothing behind them on purpose: the caption bar (the
    // toolkit has none).
    static const std::set<int> kNothingOnPurpose = {32106};
    CScriptedPrompt prompt; // every file prompt cancelled
    CCadViews views;
    ASSERT_TRUE(Send(ID_FILE_NEW));
    CKestrovaDoc* doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    wxMenuBar* bar = Frame().GetMenuBar();
    ASSERT_EQ(bar, Frame().GetProjectMenu());

    std::vector<wxMenuItem*> items;
    std::function<void(wxMenu*)> collect = [&](wxMenu* menu) {
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSubMenu())
                collect(item->GetSubMenu());
            else if (!item->IsSeparator())
                items.push_back(item);
        }
    };
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        collect(bar->GetMenu(i));
    std::vector<std::string> dead;
    for (wxMenuItem* item : items) {
        const int id = item->GetId();
        if (kNothingOnPurpose.count(id) == 0 && !Frame().GetRouter().FindTarget(id) &&
            !App().GetCommandTable().Handles(id))
            dead.push_back(item->GetItemLabelText().utf8_string() + " (" + std::to_string(id) + ")");
    }
    EXPECT_TRUE(dead.empty()) << "no handler: " << ::testing::PrintToString(dead);

    // The project menu's own items, sent: each is handled by the project's
    // table (questions answered no, prompts cancelled).
    for (const SDocumentMenuItem& item : GetDocumentMenu()) {
        if (item.command == 0)
            continue;
        SCOPED_TRACE(item.text);
        EXPECT_EQ(Frame().GetRouter().FindTarget(CommandId(item.command)), ECommandTarget::Document);
        if (item.command == 20665 || item.command == 20625 || item.command == 32031)
            CModalGuard::Instance().Expect(wxID_CANCEL); // no geometry / delete all / new plan ask
        EXPECT_TRUE(Send(CommandId(item.command)));
        EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
    }
    // The texts and shortcuts the user finds.
    wxMenuItem* import = bar->FindItem(CommandId(33414));
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->GetItemLabel().utf8_string(), "&Import CAD Geometry\tCtrl+I");
    EXPECT_EQ(bar->FindItem(CommandId(33413))->GetItemLabel().utf8_string(), "&Export Products/Tools\tCtrl+E");
    EXPECT_EQ(bar->FindItem(CommandId(33415))->GetItemLabel().utf8_string(), "Export 2D-&Drawing\tCtrl+Shift+T");
    EXPECT_EQ(bar->FindItem(20620)->GetItemLabel().utf8_string(), "Cold/warm display mode\tCtrl+Shift+C");
    Send(20620); // the cold/warm display back as it was

    // Enabling follows the project: no geometry, no derive; a new curve,
    // then Undo names it and Redo what Undo took back.
    // A state is not known while the worker holds the plan (the menu never
    // waits for it): asked again until the worker lets go.
    auto state = [&](int id) {
        std::optional<SDocumentCommandState> known;
        PumpUntil([&] { return (known = GetDocumentCommandState(*doc, id)).has_value(); });
        return known;
    };
    const auto derive = state(20665);
    ASSERT_TRUE(derive);
    EXPECT_FALSE(derive->enabled);
    ASSERT_TRUE(Send(20624));
    const auto undo = state(CommandId(57643));
    ASSERT_TRUE(undo);
    EXPECT_TRUE(undo->enabled);
    EXPECT_EQ(undo->text, "Undo: New empty curve");
    ASSERT_TRUE(Send(CommandId(57643)));
    const auto redo = state(CommandId(57644));
    ASSERT_TRUE(redo);
    EXPECT_EQ(redo->text, "Redo: New empty curve");
    wxUpdateUIEvent update(CommandId(57644));
    update.SetEventObject(bar->GetMenu(0));
    Frame().GetEventHandler()->ProcessEvent(update);
    EXPECT_TRUE(update.GetEnabled());
    EXPECT_EQ(update.GetText().utf8_string(), "Redo: New empty curve");

    CModalGuard::Instance().Expect(wxID_NO);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_FALSE(App().GetDocManager().IsOpen(doc));
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}

// A grid edit marks the project; closing asks. Don't save leaves the file as
// it was, Save writes the edit; the spine line goes with the project.
TEST(ProjectRoad, CloseAfterAGridEditAsksAndTheAnswerDecidesTheFile)
{
    CScriptedPrompt prompt;
    CCadViews views;
    const std::string path = RunFolder() + "/asked.kpf";
    ASSERT_TRUE(Send(ID_FILE_NEW));
    CKestrovaDoc* doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    {
        // A spine line as the spine-line page digitises it.
        CCPOwnerGuard lock(doc);
        CVertexArray spine;
        spine.Add(CVertex(0.0, 0.0, 0.0));
        spine.Add(CVertex(50.0, 10.0, 0.0));
        spine.Add(CVertex(120.0, 0.0, 0.0));
        doc->GetMassDistribution()->SetSpine(spine, {0.0, 8.0, 0.0});
    }
    prompt.Answer(path);
    ASSERT_TRUE(Send(ID_FILE_SAVE));
    ASSERT_FALSE(doc->IsModified());
    const std::string saved = ReadBytes(path);

    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "Save" : "Don't save");
        CKestrovaDoc* project = ActiveProject();
        ASSERT_NE(project, nullptr);
        ASSERT_TRUE(SelectInExplorer(*project, ENTRY_RAW_MATERIAL, 0));
        TypeIntoPaneRow(CSelectedRawMaterial::RowSize, save ? "72" : "66");
        EXPECT_TRUE(project->IsModified()) << "a grid edit marks the project";
        Pump();
        CChildFrame* child = Frame().GetActiveChild();
        ASSERT_NE(child, nullptr);
        const int tab = Frame().GetNotebook()->GetPageIndex(child);
        EXPECT_TRUE(Frame().GetNotebook()->GetPageText(static_cast<size_t>(tab)).EndsWith(" *")) << "the tab shows it";
        EXPECT_TRUE(Frame().GetTitle().Contains("*")) << "the title shows it";
        if (!save) {
            // Exit asks as well; Cancel keeps the project and the page it showed.
            CModalGuard::Instance().TakeCount();
            CModalGuard::Instance().Expect(wxID_CANCEL);
            wxCloseEvent exit(wxEVT_CLOSE_WINDOW, Frame().GetId());
            exit.SetCanVeto(true);
            Frame().GetEventHandler()->ProcessEvent(exit);
            EXPECT_TRUE(exit.GetVeto());
            EXPECT_EQ(CModalGuard::Instance().TakeCount(), 1) << "exit asked";
            EXPECT_TRUE(App().GetDocManager().IsOpen(project));
            const IPropertyPage* page = Frame().GetPropertiesPane()->GetCore().GetPage();
            ASSERT_NE(page, nullptr) << "the raw material's page is shown again";
            EXPECT_EQ(page->GetIdent().kind, CSelectedRawMaterial::kKind);
        }
        ClearPropertiesPane();
        CModalGuard::Instance().TakeCount();
        CModalGuard::Instance().Expect(save ? wxID_YES : wxID_NO);
        ASSERT_TRUE(Send(ID_FILE_CLOSE));
        EXPECT_EQ(CModalGuard::Instance().TakeCount(), 1) << "closing asked";
        EXPECT_FALSE(App().GetDocManager().IsOpen(project));
        if (!save) {
            EXPECT_TRUE(ReadBytes(path) == saved) << "Don't save leaves the file untouched";
        }
        ASSERT_NE(App().OpenFile(path), nullptr);
    }
    CKestrovaDoc* reopened = ActiveProject();
    ASSERT_NE(reopened, nullptr);
    EXPECT_NEAR(RawMaterialSize(*reopened), 72.0, 72.0 * 0.05) << "Save wrote the edit";
    {
        CCPOwnerGuard lock(reopened);
        const CVertexArray* spine = reopened->GetMassDistribution()->GetSpinePoints();
        ASSERT_NE(spine, nullptr) << "the spine line survived save and reopen";
        ASSERT_EQ(spine->GetSize(), 3);
        EXPECT_DOUBLE_EQ((*spine)[1].y, 10.0);
        EXPECT_EQ(reopened->GetMassDistribution()->GetCornerRadii()[1], 8.0);
    }
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}

// "Create new calibration" puts a new bar under the raw material's open page:
// the page shows it, and the size typed before, typed again, reaches the plan
// (a row still showing it took the same text as no change).
TEST(ProjectRoad, ANewCalibrationShowsItsBarOnTheOpenRawMaterialPage)
{
    CScriptedPrompt prompt;
    CCadViews views;
    ASSERT_TRUE(Send(ID_FILE_NEW));
    CKestrovaDoc* doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    const double defaultSize = RawMaterialSize(*doc);
    ASSERT_TRUE(SelectInExplorer(*doc, ENTRY_RAW_MATERIAL, 0));
    TypeIntoPaneRow(CSelectedRawMaterial::RowSize, "16");
    ASSERT_TRUE(PumpUntil([&] { return RawMaterialSize(*doc) == 16.0 && WorkerIsDone(*doc); }));

    CModalGuard::Instance().Expect(wxID_OK);
    ASSERT_TRUE(Send(CommandId(32031)));
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
    ASSERT_EQ(RawMaterialSize(*doc), defaultSize) << "the new plan's bar";
    auto* adapter = dynamic_cast<CWxGridAdapter*>(Frame().GetPropertiesPane()->GetPropertyGrid());
    ASSERT_NE(adapter, nullptr);
    const auto shown = [&](std::uint64_t id) {
        IGridRow* row = adapter->FindByData(id);
        return row ? RowValueAsDouble(row->Value()) : -1.0;
    };
    EXPECT_TRUE(PumpUntil([&] { return shown(CSelectedRawMaterial::RowSize) == defaultSize; }))
        << "the page shows " << shown(CSelectedRawMaterial::RowSize);

    TypeIntoPaneRow(CSelectedRawMaterial::RowSize, "16");
    EXPECT_TRUE(PumpUntil([&] { return RawMaterialSize(*doc) == 16.0; })) << "the size typed again was lost";

    ClearPropertiesPane();
    CModalGuard::Instance().Expect(wxID_NO);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}

// The drawing sheet, once drawn, follows a later edit of the plan: a station
// made longer on its page reaches the sheet's 2D export (the geometry and
// dimensions, not the file's date and name in its start and global sections).
TEST(ProjectRoad, TheSheetFollowsAStationEditMadeAfterItWasDrawn)
{
    CScriptedPrompt prompt;
    CCadViews views;
    CKestrovaDoc* doc = NewSettledProject();
    ASSERT_NE(doc, nullptr);
    const fs::path out = fs::path(RunFolder()) / "sheet-follows";
    fs::create_directories(out);
    const auto exportedDrawing = [&](const char* name) {
        prompt.Answer((out / name).string());
        EXPECT_TRUE(Send(CommandId(33415)));
        std::ifstream in(out / name);
        std::string drawing;
        for (std::string line; std::getline(in, line);)
            if (line.size() >= 73 && (line[72] == 'D' || line[72] == 'P'))
                drawing += line + "\n";
        return drawing;
    };
    const std::string before = exportedDrawing("before.igs");
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(exportedDrawing("again.igs") == before) << "nothing changed: the same drawing";

    const auto finishedLength = [&] {
        return WithPlan(*doc, [](CKaliberplan& plan, CMassenverteilung&) {
            const CWalzprodukt* finished = plan.GetFinishedProduct();
            return finished ? finished->GetTotalLength() : 0.0;
        });
    };
    const double lengthBefore = finishedLength();
    const int last = WithPlan(*doc, [](CKaliberplan& plan, CMassenverteilung&) { return plan.lastProduct; });
    ASSERT_TRUE(SelectInExplorer(*doc, ENTRY_STATION, last, 1));
    TypeIntoPaneRow(CSelectedFinishedPartItem::RowLength, "150");
    ASSERT_TRUE(PumpUntil([&] { return finishedLength() < lengthBefore - 10.0 && WorkerIsDone(*doc); }))
        << "the edit reached the plan and the worker rebuilt the products: " << finishedLength();
    // The worker's news of the rebuilt products reaches the window after the
    // pass: the old drawing goes then.
    EXPECT_TRUE(PumpUntil([&] { return doc->GetTemplateSheet().Children().empty(); }))
        << "the sheet kept the drawing made before the edit";
    ClearPropertiesPane();
    // The product's side view dimensions its length: 200 mm before, 150 after.
    ASSERT_NE(before.find("3H200;"), std::string::npos);
    const std::string after = exportedDrawing("after.igs");
    EXPECT_TRUE(after != before) << "the sheet kept the drawing made before the edit";
    EXPECT_NE(after.find("3H150;"), std::string::npos) << "the side view dimensions the new length";
    EXPECT_EQ(after.find("3H200;"), std::string::npos) << "and not the old one";

    CModalGuard::Instance().Expect(wxID_NO);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}

// The sheet page in sight while the worker rebuilds the products after an
// edit: it is drawn again from them, not left as empty paper.
TEST(ProjectRoad, TheSheetInSightIsDrawnAgainWhenTheWorkerRebuiltThePlan)
{
    CScriptedPrompt prompt;
    CCadViews views;
    CKestrovaDoc* doc = NewSettledProject();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Send(20358)); // the sheet page
    const C2DTemplateContainer& sheet = doc->GetTemplateSheet();
    ASSERT_TRUE(PumpUntil([&] { return sheet.GetPageCount() > 0; }));

    // A thinner bar, applied as the raw material's page applies it.
    {
        CCPOwnerGuard lock(doc);
        SRawMaterialData values = doc->GetPlan()->rawMaterial->values;
        values.size = 40.0;
        ASSERT_TRUE(doc->GetPlan()->rawMaterial->ApplyChanges(values));
        // Asked under the lock: once it is released the worker may be done at once.
        ASSERT_NE(doc->GetPlan()->changeBits, 0) << "the change asks the worker for a rebuild";
    }
    doc->StampLastChange();
    ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc); }));
    // The rebuilt plan's events and view updates settle; the page in sight
    // then holds its drawings again.
    PumpUntil([] { return false; }, std::chrono::seconds(2));
    EXPECT_GT(sheet.GetPageCount(), 0u) << "the sheet page shows empty paper";
    EXPECT_FALSE(sheet.Children().empty());

    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    CModalGuard::Instance().ForgetAnswers();
}

// A CAD file is not a project: opening one names the import command.
TEST(ProjectRoad, ACadFileOpenedAsAProjectNamesTheImportCommand)
{
    const std::string part = (fs::path(KESTROVA_TESTDATA) / "step/xr1-tu-rod.stp").string();
    const size_t before = App().GetDocManager().GetDocuments().size();
    CModalGuard::Instance().Expect(wxID_OK);
    EXPECT_EQ(App().OpenFile(part), nullptr);
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
    EXPECT_NE(CModalGuard::Instance().LastMessage().find("Import CAD Geometry (Ctrl+I)"), std::string::npos)
        << CModalGuard::Instance().LastMessage();
    EXPECT_EQ(App().GetDocManager().GetDocuments().size(), before);
}

} // namespace
