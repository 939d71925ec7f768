// Clicks: what they select, which page they ask for, and what they leave
// alone when the object is gone.

#include "tests/app/explorer/ExplorerTestSupport.h"

#include <algorithm>

using namespace explorertest;

namespace {

using ExplorerSelection = ExplorerProjectTest;

// Each click goes through the pane and is followed in three places: the caret in the fake tree,
// the pages asked for in the fake page host, and the selection flags of the geometry in the model.
// The page host's list of pages grows with every request, so tests clear it before they count.
// Later tests change the model or send events between clicks, to show that caret and open folders
// keep up with entries that go, are rebuilt or belong to another project.
TEST_F(ExplorerSelection, ClickShowsThePageOfTheEntryAndMovesTheCaret)
{
    struct SCase {
        std::uint32_t kind;
        bool page;
    };
    // Folders and process control install no page; objects do.
    const SCase cases[] = {{ENTRY_CURVES, false},     {ENTRY_PROCESS_CONTROL, false}, {ENTRY_RAW_MATERIAL, true},
                           {ENTRY_LAYOUT, true},      {ENTRY_TITLEBLOCK, true},       {ENTRY_SPINELINE, true},
                           {ENTRY_CAD_FOLDER, false}, {ENTRY_DOCUMENT, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        pages.shown.clear();
        // Raw material is product 0 of the plan and is found by that index; -1 stands for no
        // index.
        CProjectExplorerEntry* entry = Find(c.kind, 0, c.kind == ENTRY_RAW_MATERIAL ? 0 : -1);
        ASSERT_NE(entry, nullptr);
        pane->Click(entry, false);
        EXPECT_EQ(tree.caret, entry);
        // Also guards shown[0] below, which exists only when a page was asked for.
        ASSERT_EQ(pages.shown.size(), c.page ? 1u : 0u);
        if (c.page) {
            EXPECT_EQ(pages.shown[0].ident.kind, c.kind);
        }
    }
    // The spine line's page matches any spine-line identity of the project.
    pane->Click(Find(ENTRY_SPINELINE), false);
    EXPECT_EQ(pages.shown.back().ident.wildcard, 1);

    // A curve's page carries the entry's identity: the entry counts as shown.
    CProjectExplorerEntry* curve = Find(ENTRY_CURVE, CurveId(0));
    pane->Click(curve, false);
    // The serial belongs to this one entry, so the page is tied to it and not just to the same
    // curve.
    EXPECT_EQ(pages.shown.back().ident.serial, curve->GetIdent().serial);
    EXPECT_TRUE(curve->IsShownInProperties());
    // The spine line was clicked before, but only the entry of the current page counts as shown.
    EXPECT_EQ(pane->ListEntriesShownInProperties(), std::vector<CProjectExplorerEntry*>{curve});

    // The geometry page is given the project's geometry group.
    pane->Click(GeoItem(p1), false);
    EXPECT_EQ(pages.shown.back().geometryUid, doc->GetGeometry()->GetUID());
    EXPECT_TRUE(p1->IsSelected()) << "the selection event applies the identity to the model";
}

TEST_F(ExplorerSelection, EntryWhoseObjectWasDeletedMeanwhileDoesNothingOnClick)
{
    CProjectExplorerEntry* curve = Find(ENTRY_CURVE, CurveId(1));
    CProjectExplorerEntry* point = GeoItem(p3);
    // Deleted without the events that would remove the entries.
    {
        CCPOwnerGuard lock(doc);
        doc->GetMassDistribution()->RemoveCurve(1);
    }
    // RemoveAt gives the point up and it is deleted here. p3 dangles from now on, so only the
    // entry is used below.
    delete doc->GetGeometry()->RemoveAt(1);
    // The entry finds its object by identity at the time of the call, and answers false when there
    // is none.
    EXPECT_FALSE(curve->OnSelect(0));
    EXPECT_FALSE(point->OnSelect(0));
    pane->Click(point, false);
    EXPECT_TRUE(pages.shown.empty());
    // Colour and mark are also read when a row is painted, so they must cope with the missing
    // object too.
    EXPECT_EQ(point->GetItemColor(), CProjectExplorerEntry::kNoColor);
    EXPECT_FALSE(point->IsMarked());
}

TEST_F(ExplorerSelection, ShiftClickSelectsARangeOfGeometryItems)
{
    // No caret: nothing.
    pane->Click(GeoItem(p2), true);
    EXPECT_TRUE(pages.shown.empty());

    pane->Click(GeoItem(p1), false);
    // Drops the page of the plain click, so the empty list below speaks for the shift-click alone.
    pages.shown.clear();
    // The range follows the rows: p1 and p2 in Top, then p3 after it. p2 is selected without ever
    // being clicked.
    pane->Click(GeoItem(p3), true);
    EXPECT_TRUE(p1->IsSelected());
    EXPECT_TRUE(p2->IsSelected());
    EXPECT_TRUE(p3->IsSelected());
    EXPECT_TRUE(pages.shown.empty()) << "the geometry anchor handled the range";
    // The caret stays on the anchor instead of moving to the clicked end.
    EXPECT_EQ(tree.caret, GeoItem(p1));

    // From a non-geometry anchor the clicked entry is selected alone.
    pane->Click(Find(ENTRY_LAYOUT), false);
    pane->Click(GeoItem(p2), true);
    EXPECT_EQ(tree.caret, GeoItem(p2));
    EXPECT_EQ(pages.shown.back().ident.kind, ENTRY_GEOMETRY);
}

TEST_F(ExplorerSelection, RightClickMovesTheCaretAndShowsThePageOnce)
{
    CProjectExplorerEntry* layout = Find(ENTRY_LAYOUT);
    pane->RightClick(layout);
    pane->RightClick(layout);
    // The second right-click finds the page already shown and asks for none.
    EXPECT_EQ(pages.shown.size(), 1u);
    EXPECT_EQ(pane->GetCaret(), layout);
    // A right-click beside the rows leaves the caret where it was.
    pane->RightClick(nullptr);
    EXPECT_EQ(pane->GetCaret(), layout);
}

TEST_F(ExplorerSelection, CaretLeavesWithTheRemovedEntry)
{
    pane->Click(GeoItem(p3), false);
    CEventManager::GetInstance().SendEvent<CGeoChangedEvent>(29, 0, p3->GetUID());
    EXPECT_EQ(pane->GetCaret(), nullptr);
    EXPECT_EQ(tree.caret, nullptr);
    pane->OnCommand(19015); // no caret: no entry to hand it to
}

TEST_F(ExplorerSelection, APlainClickOnAGeometryRowSelectsItAloneAndAgainKeepsIt)
{
    // Set in the model directly, so the click has to clear a selection the pane did not make.
    p1->SetSelected(true);
    p3->SetSelected(true);
    // The second round clicks a row that is already selected: it must stay selected, not toggle
    // off.
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        pane->Click(GeoItem(p2), false);
        EXPECT_TRUE(p2->IsSelected());
        EXPECT_FALSE(p1->IsSelected());
        EXPECT_FALSE(p3->IsSelected());
        EXPECT_EQ(pages.current.kind, ENTRY_GEOMETRY);
    }
}

TEST_F(ExplorerSelection, AGeometrySelectedInTheViewLeavesItsFoldersClosed)
{
    CProjectExplorerEntry* top = GeoItem(topGroup);
    ASSERT_NE(top, nullptr);
    ASSERT_FALSE(top->IsExpanded());
    p1->SetSelected(true); // the view selects before it tells
    // Succeeds although the caret cannot reach p1, whose row is hidden in the closed folder.
    ASSERT_TRUE(pane->SelectIdent(GeoItem(p1)->GetIdent()));
    EXPECT_FALSE(top->IsExpanded());
    EXPECT_TRUE(p1->IsSelected());
    EXPECT_EQ(pages.current.kind, ENTRY_GEOMETRY);
    // The caret stops at the closed folder in sight that holds the face.
    const std::vector<SExplorerRow> rows = pane->GetVisibleRows();
    CProjectExplorerEntry* caret = pane->GetCaret();
    ASSERT_NE(caret, nullptr);
    EXPECT_NE(caret, GeoItem(p1));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const SExplorerRow& r) { return r.entry == caret; }));
    // Other objects' folders open as before.
    ASSERT_TRUE(pane->SelectIdent(Ident(ENTRY_STATION, 0, 1, 0)));
    // Contrast to the geometry: pass 1 was opened to bring its station into sight.
    EXPECT_TRUE(Find(ENTRY_PASS, 0, 1)->IsExpanded());
}

