// The project folder: what it lists, in which order, and how it follows the
// model's events.

#include "tests/app/explorer/ExplorerTestSupport.h"

#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "app/explorer/CEntryItemCADGeo.h"

using namespace explorertest;

namespace {

using ProjectEntries = ExplorerProjectTest;

// These tests change the model first and then send the matching event by hand, so each check shows
// what the entries do on that event. Reads and writes of the mass distribution and the plan sit in
// a block under CCPOwnerGuard, which ends before the event goes out. A sent event has updated the
// folder when SendEvent returns, while a selection that follows from it waits for Dispatch().
// Entries are found by kind and identity, and the fake tree and page host record the caret and the
// pages asked for.
TEST_F(ProjectEntries, ListsCurvesPlanDrawingGeometryAndSpineLineInOrder)
{
    int stations = 0;
    {
        CCPOwnerGuard lock(doc);
        stations = doc->GetPlan()->GetProduct(1)->GetCount();
    }
    // Without a station the row after "Pass 1" would not be a "1] " row, so the checks below need
    // at least one.
    ASSERT_GT(stations, 0);
    // Two spaces of indent stand for one level: the project at 0, its folders at 1, their items at
    // 2.
    std::vector<std::string> expected = {
        "Project1",
        "  Mass distribution",
        "    Target",
        "    Measured",
        "  Calibration plan",
        "    Raw material",
        "    Process control",
        "    Pass 1",
    };
    auto rows = Outline(*project);
    // The stations of the passes and the finished product depend on the
    // generated plan; their texts are "n] shape".
    const auto pass1 = std::find(rows.begin(), rows.end(), "    Pass 1");
    // Must stop the test here: pass1 + 1 and pass1[1] below would run past the end of the rows.
    ASSERT_NE(pass1, rows.end());
    EXPECT_EQ(std::vector<std::string>(rows.begin(), pass1 + 1), expected);
    // Nine characters are the six spaces of level 3 plus "1] ", so the shape's name is left out.
    EXPECT_EQ(pass1[1].substr(0, 9), "      1] ");
    const auto pass2 = std::find(rows.begin(), rows.end(), "    Pass 2");
    ASSERT_NE(pass2, rows.end());
    // Counts the rows strictly between the two passes. Pass 1 is row 7, so with four stations Pass
    // 2 is row 12, and 12 - 7 - 1 = 4.
    EXPECT_EQ(pass2 - pass1 - 1, stations);
    // These ten rows do not depend on the plan, so they are compared from the end. p1 and p2 lie
    // in Top, while p3 lies beside it in Part.
    const std::vector<std::string> tail = {
        "  2D drawing", "    Layout", "    Titleblock", "  CAD Geometry", "    Part",
        "      Top",    "        p1", "        p2",     "      p3",       "  Spineline",
    };
    EXPECT_EQ(std::vector<std::string>(rows.end() - static_cast<long>(tail.size()), rows.end()), tail);
    const auto finished = std::find(rows.begin(), rows.end(), "    Finished product");
    ASSERT_NE(finished, rows.end());
    EXPECT_LT(pass2, finished);

    // Pictures and identities of a few entries.
    const CProjectExplorerEntry* curve = Find(ENTRY_CURVE, CurveId(1));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetImage(), 962); // measured curve (type 5)
    EXPECT_EQ(GeoItem(p1)->GetImage(), 622);
    EXPECT_EQ(GeoItem(topGroup)->GetImage(), 620); // a group with meshes
    // An empty group has another picture than the group with meshes above, 624 instead of 620.
    EXPECT_EQ(CEntryItemCADGeo::PictureOf(CGroupArray("empty")), 624);
    EXPECT_EQ(GeoItem(p2)->GetItemColor(), 0x0000FFu);
    EXPECT_EQ(GeoItem(p1)->GetItemColor(), CProjectExplorerEntry::kNoColor);
    // The project's row carries its window tab's colour, none without a window.
    EXPECT_EQ(project->GetItemColor(), CProjectExplorerEntry::kNoColor);
    const auto docId = static_cast<std::uint32_t>(doc->GetDocumentId());
    // Any other id gets white, so a row that asked with the wrong document id would fail the next
    // check.
    pane->SetDocumentColorSource([docId](std::uint32_t id) { return id == docId ? 0x80C0F0u : 0xFFFFFFu; });
    EXPECT_EQ(project->GetItemColor(), 0x80C0F0u);
    const CProjectExplorerEntry* spine = Find(ENTRY_SPINELINE, 1234, 5, 6);
    ASSERT_NE(spine, nullptr) << "the spine line answers every spine-line identity of its document";
    EXPECT_EQ(spine->GetText(), "Spineline");
}

