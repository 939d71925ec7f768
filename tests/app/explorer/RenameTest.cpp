// Renaming in the tree: a curve, a geometry entity and a profile take the
// typed name as their pages would set it; cancel and refused names change
// nothing; an entry that goes while its name is edited takes nothing.

#include "tests/app/explorer/ExplorerTestSupport.h"

#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "app/explorer/CEntryItemCADGeo.h"

using namespace explorertest;

namespace {

using ERename = CExplorerPaneCore::ERename;

// A rename runs in steps: BeginRename accepts an entry and keeps it, CommitRename tries a text on
// the object behind it and answers with an ERename value, and GetRenaming tells whether the edit
// is still open. The fixture counts beeps and records the kinds of curve and geometry events, so a
// test can tell an announced name from a refused one. Curve events arrive during the commit,
// geometry events only after Dispatch().
class ExplorerRename : public ExplorerProjectTest {
protected:
    void SetUp() override
    {
        // The base goes first, so events sent while it sets up the project are not recorded.
        ExplorerProjectTest::SetUp();
        SetBeepCallback([this](unsigned) { ++beeps; });
        m_curveEvents = CEventManager::GetInstance().AddScopedHandler<CMDCurveChangedEvent>(
            [this](CMDCurveChangedEvent* ev) { curveEvents.push_back(ev->GetObjectKind()); });
        m_geoEvents = CEventManager::GetInstance().AddScopedHandler<CGeoChangedEvent>(
            [this](CGeoChangedEvent* ev) { geoEvents.push_back(ev->GetObjectKind()); });
    }
    void TearDown() override
    {
        // The callback holds this fixture's address, so it has to go before the fixture does; a
        // later beep would write into a dead object.
        SetBeepCallback({});
        m_curveEvents.Reset();
        m_geoEvents.Reset();
        ExplorerProjectTest::TearDown();
    }
    std::string CurveName(int index) const
    {
        // The name is copied into the result before the guard is released.
        CCPOwnerGuard lock(doc);
        return doc->GetMassDistribution()->GetCurves()[index].GetName();
    }

