/*
 * Drives CPropertiesPaneCore against a recording pane and logging pages, so no window is needed.
 * SPaneFixture ties the parts together: Show hands a page to SetSelectedObject, the core fills the
 * pane through IPaneHost, and an edit goes through OnPropertyChanged to the page and from there to
 * two callbacks that collect stamped document ids and redraw hints. Pane and pages write into
 * records held by the fixture. The tests compare these records with expected values, including the
 * order in which pages are filled, deselected and deleted.
 */
#include "app/shell/CPropertiesPaneCore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records what the pane window was asked to do.
class CRecordingPane : public IPaneHost {
public:
    void AddRow(const SPaneRow& row) override { rows.push_back(row); }
    // Counts up here and down in Thaw, so 0 at the end means balanced calls; one Thaw too many
    // would leave it negative.
    void Freeze() override { ++frozen; }
    void Thaw() override { --frozen; }
    void ClearRows() override { rows.clear(); ++clears; }
    void CommitEdit() override { ++commits; }
    void SetCaption(const std::string& text) override { caption = text; }
    void SetToolbar(int id) override { toolbar = id; }

    std::vector<SPaneRow> rows;
    int frozen = 0;
    // Only grows, so comparing it before and after a call shows a refill even when both pages add
    // the same row.
    int clears = 0;
    int commits = 0;
    std::string caption;
    // Starts at -1 so that SetToolbar(0) can be told from no call at all.
    int toolbar = -1;
};

// Lives outside the pages because a page's last entry comes from its destructor, when the page
// itself can no longer be asked.
struct SPageLog {
    std::vector<std::string> calls;
};

// A page over one number: an edit stores the value and answers its hint.
class CTestPage : public IPropertyPage {
public:
    CTestPage(SPageLog& log, SSelectionIdent ident, int toolbar = 0, int hint = 4)
        : IPropertyPage(ident), m_log(log), m_toolbar(toolbar), m_hint(hint)
    {
    }
    ~CTestPage() override { m_log.calls.push_back("deleted " + std::to_string(GetIdent().serial)); }

    // Runs inside OnPropertyChanged after the value is stored, so a test can act on the core while
    // the page is still on the call stack.
    std::function<void()> onEdit;
    std::string value = "1";

    bool GetCaption(std::string& caption) override
    {
        caption = "Page " + std::to_string(GetIdent().serial);
        return true;
    }
    void FillPropertyGrid(IPaneGrid& grid) override
    {
        m_log.calls.push_back("fill " + std::to_string(GetIdent().serial));
        grid.AddRow({7, "Number", value, "", false});
    }
    int OnPropertyChanged(const SPaneRowChange& change) override
    {
        value = change.value;
        // The callback may replace this page in the core. The lines after it still use the page's
        // members, so the core has to keep the page until this method returns.
        if (onEdit)
            onEdit();
        m_log.calls.push_back("edited " + std::to_string(GetIdent().serial)); // still alive here
        return m_hint;
    }
    void OnDeselect(IPropertyPage*) override { m_log.calls.push_back("deselect " + std::to_string(GetIdent().serial)); }
    int GetToolbarId() const override { return m_toolbar; }
    // The answer 8 differs from the default edit hint 4, so the redraw list shows which of the two
    // paths a hint came from.
    int OnCommand(int id) override { return id == 20260 ? 8 : 0; }
    bool OnChangeSelection(std::uint32_t, std::uint32_t) override { return true; }

private:
    SPageLog& m_log;
    int m_toolbar;
    int m_hint;
};

SSelectionIdent Ident(int serial, std::uint32_t kind, std::uint32_t doc, int object = 0, int wildcard = 0)
{
    SSelectionIdent id;
    id.serial = serial;
    id.kind = kind;
    id.documentId = doc;
    id.objectId = object;
    id.wildcard = wildcard;
    return id;
}

// Member order matters: core is declared last and so destroyed first, which lets a page it still
// owns write its "deleted" entry while log exists. The callbacks capture this, so a fixture must
// stay where it was built.
struct SPaneFixture {
    CRecordingPane pane;
    SPageLog log;
    std::vector<std::int32_t> stamped;
    std::vector<int> redrawn;
    CPropertiesPaneCore core{pane, {[this](std::int32_t id) { stamped.push_back(id); },
                                    [this](int hint) { redrawn.push_back(hint); }}};

    // Returns the answer of SetSelectedObject, true when the core took the page. A page that is
    // not taken stays in the local pointer and is deleted on return, which adds a "deleted" entry
    // to the log.
    bool Show(SSelectionIdent ident, int toolbar = 0, int hint = 4)
    {
        std::unique_ptr<IPropertyPage> page = std::make_unique<CTestPage>(log, ident, toolbar, hint);
        return core.SetSelectedObject(page);
    }
    CTestPage* Page() { return static_cast<CTestPage*>(core.GetPage()); }
};

// Stamping and redrawing are decided separately: document 5 with hint 0 stamps without a redraw,
// document 0 with hint 16 redraws without a stamp.
TEST(PropertiesPaneCore, AnEditStampsThePagesDocumentAndRedrawsWithItsHint)
{
    struct SCase {
        std::uint32_t doc;
        int hint;
        std::vector<std::int32_t> stamped;
        std::vector<int> redrawn;
    };
    const SCase cases[] = {
        {5, 4, {5}, {4}},
        {5, 0, {5}, {}}, // a hint of 0 redraws nothing, the model still changed
        {0, 16, {}, {16}}, // a global setting stamps no document
    };
    for (const SCase& c : cases) {
        SPaneFixture f;
        ASSERT_TRUE(f.Show(Ident(1, 35, c.doc, 9), 0, c.hint));
        EXPECT_EQ(f.core.OnPropertyChanged({7, "2.5"}), c.hint);
        EXPECT_EQ(f.Page()->value, "2.5");
        EXPECT_EQ(f.stamped, c.stamped) << c.doc;
        EXPECT_EQ(f.redrawn, c.redrawn) << c.hint;
    }
}