TEST_F(ProjectEntries, DefaultEntriesComeFirstAndProjectsFollowInOrderOfOpening)
{
    // A second pane on the same fakes, which starts without the fixture's project.
    CExplorerPaneCore fresh(&tree, &pages);
    fresh.AddDefaultEntries();
    fresh.AddDefaultEntries(); // once only
    fresh.AddDocument(doc->GetDocumentId());
    // Two default entries and one project; a second set of defaults would make it five.
    ASSERT_EQ(fresh.GetTopLevelCount(), 3);
    EXPECT_EQ(fresh.GetTopLevel(0)->GetText(), "Global settings");
    EXPECT_EQ(fresh.GetTopLevel(1)->GetText(), "Profiles");
    EXPECT_EQ(fresh.GetTopLevel(2)->GetText(), "Project1");
    std::vector<std::string> settings;
    for (const auto& child : fresh.GetTopLevel(0)->GetChildren())
        settings.push_back(child->GetText());
    EXPECT_EQ(settings, (std::vector<std::string>{"Language", "Printer setup", "Isolines", "Image creation"}));
    std::vector<std::string> profiles;
    for (const auto& child : fresh.GetTopLevel(1)->GetChildren())
        profiles.push_back(child->GetText());
    EXPECT_EQ(profiles,
              (std::vector<std::string>{"Display", "Mass distribution", "2D-Drawing Export", "3D-CAD Export"}));

    // The row is found by document id and keeps its place; only its text changes.
    fresh.RenameDocument(doc->GetDocumentId(), "Shaft.kpf");
    EXPECT_EQ(fresh.GetTopLevel(2)->GetText(), "Shaft.kpf");
    fresh.RemoveDocument(doc->GetDocumentId());
    EXPECT_EQ(fresh.GetTopLevelCount(), 2);
}

TEST_F(ProjectEntries, CurveEventsAddRenameAndRemoveItems)
{
    // Taken before the insertion, because index 0 is another curve afterwards. The id still names
    // the same curve.
    const int first = CurveId(0);
    int added = 0;
    {
        CCPOwnerGuard lock(doc);
        CMassenverteilung& massDis = *doc->GetMassDistribution();
        // Inserted at the front, so an item that was merely appended to the folder would show up
        // at the wrong place.
        massDis.InsertCurve(0, doctest::MakeCurve(massDis, 3, "Inserted", 1.2));
        added = massDis.GetCurves()[0].GetId();
    }
    CEventManager::GetInstance().SendEvent<CMDCurveChangedEvent>(CCADDocEx::kCurveAdded, doc->GetDocumentId(), added);
    CProjectExplorerEntry* folder = Find(ENTRY_CURVES);
    ASSERT_EQ(folder->GetChildCount(), 3);
    EXPECT_EQ(folder->GetChild(0)->GetText(), "Inserted");
    EXPECT_EQ(folder->GetChild(0)->GetImage(), 974); // a type without a picture of its own

    {
        CCPOwnerGuard lock(doc);
        // The insertion moved "Target" from index 0 to 1. The header is a copy, so the edit counts
        // only after SetHeader.
        CMasListItemInfo header = doc->GetMassDistribution()->GetCurves()[1].GetHeader();
        header.name = "Renamed";
        header.showcurve = 0;
        doc->GetMassDistribution()->GetCurves()[1].SetHeader(header);
    }
    CEventManager::GetInstance().SendEvent<CMDCurveChangedEvent>(40, doc->GetDocumentId(), first);
    EXPECT_EQ(folder->GetChild(1)->GetText(), "Renamed");
    // showcurve 0 gives the entry the hidden picture as its only state picture.
    EXPECT_EQ(folder->GetChild(1)->GetStateImages(), std::vector<std::int32_t>{PIC_HIDDEN});

    {
        CCPOwnerGuard lock(doc);
        doc->GetMassDistribution()->RemoveCurve(1);
    }
    // The curve has left the model by now, so the folder has to find the item by the id in the
    // event.
    CEventManager::GetInstance().SendEvent<CMDCurveChangedEvent>(CCADDocEx::kCurveRemoved, doc->GetDocumentId(),
                                                                  first);
    ASSERT_EQ(folder->GetChildCount(), 2);
    // "Measured" moves up from place 2 to 1 once "Renamed" is gone.
    EXPECT_EQ(folder->GetChild(1)->GetText(), "Measured");

    // Another project's events change nothing here.
    CEventManager::GetInstance().SendEvent<CMDCurveChangedEvent>(CCADDocEx::kCurvesChanged, 0, 0);
    EXPECT_EQ(folder->GetChildCount(), 2);
}

