// The export commands of a project never saved, as the user meets them in
// the main frame: the output pane names every file written (their names
// differ from the one chosen when the sheet or the plan fills several), and
// the file dialogs start where the last export went, else in the user's
// documents, never in the folder the program was started in.

#include "tests/support/ScriptedPrompt.h"
#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/WxTestApp.h"

#include "app/document/CCADDocEx.h"
#include "app/shell/AppCommands.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/COutputWnd.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"

#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/pages/CSelectedRawMaterial.h"
#include "app/ui/CExplorerPanel.h"
#include "app/ui/CExplorerTreeWindow.h"

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/mesh/FaceGroupMeshes.h"

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace wxtest;

namespace {

namespace fs = std::filesystem;

void SendCommandNumber(int command)
{
    SendToMainFrame(CommandId(command));
}

std::vector<fs::path> FilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    return files;
}

// Whether the project tab of the output pane has a line that names the file.
bool OutputNames(const fs::path& file)
{
    const std::string text = ProjectOutput();
    return text.find(file.string()) != std::string::npos;
}

// A key the user types with the explorer holding the focus, as it does
// right after File > New.
void TypeInExplorer(int key, int modifiers)
{
    Frame().GetExplorer()->GetTreeWindow().SetFocus();
    Pump();
    wxUIActionSimulator keys;
    keys.Char(key, modifiers);
    Pump();
}

// A new project whose plan's products are built, its billet as wide as given.
CKestrovaDoc* PlanWithBillet(const char* size)
{
    App().OnFileNew();
    auto* doc = dynamic_cast<CKestrovaDoc*>(Frame().GetSelectedDocument());
    if (!doc || !PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)))
        return nullptr;
    SSelectionIdent ident = MakeEntryIdent(ENTRY_RAW_MATERIAL, static_cast<std::uint32_t>(doc->GetDocumentId()));
    ident.index1 = 0;
    ident.index2 = -1;
    CExplorerPaneCore& explorer = Frame().GetExplorer()->GetCore();
    explorer.SelectIdent(ident); // opens the folders above it
    Pump();
    if (!explorer.SelectIdent(ident))
        return nullptr;
    Pump();
    TypeIntoPaneRow(CSelectedRawMaterial::RowSize, size);
    ClearPropertiesPane();
    const bool built = PumpUntil([&] {
        CCPOwnerGuard lock(doc);
        return doc->GetPlan() && doc->GetPlan()->changeBits == 0 && doc->GetPlan()->productBodies &&
               doc->GetPlan()->rawMaterial && doc->GetPlan()->rawMaterial->values.size > 100.0;
    }, std::chrono::seconds(60));
    return built ? doc : nullptr;
}

void CloseWithoutSaving(CKestrovaDoc& doc)
{
    if (doc.IsModified())
        CModalGuard::Instance().Expect(wxID_NO);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}

} // namespace

// A profile as it comes new ("Export Elements" 1, which its page shows as
// "Roller products (cold)"): Ctrl+E, typed while the explorer has the focus,
// writes the products into the STEP file, and a billet wider than the old
// fixed spacing of 100 mm stands clear of the next product in the file.
TEST(ExportCommands, AFreshProfilesCtrlEWritesTheProductsEachClearOfTheNext)
{
    CKestrovaDoc* doc = PlanWithBillet("250");
    ASSERT_NE(doc, nullptr);
    lumo::S3DExportProfile& profile = Get3DExportProfiles().GetCurrent();
    const lumo::S3DExportProfile before = profile;
    static_cast<lumo::S3DExportValues&>(profile) = lumo::S3DExportValues{};
    ASSERT_EQ(profile.elements, 1) << "a new profile's choice, not on its page's list";

    const fs::path out = fs::path(RunFolder()) / "fresh-profile";
    fs::create_directories(out);
    const fs::path file = out / "products.stp";
    CScriptedPrompt prompt;
    prompt.Answer(file.string());
    TypeInExplorer('E', wxMOD_CONTROL);
    ASSERT_FALSE(prompt.asked.empty()) << "Ctrl+E asked for the file";
    ASSERT_TRUE(fs::exists(file)) << "the products were written";
    EXPECT_TRUE(PumpUntil([&] { return OutputNames(file); }));

    CADFileMessages log;
    CGeo* read = nullptr;
    ASSERT_TRUE(ImportCADFile(file.string(), 0, read, log));
    std::unique_ptr<CGeo> part(read);
    auto* tree = dynamic_cast<CGroupArray*>(part.get());
    ASSERT_NE(tree, nullptr);
    std::vector<CGroupArray*> bodies;
    CollectFaceGroups(*tree, bodies);
    const int products = [&] {
        CCPOwnerGuard lock(doc);
        return doc->GetPlan()->GetProductCount();
    }();
    ASSERT_EQ(static_cast<int>(bodies.size()), products) << "a body per product";
    for (size_t i = 0; i < bodies.size(); ++i)
        for (size_t j = i + 1; j < bodies.size(); ++j) {
            const BoundingBox a = bodies[i]->GetBoundingBox(), b = bodies[j]->GetBoundingBox();
            const bool overlap = a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax &&
                                 a.zmin < b.zmax && b.zmin < a.zmax;
            EXPECT_FALSE(overlap) << "bodies " << i << " and " << j << " intersect";
        }

    profile = before;
    CloseWithoutSaving(*doc);
    EXPECT_TRUE(prompt.AllAnswered());
}

