/*
 * Drives the explorer tree in a real frame by handing made-up mouse and key events straight to its
 * handlers, then checks the caret, the page shown, in-place renaming and the painted pixels.
 * Clicks are placed by the row painter's own metrics, so the tests follow its row height and
 * indent. A recording page host takes the place of the properties pane and counts what the tree
 * asks for. That host lives on the test's stack, so at the end of a test the frame is destroyed
 * and events are pumped while the host still exists.
 */
#include "tests/support/WxTestApp.h"

#include "app/ui/CExplorerPanel.h"
#include "app/ui/CExplorerTreeWindow.h"

#include "app/explorer/ExplorerIdent.h"
#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/settings/CConfigStorage.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <filesystem>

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
    // Kind 0 stands for no page; the pointer refers to the member and so follows later changes.
    const SSelectionIdent* GetShownIdent() const override { return shown.kind ? &shown : nullptr; }
    void RefreshShownPage() override {}
    void ClearPage() override { shown = {}; }
    SSelectionIdent shown;
    int count = 0;
};

// Calls the window's handlers directly with client coordinates; the real pointer does not move and
// no matching button release is sent. Pump() then lets queued work run.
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
    // Two rows end at 2 * h; with h = 20, y = 60 lies below them.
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

    // The keyboard moves the caret and selects nothing.
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = WXK_DOWN;
    tree.ProcessWindowEvent(down);
    EXPECT_EQ(panel->GetCore().GetCaret()->GetText(), "Printer setup");
    EXPECT_EQ(pages.count, 1);

    // A click below the rows does nothing.
    Click(tree, wxEVT_LEFT_DOWN, painter.TextLeft(0), 12 * h);
    EXPECT_EQ(pages.count, 1);
    frame->Destroy();
    Pump();
}

void PressKey(wxWindow& window, int key)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetEventObject(&window);
    window.ProcessWindowEvent(event);
    Pump();
}

// Sends the event a text control raises for Enter. An accepted name closes the editor, so the
// reference may be dead on return; ask GetLabelEditor() again.
void PressEnter(wxTextCtrl& editor)
{
    wxCommandEvent event(wxEVT_TEXT_ENTER, editor.GetId());
    event.SetEventObject(&editor);
    editor.ProcessWindowEvent(event);
    Pump();
}

TEST(ExplorerWindow, F2RenamesTheCaretEntryInPlace)
{
    auto& setups = lumo::GetColorSetups();
    if (setups.IsEmpty())
        setups.Add(-1);
    // The list is shared by the whole process: the id finds the profile after renaming, and the
    // name is put back at the end of the test.
    const std::int32_t id = setups[0].id;
    const std::string original = setups[0].name;
    CRecordingPages pages;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "explorer", wxDefaultPosition, wxSize(300, 400));
    auto* panel = new CExplorerPanel(frame, &pages);
    frame->Show();
    Pump();
    CExplorerTreeWindow& tree = panel->GetTreeWindow();
    SSelectionIdent ident;
    ident.kind = ENTRY_COLOR_PROFILE;
    ident.objectId = id;
    CProjectExplorerEntry* entry = panel->GetCore().FindEntry(ident);
    ASSERT_NE(entry, nullptr);
    panel->GetCore().SetCaret(entry);

    PressKey(tree, WXK_F2);
    wxTextCtrl* editor = tree.GetLabelEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetValue().utf8_string(), original);
    // A blank name is refused: the edit stays open.
    editor->SetValue("   ");
    PressEnter(*editor);
    ASSERT_EQ(tree.GetLabelEditor(), editor);
    EXPECT_EQ(setups.GetById(id)->name, original);

    editor->SetValue("Night shift");
    PressEnter(*editor);
    EXPECT_EQ(tree.GetLabelEditor(), nullptr);
    EXPECT_EQ(setups.GetById(id)->name, "Night shift");
    EXPECT_EQ(entry->GetText(), "Night shift");

    // Escape leaves the name as it was.
    PressKey(tree, WXK_F2);
    ASSERT_NE(tree.GetLabelEditor(), nullptr);
    tree.GetLabelEditor()->SetValue("Day shift");
    PressKey(*tree.GetLabelEditor(), WXK_ESCAPE);
    EXPECT_EQ(tree.GetLabelEditor(), nullptr);
    EXPECT_EQ(setups.GetById(id)->name, "Night shift");

    // A click on the caret's row (moved there by the keyboard) selects it
    // and opens no edit; a second, slow click on its text opens the edit.
    int row = 0;
    int depth = 0;
    // Probes 2 pixels below the top of each row until the entry turns up; depth is then the
    // entry's own. EntryAt() gives null below the last row, which never matches, so the limit of
    // 40 ends the search.
    while (tree.EntryAt(row * tree.GetPainter().GetRowHeight() + 2, &depth) != entry)
        ASSERT_LT(++row, 40);
    const int y = row * tree.GetPainter().GetRowHeight() + tree.GetPainter().GetRowHeight() / 2;
    const int pagesBefore = pages.count;
    Click(tree, wxEVT_LEFT_DOWN, tree.GetPainter().TextLeft(depth) + 8, y);
    EXPECT_EQ(pages.count, pagesBefore + 1) << "the click showed the entry's page";
    // Long enough for a delayed edit to show itself, and it keeps the next click from being a
    // quick second one.
    wxMilliSleep(800);
    Pump();
    EXPECT_EQ(tree.GetLabelEditor(), nullptr) << "one click selects";
    Click(tree, wxEVT_LEFT_DOWN, tree.GetPainter().TextLeft(depth) + 8, y);
    // The edit opens with a delay, so it is awaited; ASSERT guards the dereference below.
    ASSERT_TRUE(PumpUntil([&] { return tree.GetLabelEditor() != nullptr; }));
    PressKey(*tree.GetLabelEditor(), WXK_ESCAPE);
    EXPECT_EQ(tree.GetLabelEditor(), nullptr);

    // Folders have no name to edit.
    panel->GetCore().SetCaret(panel->GetCore().GetTopLevel(0));
    PressKey(tree, WXK_F2);
    EXPECT_EQ(tree.GetLabelEditor(), nullptr);

    panel->GetCore().SetCaret(entry);
    ASSERT_TRUE(tree.BeginLabelEdit(entry));
    tree.GetLabelEditor()->SetValue(wxString::FromUTF8(original));
    PressEnter(*tree.GetLabelEditor());
    EXPECT_EQ(setups.GetById(id)->name, original);
    frame->Destroy();
    Pump();
}