// The recompute worker adds a curve and posts its event; a rebuild of the
// folder that runs before the event arrives lists the curve already. The
// late event must not list it a second time (a new finished part showed
// "Old:Finished product" twice).
TEST_F(ProjectEntries, CurveAddedAfterARebuildThatListsItIsListedOnce)
{
    int added = 0;
    {
        CCPOwnerGuard lock(doc);
        CMassenverteilung& massDis = *doc->GetMassDistribution();
        // Put between the two curves, so the position shows as well as the count whether the late
        // event added an item.
        massDis.InsertCurve(1, doctest::MakeCurve(massDis, 13, "Old", 1.2));
        added = massDis.GetCurves()[1].GetId();
    }
    // The order matters: the rebuild lists the new curve first, and only then does its own event
    // arrive.
    CEventManager::GetInstance().SendEvent<CMDCurveChangedEvent>(CCADDocEx::kCurvesChanged, doc->GetDocumentId(), 0);
    CEventManager::GetInstance().SendEvent<CMDCurveChangedEvent>(CCADDocEx::kCurveAdded, doc->GetDocumentId(), added);
    CProjectExplorerEntry* folder = Find(ENTRY_CURVES);
    // Two curves and the new one; a second listing would make four.
    ASSERT_EQ(folder->GetChildCount(), 3);
    EXPECT_EQ(folder->GetChild(1)->GetText(), "Old");
    EXPECT_NE(folder->GetChild(0)->GetText(), "Old");
    EXPECT_NE(folder->GetChild(2)->GetText(), "Old");
}

TEST_F(ProjectEntries, PlanEventsRebuildThePassesAndSelectTheStation)
{
    {
        CCPOwnerGuard lock(doc);
        // The new plan has three passes before the finished product, as the expected texts below
        // show.
        doctest::BuildPlan(*doc->GetPlan(), 4);
    }
    // The last two arguments name pass 2 and its station 0, which come back as index1 and index2
    // of the page asked for.
    CEventManager::GetInstance().SendEvent<CPassPartChangedEvent>(59, doc->GetDocumentId(), 2, 0);
    CProjectExplorerEntry* plan = Find(ENTRY_PLAN);
    std::vector<std::string> texts;
    for (const auto& child : plan->GetChildren())
        texts.push_back(child->GetText());
    EXPECT_EQ(texts, (std::vector<std::string>{"Raw material", "Process control", "Pass 1", "Pass 2", "Pass 3",
                                               "Finished product"}));
    // The station's selection is posted; it selects once delivered.
    EXPECT_TRUE(pages.shown.empty());
    Dispatch();
    ASSERT_EQ(pages.shown.size(), 1u);
    EXPECT_EQ(pages.shown[0].ident.kind, ENTRY_STATION);
    EXPECT_EQ(pages.shown[0].ident.index1, 2);
    EXPECT_EQ(pages.shown[0].ident.index2, 0);
    // Looked up after the rebuild, so the caret must be on the new station entry.
    EXPECT_EQ(tree.caret, Find(ENTRY_STATION, 0, 2, 0));
}