TEST(PropertiesPaneCore, InstallingFillsTheGridWithCaptionAndToolbar)
{
    SPaneFixture f;
    ASSERT_TRUE(f.Show(Ident(3, 35, 5, 9), 480));
    ASSERT_EQ(f.pane.rows.size(), 1u);
    EXPECT_EQ(f.pane.rows[0].dataId, 7u);
    EXPECT_EQ(f.pane.caption, "Page 3");
    EXPECT_EQ(f.pane.toolbar, 480);
    EXPECT_EQ(f.pane.frozen, 0) << "frozen and thawed in pairs";
    // A page command's result is handled like an edit's hint: 8 is returned, redrawn with, and
    // document 5 is stamped although no row changed.
    EXPECT_EQ(f.core.OnPageCommand(20260), 8);
    EXPECT_EQ(f.redrawn, std::vector<int>{8});
    EXPECT_EQ(f.stamped, std::vector<std::int32_t>{5});

    // Cleared: no rows, the plain caption, and the toolbar of the page that
    // went is taken away (its buttons would reach no page).
    std::unique_ptr<IPropertyPage> none;
    EXPECT_FALSE(f.core.SetSelectedObject(none));
    EXPECT_TRUE(f.pane.rows.empty());
    EXPECT_EQ(f.pane.caption, "Properties");
    EXPECT_EQ(f.pane.toolbar, 0);
    EXPECT_EQ(f.pane.commits, 1) << "an open editor is accepted before the page goes";
    EXPECT_EQ(f.log.calls.back(), "deleted 3");
    EXPECT_EQ(f.core.OnPropertyChanged({7, "x"}), 0) << "edits without a page are ignored";
    // The one entry is from the command above; the ignored edit added none.
    EXPECT_EQ(f.stamped.size(), 1u);
}

TEST(PropertiesPaneCore, TheSameObjectKeepsTheShownPage)
{
    struct SCase {
        const char* what;
        SSelectionIdent shown, next;
        bool replaced;
    };
    // Equal serials are enough to keep the page, even with another kind, document and object. With
    // different serials, kind and document must match, and the object must match or be 0 on the
    // shown page; a wildcard on the next page replaces it even then.
    const SCase cases[] = {
        {"equal serials", Ident(1, 35, 5, 9), Ident(1, 29, 6, 4), false},
        {"same kind, document and object", Ident(1, 35, 5, 9), Ident(2, 35, 5, 9), false},
        {"shown page of any object", Ident(1, 35, 5, 0), Ident(2, 35, 5, 9), false},
        {"other object", Ident(1, 35, 5, 9), Ident(2, 35, 5, 8), true},
        {"other document", Ident(1, 35, 5, 9), Ident(2, 35, 6, 9), true},
        {"other kind", Ident(1, 35, 5, 9), Ident(2, 29, 5, 9), true},
        {"wildcard page", Ident(1, 35, 5, 9), Ident(2, 35, 5, 9, 1), true},
    };
    for (const SCase& c : cases) {
        SPaneFixture f;
        ASSERT_TRUE(f.Show(c.shown));
        const int clears = f.pane.clears;
        // Built here and not through Show, because the test looks at the pointer after the call:
        // null means the core took the page.
        std::unique_ptr<IPropertyPage> next = std::make_unique<CTestPage>(f.log, c.next);
        EXPECT_EQ(f.core.SetSelectedObject(next), c.replaced) << c.what;
        EXPECT_EQ(next == nullptr, c.replaced) << c.what << ": a kept page stays with the caller";
        EXPECT_EQ(f.pane.clears > clears, c.replaced) << c.what << ": refilled";
    }
}

TEST(PropertiesPaneCore, APageReplacedDuringItsOwnEditLivesUntilTheEditReturns)
{
    SPaneFixture f;
    ASSERT_TRUE(f.Show(Ident(1, 35, 5, 9)));
    f.Page()->onEdit = [&f] { f.Show(Ident(2, 27, 6)); }; // the edit selects something else
    EXPECT_EQ(f.core.OnPropertyChanged({7, "3"}), 4);
    // Page 1 is deselected before page 2 fills the grid, but its deletion waits until its own
    // OnPropertyChanged has written "edited 1".
    const std::vector<std::string> order = {"fill 1", "deselect 1", "fill 2", "edited 1", "deleted 1"};
    EXPECT_EQ(f.log.calls, order);
    EXPECT_EQ(f.stamped, std::vector<std::int32_t>{6}) << "the page shown after the edit names the document";
    EXPECT_EQ(f.redrawn, std::vector<int>{4}) << "the hint still applies";
}

TEST(PropertiesPaneCore, ASelectedRowRedrawsWithoutStamping)
{
    SPaneFixture f;
    ASSERT_TRUE(f.Show(Ident(1, 35, 5, 9)));
    f.core.OnGridSelectionChanged(7, 7);
    EXPECT_TRUE(f.redrawn.empty()) << "the same row";
    f.core.OnGridSelectionChanged(8, 7);
    // OnChangeSelection returns only a bool, so this 4 is not a number the page handed over with
    // its answer.
    EXPECT_EQ(f.redrawn, std::vector<int>{4});
    EXPECT_TRUE(f.stamped.empty());
}

} // namespace