TEST_F(ExplorerSelection, ARebuiltPlanFolderKeepsItsOpenFoldersAndTheCaret)
{
    ASSERT_TRUE(pane->SelectIdent(Ident(ENTRY_STATION, 0, 1, 0)));
    ASSERT_TRUE(Find(ENTRY_PASS, 0, 1)->IsExpanded());
    // The number is kept instead of the pointer, because the rebuild destroys this entry.
    const std::int32_t serialBefore = pane->GetCaret()->GetIdent().serial;
    // The plan rebuilt (a section's type edited): every pass entry is new.
    CEventManager::GetInstance().SendEvent<CPassPartChangedEvent>(59, doc->GetDocumentId(), -1, -1);
    CProjectExplorerEntry* pass = Find(ENTRY_PASS, 0, 1);
    ASSERT_NE(pass, nullptr);
    EXPECT_TRUE(pass->IsExpanded());
    // Pass 2 was never opened. If it were open now, the rebuild would have opened every pass
    // instead of restoring each.
    EXPECT_FALSE(Find(ENTRY_PASS, 0, 2)->IsExpanded());
    CProjectExplorerEntry* station = Find(ENTRY_STATION, 0, 1, 0);
    ASSERT_NE(station, nullptr);
    // Proves that the entry is a new one; otherwise the caret checks below would pass without any
    // rebuild.
    ASSERT_NE(station->GetIdent().serial, serialBefore) << "rebuilt";
    EXPECT_EQ(pane->GetCaret(), station);
    EXPECT_EQ(tree.caret, station);
}

