// An entry's Activate brings a view of its document into the mode that
// shows the entry's object.

#include "tests/app/view/support/HeadlessView.h"

#include "app/document/CDocManagerCore.h"
#include "app/document/CDocTemplate.h"
#include "app/document/CKestrovaDoc.h"
#include "app/explorer/CEntryFinishedPart.h"
#include "app/explorer/CEntryMassDisCurve.h"
#include "app/explorer/CEntryRawMaterial.h"
#include "app/explorer/CEntrySpineline.h"
#include "app/view/ViewModes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TEST(ExplorerActivate, AnEntryBringsTheViewToTheModeThatShowsItsObject)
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
        ASSERT_EQ(view.GetViewMode(), VIEWMODE_CAD);

        struct SCase {
            const char* entry;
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
    manager.CloseAllDocuments();
    manager.RemoveHooks();
    CEventManager::GetInstance().DispatchPendingEvents();
}

} // namespace
