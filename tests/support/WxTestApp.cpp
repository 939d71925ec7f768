/*
 * Runs the GUI tests inside a real application object, in one process and without a user. main()
 * makes a scratch folder, points settings and temporary files at it, writes a start project there,
 * starts the toolkit with that project as its argument, and runs the tests between CallOnInit()
 * and OnExit(). Tests drive the window with SendToMainFrame() and the pump functions, since the
 * main loop does not run. Modal dialogs go to CModalGuard, which answers them from a queue the
 * test fills beforehand.
 */
#include "tests/support/WxTestApp.h"

#include "app/ui/CDlgMessage.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"

#include "app/document/CDocManagerCore.h"
#include "app/shell/CDocManagerEx.h"
#include "app/document/CDocumentBase.h"
#include "app/document/CDocTemplate.h"
#include "app/document/CKestrovaDoc.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/listbox.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace wxtest {

namespace {

CKestrovaApp* g_app = nullptr;
std::string g_project;
std::string g_folder;

// Turns a toolkit assertion into a failure at the toolkit's own file and line; the test goes on,
// with no assertion dialog to block it.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "toolkit assertion in " << func.utf8_string() << ": " << cond.utf8_string() << " "
        << msg.utf8_string();
}

// A new project with its default plan, saved for the command line.
std::string WriteProject(const fs::path& folder)
{
    const fs::path path = folder / "start.kpf";
    CDocManagerCore manager;
    manager.AddTemplate(CKestrovaDoc::CreateDocTemplate());
    CDocumentBase* doc = manager.NewDocument();
    if (!doc || !manager.SaveDocument(*doc, path.string()))
        ADD_FAILURE() << "the project of the command line could not be written";
    manager.CloseAllDocuments();
    return path.string();
}

} // namespace

CModalGuard& CModalGuard::Instance()
{
    static CModalGuard guard;
    return guard;
}

void CModalGuard::Expect(int answer)
{
    m_answers.push_back(answer);
    // Both queues grow and shrink together, so each answer keeps its choice; -1 leaves the
    // dialog's selection alone.
    m_choices.push_back(-1);
}

void CModalGuard::ExpectChoice(int index)
{
    m_answers.push_back(wxID_OK);
    m_choices.push_back(index);
}

int CModalGuard::TakeCount()
{
    const int n = m_count;
    m_count = 0;
    return n;
}

namespace {

// The list of a choice dialog.
wxListBox* FindListBox(wxWindow& window)
{
    for (wxWindow* child : window.GetChildren()) {
        if (auto* box = dynamic_cast<wxListBox*>(child))
            return box;
        if (wxListBox* box = FindListBox(*child))
            return box;
    }
    return nullptr;
}

} // namespace

// The toolkit calls this before it shows a modal dialog, and an answer other than wxID_NONE keeps
// the dialog from opening. The m_last fields are therefore filled from the unshown dialog and
// describe the latest one only.
int CModalGuard::Enter(wxDialog* dialog)
{
    ++m_count;
    m_lastTitle = dialog->GetTitle().utf8_string();
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    m_lastMessage = box ? box->GetMessage().utf8_string() : std::string();
    auto* files = dynamic_cast<wxFileDialog*>(dialog);
    m_lastFolder = files ? files->GetDirectory().utf8_string() : std::string();
    m_lastButtons.clear();
    if (box && (box->GetMessageDialogStyle() & wxYES_NO)) {
        m_lastButtons = {box->GetYesLabel().utf8_string(), box->GetNoLabel().utf8_string()};
        if (box->GetMessageDialogStyle() & wxCANCEL)
            m_lastButtons.push_back(box->GetCancelLabel().utf8_string());
    }
    // Hidden buttons are left out, so positions can shift: with button 1 hidden, button 2's label
    // is at index 1.
    if (auto* message = dynamic_cast<CDlgMessage*>(dialog))
        for (int i = 0; i < 3; ++i)
            if (message->GetButton(i)->IsShown())
                m_lastButtons.push_back(message->GetButton(i)->GetLabelText().utf8_string());
    auto* list = dynamic_cast<wxSingleChoiceDialog*>(dialog);
    m_lastChoices.clear();
    if (list)
        if (auto* box = FindListBox(*dialog))
            for (unsigned i = 0; i < box->GetCount(); ++i)
                m_lastChoices.push_back(box->GetString(i).utf8_string());
    // Cancelling lets the run go on, where an opened dialog would wait for a user.
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected modal dialog \"" << m_lastTitle << "\" " << m_lastMessage;
        return wxID_CANCEL;
    }
    const int answer = m_answers.front();
    const int choice = m_choices.front();
    m_answers.pop_front();
    m_choices.pop_front();
    if (list && choice >= 0)
        list->SetSelection(choice);
    return answer;
}

