// Clicks: what they select, which page they ask for, and what they leave
// alone when the object is gone.

#include "tests/app/explorer/ExplorerTestSupport.h"

using namespace explorertest;

namespace {

using ExplorerSelection = ExplorerProjectTest;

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
        CProjectExplorerEntry* entry = Find(c.kind, 0, c.kind == ENTRY_RAW_MATERIAL ? 0 : -1);
        ASSERT_NE(entry, nullptr);
        pane->Click(entry, false);
        EXPECT_EQ(tree.caret, entry);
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
    EXPECT_EQ(pages.shown.back().ident.serial, curve->GetIdent().serial);
    EXPECT_TRUE(curve->IsShownInProperties());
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
    delete doc->GetGeometry()->RemoveAt(1);
    EXPECT_FALSE(curve->OnSelect(0));
    EXPECT_FALSE(point->OnSelect(0));
    pane->Click(point, false);
    EXPECT_TRUE(pages.shown.empty());
    EXPECT_EQ(point->GetItemColor(), CProjectExplorerEntry::kNoColor);
    EXPECT_FALSE(point->IsMarked());
}

TEST_F(ExplorerSelection, ShiftClickSelectsARangeOfGeometryItems)
{
    // No caret: nothing.
    pane->Click(GeoItem(p2), true);
    EXPECT_TRUE(pages.shown.empty());

    pane->Click(GeoItem(p1), false);
    pages.shown.clear();
    pane->Click(GeoItem(p3), true);
    EXPECT_TRUE(p1->IsSelected());
    EXPECT_TRUE(p2->IsSelected());
    EXPECT_TRUE(p3->IsSelected());
    EXPECT_TRUE(pages.shown.empty()) << "the geometry anchor handled the range";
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
    EXPECT_EQ(pages.shown.size(), 1u);
    EXPECT_EQ(pane->GetCaret(), layout);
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

TEST(ExplorerIdent, SameObjectRuleOfThePropertiesPane)
{
    SSelectionIdent shown = MakeEntryIdent(ENTRY_CURVE, 7, 42);
    SSelectionIdent sameSerial = shown;
    sameSerial.objectId = 1;
    SSelectionIdent otherEntrySameCurve = MakeEntryIdent(ENTRY_CURVE, 7, 42);
    SSelectionIdent otherCurve = MakeEntryIdent(ENTRY_CURVE, 7, 43);
    SSelectionIdent wildcard = otherEntrySameCurve;
    wildcard.wildcard = 1;
    EXPECT_TRUE(IsSameSelectedObject(shown, sameSerial));
    EXPECT_TRUE(IsSameSelectedObject(shown, otherEntrySameCurve));
    EXPECT_FALSE(IsSameSelectedObject(shown, otherCurve));
    EXPECT_FALSE(IsSameSelectedObject(shown, wildcard));
}

} // namespace
