/*
 * Drives the document manager through creating, opening, saving and closing documents, using real
 * files in a temporary folder. A fake document stands in for the real kind and a fake view writes
 * down what it is told. The fixture registers one template whose factory makes fake documents, and
 * these report their closing through a counter that the fixture owns. Lookups by id and updates to
 * all views run through global functions, which reach the manager only after InstallHooks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/document/CDocManagerCore.h"
#include "app/document/CDocTemplate.h"
#include "app/document/CDocumentBase.h"
#include "app/document/IDocView.h"
#include "Lumo_Basic/host/DocViewUpdate.h"

namespace {

namespace fs = std::filesystem;

// A document that reads and writes one line of text, and can be told to fail.
class FakeDocument : public CDocumentBase, public CLookupDocument {
public:
    // The counter lives outside the document because a failed New or Open returns null, leaving
    // the test no document to ask.
    explicit FakeDocument(int* closes) : m_closes(closes) {}
    bool failNew = false;
    std::string content;

    bool OnNewDocument() override { return !failNew && CDocumentBase::OnNewDocument(); }
    bool OnOpenDocument(const std::string& path) override
    {
        std::ifstream in(path);
        // A missing file fails here, and so does an empty one, since getline must extract at least
        // a line end.
        return static_cast<bool>(std::getline(in, content));
    }
    bool OnSaveDocument(const std::string& path) override
    {
        std::ofstream out(path);
        out << content << '\n';
        // Flushing first makes a write error count in the result. A stream that could not be
        // opened is already in a failed state and gives false too.
        return static_cast<bool>(out.flush());
    }
    void OnCloseDocument() override
    {
        // Counted before the base class runs, so the count does not depend on what the base does
        // with the object.
        ++*m_closes;
        CDocumentBase::OnCloseDocument();
    }

    int32_t GetDocumentId() const override { return m_id; }
    std::vector<CLookupView*> GetLookupViews() const override { return {}; }
    void LockPlan() override {}
    void UnlockPlan() override {}
    CLookupPlan* GetLookupPlan() override { return nullptr; }
    CLookupCurveList* GetLookupCurveList() override { return nullptr; }

private:
    // Ids run on across all tests in the process, so tests ask a document for its id instead of
    // expecting a fixed number.
    static inline int32_t s_next = 100;
    int32_t m_id = s_next++;
    int* m_closes;
};

// Keeps the hints in the order they arrive. With leaveOnUpdate set, the view removes itself from
// the document in the middle of an update, so the document's walk over its views has to survive a
// change to the list.
class RecordingView : public IDocView {
public:
    std::vector<int> hints;
    int closings = 0;
    CDocumentBase* leaveOnUpdate = nullptr;
    void OnUpdate(IDocView*, int hint) override
    {
        hints.push_back(hint);
        if (leaveOnUpdate)
            leaveOnUpdate->RemoveView(this);
    }
    void OnDocumentClosing() override { ++closings; }
};

class DocManagerCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs going on at the same time out of each other's folder.
        m_dir = fs::temp_directory_path() / fs::path("kestrova_docmgr_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        m_manager.AddTemplate(std::make_unique<CDocTemplate>(
            ".kpf", "Project files (*.kpf)", "Project", [this] { return std::make_unique<FakeDocument>(&m_closes); }));
    }
    void TearDown() override
    {
        m_manager.CloseAllDocuments();
        fs::remove_all(m_dir);
    }
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
    std::string WriteFile(const std::string& name, const std::string& line)
    {
        // The temporary stream closes at the end of this statement, so the line is in the file
        // before the path is returned.
        std::ofstream(PathOf(name)) << line << '\n';
        return PathOf(name);
    }

    fs::path m_dir;
    // Declared before m_manager and so destroyed after it: documents hold a pointer to this
    // counter.
    int m_closes = 0;
    CDocManagerCore m_manager;
};

TEST_F(DocManagerCoreTest, NewDocumentsAreTitledInTurnAndFoundThroughTheRegistryOnlyWhileHooked)
{
    auto* first = dynamic_cast<FakeDocument*>(m_manager.NewDocument());
    auto* second = dynamic_cast<FakeDocument*>(m_manager.NewDocument());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetTitle(), "Project1");
    EXPECT_EQ(second->GetTitle(), "Project2");
    EXPECT_TRUE(first->GetPathName().empty());

    EXPECT_EQ(FindDocumentById(second->GetDocumentId()), nullptr);
    m_manager.InstallHooks();
    EXPECT_EQ(FindDocumentById(second->GetDocumentId()), second);
    EXPECT_EQ(::GetAllDocuments().size(), 2u);
    m_manager.CloseDocument(*first);
    EXPECT_EQ(::GetAllDocuments().size(), 1u);
    m_manager.RemoveHooks();
    // The second document is still open here; it is not found because the hooks are gone.
    EXPECT_EQ(FindDocumentById(second->GetDocumentId()), nullptr);
}

TEST_F(DocManagerCoreTest, ANewDocumentThatFailsIsClosedAndNotListed)
{
    auto& failing = m_manager.AddTemplate(std::make_unique<CDocTemplate>(".x", "X", "X", [this] {
        auto doc = std::make_unique<FakeDocument>(&m_closes);
        doc->failNew = true;
        return doc;
    }));
    // Even a document that never started gets its OnCloseDocument call, exactly once, before null
    // is returned.
    EXPECT_EQ(m_manager.NewDocument(&failing), nullptr);
    EXPECT_EQ(m_closes, 1);
    EXPECT_TRUE(m_manager.GetDocuments().empty());
}

TEST_F(DocManagerCoreTest, OpenReadsTheFileOnceAndAFailedOpenLeavesNothingBehind)
{
    const std::string path = WriteFile("a.kpf", "alpha");
    auto* doc = dynamic_cast<FakeDocument*>(m_manager.OpenDocument(path));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->content, "alpha");
    EXPECT_EQ(doc->GetTitle(), "a.kpf");
    EXPECT_FALSE(doc->IsModified());
    // The same file again, even spelled another way, is the open document.
    EXPECT_EQ(m_manager.OpenDocument((m_dir / "." / "a.kpf").string()), doc);
    EXPECT_EQ(m_manager.GetDocuments().size(), 1u);

    const std::string missing = PathOf("missing.kpf");
    // Listed first so that the failed open has something to take off: the list goes from a.kpf to
    // missing.kpf, a.kpf and back to a.kpf alone. The single closing counted is that of the
    // document that failed to load.
    m_manager.AddRecentFile(missing);
    EXPECT_EQ(m_manager.OpenDocument(missing), nullptr);
    EXPECT_EQ(m_closes, 1);
    EXPECT_EQ(m_manager.GetDocuments().size(), 1u);
    EXPECT_EQ(m_manager.GetRecentFiles(), std::vector<std::string>{fs::path(path).lexically_normal().string()});
}

TEST_F(DocManagerCoreTest, AFailedSaveKeepsPathTitleAndModifiedFlag)
{
    const std::string path = WriteFile("kept.kpf", "old");
    CDocumentBase* doc = m_manager.OpenDocument(path);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag();

    // The folder does not exist, so the write fails. The new path and title may be taken over, and
    // the modified flag cleared, only after a successful write.
    EXPECT_FALSE(m_manager.SaveDocument(*doc, PathOf("no/such/folder/new.kpf")));
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetTitle(), "kept.kpf");
    EXPECT_TRUE(doc->IsModified());

    const std::string other = PathOf("other.kpf");
    EXPECT_TRUE(m_manager.SaveDocument(*doc, other));
    EXPECT_EQ(doc->GetPathName(), other);
    EXPECT_EQ(doc->GetTitle(), "other.kpf");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(m_manager.GetRecentFiles().front(), other);
}

TEST_F(DocManagerCoreTest, RecentFilesKeepEightMostRecentFirstWithoutDoubles)
{
    for (int i = 0; i < 10; ++i)
        m_manager.AddRecentFile(PathOf("f" + std::to_string(i) + ".kpf"));
    // Ten additions leave f9 down to f2. Adding f5 again moves it to the front without pushing
    // anything out, giving f5, f9, f8, f7, f6, f4, f3, f2.
    m_manager.AddRecentFile(PathOf("f5.kpf"));
    const auto& recent = m_manager.GetRecentFiles();
    ASSERT_EQ(recent.size(), CDocManagerCore::kMaxRecentFiles);
    EXPECT_EQ(recent[0], PathOf("f5.kpf"));
    EXPECT_EQ(recent[1], PathOf("f9.kpf"));
    EXPECT_EQ(recent[7], PathOf("f2.kpf"));

    // Setting the list replaces the old one and keeps the first of two equal entries.
    m_manager.SetRecentFiles({PathOf("b.kpf"), PathOf("a.kpf"), PathOf("b.kpf")});
    EXPECT_EQ(m_manager.GetRecentFiles(), (std::vector<std::string>{PathOf("b.kpf"), PathOf("a.kpf")}));
}

TEST_F(DocManagerCoreTest, FileFilterNamesTheTemplateThenAllFiles)
{
    struct Case {
        const char* filterName;
        const char* expected;
    };
    // Bars separate names from patterns and a double bar ends the list, so bars at the end of a
    // template's name must be dropped before the single separator is added.
    const Case cases[] = {
        {"Project files (*.kpf)", "Project files (*.kpf)|*.kpf|All Files (*.*)|*.*||"},
        {"Ends in bars||", "Ends in bars|*.kpf|All Files (*.*)|*.*||"},
    };
    for (const Case& c : cases) {
        CDocTemplate t(".kpf", c.filterName, "P", nullptr);
        EXPECT_EQ(m_manager.GetFileFilter(&t), c.expected) << c.filterName;
    }
    CDocManagerCore empty;
    EXPECT_EQ(empty.GetFileFilter(), "All Files (*.*)|*.*||");
}

TEST_F(DocManagerCoreTest, ViewsHearEveryChangeButTheirOwnAndLetGoOnClose)
{
    CDocumentBase* doc = m_manager.NewDocument();
    RecordingView sender, leaving, staying;
    leaving.leaveOnUpdate = doc;
    doc->AddView(&sender);
    doc->AddView(&leaving);
    doc->AddView(&staying);
    // Adding the same view twice must not make it hear anything twice.
    doc->AddView(&staying);

    // Hint 4 skips its sender, reaches leaving, which then removes itself, and reaches staying
    // once. Hint 8 has no sender to skip and reaches the two views that are left, while hint 0
    // reaches none.
    doc->UpdateAllViews(&sender, 4);
    m_manager.InstallHooks();
    ::UpdateAllDocViews(8);
    ::UpdateAllDocViews(0);
    EXPECT_TRUE(sender.hints == std::vector<int>{8});
    EXPECT_TRUE(leaving.hints == std::vector<int>{4});
    EXPECT_TRUE(staying.hints == (std::vector<int>{4, 8}));

    // The views are local objects known to the document by address, so it is closed while they
    // still exist. The view that left earlier is not told.
    m_manager.CloseDocument(*doc);
    EXPECT_EQ(sender.closings, 1);
    EXPECT_EQ(staying.closings, 1);
    EXPECT_EQ(leaving.closings, 0);
}

}  // namespace
