// An entry's Activate brings a view of its document into the mode that
// shows the entry's object.

#include "tests/app/explorer/ExplorerTestSupport.h"
#include "tests/app/view/support/HeadlessView.h"

#include "app/document/CDocManagerCore.h"
#include "app/document/CDocTemplate.h"
#include "app/document/CKestrovaDoc.h"
#include "app/explorer/CEntryFinishedPart.h"
#include "app/explorer/CEntryMassDisCurve.h"
#include "app/explorer/CEntryRawMaterial.h"
#include "app/explorer/CEntrySpineline.h"
#include "app/view/IViewPaneHook.h"
#include "app/view/ViewModes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs one view through six activations in a row, so each row starts in the mode the row before it
// left. The modes go from CAD to diagram, plan, diagram, plan, CAD and CAD again, so the last row
// checks an activation in the mode already shown.
TEST(ExplorerActivate, AnEntryBringsTheViewToTheModeThatShowsItsObject)
{
    CDocManagerCore manager;
    manager.AddTemplate(CKestrovaDoc::CreateDocTemplate());
    manager.InstallHooks();
    auto* doc = dynamic_cast<CKestrovaDoc*>(manager.NewDocument());
    ASSERT_NE(doc, nullptr);
    const auto id = static_cast<std::uint32_t>(doc->GetDocumentId());
    {
        // The inner block ends the view and then its host before the manager closes the document
        // that the view was given.
        viewtest::CHeadlessViewHost host;
        CKestrovaView view(host, doc);
        view.OnCreate();
        view.OnCommand(20350); // the CAD page
        ASSERT_EQ(view.GetViewMode(), VIEWMODE_CAD);

        struct SCase {
            const char* entry;
            // A factory instead of a finished entry: each entry is built when its row runs and is
            // destroyed at the end of the Activate statement, so the mode has to last without it.
            std::function<std::unique_ptr<CProjectExplorerEntry>()> make;
            int mode;
        };
        const SCase cases[] = {
            {"curves folder", [&] { return std::make_unique<CEntryMassDisCurve>(id); }, VIEWMODE_DIAGRAM},
            {"raw material", [&] { return std::make_unique<CEntryRawMaterial>(id); }, VIEWMODE_PLAN},
            {"curves folder again", [&] { return std::make_unique<CEntryMassDisCurve>(id); }, VIEWMODE_DIAGRAM},
            {"finished product", [&] { return std::make_unique<CEntryFinishedPart>(id); }, VIEWMODE_PLAN},
            {"spine line", [&] { return std::make_unique<CEntrySpineline>(id); }, VIEWMODE_CAD},
            {"spine line again", [&] { return std::make_unique<CEntrySpineline>(id); }, VIEWMODE_CAD},
        };
        for (const SCase& c : cases) {
            SCOPED_TRACE(c.entry);
            c.make()->Activate();
            EXPECT_EQ(view.GetViewMode(), c.mode);
        }
    }
    // Dispatching comes last because the event manager is shared by the whole process; events
    // still queued from closing would otherwise be left for a later test.
    manager.CloseAllDocuments();
    manager.RemoveHooks();
    CEventManager::GetInstance().DispatchPendingEvents();
}

// The frame's hook as the views see it: a view that changes its page takes
// the shown page down.
class CPaneHookOver : public IViewPaneHook {
public:
    // Registers itself for its own lifetime. The destructor sets null and does not bring back an
    // earlier hook, so two of these must not overlap.
    explicit CPaneHookOver(explorertest::CFakePageHost& pages) : m_pages(pages) { SetViewPaneHook(this); }
    ~CPaneHookOver() override { SetViewPaneHook(nullptr); }
    bool HasPropertiesPage() const override { return m_pages.GetShownIdent() != nullptr; }
    void ClearPropertiesPage() override { m_pages.ClearPage(); }
    // Views get no page through this hook, so a page found after a click was put there by the
    // explorer.
    bool ShowPropertiesPage(const SSelectionIdent&) override { return false; }
    void RefreshToolbarDropDowns(int) override {}

private:
    explorertest::CFakePageHost& m_pages;
};

// A mode change can clear the page through the hook in the middle of a click, so the test looks at
// the page only after the click has returned.
TEST(ExplorerActivate, AClickThatChangesTheViewsPageKeepsThePageItShows)
{
    CDocManagerCore manager;
    manager.AddTemplate(CKestrovaDoc::CreateDocTemplate());
    manager.InstallHooks();
    auto* doc = dynamic_cast<CKestrovaDoc*>(manager.NewDocument());
    ASSERT_NE(doc, nullptr);
    const auto id = static_cast<std::uint32_t>(doc->GetDocumentId());
    {
        viewtest::CHeadlessViewHost host;
        CKestrovaView view(host, doc);
        view.OnCreate();
        view.OnCommand(20350); // the CAD page
        explorertest::CFakePageHost pages;
        // Declared after the pages it refers to, so it is unregistered before they are destroyed.
        CPaneHookOver hook(pages);
        // No tree is given: this test needs the entries and the page host, not what a tree is
        // told.
        CExplorerPaneCore explorer(nullptr, &pages);
        explorer.AddDocument(doc->GetDocumentId());
        // The view starts in CAD, raw material shows in the plan and the spine line in CAD, so the
        // order plan, CAD, plan makes each of the three clicks a real mode change.
        for (const std::uint32_t kind : {ENTRY_RAW_MATERIAL, ENTRY_SPINELINE, ENTRY_RAW_MATERIAL}) {
            SCOPED_TRACE(kind);
            CProjectExplorerEntry* entry = nullptr;
            for (CProjectExplorerEntry* e : explorer.ListEntries())
                if (!entry && e->GetIdent().kind == kind && e->GetIdent().documentId == id)
                    entry = e;
            ASSERT_NE(entry, nullptr);
            const int mode = view.GetViewMode();
            explorer.Click(entry, false);
            EXPECT_NE(view.GetViewMode(), mode) << "the click changed the view's page";
            ASSERT_NE(pages.GetShownIdent(), nullptr) << "and its page is shown after one click";
            EXPECT_EQ(pages.GetShownIdent()->kind, kind);
        }
        // The project goes: so does the page of its raw material.
        explorer.RemoveDocument(doc->GetDocumentId());
        // The last click left the raw material's page shown, so a null here can only come from
        // removing the document.
        EXPECT_EQ(pages.GetShownIdent(), nullptr);
    }
    manager.CloseAllDocuments();
    manager.RemoveHooks();
    CEventManager::GetInstance().DispatchPendingEvents();
}

} // namespace
