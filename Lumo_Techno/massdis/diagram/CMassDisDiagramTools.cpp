// The mouse tools of the diagram: sketching a target curve, placing the four
// kinds of labels and clearing the labels of a curve. Each takes a pixel
// point and an event (move, click, end) and answers whether to repaint.

#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"

#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/MassDisTexts.h"
#include "Lumo_Techno/massdis/diagram/MassDisDocument.h"

#include <cmath>
#include <memory>

namespace {

// Object kinds of the curve-changed event: the curve list as a whole, one curve.
constexpr int kObjectCurveList = 35;
constexpr int kObjectCurve = 37;
// A sketched point must lie this far right of the previous one (mm) and at least this high.
constexpr double kSketchMinStepX = 3.0;
constexpr double kSketchMinY = 10.0;
constexpr uint32_t kTargetCurveColor = 0x00C800;

// Tools remember a curve by id and look it up again at each event, because indexes shift when
// curves are removed between clicks. Null means the curve has left the list.
CMasListItem* CurveById(CMassenverteilung& md, int id)
{
    const int index = md.GetCurves().IndexOfId(id);
    return index >= 0 ? &md.GetCurve(index) : nullptr;
}

// The thermal factor that turns the cold values on screen into the warm values stored.
double SketchScaleFactor(const CMassenverteilung& md)
{
    if (GetGlobalSettings().coldWarm == 0)
        return 1.0;
    // A factor that is zero, negative or not finite falls back to 1, so it can neither collapse
    // nor mirror the sketched points.
    const double f = md.GetPlanScaleFactor(-1);
    return std::isfinite(f) && f > 0.0 ? f : 1.0;
}

} // namespace

bool CMassDisDiagram::OnTool(int tool, int px, int py, int event)
{
    switch (tool) {
    case TOOL_SKETCH_TARGET:
        return OnSketchTargetCurve(px, py, event);
    case TOOL_DIAMETER_LABEL:
        return OnPlaceDiameterLabel(px, py, event);
    case TOOL_SQUARE_LABEL:
        return OnPlaceSquareLabel(px, py, event);
    case TOOL_AREA_DIFFERENCE_LABEL:
        return OnPlaceAreaDifferenceLabel(px, py, event);
    case TOOL_LENGTH_LABEL:
        return OnPlaceLengthLabel(px, py, event);
    case TOOL_CLEAR_LABELS:
        return OnClearCurveLabels(px, py, event);
    default:
        return false;
    }
}

// Callers dereference the result unchecked, which holds because each has already found the
// document and locked it. With storeCurrent false the previous m_current stays, as the end of a
// sketch and the clearing tool want.
CMassenverteilung* CMassDisDiagram::BeginTool(int tool, int px, int py, bool storeCurrent)
{
    SMassDisDocumentRef ref = FindMassDistribution(m_documentId);
    if (!ref)
        return nullptr;
    m_activeTool = tool;
    if (storeCurrent)
        m_current = CPoint2D(ToDiagramX(px), ToDiagramY(py));
    return ref.massDistribution;
}

// m_pickedCurveId carries the progress of whichever tool is running: -1 before the first click, 0
// for a sketch that has only its first point, otherwise the id of the curve in work. Resetting it
// makes the next click a first click again.
void CMassDisDiagram::EndTool()
{
    m_pickedCurveId = -1;
    m_activeTool = TOOL_NONE;
}

// The curve is selected in the list even if its id is 0, which is then reported as nothing found,
// since 0 already has its own meaning in m_pickedCurveId.
CMasListItem* CMassDisDiagram::PickCurveAtCurrent(CMassenverteilung& md)
{
    CMasListArray& curves = md.GetCurves();
    const int index = curves.FindNearestCurve(m_current.x, m_current.y);
    if (index < 0)
        return nullptr;
    curves.SelectCurve(index);
    CMasListItem& curve = curves[index];
    return curve.GetId() != 0 ? &curve : nullptr;
}

