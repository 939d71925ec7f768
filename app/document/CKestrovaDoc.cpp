#include "app/document/CKestrovaDoc.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "app/document/CDocTemplate.h"
#include "app/document/DocumentTexts.h"
#include "app/document/IDocumentHost.h"

CKestrovaDoc::CKestrovaDoc()
{
    AddManagedHandler<CFinishedPartChangedEvent>(&CKestrovaDoc::OnFinishedPartChanged);
    AddManagedHandler<CCADDocExChangedEvent>(&CKestrovaDoc::OnDocumentChanged);
    AddManagedHandler<CPlanRecomputedEvent>(&CKestrovaDoc::OnPlanRecomputed);
    GetTemplateSheet().SetPlanOwner(this);
    // Projects show the calibration plan (cold) on their sheet unless told otherwise.
    GetTemplateSheet().GetLayout().layout = LAYOUT_CALIBRATION_PLAN_COLD;
}

CKestrovaDoc::~CKestrovaDoc()
{
    DeletePartsAndStopWorker();
    RemoveManagedHandlers();
}

std::unique_ptr<CDocTemplate> CKestrovaDoc::CreateDocTemplate()
{
    return std::make_unique<CDocTemplate>(kExtension, "Kestrova project (*.kpf)", "Project",
                                          [] { return std::make_unique<CKestrovaDoc>(); });
}

bool CKestrovaDoc::OnNewDocument()
{
    if (!CDocumentBase::OnNewDocument()) {
        ShowMessageBox("OnNewDocument: failed", MB_OK);
        return false;
    }
    Initialize();
    {
        CCPOwnerGuard lock(this);
        if (CKaliberplan* plan = GetPlan()) {
            plan->BuildDefaultPlan();
            plan->listener = this;
            plan->LinkOwners();
        }
    }
    WriteOutput(OUTPUT_PROJECT, DocumentText(doc_text::kNewProject));
    PostChange(kProjectOpened);
    return true;
}

void CKestrovaDoc::OnFinishedPartChanged(CFinishedPartChangedEvent* event)
{
    if (event->GetDocumentId() == GetDocumentId())
        GetTemplateSheet().RemoveAllChildren();
}

void CKestrovaDoc::OnPlanRecomputed(CPlanRecomputedEvent* event)
{
    // The sheet's drawings are copies made when it was filled: after the
    // worker rebuilt the products (a pass or station edited, the raw
    // material changed) they show the plan before the edit. Emptied, the
    // sheet is filled again from the rebuilt products when it is next shown,
    // printed or exported.
    if (event->GetDocumentId() != GetDocumentId())
        return;
    GetTemplateSheet().RemoveAllChildren();
    // An edit may have made the plan unrollable (a raw material typed far
    // too small or large, a reduction typed above its maximum), or mended it.
    CCPOwnerGuard lock(this);
    if (const CKaliberplan* plan = GetPlan())
        ReportPlanCheck(*plan, false);
}

void CKestrovaDoc::OnDocumentChanged(CCADDocExChangedEvent* event)
{
    if (event->GetDocumentId() != GetDocumentId())
        return;
    IDocumentHost* host = GetDocumentHost();
    if (!host)
        return;
    switch (event->GetObjectKind()) {
    case kGeometryImported:
        host->ShowImportedGeometry(GetDocumentId());
        break;
    case kProjectOpened:
        host->AddDocumentEntry(GetDocumentId());
        break;
    case kProjectClosed:
        host->RemoveDocumentEntry(GetDocumentId());
        break;
    case kProjectSaved:
        host->RenameDocumentEntry(GetDocumentId(), GetTitle());
        break;
    default:
        break;
    }
}
