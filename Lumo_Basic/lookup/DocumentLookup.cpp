/*
 * Finds open documents and their views through one process-wide host pointer. Lookups by id walk a
 * list asked from the host at that moment, and counting and redrawing build on that walk. With no
 * host installed the lists are empty and a redraw does nothing.
 */
#include "Lumo_Basic/lookup/DocumentLookup.h"

#include <algorithm>
#include <atomic>

#include "Lumo_Basic/lookup/ViewModeRecord.h"

namespace {
std::atomic<CLookupHost*> g_host{nullptr};
}

void SetLookupHost(CLookupHost* host)
{
    g_host.store(host);
}

CLookupHost* GetLookupHost()
{
    return g_host.load();
}

std::vector<CLookupDocument*> GetAllDocuments()
{
    // The pointer is loaded once, so the null test and the call use the same host even when
    // SetLookupHost runs in between.
    CLookupHost* host = GetLookupHost();
    return host ? host->GetAllDocuments() : std::vector<CLookupDocument*>();
}

CLookupDocument* FindDocumentById(int32_t id)
{
    if (id == 0)
        return nullptr;
    for (CLookupDocument* doc : GetAllDocuments())
        if (doc && doc->GetDocumentId() == id)
            return doc;
    return nullptr;
}

std::vector<CLookupView*> GetDocumentViews(int32_t id)
{
    CLookupDocument* doc = FindDocumentById(id);
    return doc ? doc->GetLookupViews() : std::vector<CLookupView*>();
}

int CountDocumentViews(int32_t id)
{
    return static_cast<int>(GetDocumentViews(id).size());
}

CLookupView* GetActiveCADView()
{
    CLookupHost* host = GetLookupHost();
    return host ? host->GetActiveCADView() : nullptr;
}

void RedrawDocumentViews(int32_t id, const ViewModeRecord& record, bool full)
{
    const std::vector<CLookupView*> views = GetDocumentViews(id);
    if (views.empty())
        return;
    CLookupView* target = nullptr;
    for (CLookupView* view : views)
        if (view && view->IsCADView() && view->GetViewMode() == record.mode) {
            target = view;
            break;
        }
    if (!target) {
        CLookupView* active = GetActiveCADView();
        // The active view may show another document, so it counts only when it is in this
        // document's list.
        target = active && std::find(views.begin(), views.end(), active) != views.end() ? active : views.front();
    }
    // A view without view modes cannot take the record.
    if (!target || !target->IsCADView())
        return;
    // False means the mode was already shown and the view changed nothing, so the redraw has to be
    // asked for here.
    if (!target->SetViewMode(record)) {
        if (full)
            target->ResizeToClient();
        else
            target->Invalidate();
    }
}
