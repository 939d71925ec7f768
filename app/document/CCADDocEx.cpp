/*
 * Sets up a project document, hands its plan and mass distribution to other code, and takes them
 * down again while a worker thread may be using them. Initialize builds the parts and starts the
 * worker last among those it reads; edits then only stamp a time that the worker compares with its
 * clock. Closing asks the worker to stop, deletes the shared parts under the plan lock and joins
 * the thread after releasing it. Other code learns of changes through events carrying the document
 * id.
 */
#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/util/IdCounter.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CCPUpdateThread.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CPChangeHint.h"
#include "Lumo_Techno/passdesign/CSteadyWorkerClock.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "app/document/CPlanLookup.h"
#include "app/document/IDocView.h"
#include "app/document/IDocumentHost.h"
#include "app/document/SRoundedProfile.h"
#include "geometry/core/CGroupArray.h"

CCADDocEx::CCADDocEx() : m_documentId(DrawGlobalId()), m_workerClock(&CSteadyWorkerClock::Instance())
{
}

CCADDocEx::~CCADDocEx()
{
    DeletePartsAndStopWorker();
}

void CCADDocEx::LockPlan()
{
    // The mutex is recursive, so OnPlanChanged can take its own guard even when the notifying
    // thread already holds the lock. Each lock needs its own unlock.
    m_planMutex.lock();
}

void CCADDocEx::UnlockPlan()
{
    m_planMutex.unlock();
}

void CCADDocEx::OnPlanChanged(int hint, int, int)
{
    if (hint == CPH_MARK_ALL_PRODUCTS) {
        CCPOwnerGuard lock(this);
        // Tested under the lock, because closing deletes the plan under it. lastProduct is an
        // index, hence the inclusive bound, and empty slots are skipped.
        if (m_plan)
            for (int i = 0; i <= m_plan->lastProduct; ++i)
                if (CWalzprodukt* product = m_plan->GetProduct(i))
                    product->flags |= ProductCurveStale;
    } else if (hint == CPH_DOCUMENT) {
        // The cached template drawings are rebuilt on demand.
        m_sheet.RemoveAllChildren();
    }
}

std::vector<CLookupView*> CCADDocEx::GetLookupViews() const
{
    std::vector<CLookupView*> views;
    for (IDocView* view : GetViews())
        if (auto* lookup = dynamic_cast<CLookupView*>(view))
            views.push_back(lookup);
    return views;
}

CLookupPlan* CCADDocEx::GetLookupPlan()
{
    return m_plan ? m_planLookup.get() : nullptr;
}

CLookupCurveList* CCADDocEx::GetLookupCurveList()
{
    return m_massDistribution ? &m_massDistribution->GetCurves() : nullptr;
}

void CCADDocEx::StampLastChange()
{
    m_lastChange.exchange(m_workerClock->NowMs());
}

void CCADDocEx::NoteUserEdit()
{
    StampLastChange();
    SetModifiedFlag();
}

void CCADDocEx::SetWorkerSetup(CWorkerClock& clock, SPlanRebuildServices services)
{
    // Takes effect at the next StartWorker, which does nothing while a worker exists.
    m_workerClock = &clock;
    m_workerServices = std::make_unique<SPlanRebuildServices>(std::move(services));
}


// May run again on a live document: the mass distribution and plan are kept, the former is given
// the new id, and the sketcher record is replaced.
bool CCADDocEx::Initialize()
{
    m_documentId = DrawGlobalId();
    // A new or opened project counts as just changed: its worker starts
    // recomputing once the project has been quiet for the usual time.
    StampLastChange();
    if (!m_massDistribution)
        m_massDistribution = std::make_unique<CMassenverteilung>(m_documentId);
    else
        m_massDistribution->SetDocumentId(m_documentId);
    if (!m_plan) {
        // The unique_ptr owns the plan until its lookup exists, so an exception there frees it and
        // leaves m_plan null.
        auto plan = std::make_unique<CKaliberplan>();
        plan->listener = this;
        m_planLookup = std::make_unique<CPlanLookup>(*plan);
        m_plan = plan.release();
        StartWorker();
    }
    m_sketcher = std::make_unique<SRoundedProfile>(m_documentId);
    return true;
}

void CCADDocEx::StartWorker()
{
    if (m_worker)
        return;
    m_worker = std::make_unique<CCPUpdateThread>(
        *this, *m_workerClock, m_workerServices ? *m_workerServices : SPlanRebuildServices::Default());
    m_worker->Start();
}

CGroupArray* CCADDocEx::Get3DOutput(int index)
{
    if (index != 0 || !m_geometry)
        return nullptr;
    // The caller owns the copy; the cast relies on a group cloning to a group.
    return static_cast<CGroupArray*>(m_geometry->Clone());
}

bool CCADDocEx::OnNewDocument()
{
    return CDocumentBase::OnNewDocument() && Initialize();
}

bool CCADDocEx::OnSaveDocument(const std::string& path)
{
    if (!CDocumentBase::OnSaveDocument(path))
        return false;
    // Reached only after a successful save, so a failed one leaves the history's saved mark where
    // it was.
    m_undo.MarkSaved(path);
    return true;
}

void CCADDocEx::OnCloseDocument()
{
    if (IDocumentHost* host = GetDocumentHost(); host && host->AnnounceDocumentClose())
        WriteOutput(OUTPUT_PROJECT, "Document closed");
    // The parts go before the announcement, so a handler that asks for the plan gets null.
    DeletePartsAndStopWorker();
    // Sent, not posted: the explorer lets go of the entry while the document is still there.
    SendChange(kProjectClosed);
    CDocumentBase::OnCloseDocument();
}

void CCADDocEx::DeletePartsAndStopWorker()
{
    // A stop cuts the worker's wait short and ends a long pass between its
    // steps; the lock below still waits for the step under way.
    if (m_worker)
        m_worker->RequestStop();
    {
        CCPOwnerGuard lock(this);
        m_massDistribution.reset();
        m_sketcher.reset();
        if (m_plan) {
            // The local owner deletes the plan at the end of this block, after m_plan is null and
            // the lookup built on the plan is gone.
            std::unique_ptr<CKaliberplan> plan(m_plan);
            m_plan = nullptr;
            m_planLookup.reset();
        }
    }
    // Joined outside the lock: the worker takes it for each pass, and waiting here while holding
    // it could deadlock. A second call, from the destructor after a close, finds no worker and no
    // parts.
    if (m_worker) {
        m_worker->Join();
        m_worker.reset();
    }
}

void CCADDocEx::PostChange(int kind) const
{
    // Allocated on the heap because a posted event is handled after this returns; SendChange can
    // keep its event on the stack.
    CEventManager::GetInstance().PostEvent(new CCADDocExChangedEvent(kind, m_documentId));
}

void CCADDocEx::SendChange(int kind) const
{
    CCADDocExChangedEvent event(kind, m_documentId);
    CEventManager::GetInstance().SendEvent(event);
}