TEST_F(ProjectEntries, GeometryEventsRenameRebuildAndRemoveItems)
{
    p1->SetName("corner");
    // The name is already in the model; the event only tells the item with this UID to read it
    // again.
    CEventManager::GetInstance().SendEvent<CGeoChangedEvent>(24, 0, p1->GetUID());
    EXPECT_EQ(GeoItem(p1)->GetText(), "corner");

    topGroup->Add(Mesh("p4"));
    CEventManager::GetInstance().SendEvent<CGeoChangedEvent>(26, 0, topGroup->GetUID());
    // p1, p2 and the new p4.
    EXPECT_EQ(GeoItem(topGroup)->GetChildCount(), 3);
    // Redraw has to be on again after a rebuild, or the tree would stop painting.
    EXPECT_TRUE(tree.redrawOn);

    // p3 is still in the model here; the event alone takes its item away and leaves Top as the
    // only child of Part.
    CEventManager::GetInstance().SendEvent<CGeoChangedEvent>(29, 0, p3->GetUID());
    EXPECT_EQ(GeoItem(p3), nullptr);
    EXPECT_EQ(GeoItem(doc->GetGeometry())->GetChildCount(), 1);

    // A new import replaces the whole subtree; closing empties the folder.
    doc->SetGeometry(std::make_unique<CGroupArray>("Other"));
    CEventManager::GetInstance().SendEvent<CCADDocExChangedEvent>(CCADDocEx::kGeometryImported, doc->GetDocumentId());
    ASSERT_EQ(Find(ENTRY_CAD_FOLDER)->GetChildCount(), 1);
    EXPECT_EQ(Find(ENTRY_CAD_FOLDER)->GetChild(0)->GetText(), "Other");
    // The document still holds "Other", so the folder is emptied by the kind of the event and not
    // by a missing group.
    CEventManager::GetInstance().SendEvent<CCADDocExChangedEvent>(CCADDocEx::kProjectClosed, doc->GetDocumentId());
    EXPECT_EQ(Find(ENTRY_CAD_FOLDER)->GetChildCount(), 0);
}

} // namespace

namespace {

TEST_F(ProjectEntries, RemovedStationSelectsTheStationThatTakesItsIndex)
{
    int f = 0;
    {
        CCPOwnerGuard lock(doc);
        f = doc->GetPlan()->lastProduct;
    }
    CProjectExplorerEntry* folder = Find(ENTRY_FINISHED_PRODUCT, 0, f);
    ASSERT_NE(folder, nullptr);
    const int before = folder->GetChildCount();
    // Three stations leave two after the removal, so index 1 is still taken by a station.
    ASSERT_GE(before, 3);
    {
        CCPOwnerGuard lock(doc);
        CKaliberplan& plan = *doc->GetPlan();
        // The last product is the finished one, the same that lastProduct led to above. Position 1
        // is its second station.
        plan.GetProduct(plan.GetProductCount() - 1)->RemovePosition(1);
    }
    CEventManager::GetInstance().SendEvent<CFinishedPartChangedEvent>(50, doc->GetDocumentId(), 1);
    // The folder entry itself survives the event, so the pointer found before the removal stays
    // usable.
    ASSERT_EQ(folder->GetChildCount(), before - 1);
    Dispatch();
    ASSERT_EQ(pages.shown.size(), 1u);
    EXPECT_EQ(pages.shown[0].ident.index2, 1);
    EXPECT_EQ(tree.caret, folder->GetChild(1));
    // Texts count from 1 while indexes count from 0: the former "3] " now sits at index 1 and
    // reads "2] ".
    EXPECT_EQ(folder->GetChild(1)->GetText().substr(0, 3), "2] ");
}

} // namespace