// The first click only sets the anchor, the second accepted click creates the curve from both
// points, and later ones append to it. The end event removes the other target curves and announces
// the change; a move merely updates m_current and asks for a repaint.
bool CMassDisDiagram::OnSketchTargetCurve(int px, int py, int event)
{
    SMassDisDocumentRef ref = FindMassDistribution(m_documentId);
    if (!ref)
        return false;
    CPlanLockGuard lock(*ref.document);
    CMassenverteilung& md = *BeginTool(TOOL_SKETCH_TARGET, px, py, event == TOOL_MOVE || event == TOOL_CLICK);

    if (event == TOOL_END) {
        // Only a sketched curve still in the list replaces the older target:
        // one removed meanwhile (an undo, a deleted curve) leaves the target
        // as it is.
        if (m_pickedCurveId > 0 && CurveById(md, m_pickedCurveId)) {
            bool removed = false;
            // Runs backwards so that a removal does not shift the indexes still to be visited.
            for (int i = md.GetCurveCount() - 1; i >= 0; --i) {
                const CMasListItem& curve = md.GetCurve(i);
                if (curve.GetType() == MCT_TARGET && curve.GetId() != m_pickedCurveId) {
                    md.RemoveCurve(i);
                    removed = true;
                }
            }
            const int documentId = static_cast<int>(m_documentId);
            // If older targets went, the whole list has changed and the event carries 0 as its id;
            // otherwise only the sketched curve is reported.
            if (removed)
                CEventManager::GetInstance().SendEvent<CMDCurveChangedEvent>(kObjectCurveList, documentId, 0);
            else
                CEventManager::GetInstance().PostEvent(
                    std::make_unique<CMDCurveChangedEvent>(kObjectCurve, documentId, m_pickedCurveId));
        }
        EndTool();
        return true;
    }
    if (event == TOOL_CLICK && m_pickedCurveId < 0) {
        // The first point is taken wherever it lies; the feedback returns with the next event.
        m_pickedCurveId = 0;
        m_activeTool = TOOL_NONE;
        m_anchor = m_current;
        return true;
    }
    // Moves stop here, and so do clicks that are too close or too low, which leave the anchor as
    // it was. With the anchor at x 40, a click at 42.9 is refused and one at 43 is taken.
    if (m_current.x < m_anchor.x + kSketchMinStepX || m_current.y < kSketchMinY || event != TOOL_CLICK)
        return true;

    const double f = SketchScaleFactor(md);
    // x scales like a length and y like an area: with f 1.01 the point (100, 50) is stored as
    // (101, 51.005). m_anchor and m_current stay unscaled, so the minimum step is measured in the
    // values on screen.
    const CPoint2D stored(m_current.x * f, m_current.y * f * f);
    // The curve enters the list with two points already in it, the least that GetCurvesExtent and
    // HasCurvesToShow will count.
    if (m_pickedCurveId == 0) {
        CMasListItemInfo header;
        header.name = MassDisText(massdis_text::kTargetProduct);
        header.color = kTargetCurveColor;
        header.type = MCT_TARGET;
        header.composite = 0;
        header.showcurve = 1;
        header.showheader = 1;
        header.selected = false;
        header.scheme = 1;
        header.time = CurrentTimeSeconds();
        header.volume = 0.0;
        header.initialX = m_anchor.x * f;
        header.pendingShift = 0.0;
        CMasListItem curve(&md, header);
        {
            // Each update object ends with its braces, so none is still alive when the curve is
            // read and appended below.
            auto points = curve.GetPointsUpdate();
            points->Add(CPoint2D(m_anchor.x * f, m_anchor.y * f * f));
        }
        {
            auto points = curve.GetPointsUpdate();
            points->Add(stored);
        }
        // This id is the only link to the curve from here on: later clicks, the end event and
        // CancelSketch all find the list entry through it.
        m_pickedCurveId = curve.GetId();
        md.AppendCurve(curve);
    } else if (CMasListItem* curve = CurveById(md, m_pickedCurveId)) {
        auto points = curve->GetPointsUpdate();
        points->Add(stored);
    }
    // The next minimum step counts from this point. The anchor advances even if the curve has
    // meanwhile left the list and the point was not stored.
    m_anchor = m_current;
    return true;
}

// Gives the reason for a refusal without changing anything. The limits must stay in step with the
// test in OnSketchTargetCurve; before the first click nothing is refused, since that point may lie
// anywhere.
CMassDisDiagram::ESketchRefusal CMassDisDiagram::SketchRefusalAt(int px, int py) const
{
    if (m_pickedCurveId < 0)
        return SKETCH_TAKEN;
    if (ToDiagramX(px) < m_anchor.x + kSketchMinStepX)
        return SKETCH_TOO_CLOSE;
    if (ToDiagramY(py) < kSketchMinY)
        return SKETCH_TOO_LOW;
    return SKETCH_TAKEN;
}

