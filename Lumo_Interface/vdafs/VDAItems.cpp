/*
 * Turns the data of VDA-FS records into kernel geometry. MarkReferenced follows the links from an
 * item to those it uses and flags them, while ToGeometry builds new objects and returns null where
 * an item has no usable form. A face takes the geometry of its surface and trims it with loops
 * that BuildVDALoop joins from CONS pieces. A group gathers the geometry of its members.
 */
#include "Lumo_Interface/vdafs/VDAItems.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Trim-loop pieces are turned into polylines this finely (parameter units).
constexpr double kLoopChord = 0.01;
constexpr double kLoopLongest = 1000.0;
// Loop ends closer than this are one point.
constexpr double kLoopJoin = 0.001;

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

// --- base ---------------------------------------------------------------------------------

CVDAItem::~CVDAItem() = default;

void CVDAItem::MarkReferenced()
{
    // The mark is set before going down to the children, so shared items are visited once and a
    // circle of references comes to an end.
    if (m_marked)
        return;
    m_marked = true;
    MarkChildren();
}

void CVDAItem::Reference(CVDAItem* child)
{
    if (!child)
        return;
    // m_marked only says that an item was visited; referenced says that another item uses it. The
    // item a walk starts from is therefore marked without becoming referenced.
    child->MarkReferenced();
    child->referenced = true;
}

// --- points -------------------------------------------------------------------------------

CGeo* CVDA_POINT::ToGeometry()
{
    return new CGeoVertex(point);
}

CGeo* CVDA_PSET::ToGeometry()
{
    if (points.empty())
        return nullptr;
    CGeo* result = nullptr;
    // A single point has no edge to show, so it becomes a vertex. Otherwise neighbouring points
    // are joined: four points give three edges.
    if (points.size() == 1) {
        result = new CGeoVertex(points.front());
    } else {
        auto* chain = new CComposite();
        for (std::size_t i = 1; i < points.size(); ++i)
            chain->Add(new CEdge(points[i - 1], points[i]));
        result = chain;
    }
    result->SetName(name);
    return result;
}

// --- circle -------------------------------------------------------------------------------

CGeo* CVDA_CIRCLE::ToGeometry()
{
    // Only circles in planes parallel to XY have a kernel form.
    if (!(std::fabs(axis1.z) < 1e-6) || !(std::fabs(axis2.z) < 1e-6))
        return nullptr;
    CVektor normal = Cross(axis1, axis2);
    // Written as a negated comparison so that NaN is refused too.
    if (!(normal.Length() > 1e-20))
        return nullptr; // parallel axes span no plane
    normal.Normalize();
    const CVektor startDirection = axis1.RotateVectorAboutAxis(normal, Radians(startAngle));
    const CVektor endDirection = axis1.RotateVectorAboutAxis(normal, Radians(endAngle));
    // A negative radius stands for a clockwise arc. Axes (-1, 0, 0) and (0, 1, 0) give a normal of
    // (0, 0, -1) and so a negative radius, which is the form WriteCircle uses for such arcs.
    auto* circle = new CCircle(CCircle::FromCentreRadius(centre, normal.z > 0.0 ? radius : -radius));
    circle->SetStartDirection(startDirection);
    circle->SetEndDirection(endDirection);
    return circle;
}

// --- curve --------------------------------------------------------------------------------

CVDA_CURVE::CVDA_CURVE(std::string itemName) : CVDAItem(VDA_CURVE, std::move(itemName))
{
}
CVDA_CURVE::~CVDA_CURVE() = default;

CGeo* CVDA_CURVE::ToGeometry()
{
    return curve ? CCseg::FromCpoly(*curve) : nullptr;
}

// --- surface ------------------------------------------------------------------------------

CGeo* CVDA_SURF::ToGeometry()
{
    if (patches.IsEmpty())
        return nullptr;
    return new CBezSurf(patches, sKnots, tKnots, name);
}

// --- curve on surface ---------------------------------------------------------------------

CVDA_CONS::CVDA_CONS(std::string itemName) : CVDAItem(VDA_CONS, std::move(itemName))
{
}
CVDA_CONS::~CVDA_CONS() = default;

