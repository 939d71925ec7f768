// Range, grid steps, pixel mapping, zoom, pan, extent and picking of the diagram.

#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"

#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/diagram/MassDisDocument.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The smallest 1, 2, 2.5 or 5 times a power of ten not below a tenth of the span.
double GridStep(double from, double to)
{
    // The span must be positive and finite, which SetRange checks before it calls here. A span of
    // 100 gives d 10, p 10 and q 1, so the step is 10; a span of 101 gives d 10.1, p 100 and q
    // 0.101, so the step jumps to 20.
    const double d = (to - from) / 10.0;
    const double p = std::pow(10.0, std::ceil(std::log10(d)));
    const double q = d / p;
    double t = q;
    // The tolerance keeps a q that rounding has put a hair above a candidate from falling through
    // to the next larger step.
    for (double candidate : {0.1, 0.2, 0.25, 0.5, 1.0})
        if (std::fabs(candidate - q) < 1e-6 || candidate > q) {
            t = candidate;
            break;
        }
    return t * p;
}

int RoundToInt(double v)
{
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. NaN gives 0, and the clamp
    // comes before the cast because casting a double outside the int range is undefined.
    const double r = v < 0.0 ? v - 0.5 : v + 0.5;
    if (!(r == r))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(r), static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

} // namespace

CMassDisDiagram::CMassDisDiagram(uint32_t documentId) : m_documentId(documentId) { FitToCurves(); }

bool CMassDisDiagram::HasCurvesToShow(const CMassenverteilung& md)
{
    for (const CMasListItem& curve : md.GetCurves())
        if (curve.GetHeader().showcurve && curve.GetRawPoints().GetSize() > 1)
            return true;
    return false;
}

void CMassDisDiagram::FitToCurves()
{
    SMassDisRange range{0.0, 100.0, 0.0, 100.0};
    if (SMassDisDocumentRef ref = FindMassDistribution(m_documentId)) {
        // GetCurvesExtent takes this lock again while it is held here, so the guard has to nest on
        // one thread.
        CPlanLockGuard lock(*ref.document);
        ref.massDistribution->UpdateAllCurves();
        bool anyPoints = false;
        for (const CMasListItem& curve : ref.massDistribution->GetCurves())
            anyPoints = anyPoints || !curve.GetRawPoints().IsEmpty();
        if (anyPoints) {
            const SMassDisExtent e = GetCurvesExtent();
            range = {e.xmin, e.xmax * 1.01, e.ymin, e.ymax * 1.02};
        }
    }
    SetRange(range);
}

int CMassDisDiagram::ToPixelXInt(double x) const { return RoundToInt(ToPixelX(x)); }

int CMassDisDiagram::ToPixelYInt(double y) const { return RoundToInt(ToPixelY(y)); }