// m_pickedCurveId must belong to a sketch when this is called, because whatever curve it names is
// removed. A sketch with only its first point has no curve yet, so it is dropped without an event
// and the result is false.
bool CMassDisDiagram::CancelSketch()
{
    bool removed = false;
    if (m_pickedCurveId > 0)
        if (SMassDisDocumentRef ref = FindMassDistribution(m_documentId)) {
            CPlanLockGuard lock(*ref.document);
            CMasListArray& curves = ref.massDistribution->GetCurves();
            const int index = curves.IndexOfId(m_pickedCurveId);
            if (index >= 0) {
                ref.massDistribution->RemoveCurve(index);
                removed = true;
            }
        }
    // The lock has been released by now and the tool state reset, so handlers of the event below
    // meet a finished tool.
    EndTool();
    if (removed)
        CEventManager::GetInstance().SendEvent<CMDCurveChangedEvent>(kObjectCurveList, static_cast<int>(m_documentId),
                                                                     0);
    return removed;
}

int CMassDisDiagram::SketchPointCount() const
{
    if (m_pickedCurveId < 0)
        return 0;
    // The first point exists only as m_anchor until the second one creates the curve.
    if (m_pickedCurveId == 0)
        return 1;
    SMassDisDocumentRef ref = FindMassDistribution(m_documentId);
    if (!ref)
        return 0;
    CPlanLockGuard lock(*ref.document);
    const CMasListItem* curve = CurveById(*ref.massDistribution, m_pickedCurveId);
    return curve ? curve->GetRawPoints().GetSize() : 0;
}

// Points are held in diagram units, so they remain right if the two diagrams differ in zoom. Both
// must show the same document, as the copied id is looked up through this diagram's m_documentId.
void CMassDisDiagram::ContinueToolOf(const CMassDisDiagram& other)
{
    m_anchor = other.m_anchor;
    m_current = other.m_current;
    m_pickedCurveId = other.m_pickedCurveId;
    m_activeTool = other.m_activeTool;
}

int CMassDisDiagram::CurveTagAt(int px, int py) const
{
    // Box edges count as inside, and where boxes overlap the first in m_tagBoxes wins. 0 means
    // that no tag was hit.
    for (const auto& [box, id] : m_tagBoxes)
        if (px >= box.x && px <= box.x + box.w && py >= box.y && py <= box.y + box.h)
            return id;
    return 0;
}

// The events every label tool answers alike; empty for a click, which each
// tool handles itself.
std::optional<bool> CMassDisDiagram::LabelToolEventOtherThanClick(int event)
{
    if (event == TOOL_END) {
        EndTool();
        return false;
    }
    // Moves need a repaint only after the first click, when a curve has been picked.
    if (event == TOOL_MOVE)
        return m_pickedCurveId >= 0;
    if (event != TOOL_CLICK)
        return false;
    return std::nullopt;
}

// First click of a label tool: the curve under the mouse carries the label,
// anchored below the mouse or, for a label between two curves at one height,
// where the curve crosses the mouse's height.
bool CMassDisDiagram::PickLabelCurve(CMassenverteilung& md, bool atCurrentHeight)
{
    CMasListItem* curve = PickCurveAtCurrent(md);
    if (!curve)
        return false;
    // Set only after a hit, so a click that finds no curve leaves the tool waiting for its first
    // click.
    m_pickedCurveId = curve->GetId();
    // The computed points are brought up to date before they are read, because the anchor is taken
    // from them.
    curve->UpdatePoints(false);
    const CPoint2DArray& pts = curve->GetComputedPoints();
    m_anchor = atCurrentHeight ? pts.NearestCrossingAtY(m_current) : pts.InterpolateAt(m_current.x);
    return true;
}

