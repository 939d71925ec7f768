// Groove parts of a cross section: the product half widened or narrowed by
// the width correction, raised by the height correction, drafted on its side
// and given the groove land at the parting line.

#include "Lumo_Techno/passdesign/CQuerschnitt.h"

#include "Lumo_Techno/passdesign/ContourPipeline.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/ISectionHost.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/ConstructionPoints.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kGrooveTenthDegree = 0.0017453292519943296;
const Line3D kSymmetryAxis(CVertex(0.0, 0.0, 0.0), CVektor(0.0, 1.0, 0.0));

void Move(CComposite& c, double dx, double dy)
{
    CTransform t;
    t.Translate(CVektor(dx, dy, 0.0));
    c.Transform(t);
}

void SetGrooveStart(CGeo* g, const CVertex& p)
{
    // For an arc only the start field is written, so centre and radius stay as they are; other
    // pieces go through SetStartPoint.
    if (g->IsCircle())
        static_cast<CCircle*>(g)->start = p;
    else
        g->SetStartPoint(p);
}

// A narrower groove: the contour is cut at the symmetry axis and, where it
// does not arrive there horizontally, rounded across it.
void CutAtSymmetryAxis(CComposite& c)
{
    // The whole part of t is the index of the piece that meets the axis. The negated test also
    // turns NaN away, and the contour then stays uncut.
    const double t = c.RayIntersectParam(kSymmetryAxis);
    if (!(t >= 0.0))
        return;
    // A hit at the very end gives a t equal to the number of pieces, so the index is held at the
    // last one: with 3 pieces and t = 3.0 it is 2.
    const int i = std::min(static_cast<int>(std::floor(t)), c.GetSize() - 1);
    // RemoveAt hands the piece over to the caller, hence the delete. Afterwards the piece that
    // meets the axis is the first.
    for (int k = 0; k < i; ++k)
        delete c.RemoveAt(0);
    CGeo* first = c.GetAt(0);
    if (!first)
        return;
    CVertex p = first->IsCircle() ? IntersectCircleLine(first, kSymmetryAxis, 1.0)
                                  : ClosestPointToLine(first, kSymmetryAxis);
    // The computed point may miss the axis by a rounding error; the half contour has to start at
    // exactly x = 0.
    p.x = 0.0;
    SetGrooveStart(first, p);
    const CVektor tangent = first->GetStartTangent();
    if (std::fabs(std::atan2(tangent.y, tangent.x)) <= kGrooveTenthDegree)
        return;
    const CVertex e = first->GetEndPoint();
    const CVektor endTangent = first->GetEndTangent();
    const CVektor normal(-endTangent.y, endTangent.x, 0.0);
    // The normal at the end of the piece meets the axis at this centre. Half its distance g from
    // the end becomes the fillet radius below.
    const CVertex centre = ClosestPointOfTwoLines(Line3D(e, normal), kSymmetryAxis, 1);
    const double g = (centre - e).Length();
    std::unique_ptr<CCircle> fillet;
    if (first->IsCircle()) {
        const auto* arc = static_cast<const CCircle*>(first);
        // The fillet touches the piece and its mirror image across x = 0, which puts its centre on
        // the axis and makes its top horizontal there. A straight piece is mirrored below through
        // its end point.
        const CCircle mirrored(CVertex(-arc->center.x, arc->center.y, arc->center.z), arc->radius);
        fillet.reset(CCircle::FromCircleAndTangentTo(mirrored, *first, -g / 2.0));
    } else {
        const CVertex from(-e.x, e.y, e.z);
        fillet.reset(CCircle::FromLineAndTangentTo(Line3D(from, p - from), *first, -g / 2.0));
    }
    // Without a usable fillet the contour stays cut at the axis and keeps its corner there.
    if (!fillet || !fillet->IsValid())
        return;
    fillet->SetStartDirection(CVektor(0.0, 1.0, 0.0));
    // The piece now begins where the fillet ends, so the two join without overlap before the
    // fillet goes in front of it.
    SetGrooveStart(first, fillet->end);
    c.InsertAt(0, fillet.release());
}

} // namespace

