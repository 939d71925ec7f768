// The contour pipeline of a cross section: the shape's quarter contour is
// closed at the parting line, given its draft angle, filleted where it meets
// the parting line obliquely and topped with the leading groove.

#include "Lumo_Techno/passdesign/CQuerschnitt.h"

#include "Lumo_Techno/passdesign/ContourHelpers.h"
#include "Lumo_Techno/passdesign/ContourPipeline.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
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
#include <numbers>

namespace {

// Builds one half of the product contour in the working composite and stores it as a piece.
// BuildContourPart runs BuildContour, in which the shape's members are closed, reshaped, drafted
// and filleted in place, then sets the cap of the leading groove on top and moves the composite
// into its slot. The steps share the composite and the record: contourHalfHeight must be final
// before the groove depth is added to it, and the half width is read from the end point once the
// flank is finished. The steps after closing rely on a contour that ends on the parting line.
constexpr double kPi = std::numbers::pi;
// Smaller draft angles count as none, and an end this close to vertical needs no fillet.
constexpr double kTenthDegree = 0.0017453292519943296;
constexpr double kHundredthDegree = 0.00017453292519943296;

const Line3D kPartingLine(CVertex(0.0, 0.0, 0.0), CVektor(1.0, 0.0, 0.0));

// Puts the end (start) of a member exactly at p; arcs keep their centre.
void SetEnd(CGeo* g, const CVertex& p)
{
    if (g->IsCircle())
        static_cast<CCircle*>(g)->end = p;
    else
        g->SetEndPoint(p);
}

void SetStart(CGeo* g, const CVertex& p)
{
    if (g->IsCircle())
        static_cast<CCircle*>(g)->start = p;
    else
        g->SetStartPoint(p);
}

void DeleteAfter(CComposite& c, int index)
{
    // RemoveAt hands the member over, so it has to be deleted here.
    while (c.GetSize() > index + 1)
        delete c.RemoveAt(c.GetSize() - 1);
}

void DeleteBefore(CComposite& c, int index)
{
    for (int i = 0; i < index; ++i)
        delete c.RemoveAt(0);
}

// Where the line from p along d meets the X axis.
CVertex OnPartingLine(const CVertex& p, const CVektor& d)
{
    // A horizontal direction has no crossing; the point straight below or above p stands in for
    // it.
    if (std::fabs(d.y) < 1e-300)
        return CVertex(p.x, 0.0, p.z);
    // From (10, 4) along (1, -2) this gives x = 10 + 2 = 12.
    return CVertex(p.x - p.y * d.x / d.y, 0.0, p.z);
}

// Angle of a direction from +X counter-clockwise, in [0, 2 pi).
double DirectionAngle(const CVektor& d)
{
    double a = std::atan2(d.y, d.x);
    return a < 0.0 ? a + 2.0 * kPi : a;
}

// Angle between a direction and -Y.
double AngleFromDown(const CVektor& d)
{
    const double len = std::hypot(d.x, d.y);
    // A direction without length counts as straight down, which avoids a division by zero.
    if (len == 0.0)
        return 0.0;
    return std::acos(std::clamp(-d.y / len, -1.0, 1.0));
}

} // namespace

void CContourPipeline::TrimAtPartingLine(CComposite& c)
{
    const double t = c.RayIntersectParam(kPartingLine);
    if (!(t >= 0.0))
        return;
    // A hit at the very end of the contour gives t equal to the member count, hence the bound.
    const int i = std::min(static_cast<int>(std::floor(t)), c.GetSize() - 1);
    DeleteAfter(c, i);
    CGeo* m = c.GetAt(i);
    if (!m)
        return;
    CVertex p = m->IsCircle() ? IntersectCircleLine(m, kPartingLine, 1.0) : ClosestPointToLine(m, kPartingLine);
    // Clears the rounding error of the intersection, so the end lies exactly on the axis.
    p.y = 0.0;
    SetEnd(m, p);
}

void CContourPipeline::CloseAtPartingLine(CComposite& c)
{
    CGeo* last = LastMember(c);
    if (!last)
        return;
    CVertex e = last->GetEndPoint();
    const CVertex s = c.GetStartPoint();
    // The tolerance scales with the height of the contour: for a start at y = 20, an end within
    // 0.00002 of the axis is merely snapped to it.
    if (std::fabs(e.y) < s.y * 1e-6) {
        e.y = 0.0;
        SetEnd(last, e);
    } else if (e.y > 0.0) {
        // An end that stops short is extended along its tangent: an edge is lengthened, another
        // member gets an edge added behind it.
        CVertex p = ClosestPointOfTwoLines(Line3D(e, last->GetEndTangent()), kPartingLine, 1);
        p.y = 0.0;
        if (last->IsEdge())
            SetEnd(last, p);
        else
            c.Add(new CEdge(e, p));
    } else {
        TrimAtPartingLine(c);
    }
}


