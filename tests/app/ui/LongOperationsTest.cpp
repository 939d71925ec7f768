#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/WxTestApp.h"

#include "app/shell/AppCommands.h"
#include "app/shell/CDocManagerEx.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace wxtest;
namespace fs = std::filesystem;

namespace {

TEST(LongOperation, ClosingTheWindowDuringAnImportWaitsForItsEnd)
{
    ASSERT_NE(App().GetFrame(), nullptr);
    for (CDocumentBase* doc : App().GetDocManager().GetDocuments())
        if (doc->IsModified())
            CModalGuard::Instance().Expect(wxID_NO);
    CScriptedPrompt prompt;
    ASSERT_TRUE(Send(ID_FILE_NEW));
    CKestrovaDoc* doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    // The close arrives while the import keeps the window alive.
    prompt.Answer((fs::path(KESTROVA_TESTDATA) / "step/screw.step").string());
    App().GetFrame()->CallAfter([] { App().GetFrame()->Close(); });
    ASSERT_TRUE(Send(CommandId(33414)));
    EXPECT_TRUE(PumpUntil([] { return App().GetFrame() == nullptr; })) << "the close waited and then took place";
    EXPECT_TRUE(App().GetDocManager().GetDocuments().empty());

    ASSERT_TRUE(App().CreateMainFrame());
    App().OpenFile(CommandLineProject());
}

} // namespace