void CQuerschnitt::StoreGrooveHalfWidth(int flags, double x)
{
    if (flags & CF_UPPER) {
        if (flags & CF_LEFT)
            data.grooveHalfWidthTopLeft = x;
        if (flags & CF_RIGHT)
            data.grooveHalfWidthTopRight = x;
    }
    if (flags & CF_LOWER) {
        if (flags & CF_LEFT)
            data.grooveHalfWidthBottomLeft = x;
        if (flags & CF_RIGHT)
            data.grooveHalfWidthBottomRight = x;
    }
}

bool CQuerschnitt::BuildGroovePart(int flags)
{
    UpdateProductContour();
    // The flag decides here, not the result of UpdateProductContour.
    if (!data.productContourValid)
        return false;
    const bool upper = (flags & CF_UPPER) != 0;
    const int half = upper ? CF_UPPER : CF_LOWER;
    const bool widthCorrected = std::fabs(data.radiusWidthCorrection) > 0.1;
    if ((data.type & CS_LEADING_GROOVE) && widthCorrected) {
        // Built afresh: the leading groove goes on after the shift.
        if (!BuildContour(CF_PRODUCT | half))
            return false;
    } else {
        // Piece 1 is the upper product half and piece 0 the lower one. The groove works on a copy,
        // so the product piece stays unchanged.
        const CComposite* product = m_pieces[upper ? 1 : 0].get();
        if (!product)
            return false;
        m_working = std::make_unique<CComposite>(*product);
    }
    CComposite& c = *m_working;

    if (widthCorrected) {
        const double w = data.radiusWidthCorrection;
        // Each half takes half the correction. With w = 2 it moves out by 1 and a level edge from
        // x = 0 to 1 closes the gap; with w = -2 it moves in by 1 and what lies left of the axis
        // is cut off.
        Move(c, w / 2.0, 0.0);
        if (w > 0.0) {
            const CVertex s = c.GetStartPoint();
            c.InsertAt(0, new CEdge(CVertex(0.0, s.y, s.z), s));
        } else {
            CutAtSymmetryAxis(c);
        }
        ApplyLeadingGroove();
    }
    const double h = data.radiusHeightCorrection;
    if (std::fabs(h / 2.0) > 1e-6) {
        Move(c, 0.0, h / 2.0);
        // The shift lifts or lowers the contour's end as well, so it has to be brought back to the
        // parting line before the draft is applied.
        CContourPipeline::CloseAtPartingLine(c);
    }
    CContourPipeline::ApplyDraftAngle(*this, c, flags); // no place for it: no draft

    const double top = c.GetStartPoint().y;
    if (flags & CF_UPPER)
        data.grooveHalfHeightTop = top;
    if (flags & CF_LOWER)
        data.grooveHalfHeightBottom = top;
    StoreGrooveHalfWidth(flags, c.GetEndPoint().x);
    // The area is taken before the land is added, so the land does not count in it.
    // UpdateGrooveContour picks it up after a call, before the next call overwrites it.
    data.grooveArea = c.AreaIntegral();
    if (!(flags & CF_NO_GROOVE_LAND))
        AddGrooveLand(flags);

    const int index = PieceIndex(flags);
    m_working->SetIdent(1);
    m_working->Reduce();
    // The move leaves m_working empty, so the land, the ident and Reduce have to come first. The
    // spline belonged to the piece replaced here.
    m_pieces[index] = std::move(m_working);
    m_pieceSplines[index].reset();
    return true;
}