bool CContourPipeline::ApplyDraftAngle(CQuerschnitt& q, CComposite& c, int flags)
{
    SCSData& d = q.data;
    double a = 0.0;
    if (flags & CF_PRODUCT) {
        if (d.type & CS_DRAFT_ANGLE) {
            const SToolDimensions* tools = q.ToolDimensions();
            a = d.optionDraftAngle ? d.productDraftAngle : (tools ? tools->productAngleDefault : 0.0);
        }
        d.appliedDraftAngle = a;
    } else if (flags & CF_GROOVE) {
        if (flags & CF_LEFT)
            a = d.draftAngleLeft;
        else if (flags & CF_RIGHT)
            a = d.draftAngleRight;
        else
            return true;
    }
    if (a < kTenthDegree)
        return true;
    CGeo* last = LastMember(c);
    if (!last)
        return false;
    // Straight down is 3 pi / 2, so the difference is how far the end already leans outward. An
    // end at 280 degrees leans by 10, which satisfies a draft of 5; one at 272 does not.
    if (a <= DirectionAngle(last->GetEndTangent()) - 3.0 * kPi / 2.0)
        return true;

    const double flank = a - kPi / 2.0; // direction of the drafted flank
    // Searches back from the parting line for the last place that can take the flank direction;
    // what follows it is replaced.
    for (int i = c.GetSize() - 1; i >= 0; --i) {
        CGeo* m = c.GetAt(i);
        if (!m)
            continue;
        if (m->IsCircle()) {
            auto* arc = static_cast<CCircle*>(m);
            // Point of the arc whose tangent has the flank direction. For a radius of -10 and a
            // draft of 5 degrees it lies at about (9.96, 0.87) from the centre, so the flank
            // leaves the arc smoothly.
            const CVertex p(arc->center.x + arc->radius * std::sin(flank),
                            arc->center.y - arc->radius * std::cos(flank), arc->center.z);
            const double t = arc->ParamOfPoint(p);
            if (t > 1.0 || t <= 0.0)
                continue;
            // Cutting here would leave an arc of almost no length, so an earlier member is tried.
            if (t < 0.001 && (p - arc->start).Length() < 0.001)
                continue;
            DeleteAfter(c, i);
            arc->end = p;
            c.Add(new CEdge(p, OnPartingLine(p, CVektor(std::cos(flank), std::sin(flank), 0.0))));
            return true;
        }
        if (m->IsEdge()) {
            const CVektor dir = m->GetEndPoint() - m->GetStartPoint();
            // This edge already runs at the draft angle and only has to reach the parting line.
            if (std::fabs(AngleFromDown(dir) - a) < kHundredthDegree) {
                DeleteAfter(c, i);
                SetEnd(m, OnPartingLine(m->GetStartPoint(), dir));
                return true;
            }
        }
    }
    // No member can take the flank; BuildContour then fails and drops the working composite.
    return false;
}

void CContourPipeline::FilletObliqueEnd(const CQuerschnitt& q, CComposite& c)
{
    CGeo* last = LastMember(c);
    if (!last || AngleFromDown(last->GetEndTangent()) < kTenthDegree)
        return;
    const bool lastIsArc = last->IsCircle();
    const double lastRadius = std::fabs(last->GetRadius());
    const CVertex corner = last->GetEndPoint();

    // The contour is continued by its mirror image below the parting line, reversed so that it
    // starts at the corner. A fillet between the two is symmetric and therefore crosses the axis
    // vertically.
    auto mirrored = std::make_unique<CComposite>(c);
    CTransform mirror;
    mirror.MirrorAtPlane(CPlane(CVertex(0.0, 0.0, 0.0), CVektor(0.0, 1.0, 0.0)));
    mirrored->Transform(mirror);
    mirrored->Reverse();

    c.Add(new CGeoVertex(corner));
    const int vertexIndex = c.GetSize() - 1;
    for (CGeo* m : mirrored->GetMembers())
        if (m)
            c.Add(m);
    // The members now belong to c; without the release both composites would delete them.
    mirrored->ReleaseAll();

    const SToolDimensions* tools = q.ToolDimensions();
    double r = tools ? std::max(1.0, tools->flashSize) : 1.0;
    if (lastIsArc)
        r = std::min(r, lastRadius);
    c.SetCornerRadius(vertexIndex, -r);
    // Removes the mirrored half again and leaves the upper half of the fillet as the new end.
    CContourPipeline::TrimAtPartingLine(c);
}

bool CQuerschnitt::BuildContour(int flags)
{
    CComposite& c = Working();
    // Members of an earlier build must go, since the composite is reused.
    c.DeleteAll();
    bool ok = BuildShapeContour();
    if (ok) {
        CContourPipeline::CloseAtPartingLine(c);
        ApplyAsymmetry(flags); // the contour goes on as it is when the form does not fit
        ok = CContourPipeline::ApplyDraftAngle(*this, c, flags);
    }
    if (ok)
        CContourPipeline::FilletObliqueEnd(*this, c);
    if (!ok || c.IsEmpty()) {
        m_working.reset();
        return false;
    }
    return true;
}

