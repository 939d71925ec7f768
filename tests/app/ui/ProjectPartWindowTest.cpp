// The project keeps what the user made, through the main window: an imported
// part marks the project changed at once, and after Save, Close and Open the
// part is on the CAD page and in the explorer again, with what the user hid,
// and a copied curve is still there; when the part's file is gone, the
// project output says so.

#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/WxTestApp.h"

#include "app/document/CKestrovaDoc.h"
#include "app/explorer/CEntryItemCADGeo.h"
#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/shell/AppCommands.h"
#include "app/shell/CDocManagerEx.h"
#include "app/shell/COutputModel.h"
#include "app/ui/CExplorerPanel.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/COutputWnd.h"

#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "geometry/core/CGroupArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using namespace wxtest;

// The helpers are named apart: the window tests are compiled several files to a unit.
namespace projectpart_window {

namespace fs = std::filesystem;

CKestrovaDoc* NewProjectWithItsPlan()
{
    if (!Send(ID_FILE_NEW))
        return nullptr;
    CKestrovaDoc* doc = ActiveProject();
    return doc && PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)) ? doc : nullptr;
}

// The rod copied into a folder of the test's own, where the test may move it.
fs::path PartInFolder(const std::string& folder)
{
    const fs::path dir = fs::path(RunFolder()) / folder;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path part = dir / "rod.stp";
    fs::copy_file(fs::path(KESTROVA_TESTDATA) / "step/xr1-tu-rod.stp", part);
    return part;
}

bool TitleShowsChanges()
{
    return Frame().GetTitle().utf8_string().find('*') != std::string::npos;
}

// The explorer's items below the project's "CAD Geometry" folder: the
// geometry group's item and its members'.
CProjectExplorerEntry* CadFolder(CKestrovaDoc& doc)
{
    return Frame().GetExplorer()->GetCore().FindEntry(
        MakeEntryIdent(ENTRY_CAD_FOLDER, static_cast<std::uint32_t>(doc.GetDocumentId())));
}

std::vector<int> CurveTypes(CKestrovaDoc& doc, std::vector<std::string>* names = nullptr)
{
    CCPOwnerGuard lock(&doc);
    std::vector<int> types;
    for (const CMasListItem& curve : doc.GetMassDistribution()->GetCurves()) {
        types.push_back(curve.GetType());
        if (names)
            names->push_back(curve.GetName());
    }
    return types;
}

std::vector<bool> SurfacesShown(const CKestrovaDoc& doc)
{
    std::vector<CGeo*> surfaces;
    if (doc.GetGeometry())
        doc.GetGeometry()->CollectInto([](const CGeo* e) { return e && e->IsSurface(); }, surfaces);
    std::vector<bool> shown;
    for (const CGeo* s : surfaces)
        shown.push_back(s->IsVisible());
    return shown;
}

// Saved under the path (the first save asks for it), then closed.
void SaveAndClose(CScriptedPrompt& prompt, CKestrovaDoc& doc, const std::string& path)
{
    prompt.Answer(path);
    ASSERT_TRUE(Send(ID_FILE_SAVE));
    ASSERT_TRUE(fs::exists(path));
    ASSERT_FALSE(doc.IsModified());
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    ASSERT_FALSE(App().GetDocManager().IsOpen(&doc));
}

CKestrovaDoc* OpenFromTheMenu(CScriptedPrompt& prompt, const std::string& path)
{
    prompt.Answer(path);
    if (!Send(ID_FILE_OPEN))
        return nullptr;
    CKestrovaDoc* doc = ActiveProject();
    return doc && doc->GetPathName() == fs::absolute(path).string() ? doc : nullptr;
}

} // namespace projectpart_window

using namespace projectpart_window;

