// A project's life: new project with its default plan and running worker,
// the document's change events and plan hints, and closing while the worker
// recomputes.
#include "DocTestSupport.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Techno/passdesign/CCPUpdateThread.h"
#include "Lumo_Techno/passdesign/CPChangeHint.h"
#include "app/document/SRoundedProfile.h"
#include "drawing/widgets/C2DLabel.h"

#include <thread>

using namespace doctest;

namespace {

using ProjectLifecycle = ProjectTest;

TEST_F(ProjectLifecycle, NewProjectHasTheDefaultPlanItsPartsAndARunningWorker)
{
    RecordingHost host;
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Project1");
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "New project created."));
    ASSERT_NE(doc->GetWorker(), nullptr);
    EXPECT_TRUE(doc->GetWorker()->IsRunning());
    ASSERT_NE(doc->GetMassDistribution(), nullptr);
    ASSERT_NE(doc->GetSketcher(), nullptr);
    EXPECT_EQ(doc->GetSketcher()->documentId, doc->GetDocumentId());
    EXPECT_EQ(doc->GetSketcher()->outline.GetCornerCount(), 6);
    EXPECT_EQ(doc->GetTemplateSheet().GetLayout().layout, LAYOUT_CALIBRATION_PLAN_COLD);
    {
        CPlanLockGuard lock(*doc);
        CLookupPlan* plan = doc->GetLookupPlan();
        ASSERT_NE(plan, nullptr);
        EXPECT_EQ(plan->GetProductCount(), 2); // the billet and the finished product
        EXPECT_EQ(doc->GetPlan()->listener, doc);
    }
    // The explorer hears of the project at the next idle time, not before.
    EXPECT_TRUE(host.calls.empty());
    CEventManager::GetInstance().DispatchPendingEvents();
    EXPECT_EQ(host.calls, std::vector<std::string>{"add " + std::to_string(doc->GetDocumentId())});

    // The worker's first pass derives a curve per product of the plan.
    RunWorkerPass();
    CPlanLockGuard lock(*doc);
    EXPECT_GE(doc->GetMassDistribution()->GetCurveCount(), 2);
}

TEST_F(ProjectLifecycle, EachDocumentHearsOnlyItsOwnEvents)
{
    RecordingHost host;
    CKestrovaDoc* first = NewProject();
    CKestrovaDoc* second = NewProject();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->GetDocumentId(), second->GetDocumentId());
    EXPECT_EQ(FindDocumentById(second->GetDocumentId()), second);
    CEventManager::GetInstance().DispatchPendingEvents();
    host.calls.clear();

    for (CKestrovaDoc* doc : {first, second})
        doc->GetTemplateSheet().AddChild(std::make_unique<C2DLabel>("x", 0, nullptr), 0);
    CFinishedPartChangedEvent finished(49, first->GetDocumentId(), -1);
    CEventManager::GetInstance().SendEvent(finished);
    EXPECT_EQ(first->GetTemplateSheet().Children().size(), 0u);
    EXPECT_EQ(second->GetTemplateSheet().Children().size(), 1u);

    CEventManager::GetInstance().SendEvent(CCADDocExChangedEvent(CCADDocEx::kProjectSaved, second->GetDocumentId()));
    CEventManager::GetInstance().SendEvent(CCADDocExChangedEvent(CCADDocEx::kGeometryImported, first->GetDocumentId()));
    const std::string secondId = std::to_string(second->GetDocumentId());
    m_manager.CloseDocument(*second);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"rename " + secondId + " Project2",
                                                    "show " + std::to_string(first->GetDocumentId()),
                                                    "remove " + secondId}));
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "Document closed"));
    // Closing one project leaves the other's worker running.
    EXPECT_TRUE(first->GetWorker()->IsRunning());
}

TEST_F(ProjectLifecycle, PlanHintsMarkProductsOrEmptyTheSheet)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    RunWorkerPass(); // clears the change bits of the new plan
    {
        CCPOwnerGuard lock(doc);
        doc->GetPlan()->ForEachProduct([](CWalzprodukt* p) { p->flags = 0; });
    }
    doc->OnPlanChanged(CPH_MARK_ALL_PRODUCTS, -1, -1);
    {
        CCPOwnerGuard lock(doc);
        doc->GetPlan()->ForEachProduct([](CWalzprodukt* p) { EXPECT_EQ(p->flags, ProductCurveStale); });
    }
    doc->OnPlanChanged(CPH_DOCUMENT, -1, -1); // on an empty sheet
    EXPECT_EQ(doc->GetTemplateSheet().Children().size(), 0u);
    doc->GetTemplateSheet().AddChild(std::make_unique<C2DLabel>("x", 0, nullptr), 0);
    doc->OnPlanChanged(CPH_DOCUMENT, -1, -1);
    EXPECT_EQ(doc->GetTemplateSheet().Children().size(), 0u);

    // A document without a plan takes the hint and changes nothing.
    CKestrovaDoc bare;
    EXPECT_EQ(bare.GetPlan(), nullptr);
    bare.OnPlanChanged(CPH_MARK_ALL_PRODUCTS, -1, -1);
    EXPECT_EQ(bare.GetLookupPlan(), nullptr);
}

TEST_F(ProjectLifecycle, ClosingWhileTheWorkerRecomputesWaitsForThePass)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    m_services.Hold();
    m_now += 2 * CCPUpdateThread::kQuietTimeMs;
    m_clock.AdvanceTo(m_now);
    ASSERT_TRUE(m_services.WaitUntilHeld());

    // The worker holds the plan lock inside its pass; the close must wait
    // for it and then find nothing half-deleted.
    std::thread closer([&] { m_manager.CloseDocument(*doc); });
    m_services.LetGo();
    closer.join();
    EXPECT_TRUE(m_manager.GetDocuments().empty());
    EXPECT_EQ(m_services.Builds(), 1);
}

TEST_F(ProjectLifecycle, ClosingRightAfterNewWhileTheWorkerSleepsEndsAtOnce)
{
    for (int i = 0; i < 3; ++i) {
        CKestrovaDoc* doc = NewProject();
        ASSERT_NE(doc, nullptr);
        m_manager.CloseDocument(*doc);
    }
    EXPECT_TRUE(m_manager.GetDocuments().empty());
    EXPECT_EQ(m_services.Builds(), 0);
}

} // namespace