CKestrovaApp& App()
{
    return *g_app;
}

const std::string& CommandLineProject()
{
    return g_project;
}

const std::string& RunFolder()
{
    return g_folder;
}

void Pump()
{
    // True makes a nested call return quietly instead of asserting when a yield is already under
    // way.
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    // Idle handlers ask for another round by returning true here; one that always asks would keep
    // Pump() from returning.
    while (wxTheApp->ProcessIdle()) {
    }
}

bool SendToMainFrame(int toolkitId)
{
    CMainFrame& frame = *App().GetFrame();
    wxCommandEvent event(wxEVT_MENU, toolkitId);
    event.SetEventObject(&frame);
    const bool handled = frame.GetEventHandler()->ProcessEvent(event);
    Pump();
    return handled;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so it may hold at once even with a zero timeout,
    // and the last pump's effect still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace wxtest

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char folder[] = "/tmp/kestrova-gui-XXXXXX";
    if (!::mkdtemp(folder))
        return 2;
    wxtest::g_folder = folder;
    // Never the user's settings or log; never the network.
    ::setenv("XDG_CONFIG_HOME", (fs::path(folder) / "config").c_str(), 1);
    ::setenv("TMPDIR", folder, 1);
    wxtest::g_project = wxtest::WriteProject(folder);

    wxSetAssertHandler(wxtest::FailOnAssert);
    SStartOptions options;
    options.allowUpdateCheck = false;
    wxtest::g_app = new CKestrovaApp(options);
    // Set before wxEntryStart, which then uses this object instead of creating an application
    // itself.
    wxApp::SetInstance(wxtest::g_app);

    std::string program = argv[0];
    // Only the program name and the project are passed on, so test options never reach the
    // application.
    std::vector<char*> args = {program.data(), wxtest::g_project.data()};
    int appArgc = static_cast<int>(args.size());
    if (!wxEntryStart(appArgc, args.data()))
        return 2;
    // SetActiveTarget hands back the old target, which the caller must delete; logging to stderr
    // opens no dialogs.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxtest::CModalGuard::Instance().Register();

    // Stays 1 when start-up fails, so the run cannot pass without running tests.
    int result = 1;
    {
        // The tests run outside the main loop; their pumps need a loop.
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        // Closing the window in a test must not end a loop that never ran.
        wxtest::g_app->SetExitOnFrameDelete(false);
        if (wxTheApp->CallOnInit()) {
            result = RUN_ALL_TESTS();
            // Projects the tests changed (the worker may still have marked
            // one after its test ended) are not saved at the end of the run.
            for (CDocumentBase* doc : wxtest::g_app->GetDocManager().GetDocuments())
                if (doc->IsModified())
                    wxtest::CModalGuard::Instance().Expect(wxID_NO);
            if (CMainFrame* frame = wxtest::g_app->GetFrame())
                frame->Close(true);
            // Handles what the close has queued while the event loop is still active.
            wxtest::Pump();
        } else {
            ADD_FAILURE() << "start-up failed";
        }
        wxTheApp->OnExit();
    }
    wxtest::CModalGuard::Instance().Unregister();
    wxEntryCleanup();
    // Comes after the toolkit's cleanup, since settings and temporary files live in this folder.
    fs::remove_all(folder);
    return result;
}