// The surface is not marked: a CONS alone leaves its surface standing.
void CVDA_CONS::MarkChildren()
{
    Reference(curve);
}

// --- face ---------------------------------------------------------------------------------

void CVDA_FACE::MarkChildren()
{
    Reference(surface);
    for (const auto& loop : loops)
        for (const SVDAConsUse& use : loop)
            Reference(use.cons);
}

namespace {

// The part of one CONS between the two parameters as a (u, v) polyline, in
// the direction from s1 to s2; empty when the entry gives no points.
CVertexArray ConsPolyline(const SVDAConsUse& use)
{
    const auto* cons = dynamic_cast<const CVDA_CONS*>(use.cons);
    if (!cons || !cons->trimCurve)
        return {};
    // GetPart cuts the curve down in place, so it works on a copy and the CONS keeps its full
    // curve for other uses.
    CCpoly part(*cons->trimCurve);
    part.GetPart(std::min(use.s1, use.s2), std::max(use.s1, use.s2));
    std::unique_ptr<CVertexArray> polyline(part.ToPolyline(0, kLoopChord, kLoopLongest));
    if (!polyline)
        return {};
    // The part was cut with its limits in rising order. A use from 4 to 0 is cut as 0 to 4 and
    // turned round here.
    if (use.s2 < use.s1)
        polyline->Reverse();
    return std::move(*polyline);
}

} // namespace

CVertexArray BuildVDALoop(const std::vector<SVDAConsUse>& loop)
{
    CVertexArray points;
    for (const SVDAConsUse& use : loop) {
        CVertexArray piece = ConsPolyline(use);
        if (piece.IsEmpty())
            continue;
        // Where two pieces meet, the earlier end point is dropped, so the shared corner appears
        // once.
        if (!points.IsEmpty() && Distance(points.Last(), piece.First()) < kLoopJoin)
            points.RemoveAt(points.GetSize() - 1);
        points.Append(piece);
    }
    if (points.GetSize() < 2)
        return {};
    // Ends that nearly meet are made to coincide; a wider gap is closed by the contour itself.
    if (points.EndGap() < kLoopJoin)
        points.CloseEndGap(GapCoincident);
    else
        points.CloseContour();
    return points;
}

CGeo* CVDA_FACE::ToGeometry()
{
    if (!surface)
        return nullptr;
    CGeo* geometry = surface->ToGeometry();
    auto* trimmed = dynamic_cast<CSurface*>(geometry);
    // Only a CSurface can carry trim loops, so other geometry is deleted here, as nobody else
    // holds it.
    if (!trimmed) {
        delete geometry;
        return nullptr;
    }
    CVertexMatrix matrix;
    // Neither count is relied on alone: with loopCount 3 and two loops stored, two are used, and a
    // negative count gives none.
    const std::size_t present = std::min(loops.size(), std::size_t(std::max(loopCount, 0)));
    for (std::size_t i = 0; i < present; ++i) {
        CVertexArray loop = BuildVDALoop(loops[i]);
        if (loop.IsEmpty()) {
            // Without its outer boundary an inner loop would become the
            // outer one and keep the hole instead of the face.
            if (i == 0)
                break;
            continue;
        }
        matrix.Add(std::move(loop));
    }
    // With no usable loop the surface is returned untrimmed.
    trimmed->SetTrimLoops(matrix.IsEmpty() ? nullptr : &matrix);
    trimmed->SetName(name);
    return trimmed;
}

// --- group --------------------------------------------------------------------------------

void CVDA_GROUP::MarkChildren()
{
    for (CVDAItem* member : members)
        Reference(member);
}

CGeo* CVDA_GROUP::ToGeometry()
{
    auto* group = new CGroupArray(name);
    for (CVDAItem* member : members) {
        if (!member || !member->enabled)
            continue;
        // Each enabled member takes from the budget before it is built, even if it then yields
        // nothing. When the budget runs out, the group is returned with the members it has so far.
        if (budget && !budget->Take())
            break;
        if (CGeo* geometry = member->ToGeometry())
            group->Add(geometry);
    }
    return group;
}
