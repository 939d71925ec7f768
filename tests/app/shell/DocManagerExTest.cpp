/*
 * Checks how the document manager saves, opens and closes, using real files in a temporary folder
 * and scripted answers in place of a user. The prompt and the message box callback are hooks
 * outside the fixture: SetUp installs them, both record what they were asked, and TearDown takes
 * them out so that nothing calls into a fixture that is gone. The tests compare the manager's
 * result with the recorded questions, the document's state and the files on disk.
 */
#include "app/shell/CDocManagerEx.h"

#include "app/document/CDocTemplate.h"
#include "app/document/CKestrovaDoc.h"

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/host/FilePrompt.h"
#include "Lumo_Basic/host/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Answers the prompts as a script says and records what was asked.
class CScriptedPrompt : public IFilePrompt {
public:
    // An empty answer plays a cancelled prompt: the request is still recorded, but result stays
    // untouched.
    bool PromptFileName(const SFilePromptRequest& request, SFilePromptResult& result) override
    {
        requests.push_back(request);
        if (answer.empty())
            return false;
        result.paths = {answer};
        result.ascii = ascii;
        return true;
    }
    bool PromptFolder(const std::string&, std::string&) override { return false; }

    std::vector<SFilePromptRequest> requests;
    std::string answer;
    bool ascii = true;
};

class DocManagerEx : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/docmgrXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        MarkUIThread(); // boxes open on the UI thread only
        SetFilePrompt(&m_prompt);
        SetMessageBoxCallback([this](const std::string& text, unsigned) {
            m_boxes.push_back(text);
            return m_boxAnswer;
        });
        m_manager.AddTemplate(CKestrovaDoc::CreateDocTemplate());
    }
    void TearDown() override
    {
        SetFilePrompt(nullptr);
        SetMessageBoxCallback({});
        fs::remove_all(m_dir);
    }

    fs::path m_dir;
    CScriptedPrompt m_prompt;
    std::vector<std::string> m_boxes;
    // Cancel is the default, so a question no test expected is answered neither with a save nor
    // with a discard.
    int m_boxAnswer = IDCANCEL;
    CDocManagerEx m_manager;
};

TEST_F(DocManagerEx, SavingOffersTheAsciiBoxTickedOpeningNever)
{
    CDocumentBase* doc = m_manager.OnFileNew();
    ASSERT_NE(doc, nullptr);
    m_prompt.answer = (m_dir / "p.kpf").string();
    m_prompt.ascii = false;
    ASSERT_TRUE(m_manager.SaveAs(*doc));
    EXPECT_TRUE(m_manager.OnFileOpen()); // the same file: the open document
    ASSERT_EQ(m_prompt.requests.size(), 2u);
    const SFilePromptRequest& save = m_prompt.requests[0];
    EXPECT_FALSE(save.open);
    EXPECT_TRUE(save.offerAscii);
    // This is the state in which the box was offered. The script then cleared it, and that choice
    // is what GetLastAsciiChoice returns below.
    EXPECT_TRUE(save.asciiChecked);
    EXPECT_EQ(save.filter, "Kestrova project (*.kpf)|*.kpf|All Files (*.*)|*.*||");
    EXPECT_EQ(save.fileName, "Project1");
    EXPECT_FALSE(m_manager.GetLastAsciiChoice());
    EXPECT_TRUE(m_prompt.requests[1].open);
    EXPECT_FALSE(m_prompt.requests[1].offerAscii);
    EXPECT_EQ(doc->GetPathName(), (m_dir / "p.kpf").string());
    // The box was cleared: this save wrote the binary form.
    std::ifstream written(m_dir / "p.kpf", std::ios::binary);
    // Seven characters are the length of the marker "# TALMO" with which the ASCII form starts.
    std::string start(7, '\0');
    written.read(start.data(), 7);
    EXPECT_NE(start, "# TALMO");
    m_prompt.ascii = true;
    ASSERT_TRUE(m_manager.SaveAs(*doc));
    // The file is opened anew, since the first stream has already read the content from before
    // this save.
    std::ifstream again(m_dir / "p.kpf", std::ios::binary);
    again.read(start.data(), 7);
    EXPECT_EQ(start, "# TALMO");
}

TEST_F(DocManagerEx, AModifiedDocumentAsksBeforeItCloses)
{
    struct Case {
        int answer;
        const char* saveTo; // the prompt's answer, "" cancels it
        bool closed;
    };
    const Case cases[] = {
        {IDNO, "", true},
        {IDCANCEL, "", false},
        {IDYES, "", false},        // save prompt cancelled: the document stays
        {IDYES, "saved.kpf", true},
        {IDYES, "missing/dir/x.kpf", false}, // the save fails: the document stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saveTo);
        SCOPED_TRACE(c.answer);
        CDocumentBase* doc = m_manager.OnFileNew();
        ASSERT_NE(doc, nullptr);
        doc->SetModifiedFlag();
        const std::string title = doc->GetTitle();
        m_boxAnswer = c.answer;
        // An empty saveTo must stay empty and not turn into the folder's path, because only an
        // empty answer cancels the prompt.
        m_prompt.answer = *c.saveTo ? (m_dir / c.saveTo).string() : "";
        m_boxes.clear();
        EXPECT_EQ(m_manager.Close(*doc), c.closed);
        EXPECT_EQ(m_manager.IsOpen(doc), !c.closed);
        // At least one box, not exactly one: a failing save may add its own message after the
        // question, so only the first is compared.
        ASSERT_FALSE(m_boxes.empty());
        EXPECT_EQ(m_boxes.front(), "Save changes to " + title + "?");
        // Where the document was meant to stay open, it would otherwise be carried into the next
        // case.
        m_manager.CloseAllDocuments();
    }
    EXPECT_TRUE(fs::exists(m_dir / "saved.kpf"));
}

TEST_F(DocManagerEx, AFileThatIsNoProjectFailsWithAMessage)
{
    const fs::path bad = m_dir / "bad.kpf";
    // The temporary stream is destroyed at the end of this statement, so the text is on disk
    // before OpenFile reads it.
    std::ofstream(bad) << "no archive at all";
    EXPECT_EQ(m_manager.OpenFile(bad.string()), nullptr);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], "The file " + bad.string() + " could not be opened.\nThe file contains invalid content.");
    EXPECT_TRUE(m_manager.GetDocuments().empty());
}

TEST_F(DocManagerEx, AFailedSaveSaysWhyAndKeepsTheFileThatWasThere)
{
    CDocumentBase* doc = m_manager.OnFileNew();
    ASSERT_NE(doc, nullptr);
    const fs::path path = m_dir / "p.kpf";
    m_prompt.answer = path.string();
    ASSERT_TRUE(m_manager.SaveAs(*doc));
    const auto read = [&path] {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string before = read();
    // The file has to be larger than the limit set below; a smaller one would be saved without an
    // error and the test would prove nothing.
    ASSERT_GT(before.size(), 1024u);

    // The disk takes no more than a kilobyte a file: the write fails halfway.
    doc->SetModifiedFlag();
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, the write fails with EFBIG instead, the error behind the text "File too
    // large".
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the signal handler are back, because
    // the limit holds for every file this process writes, a test log included.
    const bool saved = m_manager.Save(*doc);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_FALSE(saved);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], "The file " + path.string() + " could not be saved.\nFile too large.");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(read(), before) << "the project file is as it was";
    // The one entry is p.kpf itself, so a temporary file left beside it would raise the count to
    // 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1) << "no half-written file left";
}

} // namespace
