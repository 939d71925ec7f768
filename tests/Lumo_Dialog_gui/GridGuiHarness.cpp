/*
 * Starts the toolkit for the GUI tests, runs them, and turns modal dialogs, message boxes and
 * toolkit assertions into test failures instead of letting them wait for a user. Message boxes
 * reach a callback set in main, which counts them, keeps their text and uses up one announced box
 * or fails the test. Modal dialogs reach a hook that cancels them. CGridWindow supplies a frame
 * with one grid and plays the user on it, calling Pump after each action so that its effects are
 * complete before a test checks them.
 */
#include "tests/Lumo_Dialog_gui/GridGuiHarness.h"

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/host/MessageBox.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

namespace gridtest {

namespace {

int g_boxes = 0;
// Boxes still permitted. ExpectBox adds one and each box that arrives uses one up, so permission
// must be given before the action that opens the box.
int g_expectedBoxes = 0;
std::string g_lastBox;
std::string g_lastCaption;

// Any modal dialog fails the test and is cancelled at once.
class CFailOnModal : public wxModalDialogHook {
protected:
    // Any answer other than wxID_NONE keeps the dialog from being shown and becomes the result of
    // ShowModal, so the caller sees a cancelled dialog and the run never blocks.
    int Enter(wxDialog* dialog) override
    {
        ++g_boxes;
        ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle().utf8_string() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// The failure is reported at the toolkit's own file and line, and the test goes on from there.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "toolkit assertion in " << func.utf8_string() << ": " << cond.utf8_string() << " " << msg.utf8_string();
}

} // namespace

void Pump()
{
    // The true makes a Yield inside another Yield return quietly instead of asserting.
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    // ProcessIdle returns true as long as some handler asks for more idle time, so the loop ends
    // when the idle work is done.
    while (wxTheApp->ProcessIdle()) {
    }
}

void ExpectBox()
{
    ++g_expectedBoxes;
}

const std::string& LastBoxText()
{
    return g_lastBox;
}

const std::string& LastBoxCaption()
{
    return g_lastCaption;
}

int TakeBoxes()
{
    // Reading resets the count, and permitted boxes are included in it.
    const int n = g_boxes;
    g_boxes = 0;
    return n;
}

CGridWindow::CGridWindow()
{
    m_frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(10, 10), wxSize(600, 500));
    m_grid = new CPropertiesPropGrid(m_frame, wxID_ANY, wxDefaultPosition, wxSize(600, 500));
    m_grid->SetSplitterPosition(200);
    m_adapter = std::make_unique<CWxGridAdapter>(*m_grid);
    // The handler keeps a pointer to this object and LastCommitted points at a row of the grid, so
    // that row must not be used after it has been removed.
    m_adapter->SetRowChangedHandler([this](IGridRow& row) {
        ++m_commits;
        m_last = &row;
    });
    m_frame->Show();
    Pump();
}

CGridWindow::~CGridWindow()
{
    // The adapter refers to the grid, which the frame owns as its parent, so it must go first.
    // Pump then lets the delayed destruction of the frame take place.
    m_adapter.reset();
    m_frame->Destroy();
    Pump();
}

int CGridWindow::TakeCommits()
{
    const int n = m_commits;
    m_commits = 0;
    return n;
}

void CGridWindow::ClickValue(IGridRow& row, wxPoint inCell)
{
    const wxRect cell = m_grid->ValueRect(m_adapter->PropertyOf(row));
    // The point is given relative to the value cell, so a test need not know where the row lies in
    // the grid.
    const wxPoint at(cell.x + inCell.x, cell.y + inCell.y);
    // Press and release are pumped separately, so whatever the press queued is handled before the
    // release arrives.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(m_grid);
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        m_grid->GetEventHandler()->ProcessEvent(event);
        Pump();
    }
}

wxWindow* CGridWindow::OpenEditor(IGridRow& row)
{
    m_grid->SelectProperty(m_adapter->PropertyOf(row), true);
    Pump();
    // The result is null when the row has no editor to open, for example a number that is switched
    // off.
    return m_grid->GetEditorControl();
}

void CGridWindow::TypeText(IGridRow& row, const wxString& text)
{
    auto* edit = wxDynamicCast(OpenEditor(row), wxTextCtrl);
    // ASSERT_NE leaves this function alone, so the calling test runs on after a failure here.
    ASSERT_NE(edit, nullptr);
    // SetValue sends the text event by which the grid knows the editor changed.
    edit->SetValue(text);
    Pump();
}

bool CGridWindow::PressEnter()
{
    // Commits through the grid's own call instead of a key event, so no keyboard focus is needed.
    const bool ok = m_grid->CommitChangesFromEditor();
    Pump();
    return ok;
}

} // namespace gridtest

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Set before the toolkit starts, so assertions during its start are reported as well.
    wxSetAssertHandler(gridtest::FailOnAssert);
    // wxEntryStart uses an application object that is already set, so this must come first.
    // wxEntryCleanup deletes it at the end.
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the toolkit did not start (no display?)\n");
        return 2;
    }
    // wxEntry and its main loop are not used here, so the initialisation it would run is called by
    // hand and the tests move events along with Pump.
    wxTheApp->CallOnInit();
    // Boxes asked on this thread are shown at once, as on the program's.
    MarkUIThread();
    gridtest::CFailOnModal guard;
    guard.Register();
    // A message box asked through the foundation fails the test just so.
    const auto box = [](const std::string& text, unsigned type, const std::string& caption) {
        ++gridtest::g_boxes;
        gridtest::g_lastBox = text;
        gridtest::g_lastCaption = caption;
        if (gridtest::g_expectedBoxes > 0)
            --gridtest::g_expectedBoxes;
        else
            ADD_FAILURE() << "unexpected message box: " << text;
        // The caller gets the default answer for the box's buttons at once, without a window.
        return DefaultMessageBoxAnswer(type);
    };
    SetMessageBoxCallback([box](const std::string& text, unsigned type) { return box(text, type, std::string()); });
    SetCaptionedMessageBoxCallback(box);
    const int result = RUN_ALL_TESTS();
    SetMessageBoxCallback({});
    SetCaptionedMessageBoxCallback({});
    guard.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