SMassDisExtent CMassDisDiagram::GetCurvesExtent() const
{
    SMassDisExtent e{DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};
    if (SMassDisDocumentRef ref = FindMassDistribution(m_documentId)) {
        CPlanLockGuard lock(*ref.document);
        for (CMasListItem& curve : ref.massDistribution->GetCurves()) {
            if (!curve.GetHeader().showcurve || curve.GetRawPoints().GetSize() < 2)
                continue;
            curve.UpdatePoints(false);
            const CPoint2DArray& pts = curve.GetComputedPoints();
            if (pts.IsEmpty())
                continue;
            // An empty box counts as the origin, so such a curve pulls the point (0, 0) into the
            // extent.
            BoundingBox box = pts.GetBoundingBox();
            if (box.IsEmpty())
                box = BoundingBox(0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
            e.xmin = std::min(e.xmin, box.xmin);
            e.xmax = std::max(e.xmax, box.xmax);
            e.ymin = std::min(e.ymin, box.ymin);
            e.ymax = std::max(e.ymax, box.ymax);
        }
    }
    // The negated tests also catch NaN. One flat axis widens both: x 0 to 100 at a constant y of
    // 20 becomes -1 to 101 by 19 to 21. If no curve was counted, the values stay inverted at
    // DBL_MAX, where 1 makes no difference; FitToCurves then scales the maxima to infinity and
    // SetRange keeps the old range.
    if (!(e.xmax - e.xmin >= 1e-6) || !(e.ymax - e.ymin >= 1e-6)) {
        e.xmin -= 1.0, e.ymin -= 1.0;
        e.xmax += 1.0, e.ymax += 1.0;
    }
    return e;
}

// Works on the caller's range in place, so r can come back swapped or widened even when it is
// refused. The pixel mapping is not rebuilt here and follows with the next UpdatePixelMapping.
void CMassDisDiagram::SetRange(SMassDisRange& r)
{
    if (r.xFrom > r.xTo)
        std::swap(r.xFrom, r.xTo);
    if (r.yFrom > r.yTo)
        std::swap(r.yFrom, r.yTo);
    // A one-time request: y 5 to 20 becomes 0 to 20, and the flag is cleared only once a range has
    // been accepted.
    if (m_includeZeroY) {
        r.yFrom = std::min(r.yFrom, 0.0);
        r.yTo = std::max(r.yTo, 0.0);
    }
    if (!(r.xFrom < r.xTo) || !(r.yFrom < r.yTo))
        return;
    // A range that is not finite (or whose width is not) has no grid and no mapping.
    if (!std::isfinite(r.xTo - r.xFrom) || !std::isfinite(r.yTo - r.yFrom))
        return;
    m_gridStepX = GridStep(r.xFrom, r.xTo);
    m_gridStepY = GridStep(r.yFrom, r.yTo);
    m_xmin = r.xFrom, m_xmax = r.xTo;
    m_ymin = r.yFrom, m_ymax = r.yTo;
    m_includeZeroY = false;
}

void CMassDisDiagram::UpdatePixelMapping()
{
    m_offsetX = m_offsetY = 0.0;
    m_scaleX = m_scaleY = 1.0;
    if (std::fabs(m_xmax - m_xmin) > 1e-6 && std::fabs(m_ymax - m_ymin) > 1e-6) {
        // Maps m_xmin to the left edge and m_xmax to the right: a plot from 50 to 450 showing 0 to
        // 100 gets scale 4 and offset 50. For y the bottom edge belongs to m_ymin, so the scale is
        // negative when pixels count downwards.
        m_scaleX = (m_plot.right - m_plot.left) / (m_xmax - m_xmin);
        m_offsetX = m_plot.left - m_scaleX * m_xmin;
        m_scaleY = (m_plot.top - m_plot.bottom) / (m_ymax - m_ymin);
        m_offsetY = m_plot.bottom - m_scaleY * m_ymin;
    }
}

void CMassDisDiagram::ZoomAtPoint(int px, int py, double fraction)
{
    const double X = ToDiagramX(px), Y = ToDiagramY(py);
    const double xlo = std::min(m_xmin, m_xmax), xhi = std::max(m_xmin, m_xmax);
    const double ylo = std::min(m_ymin, m_ymax), yhi = std::max(m_ymin, m_ymax);
    // Each edge moves towards the point by the given fraction, so the point keeps its relative
    // place: 0 to 100 zoomed at 25 by 0.2 becomes 5 to 85. A negative fraction zooms out, and 1
    // collapses the range, which SetRange refuses.
    SMassDisRange r{xlo + (X - xlo) * fraction, xhi + (X - xhi) * fraction, ylo + (Y - ylo) * fraction,
                    yhi + (Y - yhi) * fraction};
    SetRange(r);
}

bool CMassDisDiagram::PanByPixels(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return false;
    // A plot without width or height has scale 0, and the division then gives infinity or NaN,
    // which the test below turns away before any member changes.
    const double mx = dx / m_scaleX, my = dy / m_scaleY;
    // A pan that would leave no finite range changes nothing.
    if (!std::isfinite(m_xmin + mx) || !std::isfinite(m_xmax + mx) || !std::isfinite(m_ymin + my) ||
        !std::isfinite(m_ymax + my))
        return false;
    m_xmin += mx, m_xmax += mx;
    m_ymin += my, m_ymax += my;
    UpdatePixelMapping();
    return true;
}

int CMassDisDiagram::PickCurve(int px, int py)
{
    SMassDisDocumentRef ref = FindMassDistribution(m_documentId);
    if (!ref)
        return 0;
    CPlanLockGuard lock(*ref.document);
    CMasListArray& curves = ref.massDistribution->GetCurves();
    const int index = curves.FindNearestCurve(ToDiagramX(px), ToDiagramY(py));
    if (index < 0)
        return 0;
    curves.SelectCurve(index);
    return curves[index].GetId();
}