TEST(ExplorerWindow, ScreenshotOfTheTreeLooksLikeTheStoredPicture)
{
    const auto golden = std::filesystem::path(KESTROVA_FIXTURES) / "app/explorer_window.png";
    // Handlers are registered for the whole process, and wxImage takes ownership of them, hence
    // the check for one already there.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    CRecordingPages pages;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "explorer", wxDefaultPosition, wxSize(260, 360));
    auto* panel = new CExplorerPanel(frame, &pages);
    frame->Show();
    CExplorerTreeWindow& tree = panel->GetTreeWindow();
    for (int i = 0; i < panel->GetCore().GetTopLevelCount(); ++i)
        panel->GetCore().GetTopLevel(i)->SetExpanded(true);
    panel->GetCore().Click(panel->GetCore().GetTopLevel(0)->GetChild(1), false);
    // Refresh() merely marks the window; Update() paints it now, before its pixels are copied.
    tree.Refresh();
    tree.Update();
    Pump();

    const int h = tree.GetPainter().GetRowHeight();
    // Both fixed folders open: every settings entry and the four profile folders.
    const wxSize size(220, 11 * h);
    wxBitmap shot(size);
    {
        // The block ends both DCs before the conversion, since a bitmap should not be read while a
        // memory DC still has it selected.
        wxClientDC screen(&tree);
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    wxImage actual = shot.ConvertToImage();
    // With the variable set, the shot replaces the stored picture and the test counts as skipped.
    // GTEST_SKIP returns, so the frame is destroyed first.
    if (std::getenv("UPDATE_GOLDENS")) {
        ASSERT_TRUE(actual.SaveFile(golden.string(), wxBITMAP_TYPE_PNG));
        frame->Destroy();
        Pump();
        GTEST_SKIP() << "stored " << golden;
    }
    wxImage stored;
    ASSERT_TRUE(stored.LoadFile(golden.string(), wxBITMAP_TYPE_PNG)) << golden;
    ASSERT_EQ(stored.GetSize(), actual.GetSize());
    // Text rasterises slightly differently between font builds.
    int differing = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const int d = std::max({std::abs(actual.GetRed(x, y) - stored.GetRed(x, y)),
                                    std::abs(actual.GetGreen(x, y) - stored.GetGreen(x, y)),
                                    std::abs(actual.GetBlue(x, y) - stored.GetBlue(x, y))});
            differing += d > 3 ? 1 : 0;
        }
    // Half a percent of the pixels may differ by more than 3 in their worst channel: with h = 20
    // that is 220 * 220 / 200 = 242.
    EXPECT_LE(differing, size.x * size.y / 200);
    frame->Destroy();
    Pump();
}

} // namespace
