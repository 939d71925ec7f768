// The target curve sketched in the mass-distribution diagram, point by
// point: what a click does, how the sketch ends (right button, another tool,
// another page, a command) or is dropped (Escape), and the status bar's
// account of it. The diagram holds the sketch's state; the view keeps its
// undo step and talks to the user.
#include "app/view/CCADViewEx.h"

#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"
#include "app/document/CCADDocEx.h"
#include "app/view/IViewPaneHook.h"
#include "render/CGLRenderContext.h"

namespace {

constexpr int kSketchTool = CMassDisDiagram::TOOL_SKETCH_TARGET;
constexpr char kSketchStepName[] = "Digitize target curve";
constexpr char kHowToGoOn[] = "right button ends the curve, Escape drops it";

} // namespace

void CCADViewEx::ShowSketchStatus(const std::string& text) const
{
    if (IViewPaneHook* hook = GetViewPaneHook())
        hook->ShowStatusText(text);
}

void CCADViewEx::OnSketchClick(SViewPoint p)
{
    // A name tag looks like something to pick, but while the tool is on a
    // click there is a point of the curve like any other (the tags stand
    // over the low areas a target often runs through): the user is told,
    // so that nobody waits for the curve to be picked.
    std::string tag;
    if (const int tagged = m_diagram->CurveTagAt(p.x, p.y)) {
        CCPOwnerGuard lock(m_document);
        CMassenverteilung* md = m_document->GetMassDistribution();
        const int index = md ? md->GetCurves().IndexOfId(tagged) : -1;
        if (index >= 0)
            tag = FormatText(" The click lies on the name tag of \"%s\": curves are not picked while the target "
                             "curve is digitized.",
                             md->GetCurve(index).GetCaption());
    }
    const CMassDisDiagram::ESketchRefusal refusal = m_diagram->SketchRefusalAt(p.x, p.y);
    const bool starting = !m_diagram->IsSketching();
    if (starting)
        m_sketchStep = m_document->BeginPendingStep(false); // the sketch changes the curves alone
    RunDiagramTool(p, CMassDisDiagram::TOOL_CLICK);
    switch (refusal) {
    case CMassDisDiagram::SKETCH_TOO_CLOSE:
        ShowSketchStatus(FormatText("No point set: a point must lie at least 3 mm right of the last one (%s).%s",
                                    kHowToGoOn, tag));
        break;
    case CMassDisDiagram::SKETCH_TOO_LOW:
        ShowSketchStatus(
            FormatText("No point set: a point must lie at an area of 10 or more (%s).%s", kHowToGoOn, tag));
        break;
    default:
        // The first point only marks where the curve starts; from the
        // second on, the curve is in the project.
        if (!starting)
            m_document->NoteUserEdit();
        ShowSketchStatus(FormatText("Digitizing the target curve: %d point(s) set; %s.%s",
                                    m_diagram->SketchPointCount(), kHowToGoOn, tag));
        break;
    }
    Invalidate();
}

bool CCADViewEx::EndTargetSketch(SViewPoint p)
{
    const bool made = m_diagram && m_diagram->SketchPointCount() >= 2;
    const int points = made ? m_diagram->SketchPointCount() : 0;
    const bool changed = RunDiagramTool(p, CMassDisDiagram::TOOL_END);
    m_activeTool = 0;
    if (made) {
        // One step undoes the whole curve and brings back the target it replaced.
        m_document->EndPendingStep(m_sketchStep, kSketchStepName);
        m_document->NoteUserEdit();
        ShowSketchStatus(FormatText("Target curve digitized: %d points.", points));
    } else {
        m_document->DropPendingStep(m_sketchStep);
        ShowSketchStatus({});
    }
    m_sketchStep = nullptr;
    return changed;
}

void CCADViewEx::CancelTargetSketch()
{
    const bool dropped = m_diagram && m_diagram->CancelSketch();
    m_document->DropPendingStep(m_sketchStep);
    m_sketchStep = nullptr;
    m_activeTool = 0;
    ShowSketchStatus(dropped ? "Digitizing cancelled: the unfinished curve was dropped." : "Digitizing cancelled.");
    if (dropped && m_renderContext)
        m_renderContext->UploadMatrices();
    Invalidate();
}

void CCADViewEx::EndDiagramTool()
{
    if (m_activeTool == kSketchTool) {
        EndTargetSketch({0, 0});
    } else if (m_activeTool != 0) {
        RunDiagramTool({0, 0}, CMassDisDiagram::TOOL_END);
        m_activeTool = 0;
        ShowSketchStatus({});
    }
    Invalidate();
}

void CCADViewEx::FinishInteraction()
{
    if (m_document && m_activeTool == kSketchTool && m_diagram && m_diagram->IsSketching())
        EndDiagramTool();
}