// The IGES writer tells a target it cannot create as such.
TEST(ExportCommands, AnIgesFileInAFolderThatIsMissingCannotBeCreated)
{
    CKestrovaDoc* doc = PlanWithBillet("120");
    ASSERT_NE(doc, nullptr);
    const fs::path missing = fs::path(RunFolder()) / "no-such-folder" / "products.igs";
    CScriptedPrompt prompt;
    prompt.Answer(missing.string());
    SendCommandNumber(33413);
    const auto says = [](const std::string& text) {
        return ProjectOutput().find(text) !=
               std::string::npos;
    };
    EXPECT_TRUE(PumpUntil([&] { return says("Cannot create File: products.igs"); }));
    EXPECT_FALSE(says("Cannot open File: products.igs"));
    EXPECT_FALSE(fs::exists(missing));
    CloseWithoutSaving(*doc);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST(ExportCommands, ANeverSavedProjectsExportsNameTheirFilesAndTheDialogsStartWhereTheyWent)
{
    App().OnFileNew();
    auto* doc = dynamic_cast<CCADDocEx*>(Frame().GetSelectedDocument());
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->GetPathName().empty()) << "never saved";
    ASSERT_TRUE(PumpUntil([&] {
        CCPOwnerGuard lock(doc);
        return doc->GetPlan() && doc->GetPlan()->changeBits == 0 && doc->GetPlan()->productBodies;
    }, std::chrono::seconds(60)));

    // The rolled products, each in a file of its own: as chosen on the
    // profile's page.
    lumo::S3DExportProfile& profile = Get3DExportProfiles().GetCurrent();
    struct SRestore {
        lumo::S3DExportProfile& profile;
        const lumo::S3DExportProfile before;
        ~SRestore() { profile = before; }
    } restore{profile, profile};
    profile.elements = 3;
    profile.newFile = true;

    const fs::path out = fs::path(RunFolder()) / "exports";
    fs::create_directories(out);
    {
        CScriptedPrompt prompt;
        prompt.Answer((out / "bodies.stp").string());
        SendCommandNumber(33413);
        ASSERT_EQ(prompt.asked.size(), 1u) << "the export asked for its file";
        const std::vector<fs::path> bodies = FilesIn(out);
        ASSERT_FALSE(bodies.empty()) << "3D export written";
        EXPECT_GT(bodies.size(), 1u) << "a file per product";
        for (const fs::path& file : bodies)
            EXPECT_TRUE(PumpUntil([&] { return OutputNames(file); })) << file;

        prompt.Answer((out / "sheet.igs").string());
        SendCommandNumber(33415);
        ASSERT_EQ(prompt.asked.size(), 2u);
        EXPECT_EQ(prompt.asked.back().folder, out.string()) << "the second export starts where the first went";
        int sheets = 0;
        for (const fs::path& file : FilesIn(out))
            if (file.extension() == ".igs") {
                ++sheets;
                EXPECT_TRUE(PumpUntil([&] { return OutputNames(file); })) << file;
            }
        EXPECT_GT(sheets, 0) << "2D export written";
    }

    // The folder of the last export is gone: the real dialog starts in the
    // user's documents, as the desktop's folder settings name them.
    fs::remove_all(out);
    const fs::path documents = fs::path(RunFolder()) / "My Documents";
    fs::create_directories(documents);
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr) << "the harness keeps the settings private";
    const fs::path userDirs = fs::path(config) / "user-dirs.dirs";
    fs::create_directories(userDirs.parent_path());
    std::ofstream(userDirs) << "XDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\n";
    CModalGuard::Instance().TakeCount();
    CModalGuard::Instance().Expect(wxID_CANCEL);
    SendCommandNumber(33413);
    EXPECT_EQ(CModalGuard::Instance().TakeCount(), 1) << "the export asked for its file";
    EXPECT_EQ(CModalGuard::Instance().LastFolder(), documents.string());
    fs::remove(userDirs);

    CChildFrame* child = Frame().GetActiveChild();
    ASSERT_NE(child, nullptr);
    if (child->GetDocument()->IsModified())
        CModalGuard::Instance().Expect(wxID_NO);
    Frame().RequestClose(*child);
    Pump();
}
