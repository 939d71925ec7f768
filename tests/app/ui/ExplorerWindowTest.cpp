#include "tests/support/WxTestApp.h"

#include "app/ui/CExplorerPanel.h"
#include "app/ui/CExplorerTreeWindow.h"

#include "app/explorer/ExplorerIdent.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

using namespace wxtest;

namespace {

// The properties pane as far as the explorer sees it.
class CRecordingPages : public IExplorerPageHost {
public:
    bool ShowPage(const SExplorerPageRequest& request) override
    {
        shown = request.ident;
        ++count;
        return true;
    }
    const SSelectionIdent* GetShownIdent() const override { return shown.kind ? &shown : nullptr; }
    void RefreshShownPage() override {}
    void ClearPage() override { shown = {}; }
    SSelectionIdent shown;
    int count = 0;
};

void Click(wxWindow& window, wxEventType type, int x, int y)
{
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    event.SetEventObject(&window);
    window.ProcessWindowEvent(event);
    Pump();
}

TEST(ExplorerWindow, ClicksOpenFoldersAndShowTheEntrysPage)
{
    CRecordingPages pages;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "explorer", wxDefaultPosition, wxSize(300, 400));
    auto* panel = new CExplorerPanel(frame, &pages);
    frame->Show();
    Pump();
    CExplorerTreeWindow& tree = panel->GetTreeWindow();
    const CExplorerRowPainter& painter = tree.GetPainter();
    const int h = painter.GetRowHeight();
    ASSERT_EQ(tree.EntryAt(h / 2)->GetText(), "Global settings");
    EXPECT_EQ(tree.EntryAt(3 * h), nullptr) << "two closed folders only";

    // The expander opens "Global settings"; the second row is then "Language".
    Click(tree, wxEVT_LEFT_DOWN, painter.ExpanderLeft(0) + painter.GetStyle().indent / 2, h / 2);
    int depth = 0;
    CProjectExplorerEntry* language = tree.EntryAt(h + h / 2, &depth);
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->GetText(), "Language");
    EXPECT_EQ(depth, 1);

    Click(tree, wxEVT_LEFT_DOWN, painter.TextLeft(1) + 10, h + h / 2);
    EXPECT_EQ(pages.count, 1);
    EXPECT_EQ(pages.shown.kind, ENTRY_LANGUAGE);
    EXPECT_EQ(panel->GetCore().GetCaret(), language);

    // A click below the rows does nothing.
    Click(tree, wxEVT_LEFT_DOWN, painter.TextLeft(0), 12 * h);
    EXPECT_EQ(pages.count, 1);
    frame->Destroy();
    Pump();
}

} // namespace