// The first click picks the curve and anchors the label on it; the second adds a label running
// from that anchor to the mouse. If the curve has gone in between, the tool ends without a label.
bool CMassDisDiagram::PlacePointLabel(int tool, int kind, int px, int py, int event)
{
    SMassDisDocumentRef ref = FindMassDistribution(m_documentId);
    if (!ref)
        return false;
    CPlanLockGuard lock(*ref.document);
    CMassenverteilung& md = *BeginTool(tool, px, py, true);
    if (const std::optional<bool> handled = LabelToolEventOtherThanClick(event))
        return *handled;
    if (m_pickedCurveId < 0)
        return PickLabelCurve(md, false);
    if (CMasListItem* curve = CurveById(md, m_pickedCurveId))
        curve->AddLabel(SMassDisLabel(kind, CVertex(m_anchor.x, m_anchor.y, 0.0), CVertex(m_current.x, m_current.y, 0.0)));
    EndTool();
    return true;
}

bool CMassDisDiagram::OnPlaceDiameterLabel(int px, int py, int event)
{
    return PlacePointLabel(TOOL_DIAMETER_LABEL, 1, px, py, event);
}

bool CMassDisDiagram::OnPlaceSquareLabel(int px, int py, int event)
{
    return PlacePointLabel(TOOL_SQUARE_LABEL, 2, px, py, event);
}

// Kind 3 joins two curves at one height, kind 4 at one x. The second click only chooses the other
// curve: with the anchor at x 100, a kind 4 click at x 180 picks the curve nearest there, yet the
// label ends on that curve at x 100.
bool CMassDisDiagram::PlaceTwoCurveLabel(int tool, int kind, int px, int py, int event)
{
    SMassDisDocumentRef ref = FindMassDistribution(m_documentId);
    if (!ref)
        return false;
    CPlanLockGuard lock(*ref.document);
    CMassenverteilung& md = *BeginTool(tool, px, py, true);
    const bool horizontal = kind == 3;
    if (const std::optional<bool> handled = LabelToolEventOtherThanClick(event))
        return *handled;
    if (m_pickedCurveId < 0)
        return PickLabelCurve(md, horizontal);
    // The second click: a curve must be found, else the tool keeps waiting.
    CMasListItem* second = PickCurveAtCurrent(md);
    if (!second)
        return false;
    const int secondId = second->GetId();
    if (CMasListItem* curve = CurveById(md, secondId)) {
        curve->UpdatePoints(false);
        const CPoint2DArray& pts = curve->GetComputedPoints();
        const CPoint2D b = horizontal ? pts.NearestCrossingAtY(CPoint2D(m_current.x, m_anchor.y))
                                      : pts.InterpolateAt(m_anchor.x);
        // Replaces the mouse position, so m_current now holds the label's true end on the second
        // curve.
        m_current = b;
        // The first curve alone stores the label, so OnClearCurveLabels removes it only when used
        // on that curve.
        if (CMasListItem* first = CurveById(md, m_pickedCurveId))
            first->AddLabel(SMassDisLabel(kind, CVertex(m_anchor.x, m_anchor.y, 0.0), CVertex(b.x, b.y, 0.0)));
    }
    EndTool();
    return true;
}

bool CMassDisDiagram::OnPlaceAreaDifferenceLabel(int px, int py, int event)
{
    return PlaceTwoCurveLabel(TOOL_AREA_DIFFERENCE_LABEL, 4, px, py, event);
}

bool CMassDisDiagram::OnPlaceLengthLabel(int px, int py, int event)
{
    return PlaceTwoCurveLabel(TOOL_LENGTH_LABEL, 3, px, py, event);
}

// Needs a single click and does not call EndTool after it, so the tool stays active and can clear
// one curve after another until the end event.
bool CMassDisDiagram::OnClearCurveLabels(int px, int py, int event)
{
    SMassDisDocumentRef ref = FindMassDistribution(m_documentId);
    if (!ref)
        return false;
    CPlanLockGuard lock(*ref.document);
    CMassenverteilung& md = *BeginTool(TOOL_CLEAR_LABELS, px, py, false);
    if (event == TOOL_END) {
        EndTool();
        return false;
    }
    if (event != TOOL_CLICK)
        return false;
    // The tool works at the mouse point; unlike the other tools it keeps no current point.
    const CPoint2D at(ToDiagramX(px), ToDiagramY(py));
    CMasListArray& curves = md.GetCurves();
    const int index = curves.FindNearestCurve(at.x, at.y);
    if (index < 0)
        return false;
    curves.SelectCurve(index);
    const int id = curves[index].GetId();
    if (id == 0)
        return false;
    if (CMasListItem* curve = CurveById(md, id))
        curve->ClearLabels();
    return true;
}
