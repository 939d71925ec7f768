// The profile folders and their items: state pictures, the current profile,
// and following the lists' events.

#include "tests/app/explorer/ExplorerTestSupport.h"

#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/profiles/ProfileLists.h"

using namespace explorertest;

namespace {

// The export profiles live in one process-wide list, so each test here changes state that later
// tests see. SetUp therefore accepts whatever it finds, and TearDown cuts the list down again.
class ProfileEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        MarkUIThread();
        CEventManager::GetInstance().DispatchPendingEvents();
        auto& list = Get3DExportProfiles();
        if (list.IsEmpty())
            InitDefault3DExportProfiles(list);
        list.Add(-1); // a second, not current
        pane.AddDefaultEntries();
    }
    void TearDown() override
    {
        auto& list = Get3DExportProfiles();
        // Tries index 1 first and falls back to index 0 when that is refused; the loop ends at one
        // profile or when both are refused. With A, B and C, B and then C go. If B is refused, A
        // goes instead, B moves to index 0 and C is removed next.
        while (list.GetCount() > 1 && (list.RemoveAt(1) || list.RemoveAt(0)))
            ;
        CEventManager::GetInstance().DispatchPendingEvents();
    }
    // The document id keeps its default, since profiles belong to no project.
    CProjectExplorerEntry* Item(std::uint32_t kind, std::int32_t id) const
    {
        SSelectionIdent ident;
        ident.kind = kind;
        ident.objectId = id;
        return pane.FindEntry(ident);
    }

    CFakeExplorerTree tree;
    CFakePageHost pages;
    CExplorerPaneCore pane{&tree, &pages};
};

TEST_F(ProfileEntries, ExportProfileShowsCurrentAndSymmetryPictures)
{
    auto& list = Get3DExportProfiles();
    // A reference into the list: the loop below edits the current profile in place and sends no
    // event, so the expected pictures appear only if the entry reads the profile anew each time it
    // is asked.
    lumo::S3DExportProfile& current = list.GetCurrent();
    struct SCase {
        std::int64_t elements;
        int symmetry;
        std::vector<std::int32_t> pictures; // left to right
    };
    const SCase cases[] = {
        // Values the profile's page does not offer (a new profile's 1) read
        // as its first choice, the products: their pictures.
        {4, 15, {PIC_CURRENT_PROFILE, 1005}},
        {1, 3, {PIC_CURRENT_PROFILE, 1012}},
        {2, 12, {PIC_CURRENT_PROFILE, 1004}},
        {7, 15, {PIC_CURRENT_PROFILE, 1005}},
        {3, 5, {PIC_CURRENT_PROFILE}}, // a mask without a picture
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.elements);
        current.elements = c.elements;
        current.symmetry = c.symmetry;
        EXPECT_EQ(Item(ENTRY_3D_EXPORT_PROFILE, current.id)->GetStateImages(), c.pictures);
    }
}

TEST_F(ProfileEntries, DoubleClickMakesAProfileCurrentOnce)
{
    auto& list = Get3DExportProfiles();
    // The last profile is the one SetUp added, which is not the current one.
    const std::int32_t other = list[list.GetCount() - 1].id;
    int posted = 0;
    // Adds 1 only when both the kind and the profile id match, so other events on the same list do
    // not disturb the count.
    SEventRegistration counter = CEventManager::GetInstance().AddScopedHandler<C3DExportProfileChangedEvent>(
        [&](C3DExportProfileChangedEvent* ev) { posted += ev->GetObjectKind() == 17 && ev->m_profileId == other; });
    pane.DoubleClick(Item(ENTRY_3D_EXPORT_PROFILE, other));
    pane.DoubleClick(Item(ENTRY_3D_EXPORT_PROFILE, other)); // already current: nothing
    // Both double clicks are done before anything is dispatched, so an event posted by the second
    // would be counted too.
    CEventManager::GetInstance().DispatchPendingEvents();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(list.GetCurrent().id, other);
    EXPECT_EQ(pages.refreshed, 1) << "the current profile's change refreshes the shown page";
}

