// The menus' shortcuts typed on the keyboard, whichever pane holds the
// focus: the explorer (where File > New leaves it), the output, the
// properties and the project's view.

#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/WxTestApp.h"

#include "app/shell/AppCommands.h"
#include "app/ui/CADViewFactory.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDocNotebook.h"
#include "app/ui/CExplorerPanel.h"
#include "app/ui/CExplorerTreeWindow.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/COutputListCtrl.h"
#include "app/ui/COutputWnd.h"
#include "app/ui/CPropertiesWnd.h"

#include <gtest/gtest.h>

#include <wx/propgrid/propgrid.h>
#include <wx/uiaction.h>

#include <functional>

using namespace wxtest;

TEST(MenuShortcuts, CtrlIImportsWhicheverPaneHoldsTheFocus)
{
    // The project window shows its CAD view, which takes the focus on a click.
    InstallCADViewFactory();
    struct SPlaceholderAgain {
        ~SPlaceholderAgain() { CChildFrame::SetViewFactory({}); }
    } placeholder;
    ASSERT_TRUE(Send(ID_FILE_NEW));
    CKestrovaDoc* doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    const struct {
        const char* pane;
        std::function<wxWindow*()> window;
    } panes[] = {
        {"explorer", [] { return static_cast<wxWindow*>(&Frame().GetExplorer()->GetTreeWindow()); }},
        {"output", [] {
             // The list of the tab in sight.
             for (auto tab : {COutputModel::kApplicationTab, COutputModel::kProjectTab})
                 if (Frame().GetOutputPane()->GetList(tab)->IsShownOnScreen())
                     return static_cast<wxWindow*>(Frame().GetOutputPane()->GetList(tab));
             return static_cast<wxWindow*>(nullptr);
         }},
        {"properties", [] { return static_cast<wxWindow*>(Frame().GetPropertiesPane()->GetGrid()); }},
        {"project view", [doc] { return Frame().GetNotebook()->FindChild(doc)->GetViewWindow(); }},
    };
    CScriptedPrompt prompt;
    for (const auto& pane : panes) {
        SCOPED_TRACE(pane.pane);
        wxWindow* window = pane.window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->IsShownOnScreen());
        window->SetFocus();
        Pump();
        ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == window; })) << "the pane took the focus";
        const size_t asked = prompt.asked.size();
        prompt.Answer(""); // the import's file prompt, cancelled
        wxUIActionSimulator keys;
        keys.Char('I', wxMOD_CONTROL);
        ASSERT_TRUE(PumpUntil([&] { return prompt.asked.size() > asked; })) << "Ctrl+I opened no import";
        EXPECT_EQ(prompt.asked.back().title, "Import CAD-Geometry");
        EXPECT_EQ(doc->GetGeometry(), nullptr) << "cancelled: nothing imported";
    }
    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}