TEST_F(ExplorerSelection, TheProjectsFoldersFollowTheProjectInFront)
{
    CKestrovaDoc* other = NewProject();
    ASSERT_NE(other, nullptr);
    pane->AddDocument(other->GetDocumentId());
    // The fixture's project is at 0, the one added last at 1.
    CProjectExplorerEntry* second = pane->GetTopLevel(1);
    ASSERT_NE(second, nullptr);
    pane->Click(Find(ENTRY_LAYOUT), false); // the caret in the first project

    pane->FollowActiveProject(static_cast<std::uint32_t>(other->GetDocumentId()));
    EXPECT_FALSE(project->IsExpanded());
    EXPECT_TRUE(second->IsExpanded());
    EXPECT_EQ(pane->GetCaret(), second) << "no caret left in the project behind";
    EXPECT_EQ(tree.inSight, second);

    // The way back: the first project opens again, although its folders were closed a moment ago.
    pane->FollowActiveProject(static_cast<std::uint32_t>(doc->GetDocumentId()));
    EXPECT_TRUE(project->IsExpanded());
    EXPECT_FALSE(second->IsExpanded());
    EXPECT_EQ(tree.inSight, project);
}

TEST(ExplorerIdent, SameObjectRuleOfThePropertiesPane)
{
    SSelectionIdent shown = MakeEntryIdent(ENTRY_CURVE, 7, 42);
    SSelectionIdent sameSerial = shown;
    // Only the object id differs now. The equal serial is enough to count as the same object.
    sameSerial.objectId = 1;
    // Same arguments but a call of its own, so the two identities match by kind and ids and not by
    // serial.
    SSelectionIdent otherEntrySameCurve = MakeEntryIdent(ENTRY_CURVE, 7, 42);
    SSelectionIdent otherCurve = MakeEntryIdent(ENTRY_CURVE, 7, 43);
    SSelectionIdent wildcard = otherEntrySameCurve;
    // Differs from the identity above only in this flag, so the last check shows that the flag
    // alone prevents the match.
    wildcard.wildcard = 1;
    EXPECT_TRUE(IsSameSelectedObject(shown, sameSerial));
    EXPECT_TRUE(IsSameSelectedObject(shown, otherEntrySameCurve));
    EXPECT_FALSE(IsSameSelectedObject(shown, otherCurve));
    EXPECT_FALSE(IsSameSelectedObject(shown, wildcard));
}

} // namespace