TEST(ProjectRoad, SaveCloseOpenBringsThePartAndACopiedCurveBack)
{
    const fs::path part = PartInFolder("part-kept");
    CScriptedPrompt prompt;
    CKestrovaDoc* doc = NewProjectWithItsPlan();
    ASSERT_NE(doc, nullptr);
    Pump();
    EXPECT_FALSE(TitleShowsChanges());

    // Import: a change of the project, shown on the tab and in the title at once.
    prompt.Answer(part.string());
    ASSERT_TRUE(Send(CommandId(33414)));
    ASSERT_NE(doc->GetGeometry(), nullptr);
    EXPECT_TRUE(doc->IsModified());
    Pump();
    EXPECT_TRUE(TitleShowsChanges()) << Frame().GetTitle().utf8_string();
    const int surfaces = doc->GetGeometry()->Count(GT_SURFACE_FAMILY);
    ASSERT_EQ(surfaces, 4);

    // A surface hidden from the explorer's context menu.
    ASSERT_TRUE(PumpUntil([&] { return CadFolder(*doc) && !CadFolder(*doc)->GetChildren().empty(); }));
    CProjectExplorerEntry* group = CadFolder(*doc)->GetChildren().front().get();
    ASSERT_FALSE(group->GetChildren().empty());
    CExplorerPaneCore& explorer = Frame().GetExplorer()->GetCore();
    explorer.Click(group->GetChildren().front().get(), false);
    Pump();
    explorer.OnCommand(CEntryItemCADGeo::kVisible);
    Pump();
    const std::vector<bool> shown = SurfacesShown(*doc);
    ASSERT_EQ(std::count(shown.begin(), shown.end(), false), 1) << "one surface hidden";

    // A curve and its copy, made with the menu's commands.
    const std::vector<int> typesBefore = CurveTypes(*doc);
    ASSERT_TRUE(Send(20624));
    int curve = 0;
    {
        CCPOwnerGuard lock(doc);
        const CMasListArray& curves = doc->GetMassDistribution()->GetCurves();
        curve = curves[curves.IndexOfType(MCT_PLAIN)].GetId();
    }
    ASSERT_TRUE(ShowCurvePage(*doc, curve));
    ASSERT_TRUE(Send(20645)); // Copy this curve
    std::vector<std::string> names;
    const std::vector<int> types = CurveTypes(*doc, &names);
    ASSERT_EQ(std::count(types.begin(), types.end(), MCT_COPY), 1);
    const std::string copyName = names[static_cast<size_t>(std::find(types.begin(), types.end(), MCT_COPY) - types.begin())];
    ClearPropertiesPane();

    const std::string path = (part.parent_path() / "project.kpf").string();
    SaveAndClose(prompt, *doc, path);

    CKestrovaDoc* reopened = OpenFromTheMenu(prompt, path);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->GetGeometry(), nullptr) << "the part came back with the project";
    EXPECT_EQ(reopened->GetGeometry()->Count(GT_SURFACE_FAMILY), surfaces);
    EXPECT_EQ(SurfacesShown(*reopened), shown) << "what was hidden stays hidden";
    EXPECT_TRUE(PumpUntil([&] { return CadFolder(*reopened) && !CadFolder(*reopened)->GetChildren().empty(); }))
        << "\"CAD Geometry\" has the part's items";
    std::vector<std::string> namesRead;
    const std::vector<int> typesRead = CurveTypes(*reopened, &namesRead);
    ASSERT_EQ(std::count(typesRead.begin(), typesRead.end(), MCT_COPY), 1) << "the copied curve was kept";
    EXPECT_NE(std::find(namesRead.begin(), namesRead.end(), copyName), namesRead.end());
    EXPECT_NE(ProjectOutput().find("CAD geometry brought back from rod.stp."), std::string::npos);
    Pump();
    EXPECT_FALSE(reopened->IsModified());
    EXPECT_FALSE(TitleShowsChanges());
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST(ProjectRoad, AProjectWhosePartFileIsGoneSaysSo)
{
    const fs::path part = PartInFolder("part-gone");
    CScriptedPrompt prompt;
    CKestrovaDoc* doc = NewProjectWithItsPlan();
    ASSERT_NE(doc, nullptr);
    prompt.Answer(part.string());
    ASSERT_TRUE(Send(CommandId(33414)));
    ASSERT_NE(doc->GetGeometry(), nullptr);
    const std::string path = (part.parent_path() / "project.kpf").string();
    SaveAndClose(prompt, *doc, path);
    fs::remove(part);

    CKestrovaDoc* reopened = OpenFromTheMenu(prompt, path);
    ASSERT_NE(reopened, nullptr) << "the project opens without its part";
    EXPECT_EQ(reopened->GetGeometry(), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return ProjectOutput().find("CAD file not found: " + part.string()) != std::string::npos; }))
        << ProjectOutput();
    EXPECT_FALSE(reopened->IsModified());
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(prompt.AllAnswered());
}