void CQuerschnitt::AddGrooveLand(int flags)
{
    CComposite& c = *m_working;
    const double edge = GetFlashRadius(flags);
    // The land lies 1.5 above the parting line, or lower in a flat section: a half height of 10
    // gives 1.5, one of 2 gives 0.98.
    const double landHeight = std::min(1.5, 0.49 * data.contourHalfHeight);
    const double t = c.RayIntersectParam(Line3D(CVertex(0.0, landHeight, 0.0), CVektor(1.0, 0.0, 0.0)));
    if (t >= 0.0)
        c.TrimEnd(t);
    const CVertex e = c.GetEndPoint();
    StoreGrooveHalfWidth(flags, e.x);

    double toolHalfWidth = 0.0;
    if (host && host->HasOwnToolDimensions() && host->GetStageIndex() >= 0) {
        const SToolDimensions* tools = host->GetToolDimensions();
        // A stage beyond the last tool uses the last tool's width.
        toolHalfWidth = 0.5 * tools->toolWidth[std::min(host->GetStageIndex(), SToolDimensions::kToolCount - 1)];
    }
    const double x1 = e.x + edge + 1.0;
    // The land is first made at least edge + 1 long, so that the corner radius has room on it.
    // With e.x = 20, edge = 3 and a tool half width of 20 it runs to 24.
    const double landEnd = std::max(toolHalfWidth, x1);
    c.Add(new CGeoVertex(e));
    const int vertex = c.GetSize() - 1;
    auto* land = new CEdge(e, CVertex(landEnd, landHeight, 0.0));
    c.Add(land);
    c.SetIdent(1);
    c.SetCornerRadius(vertex, edge);
    // A narrower tool gets its land shortened after the rounding, but 0.5 of it stays: if the
    // rounded land starts at x = 22 and the tool ends at 20, it ends at 22.5.
    if (toolHalfWidth < x1) {
        CGeo* last = c.GetAt(c.GetSize() - 1);
        if (last && last->IsEdge()) {
            const CVertex s = last->GetStartPoint();
            last->SetEndPoint(CVertex(std::max(toolHalfWidth, s.x + 0.5), landHeight, 0.0));
        }
    }
}

bool CQuerschnitt::UpdateGrooveContour()
{
    // False means that nothing had to be rebuilt; RefreshGrooveContour then keeps its caches.
    if (data.grooveContourValid)
        return false;
    InvalidateContours();
    constexpr int kLower = CF_GROOVE | CF_LOWER, kUpper = CF_GROOVE | CF_UPPER;
    BuildGroovePart(kLower | CF_LEFT);
    const double a = data.grooveArea;
    BuildGroovePart(kLower | CF_RIGHT);
    const double b = data.grooveArea;
    // The parts without land come after those with land, so the half widths left in the record are
    // those of the contour not trimmed at the land.
    BuildGroovePart(kLower | CF_LEFT | CF_NO_GROOVE_LAND);
    BuildGroovePart(kLower | CF_RIGHT | CF_NO_GROOVE_LAND);
    double c = b, d = a;
    if (data.type & CS_ASYMMETRIC) {
        BuildGroovePart(kUpper | CF_LEFT);
        d = data.grooveArea;
        BuildGroovePart(kUpper | CF_RIGHT);
        c = data.grooveArea;
        BuildGroovePart(kUpper | CF_LEFT | CF_NO_GROOVE_LAND);
        BuildGroovePart(kUpper | CF_RIGHT | CF_NO_GROOVE_LAND);
    } else {
        data.grooveHalfHeightTop = data.grooveHalfHeightBottom;
        data.grooveHalfWidthTopLeft = data.grooveHalfWidthBottomLeft;
        data.grooveHalfWidthTopRight = data.grooveHalfWidthBottomRight;
        // A symmetric section gets copies of its lower pieces as upper ones: 2 and 3 go to 4 and
        // 5, 6 and 7 to 8 and 9.
        for (int i : {4, 5, 8, 9}) {
            const CComposite* source = m_pieces[i - 2].get();
            m_pieces[i] = source ? std::make_unique<CComposite>(*source) : nullptr;
            m_pieceSplines[i].reset();
        }
    }
    data.grooveHalfHeightMean = (data.grooveHalfHeightTop + data.grooveHalfHeightBottom) / 2.0;
    // a and d are the left quarters, b and c the right ones. The larger side counts twice:
    // quarters of 100 on the left and 110 on the right of a symmetric section give 440.
    data.grooveArea = 2.0 * std::max(d + a, c + b);
    data.grooveAreaRatio = data.grooveArea / data.productArea;
    data.grooveContourValid = true;
    return true;
}
