#pragma once
// The harness of the window tests: one program, one application object, one
// start-up for all tests (the toolkit starts once per process).
//
// - A failed toolkit assertion fails the test instead of opening a box.
// - Every modal dialog is answered by the guard: with the answer a test
//   expects, or with Cancel and a test failure when nobody expected it.
// - Settings, workspace and log go to a private temporary folder.

#include <wx/modalhook.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class CKestrovaApp;

namespace wxtest {

// Answers modal dialogs in place of a user.
class CModalGuard : public wxModalDialogHook {
public:
    static CModalGuard& Instance();

    // The next modal dialog is answered with `answer` (wxID_OK, wxID_YES...).
    void Expect(int answer);
    // The next modal dialog is a list to choose from: the entry at `index`
    // is chosen and OK pressed.
    void ExpectChoice(int index);
    // How many dialogs came since the last call, and their titles.
    int TakeCount();
    const std::string& LastTitle() const { return m_lastTitle; }
    const std::string& LastMessage() const { return m_lastMessage; }
    // The folder a file dialog started in (empty for other dialogs).
    const std::string& LastFolder() const { return m_lastFolder; }
    // The buttons a message dialog of ours showed, in their order; of a
    // question box, its yes, no (and cancel) buttons.
    const std::vector<std::string>& LastButtons() const { return m_lastButtons; }
    // The entries a list to choose from offered (empty for other dialogs).
    const std::vector<std::string>& LastChoices() const { return m_lastChoices; }
    bool AllAnswered() const { return m_answers.empty(); }
    // Drops the answers no dialog took (for steps that may or may not ask).
    void ForgetAnswers()
    {
        m_answers.clear();
        m_choices.clear();
    }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::deque<int> m_answers;
    // The entry to choose of each answer; -1 for none.
    std::deque<int> m_choices;
    int m_count = 0;
    std::string m_lastTitle;
    std::string m_lastMessage;
    std::string m_lastFolder;
    std::vector<std::string> m_lastButtons;
    std::vector<std::string> m_lastChoices;
};

// The application started by the harness.
CKestrovaApp& App();
// The project file the harness named on the command line.
const std::string& CommandLineProject();
// The private folder of this run.
const std::string& RunFolder();

// Handles events and idle work until `done` answers true or the time is up;
// returns `done()`.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
// Handles what is pending now.
void Pump();
// Sends a command to the main frame as its menu items and toolbar buttons
// send it, then handles what it posted; whether a handler took it.
bool SendToMainFrame(int toolkitId);

} // namespace wxtest
