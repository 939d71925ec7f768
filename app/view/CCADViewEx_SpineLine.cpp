// Spine-line digitising on the CAD page: the spine-line page starts it, each
// left click puts a point on the model's screen plane, a right click makes
// the clicked points the document's spine line and shows its page.

#include "app/view/CCADViewEx.h"
#include "app/view/IViewPaneHook.h"

#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/util/IdCounter.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "geometry/core/CVertexArray.h"
#include "render/CGLRenderContext.h"

namespace {

// The spine-line page's identity as the view makes it after digitising: a
// wildcard of the document's spine line.
constexpr uint32_t kSpineLinePageKind = 39;
constexpr uint32_t kSpineLineCaption = 31065; // "Spineline"
constexpr int32_t kSpineLineImage = 985;

} // namespace

void CCADViewEx::SetInteractionMode(int mouseTool, int subMode)
{
    if (!m_document)
        return;
    m_activeTool = mouseTool;
    // The cross-hair and the rubber line show only where the mouse places
    // points on the page itself.
    const int mode = m_viewMode.mode;
    if (subMode != 0 && (mode == VIEWMODE_CAD || mode == VIEWMODE_DIGITIZE))
        m_navState = static_cast<uint8_t>(subMode);
    Invalidate();
}

void CCADViewEx::StartSpineLineDigitizing()
{
    SetInteractionMode(TOOL_SPINE_LINE, 5);
}

bool CCADViewEx::AddSpineLinePoint(SViewPoint p)
{
    CMassenverteilung* massDistribution = m_document ? m_document->GetMassDistribution() : nullptr;
    if (!massDistribution || !m_renderContext)
        return false; // without a mass distribution the clicks are ignored
    const auto [w, h] = m_host.ClientSize();
    m_pickPoint = m_renderContext->ScreenToWorld(p.x, p.y, 0, 0, w, h, 0.0);
    bool changed;
    {
        // The worker reads the spine line while it derives curves.
        CPlanLockGuard lock(*m_document);
        changed = massDistribution->SketchSpineLine(m_pickPoint, 1);
    }
    if (changed)
        Invalidate();
    return changed;
}

void CCADViewEx::FinishSpineLine()
{
    m_activeTool = 0;
    CMassenverteilung* massDistribution = m_document ? m_document->GetMassDistribution() : nullptr;
    if (!massDistribution)
        return;
    size_t points = 0;
    {
        CPlanLockGuard lock(*m_document);
        massDistribution->SketchSpineLine(CVertex(), 2);
        if (const CVertexArray* spine = massDistribution->GetSpinePoints())
            points = spine->size();
    }
    // A digitised spine line is stored with the project.
    if (points >= 2)
        m_document->NoteUserEdit();
    Invalidate();
    IViewPaneHook* hook = GetViewPaneHook();
    if (!hook)
        return;
    if (points < 2) {
        hook->ClearPropertiesPage();
        return;
    }
    SSelectionIdent ident;
    ident.kind = kSpineLinePageKind;
    ident.serial = DrawGlobalId();
    ident.documentId = static_cast<uint32_t>(m_document->GetDocumentId());
    ident.objectId = 0;
    ident.index1 = -1;
    ident.wildcard = 1;
    ident.captionId = kSpineLineCaption;
    ident.imageId = kSpineLineImage;
    hook->ShowPropertiesPage(ident);
}