bool CQuerschnitt::BuildContourPart(int flags)
{
    const int index = PieceIndex(flags);
    if (!BuildContour(flags))
        return false;
    // Value for a half without a leading groove; ApplyLeadingGroove overwrites it when it adds
    // one.
    data.halfHeightWithFlash = data.contourHalfHeight;
    if (!(flags & CF_NO_LEADING_GROOVE))
        ApplyLeadingGroove();
    if (flags & CF_UPPER)
        data.halfHeightTop = data.halfHeightWithFlash;
    else
        data.halfHeightBottom = data.halfHeightWithFlash;
    // Both halves write this field, so it holds the width of the one built last.
    data.halfWidth = m_working->GetEndPoint().x;
    m_working->SetIdent(1);
    m_working->Reduce();
    m_pieces[index] = std::move(m_working);
    // The spline belongs to the replaced piece and must not outlive it.
    m_pieceSplines[index].reset();
    return true;
}

void CQuerschnitt::ApplyLeadingGroove()
{
    if (!m_working || m_working->IsEmpty())
        return;
    const double g = GetLeadingGrooveRadius();
    if (g < 0.0)
        return;
    CComposite& c = *m_working;
    const SToolDimensions* tools = ToolDimensions();
    double depth = 0.0;
    if (data.type & CS_LEADING_GROOVE)
        depth = data.optionGrooveDepth ? data.grooveDepth : (tools ? tools->grooveDepth : 0.0);
    // The cap is a circle on the Y axis. With a contour height of 20, depth 2 and g = 5 its top is
    // at 22, its centre at 17, and at x = 3 it stands at 21.
    data.halfHeightWithFlash = data.contourHalfHeight + depth;
    const double top = data.halfHeightWithFlash;
    const CVertex capCentre(0.0, top - g, 0.0);
    auto contourHeightAt = [&](double x, int* member) {
        const double t = c.RayIntersectParam(Line3D(CVertex(x, 0.0, 0.0), CVektor(0.0, 1.0, 0.0)));
        if (member)
            *member = t >= 0.0 ? std::min(static_cast<int>(std::floor(t)), c.GetSize() - 1) : -1;
        return t >= 0.0 ? c.PointAt(t).y : 0.0;
    };
    auto capHeightAt = [&](double x) { return capCentre.y + std::sqrt(std::max(0.0, g * g - x * x)); };

    // Bisects for the x where the cap sinks to the contour: above it the search moves outward,
    // otherwise inward. A span of 5 takes 23 halvings.
    double lo = 0.0, hi = std::min(g, c.GetEndPoint().x);
    int junction = -1;
    for (int step = 0; step < 200 && hi - lo > 1e-6; ++step) {
        const double x = (lo + hi) / 2.0;
        if (capHeightAt(x) > contourHeightAt(x, &junction))
            lo = x;
        else
            hi = x;
    }
    // The last probe may have hit another member, so the junction is taken again at the final x.
    contourHeightAt((lo + hi) / 2.0, &junction);
    CGeo* j = junction >= 0 ? c.GetAt(junction) : nullptr;
    if (!j)
        return;
    // The crossing of the cap with the junction member nearest the bisection.
    CCircle probe(capCentre, -g);
    const CVertex near((lo + hi) / 2.0, capHeightAt((lo + hi) / 2.0), 0.0);
    CVertex q;
    if (j->IsVertex()) {
        q = TangentPointOnCircleOpposite(j->GetStartPoint(), &probe);
    } else {
        CVertex a, b;
        if (j->IsEdge()) {
            const Line3D line(j->GetStartPoint(), j->GetEndPoint() - j->GetStartPoint());
            a = IntersectCircleLine(&probe, line, 1.0);
            b = IntersectCircleLine(&probe, line, -1.0);
        } else {
            a = IntersectCircles(&probe, j, 1.0);
            b = IntersectCircles(&probe, j, -1.0);
        }
        q = (a - near).Length() <= (b - near).Length() ? a : b;
    }
    auto* cap = NewClockwiseArc(capCentre, g, CVertex(0.0, top, 0.0), q);
    SetStart(j, q);
    // The junction member thereby becomes member 0, in front of which the cap is inserted.
    DeleteBefore(c, junction);

    const double R = tools ? std::max(1.0, tools->grooveRadius) : 500.0;
    // For such a large radius, cap and arc are joined by their common tangent edge, provided both
    // touching points lie inside the arcs. Otherwise the rounding below is used.
    if (j->IsCircle() && R >= 500.0) {
        const CEdge tangent(*cap, *static_cast<CCircle*>(j));
        const double t0 = cap->ParamOfPoint(tangent.start), t1 = j->ParamOfPoint(tangent.end);
        if (t0 > 0.0 && t0 < 1.0 && t1 > 0.0 && t1 < 1.0) {
            cap->end = tangent.start;
            SetStart(j, tangent.end);
            c.InsertAt(0, new CEdge(tangent));
            c.InsertAt(0, cap);
            return;
        }
    }
    c.InsertAt(0, new CGeoVertex(q));
    c.InsertAt(0, cap);
    // Index 1 is the vertex between cap and contour. The radius is positive because this corner
    // turns against the clockwise arcs.
    c.SetCornerRadius(1, R);
}
