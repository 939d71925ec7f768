// The context-menu commands of the geometry items.

#include "tests/app/explorer/ExplorerTestSupport.h"

using namespace explorertest;

namespace {

class GeometryCommands : public ExplorerProjectTest {
protected:
    // Runs a command as the menu does: on the entry at the caret.
    void Command(CProjectExplorerEntry* entry, std::uint32_t id)
    {
        pane->SetCaret(entry);
        pane->OnCommand(id);
        Dispatch();
    }
    SExplorerCommandUI State(CProjectExplorerEntry* entry, std::uint32_t id)
    {
        pane->SetCaret(entry);
        SExplorerCommandUI ui;
        ui.id = id;
        pane->OnUpdateCommandUI(ui);
        return ui;
    }
    static std::vector<std::string> Names(const CGroupArray& group)
    {
        std::vector<std::string> names;
        for (const CGeo* member : group.GetMembers())
            names.push_back(member->GetName());
        return names;
    }
};

TEST_F(GeometryCommands, CopyThenPasteDuplicatesIntoTheTargetGroup)
{
    p1->SetSelected(true);
    Command(GeoItem(p1), 19012);
    Command(GeoItem(doc->GetGeometry()), 19014);
    EXPECT_EQ(Names(*doc->GetGeometry()), (std::vector<std::string>{"Top", "p3", "p1"}));
    EXPECT_EQ(Names(*topGroup), (std::vector<std::string>{"p1", "p2"}));
    // The pasted copy got an item of its own through the members event.
    EXPECT_EQ(GeoItem(doc->GetGeometry())->GetChildCount(), 3);
}

TEST_F(GeometryCommands, CutThenPasteMovesTheEntities)
{
    p1->SetSelected(true);
    Command(GeoItem(p1), 19013);
    EXPECT_EQ(Names(*topGroup), (std::vector<std::string>{"p1", "p2"})) << "a cut takes effect at the paste";
    Command(GeoItem(doc->GetGeometry()), 19014);
    EXPECT_EQ(Names(*doc->GetGeometry()), (std::vector<std::string>{"Top", "p3", "p1"}));
    EXPECT_EQ(Names(*topGroup), std::vector<std::string>{"p2"});
    EXPECT_EQ(GeoItem(topGroup)->GetChildCount(), 1);
    EXPECT_EQ(GeoItem(p1)->GetParent(), GeoItem(doc->GetGeometry()));
}

TEST_F(GeometryCommands, PasteOfIdsThatNoLongerExistPastesNothingAndSaysSo)
{
    p1->SetSelected(true);
    p2->SetSelected(true);
    Command(GeoItem(p1), 19012);
    delete topGroup->RemoveAt(1); // p2 goes after the copy
    Command(GeoItem(doc->GetGeometry()), 19014);
    EXPECT_EQ(Names(*doc->GetGeometry()), (std::vector<std::string>{"Top", "p3"}));
    EXPECT_TRUE(doctest::OutputRecorder::Has(OUTPUT_PROJECT, "nothing was pasted"));
}

TEST_F(GeometryCommands, CutGroupIsNotPastedIntoItself)
{
    topGroup->SetSelected(true);
    Command(GeoItem(topGroup), 19013);
    Command(GeoItem(topGroup), 19014);
    EXPECT_EQ(Names(*doc->GetGeometry()), (std::vector<std::string>{"Top", "p3"}));
    EXPECT_EQ(Names(*topGroup), (std::vector<std::string>{"p1", "p2"}));
}

TEST_F(GeometryCommands, TheViewsGeometryMenuActsOnTheWholeSelectionOrFromThePickedGeometry)
{
    const auto id = static_cast<std::uint32_t>(doc->GetDocumentId());
    // Delete takes every selected geometry of the project, wherever it lies.
    p1->SetSelected(true);
    p3->SetSelected(true);
    pane->GeometryCommand(id, p1->GetUID(), 19015);
    Dispatch();
    EXPECT_EQ(Names(*doc->GetGeometry()), std::vector<std::string>{"Top"});
    EXPECT_EQ(Names(*topGroup), std::vector<std::string>{"p2"});
    // Siblings starts from the picked geometry.
    auto* p4 = Mesh("p4");
    topGroup->Add(p4);
    CEventManager::GetInstance().SendEvent<CGeoChangedEvent>(26, 0, topGroup->GetUID()); // its row
    pane->GeometryCommand(id, p4->GetUID(), 19018);
    EXPECT_TRUE(p2->IsSelected());
    EXPECT_TRUE(p4->IsSelected());
    // Nothing for a geometry the project does not show, or another project.
    pane->GeometryCommand(id + 1000, p2->GetUID(), 19015);
    Dispatch();
    EXPECT_EQ(Names(*topGroup).size(), 2u);
}

TEST_F(GeometryCommands, PasteIsOfferedOnGroupsOnly)
{
    EXPECT_TRUE(State(GeoItem(topGroup), 19014).enabled);
    EXPECT_FALSE(State(GeoItem(p1), 19014).enabled);
    EXPECT_FALSE(State(GeoItem(p1), 4711).enabled);
}

TEST_F(GeometryCommands, DeleteClearsThePageBeforeTheSelectedGeometryGoes)
{
    pane->Click(GeoItem(p2), false);
    ASSERT_EQ(pages.current.kind, ENTRY_GEOMETRY);
    const std::uint64_t p2Uid = p2->GetUID();
    Command(GeoItem(p2), 19015);
    EXPECT_EQ(pages.cleared, 1);
    EXPECT_EQ(CGeo::FindByUIDGlobal(p2Uid), nullptr);
    EXPECT_EQ(Names(*topGroup), std::vector<std::string>{"p1"});
    EXPECT_EQ(GeoItem(topGroup)->GetChildCount(), 1);
}

TEST_F(GeometryCommands, DeleteOfTheSelectedRootDropsTheProjectsGeometry)
{
    CGroupArray* root = doc->GetGeometry();
    root->SetSelected(true);
    Command(GeoItem(root), 19015);
    EXPECT_EQ(doc->GetGeometry(), nullptr);
    EXPECT_EQ(Find(ENTRY_CAD_FOLDER)->GetChildCount(), 0);
}

TEST_F(GeometryCommands, VisibleShowsAllWhenAnyIsHiddenElseHidesAll)
{
    // Two items shown in the properties pane at once: p1 (the page's entry)
    // and p2 (its page identity is faked to share the serial).
    pane->Click(GeoItem(p1), false);
    EXPECT_EQ(State(GeoItem(p1), 19011).check, SExplorerCommandUI::CheckOn);
    Command(GeoItem(p1), 19011);
    EXPECT_FALSE(p1->IsVisible());
    EXPECT_EQ(GeoItem(p1)->GetStateImages(), std::vector<std::int32_t>{PIC_HIDDEN});
    EXPECT_EQ(State(GeoItem(p1), 19011).check, SExplorerCommandUI::CheckOff);
    Command(GeoItem(p1), 19011);
    EXPECT_TRUE(p1->IsVisible());
}

TEST_F(GeometryCommands, SelectionHelpersAddToTheSelection)
{
    struct SCase {
        const char* name;
        CGeo* item;
        std::uint32_t command;
        std::vector<bool> selected; // p1, p2, p3
    };
    // p2 and p3 are blue; p1 is selected before each command and stays so.
    const SCase cases[] = {
        {"same color, whole project", p3, 19016, {true, true, true}},
        {"same color, within Top", p2, 19016, {true, true, false}},
        {"same type", p3, 19017, {true, true, true}},
        {"siblings", p3, 19018, {true, false, true}},
        {"parent group", p2, 19019, {true, true, false}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        doc->GetGeometry()->SetSelected(false);
        p1->SetSelected(true);
        Command(GeoItem(c.item), c.command);
        EXPECT_EQ((std::vector<bool>{p1->IsSelected(), p2->IsSelected(), p3->IsSelected()}), c.selected);
    }
}

} // namespace
