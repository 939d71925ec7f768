/*
 * Lets a test drive the explorer's pane core without a window and read back what it did. The core
 * calls the two fakes through their interfaces; they count the calls or keep the last value, and
 * the page host also answers which page is shown. The fixture fills the document before it hands
 * it to the pane, so the first tree already holds curves, passes and geometry. Events that a test
 * leaves queued stay in the process-wide event manager until Dispatch delivers them, so call it
 * before checking their effect.
 */
#pragma once
// What the explorer tests share: a tree and a properties pane that record
// what the explorer asks of them, and a project with curves, a plan and a
// small geometry tree.

#include "tests/app/document/DocTestSupport.h"

#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/ExplorerIdent.h"
#include "geometry/mesh/CTrirep.h"

#include <string>
#include <vector>

namespace explorertest {

// Nothing here resets the counters, so they include the calls made while SetUp fills the pane; a
// test should compare values from before and after its step.
class CFakeExplorerTree : public IExplorerTree {
public:
    void EntryInserted(CProjectExplorerEntry&) override { ++inserted; }
    void EntryRemoving(CProjectExplorerEntry&) override { ++removing; }
    void EntryChanged(CProjectExplorerEntry&) override { ++changed; }
    void Invalidate() override { ++invalidated; }
    void SetRedraw(bool on) override { redrawOn = on; }
    void CaretChanged(CProjectExplorerEntry* entry) override { caret = entry; }
    void FoldersChanged(CProjectExplorerEntry* entry) override { inSight = entry; }

    int inserted = 0, removing = 0, changed = 0, invalidated = 0;
    bool redrawOn = true;
    // Both pointers are borrowed and keep the last entry reported. EntryRemoving does not reset
    // them, so they must not be followed once that entry is gone.
    CProjectExplorerEntry* caret = nullptr;
    CProjectExplorerEntry* inSight = nullptr;
};

class CFakePageHost : public IExplorerPageHost {
public:
    bool ShowPage(const SExplorerPageRequest& request) override
    {
        shown.push_back(request);
        current = request.ident;
        return true;
    }
    // A kind of 0 stands for no page. The pointer leads to the member itself, so the next ShowPage
    // or ClearPage changes what a caller holds.
    const SSelectionIdent* GetShownIdent() const override { return current.kind ? &current : nullptr; }
    void RefreshShownPage() override { ++refreshed; }
    void ClearPage() override
    {
        current = {};
        ++cleared;
    }

    // Keeps each request in order; ClearPage empties only the current identity, not this record.
    std::vector<SExplorerPageRequest> shown;
    SSelectionIdent current;
    int refreshed = 0;
    int cleared = 0;
};

// Each row as "  "-indented text (two spaces per level), all rows expanded.
inline std::vector<std::string> Outline(const CProjectExplorerEntry& entry, int depth = 0)
{
    // Parents come before their children, depth first; an entry at depth 2 gets four spaces.
    std::vector<std::string> lines{std::string(2 * depth, ' ') + entry.GetText()};
    for (const auto& child : entry.GetChildren()) {
        auto below = Outline(*child, depth + 1);
        lines.insert(lines.end(), below.begin(), below.end());
    }
    return lines;
}

// A project whose explorer pane (with fake tree and pages) shows it: two
// curves, a plan of two passes, and the geometry (meshes below groups)
//   Part { Top { p1, p2 }, p3 }
class ExplorerProjectTest : public doctest::ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        doc = NewProject();
        ASSERT_NE(doc, nullptr);
        CEventManager::GetInstance().DispatchPendingEvents();
        {
            // The guard covers the changes to curves and plan and is released at the end of the
            // block, before the pane is built.
            CCPOwnerGuard lock(doc);
            CMassenverteilung& massDis = *doc->GetMassDistribution();
            massDis.InsertCurve(0, doctest::MakeCurve(massDis, 4, "Target", 1.0));
            massDis.InsertCurve(1, doctest::MakeCurve(massDis, 5, "Measured", 1.1));
            doctest::BuildPlan(*doc->GetPlan(), 3);
        }
        auto part = std::make_unique<CGroupArray>("Part");
        auto top = new CGroupArray("Top");
        p1 = Mesh("p1");
        p2 = Mesh("p2");
        // p2 and p3 get the same color in different groups, so a search by color gives different
        // results within Top and in the whole project.
        p2->SetColor(0x0000FF);
        top->Add(p1);
        top->Add(p2);
        p3 = Mesh("p3");
        p3->SetColor(0x0000FF);
        part->Add(top);
        part->Add(p3);
        topGroup = top;
        // The document takes over the whole tree here. p1, p2, p3 and topGroup stay behind as
        // borrowed pointers, valid only while their objects exist.
        doc->SetGeometry(std::move(part));
        pane = std::make_unique<CExplorerPaneCore>(&tree, &pages);
        pane->AddDocument(doc->GetDocumentId());
        project = pane->GetTopLevel(0);
    }
    static CGeo* Mesh(const std::string& name)
    {
        auto* mesh = new CTrirep();
        mesh->SetName(name);
        return mesh;
    }
    void TearDown() override
    {
        // The pane goes before the base fixture takes down its part; project points into the pane
        // and is not valid after this.
        pane.reset();
        ProjectTest::TearDown();
    }

    // The defaults suit entries that need no object or index, such as the CAD folder; others are
    // told apart by the last three values.
    SSelectionIdent Ident(std::uint32_t kind, std::int32_t objectId = 0, int index1 = -1, int index2 = -1) const
    {
        SSelectionIdent ident;
        ident.kind = kind;
        ident.documentId = static_cast<std::uint32_t>(doc->GetDocumentId());
        ident.objectId = objectId;
        ident.index1 = index1;
        ident.index2 = index2;
        return ident;
    }
    CProjectExplorerEntry* Find(std::uint32_t kind, std::int32_t objectId = 0, int index1 = -1, int index2 = -1) const
    {
        return pane->FindEntry(Ident(kind, objectId, index1, index2));
    }
    CProjectExplorerEntry* GeoItem(const CGeo* entity) const
    {
        return Find(ENTRY_GEOMETRY, static_cast<std::int32_t>(entity->GetUID()));
    }
    // Turns a position in the curve list into the curve's id. The index is not checked, so it must
    // be below the number of curves.
    int CurveId(int index) const
    {
        CCPOwnerGuard lock(doc);
        return doc->GetMassDistribution()->GetCurves()[index].GetId();
    }
    static void Dispatch() { CEventManager::GetInstance().DispatchPendingEvents(); }

    CKestrovaDoc* doc = nullptr;
    CGeo* p1 = nullptr;
    CGeo* p2 = nullptr;
    CGeo* p3 = nullptr;
    CGroupArray* topGroup = nullptr;
    CFakeExplorerTree tree;
    CFakePageHost pages;
    // Declared after tree and pages, whose addresses it holds, so it is destroyed before them even
    // without TearDown.
    std::unique_ptr<CExplorerPaneCore> pane;
    CProjectExplorerEntry* project = nullptr;
};

} // namespace explorertest