TEST_F(ProfileEntries, ListEventsAddRenameAndRemoveItems)
{
    auto& list = Get3DExportProfiles();
    SSelectionIdent folderIdent;
    folderIdent.kind = ENTRY_3D_EXPORT_PROFILES;
    CProjectExplorerEntry* folder = pane.FindEntry(folderIdent);
    // Also the index of the item added below: with two profiles, before is 2 and the new item
    // becomes child 2.
    const int before = folder->GetChildCount();
    std::vector<int> dropDowns;
    pane.SetDropDownRefresh([&](int id) { dropDowns.push_back(id); });

    list.Add(-1);
    const std::int32_t added = list[list.GetCount() - 1].id;
    // SendEvent takes effect before the next line, without a dispatch. In this test kind 13
    // announces an added profile, 16 a renamed one and 14 a removed one.
    CEventManager::GetInstance().SendEvent<C3DExportProfileChangedEvent>(13, 0, added);
    CEventManager::GetInstance().SendEvent<C3DExportProfileChangedEvent>(13, 0, 999999); // not in the list
    ASSERT_EQ(folder->GetChildCount(), before + 1);
    EXPECT_EQ(dropDowns, std::vector<int>{2495}) << "the toolbars' 3D export drop-down follows the list";

    // The event carries only the id, so the new name must be in the list before it is sent.
    list[list.GetCount() - 1].name = "Sheet metal";
    CEventManager::GetInstance().SendEvent<C3DExportProfileChangedEvent>(16, 0, added);
    EXPECT_EQ(folder->GetChild(before)->GetText(), "Sheet metal");

    // Removed from the list without its event: inert, caption text after a refresh.
    list.RemoveById(added);
    EXPECT_FALSE(folder->GetChild(before)->OnSelect(0));
    EXPECT_TRUE(folder->GetChild(before)->GetStateImages().empty());
    // The item has to be found by its id alone, because the list no longer holds the profile.
    CEventManager::GetInstance().SendEvent<C3DExportProfileChangedEvent>(14, 0, added);
    EXPECT_EQ(folder->GetChildCount(), before);
}

} // namespace

namespace {

// Each use, screen or printer, belongs to one setup at a time, so giving printing to the second
// setup must take it from the first.
TEST_F(ProfileEntries, ColorSetupMenuMovesScreenAndPrinterUse)
{
    auto& setups = lumo::GetColorSetups();
    while (setups.GetCount() < 2)
        setups.Add(-1);
    // Setups added just above came without an event, so the rows are built again before one is
    // looked up.
    pane.GetTopLevel(1)->BuildChildren();
    const std::int32_t first = setups[0].id;
    const std::int32_t second = setups[1].id;
    // Gives both uses to the first setup, whatever earlier tests left, so that the command below
    // really has something to move.
    setups[0].SetUsedFor(OUTPUT_SCREEN);
    setups[0].SetUsedFor(OUTPUT_PRINTER);
    CProjectExplorerEntry* item = Item(ENTRY_COLOR_PROFILE, second);
    ASSERT_NE(item, nullptr);
    pane.SetCaret(item);

    SExplorerCommandUI screen{19001};
    pane.OnUpdateCommandUI(screen);
    EXPECT_EQ(screen.check, SExplorerCommandUI::CheckOff);
    pane.OnCommand(19002); // printing moves to the second setup
    pane.OnCommand(19002); // already: nothing more
    int posted = 0;
    // Registered after both commands and still in time, because their events wait in the queue
    // until the dispatch below. A count of 1 therefore shows that the repeated command posted
    // nothing.
    SEventRegistration counter = CEventManager::GetInstance().AddScopedHandler<CColorSetupChangedEvent>(
        [&](CColorSetupChangedEvent* ev) { posted += ev->GetObjectKind() == 19; });
    CEventManager::GetInstance().DispatchPendingEvents();
    EXPECT_EQ(posted, 1);
    // The second setup now shows only the printer picture, 652, and the first keeps only the
    // screen picture, 651.
    EXPECT_EQ(item->GetStateImages(), std::vector<std::int32_t>{652});
    EXPECT_EQ(Item(ENTRY_COLOR_PROFILE, first)->GetStateImages(), std::vector<std::int32_t>{651});
    SExplorerCommandUI printing{19002};
    pane.OnUpdateCommandUI(printing);
    EXPECT_EQ(printing.check, SExplorerCommandUI::CheckOn);
}

} // namespace
