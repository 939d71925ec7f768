#pragma once
// Lookups of the open documents, their views, calibration plans and curve
// lists, for code below the document layer.
//
// The foundation cannot see the document, the view or the plan classes. It
// reaches them through the small interfaces here: the project document derives
// from CLookupDocument, the CAD view from CLookupView, and the application
// installs a CLookupHost that lists the open documents and the active view.
// Without a host there are no documents (tools, tests).

#include <cstdint>
#include <vector>

struct ViewModeRecord;
class CWalzprodukt;

// A view of a document.
class CLookupView {
public:
    virtual ~CLookupView() = default;
    // Whether the view is a CAD view; the other members matter only for those.
    virtual bool IsCADView() const = 0;
    // The view mode currently shown.
    virtual int32_t GetViewMode() const = 0;
    // Adopts the whole record and updates the view; false, changing nothing,
    // when the view already shows the record's mode.
    virtual bool SetViewMode(const ViewModeRecord& record) = 0;
    // Re-runs the mode's viewport and projection set-up for the client area.
    virtual void ResizeToClient() = 0;
    // Invalidates the view's window (with erase).
    virtual void Invalidate() = 0;
};

// The calibration plan of a document, reached only while the document's plan
// lock is held.
class CLookupPlan {
public:
    virtual ~CLookupPlan() = default;
    virtual int32_t GetCurrentProductIndex() const = 0;
    virtual int32_t GetProductCount() const = 0;
    // The product at a valid index (borrowed).
    virtual CWalzprodukt* GetProduct(int32_t index) = 0;
    // Marks exactly one (product, position) pair as selected: a negative
    // position takes the current position, a negative product the current
    // product. Returns whether any mark changed.
    virtual bool SelectPosition(int32_t product, int32_t position) = 0;
};

// The mass-distribution curve list of a document.
class CLookupCurveList {
public:
    virtual ~CLookupCurveList() = default;
    // Index of the curve with that id, -1 when none has it.
    virtual int32_t IndexOfId(int32_t curveId) const = 0;
    // Marks the curve at index as selected and returns the index selected
    // before; a negative index or the selected one changes nothing.
    virtual int32_t SelectCurve(int32_t index) = 0;
};

class CLookupDocument {
public:
    virtual ~CLookupDocument() = default;
    // Unique among the open documents, never 0.
    virtual int32_t GetDocumentId() const = 0;
    // The document's views in their order.
    virtual std::vector<CLookupView*> GetLookupViews() const = 0;
    // The plan lock (recursive): taken around every access to the plan and to
    // the curve list outside the recompute worker.
    virtual void LockPlan() = 0;
    virtual void UnlockPlan() = 0;
    // The plan, null when the document has none; only under the plan lock.
    virtual CLookupPlan* GetLookupPlan() = 0;
    // The curve list of the document's mass distribution, null without one.
    virtual CLookupCurveList* GetLookupCurveList() = 0;
};

// Installed by the application.
class CLookupHost {
public:
    virtual ~CLookupHost() = default;
    // All open documents of all document templates, in template and document order.
    virtual std::vector<CLookupDocument*> GetAllDocuments() = 0;
    // The active view of the main frame's active frame when it is a CAD view, else null.
    virtual CLookupView* GetActiveCADView() = 0;
};

// Installs the host (not owned); null removes it.
void SetLookupHost(CLookupHost* host);
CLookupHost* GetLookupHost();

// Holds a document's plan lock for a scope.
class CPlanLockGuard {
public:
    explicit CPlanLockGuard(CLookupDocument& doc) : m_doc(doc) { m_doc.LockPlan(); }
    ~CPlanLockGuard() { m_doc.UnlockPlan(); }
    CPlanLockGuard(const CPlanLockGuard&) = delete;
    CPlanLockGuard& operator=(const CPlanLockGuard&) = delete;

private:
    CLookupDocument& m_doc;
};

// The open document with that id; null for id 0 or when none has it.
CLookupDocument* FindDocumentById(int32_t id);
std::vector<CLookupDocument*> GetAllDocuments();
// The number of views of the document; 0 for id 0 or no such document.
int CountDocumentViews(int32_t id);
// The views of the document in their order; empty when it has none.
std::vector<CLookupView*> GetDocumentViews(int32_t id);
CLookupView* GetActiveCADView();

// Brings a view of the document into the record's mode and redraws it: the
// first CAD view already in that mode, else the active CAD view when it shows
// this document, else the document's first view. When the view was in that
// mode already it is laid out again (full) or invalidated.
void RedrawDocumentViews(int32_t id, const ViewModeRecord& record, bool full);
