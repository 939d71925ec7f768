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

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"

#include <gtest/gtest.h>

#include <wx/menu.h>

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
    const std::string text = Frame().GetOutputPane()->GetText(COutputModel::kProjectTab).utf8_string();
    return text.find(file.string()) != std::string::npos;
}

} // namespace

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
