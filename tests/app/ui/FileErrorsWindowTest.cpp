/*
 * Drives Save As and Open into failure and reads back the text of the message box that follows.
 * CScriptedPrompt supplies the path the user would pick and CModalGuard the button that ends the
 * box; both are queued before Send, because the command asks for them while it runs. One new
 * project, marked as modified at the start, serves all the cases and is compared again after each
 * failure.
 */
#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/WxTestApp.h"

#include "app/shell/AppCommands.h"
#include "app/shell/CDocManagerEx.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace wxtest;
namespace fs = std::filesystem;

namespace {

// The box names the file and, below it, what is wrong; the project the user
// worked on stays open, changed and unsaved.
TEST(FileErrorsWindow, AFailedSaveOrOpenSaysWhyAndLeavesTheProjectAsItWas)
{
    CScriptedPrompt prompt;
    ASSERT_TRUE(Send(ID_FILE_NEW));
    CKestrovaDoc* doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag();
    // Counted with the new project already open, so a failed open that left a document behind
    // would raise the number.
    const size_t open = App().GetDocManager().GetDocuments().size();

    // The parent folder is not created here, so the write has nowhere to go; a later check shows
    // that saving did not make the folder either.
    const fs::path unsaved = fs::path(RunFolder()) / "no-such-folder" / "p.kpf";
    prompt.Answer(unsaved.string());
    CModalGuard::Instance().Expect(wxID_OK);
    ASSERT_TRUE(Send(ID_FILE_SAVE_AS));
    EXPECT_EQ(CModalGuard::Instance().LastMessage(),
              "The file " + unsaved.string() + " could not be saved.\nNo such file or directory.");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->GetPathName().empty());
    EXPECT_TRUE(Frame().GetTitle().Contains("*")) << "the title still shows the unsaved change";
    EXPECT_FALSE(fs::exists(unsaved.parent_path()));

    const fs::path garbage = fs::path(RunFolder()) / "garbage.kpf";
    std::ofstream(garbage, std::ios::binary) << std::string("\x01\x02not a project\xff", 17);
    // The name carries the project extension, so only the kind of file system entry can be the
    // reason for refusal.
    const fs::path folder = fs::path(RunFolder()) / "a-folder.kpf";
    fs::create_directories(folder);
    const struct {
        fs::path path;
        const char* reason;
    } opens[] = {
        {garbage, "The file contains invalid content."},
        {folder, "It is a folder, not a project file."},
    };
    for (const auto& c : opens) {
        SCOPED_TRACE(c.path.string());
        prompt.Answer(c.path.string());
        CModalGuard::Instance().Expect(wxID_OK);
        ASSERT_TRUE(Send(ID_FILE_OPEN));
        EXPECT_EQ(CModalGuard::Instance().LastMessage(),
                  "The file " + c.path.string() + " could not be opened.\n" + c.reason);
        EXPECT_EQ(App().GetDocManager().GetDocuments().size(), open) << "no half-opened project";
        EXPECT_EQ(ActiveProject(), doc);
    }

    // The change flagged at the start has survived both failures, so closing asks about it.
    CModalGuard::Instance().Expect(wxID_NO);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