    int beeps = 0;
    std::vector<int> curveEvents;
    std::vector<int> geoEvents;

private:
    SEventRegistration m_curveEvents;
    SEventRegistration m_geoEvents;
};

TEST_F(ExplorerRename, ACurveAndAnEntityTakeTheTypedName)
{
    CProjectExplorerEntry* curve = Find(ENTRY_CURVE, CurveId(0));
    ASSERT_TRUE(pane->BeginRename(curve));
    // Two leading blanks and one trailing blank are dropped; the blanks between the words stay.
    EXPECT_EQ(pane->CommitRename("  Target after rolling "), ERename::Renamed);
    EXPECT_EQ(CurveName(0), "Target after rolling") << "trimmed";
    EXPECT_EQ(curve->GetText(), "Target after rolling");
    EXPECT_EQ(curveEvents, std::vector<int>{40}) << "announced at once, as the curve's page does";
    EXPECT_EQ(pane->GetRenaming(), nullptr);

    CProjectExplorerEntry* item = GeoItem(p1);
    ASSERT_TRUE(pane->BeginRename(item));
    EXPECT_EQ(pane->CommitRename("Upper roll"), ERename::Renamed);
    EXPECT_EQ(p1->GetName(), "Upper roll");
    EXPECT_EQ(item->GetText(), "Upper roll");
    // The geometry event is posted, unlike the curve's, so it is recorded only after this call.
    Dispatch();
    EXPECT_EQ(geoEvents, std::vector<int>{24});

    // The page that shows the object is refreshed with the new name.
    pane->Click(item, false);
    ASSERT_TRUE(item->IsShownInProperties());
    // The click may have refreshed the page itself, so only the difference is checked.
    const int refreshed = pages.refreshed;
    ASSERT_TRUE(pane->BeginRename(item));
    EXPECT_EQ(pane->CommitRename("Lower roll"), ERename::Renamed);
    // No Dispatch() in between: the refresh comes from the commit itself.
    EXPECT_EQ(pages.refreshed, refreshed + 1);

    // The same name again changes and announces nothing.
    curveEvents.clear();
    ASSERT_TRUE(pane->BeginRename(curve));
    // Unchanged is an answer of its own: no event as after Renamed, and no beep as after Refused.
    EXPECT_EQ(pane->CommitRename("Target after rolling"), ERename::Unchanged);
    EXPECT_TRUE(curveEvents.empty());
    EXPECT_EQ(beeps, 0);
}

TEST_F(ExplorerRename, CancelAndRefusedNamesChangeNothing)
{
    CProjectExplorerEntry* curve = Find(ENTRY_CURVE, CurveId(1));
    ASSERT_TRUE(pane->BeginRename(curve));
    pane->CancelRename();
    EXPECT_EQ(pane->GetRenaming(), nullptr);
    EXPECT_EQ(pane->CommitRename("Too late"), ERename::Gone) << "nothing is being renamed";
    EXPECT_EQ(CurveName(1), "Measured");

    // One BeginRename serves all five texts, because a refused commit leaves the edit open.
    ASSERT_TRUE(pane->BeginRename(curve));
    // The first three are blank once trimmed; the other two hold a control character inside the
    // text.
    for (const char* text : {"", "   ", "\t", "two\nlines", "bell\a"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(pane->CommitRename(text), ERename::Refused);
        EXPECT_EQ(pane->GetRenaming(), curve) << "the edit stays open";
    }
    // One beep for each refused text; the commit after the cancel made none.
    EXPECT_EQ(beeps, 5);
    EXPECT_EQ(CurveName(1), "Measured");
    EXPECT_EQ(curve->GetText(), "Measured");
    EXPECT_TRUE(curveEvents.empty());

    // Folders, the project and the plan's objects have no name to edit.
    for (std::uint32_t kind : {ENTRY_DOCUMENT, ENTRY_CURVES, ENTRY_CAD_FOLDER, ENTRY_SPINELINE, ENTRY_PLAN})
        EXPECT_FALSE(pane->BeginRename(Find(kind))) << kind;
    EXPECT_FALSE(pane->BeginRename(Find(ENTRY_RAW_MATERIAL, 0, 0)));
    EXPECT_FALSE(pane->BeginRename(nullptr));
}

TEST_F(ExplorerRename, AnEntryThatGoesWhileEditedTakesNoName)
{
    CProjectExplorerEntry* item = GeoItem(p3);
    ASSERT_TRUE(pane->BeginRename(item));
    // The entity is deleted elsewhere; its item goes with the announcement.
    CGroupArray* part = doc->GetGeometry();
    // Part holds Top at 0 and p3 at 1. RemoveAt hands p3 back, and the test deletes it below,
    // after its name has been checked.
    ASSERT_EQ(part->RemoveAt(1), p3);
    // Posted, so the edit stays open until Dispatch() delivers the event and the item goes.
    CEventManager::GetInstance().PostEvent(new CGeoChangedEvent(CEntryItemCADGeo::kRemoved, 0, p3->GetUID()));
    Dispatch();
    EXPECT_EQ(pane->GetRenaming(), nullptr);
    EXPECT_EQ(pane->CommitRename("Ghost"), ERename::Gone);
    EXPECT_NE(p3->GetName(), "Ghost");
    delete p3;

    // The curve's entry stays while its curve is gone: nothing is renamed.
    CProjectExplorerEntry* curve = Find(ENTRY_CURVE, CurveId(0));
    ASSERT_TRUE(pane->BeginRename(curve));
    {
        CCPOwnerGuard lock(doc);
        auto& curves = doc->GetMassDistribution()->GetCurves().Items();
        // Erased straight from the list and without an event, which is why the entry remains.
        curves.erase(curves.begin());
    }
    // The commit has to look for the curve again; that it existed at BeginRename is not enough.
    EXPECT_EQ(pane->CommitRename("Ghost"), ERename::Gone);
    EXPECT_TRUE(curveEvents.empty());
    EXPECT_FALSE(pane->BeginRename(curve)) << "no curve, no name";
}

TEST(ExplorerRenameProfile, AProfileTakesAUniqueName)
{
    // No project fixture here: the test marks its own thread and first delivers events left in the
    // queue, so that its handler does not record them.
    MarkUIThread();
    CEventManager::GetInstance().DispatchPendingEvents();
    auto& list = Get3DExportProfiles();
    if (list.IsEmpty())
        InitDefault3DExportProfiles(list);
    ASSERT_TRUE(list.Add(-1));
    // Ids and a copy of the name are kept, since places in the list can change and the first name
    // is put back at the end.
    const std::int32_t firstId = list[0].id;
    const std::int32_t secondId = list[list.GetCount() - 1].id;
    const std::string taken = list[0].name;

    CFakeExplorerTree tree;
    CFakePageHost pages;
    CExplorerPaneCore pane(&tree, &pages);
    pane.AddDefaultEntries();
    SSelectionIdent ident;
    ident.kind = ENTRY_3D_EXPORT_PROFILE;
    ident.objectId = secondId;
    CProjectExplorerEntry* item = pane.FindEntry(ident);
    ASSERT_NE(item, nullptr);
    std::vector<int> events;
    SEventRegistration follow = CEventManager::GetInstance().AddScopedHandler<C3DExportProfileChangedEvent>(
        [&](C3DExportProfileChangedEvent* ev) { events.push_back(ev->GetObjectKind()); });

    ASSERT_TRUE(pane.BeginRename(item));
    EXPECT_EQ(pane.CommitRename("Plant A"), ERename::Renamed);
    EXPECT_EQ(list.GetById(secondId)->name, "Plant A");
    // A name another profile has is made unique, as the profile's page does.
    ident.objectId = firstId;
    CProjectExplorerEntry* first = pane.FindEntry(ident);
    ASSERT_TRUE(pane.BeginRename(first));
    EXPECT_EQ(pane.CommitRename("Plant A"), ERename::Renamed);
    // The second profile already has "Plant A", so the first gets " (1)". The answer is still
    // Renamed, and the entry shows the name really stored.
    EXPECT_EQ(list.GetById(firstId)->name, "Plant A (1)");
    EXPECT_EQ(first->GetText(), "Plant A (1)");
    CEventManager::GetInstance().DispatchPendingEvents();
    EXPECT_EQ(events, std::vector<int>({16, 16}));

    ASSERT_TRUE(pane.BeginRename(first));
    // The list outlives this test, so the first profile gets its old name back and the added one
    // is removed below.
    EXPECT_EQ(pane.CommitRename(taken), ERename::Renamed);
    // The handler writes to a local vector and is not meant to see the events of the clean-up.
    follow.Reset();
    list.RemoveAt(list.IndexOfId(secondId));
    CEventManager::GetInstance().DispatchPendingEvents();
}

} // namespace
