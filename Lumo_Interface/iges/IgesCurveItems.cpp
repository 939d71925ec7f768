/*
 * Builds the geometry of composite curves and copious data, bounds planes and passes a point's
 * space on to its reference. Members are taken as copies, so the referenced entities keep their
 * own geometry. A build relies on its references being built already, which IsReadyToBuild
 * reports. What cannot be followed or afforded is left out without failing the build.
 */
#include "Lumo_Interface/iges/IgesCurveItems.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoPlane.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CComposite.h"
#include "geometry/surfaces/CPlaneSurf.h"
#include "geometry/surfaces/FaceLoops.h"

// ---- composite curve -------------------------------------------------------------

void CIgesT102::Build()
{
    if (geometry)
        return;
    auto composite = std::make_unique<CComposite>();
    composite->SetName("T102");
    for (int index : DE) {
        CGeo* copy = CopyOf(index);
        // A missing or unaffordable member is skipped, so the composite can end up shorter or even
        // empty, but it is still made.
        if (!copy)
            continue;
        if (copy->IsVertex()) {   // a marker point is no part of the curve
            delete copy;
            continue;
        }
        composite->Add(copy);
    }
    geometry = std::move(composite);
}

// ---- copious data ------------------------------------------------------------------

void CIgesT106::Scale(double factor)
{
    if (!InModelSpace())
        return;
    // The points are scaled along with any geometry, so a Build that runs after scaling starts
    // from the right lengths.
    for (CVertex& p : points)
        p *= factor;
    ScaleGeometry(factor);
}

void CIgesT106::Build()
{
    if (geometry || !entry)
        return;
    const int form = entry->form;
    if (form >= 1 && form <= 3) {
        auto group = std::make_unique<CGroupArray>();
        for (const CVertex& p : points)
            group->Add(new CGeoVertex(p));
        geometry = std::move(group);
    } else if (form == 31) {
        auto group = std::make_unique<CGroupArray>();
        // Each pair is a separate edge; with five points the loop makes two and drops the last
        // point.
        for (std::size_t i = 0; i + 1 < points.size(); i += 2)
            group->Add(new CEdge(points[i], points[i + 1]));
        geometry = std::move(group);
    } else if (points.size() >= 2) {
        // The points become one column of control points: four points make a 4 by 1 grid and three
        // segments. Fewer than two points leave the geometry null.
        CMatrix2D<CVertex> grid(static_cast<std::uint32_t>(points.size()), 1);
        for (std::size_t i = 0; i < points.size(); ++i)
            grid(static_cast<std::uint32_t>(i), 0) = points[i];
        geometry.reset(CCseg::FromControlGrid(grid, static_cast<int>(points.size()) - 1, 1));
    }
}

// ---- plane ---------------------------------------------------------------------------

bool CIgesT108::IsReadyToBuild() const
{
    if (built)
        return false;
    // Form 0 has no boundary to wait for; other forms wait for the curve PTR names.
    return (entry && entry->form == 0) || RefBuilt(PTR);
}

// The frame's x and y axes come from the normal and the hint. The caller owns the new surface.
CSurface* MakeBoundedPlane(const CVertex& point, const CVektor& normal, const CVektor& xHint,
                           const FaceLoops& loops, const char* name)
{
    const Frame3D frame = BuildFrameFromAxis(Line3D(point, normal), xHint);
    return new CPlaneSurf(point, frame.x, frame.y, loops, name);
}

// Works on the plane already in geometry, so existing geometry does not stop it as in the other
// builds. Without a usable boundary the plane stays unbounded.
void CIgesT108::Build()
{
    if (!entry || entry->form != 1)
        return;   // other forms keep the reader's unbounded plane
    const auto* plane = dynamic_cast<const CGeoPlane*>(geometry.get());
    const CGeo* boundary = RefGeometry(PTR);
    if (!plane || !boundary || !Afford(boundary))
        return;
    FaceLoops loops;
    loops.curveSpace = 32;
    loops.trimState = 8;
    loops.AddOuterLoopCurve(boundary);
    // The bounded surface is made while the old plane still exists, as it reads point and normal
    // from it; only then does the reset delete the plane.
    CSurface* bounded = MakeTrimmedSurface(loops);
    if (bounded)
        geometry.reset(bounded);
}

CSurface* CIgesT108::MakeTrimmedSurface(const FaceLoops& loops) const
{
    if (const auto* plane = dynamic_cast<const CGeoPlane*>(geometry.get()))
        return MakeBoundedPlane(plane->point, plane->normal, CVektor(), loops, "T108");
    // Already bounded (form 1): trim a plane through the bounded plane's frame.
    return nullptr;
}

// ---- point -----------------------------------------------------------------------------

void CIgesT116::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    // Unlike DeriveSpace, this ignores the use flag: without a given space the point is in model
    // space. PTR gets the same space even if the point's own was decided earlier.
    const int space = SpaceOr(s, 2);
    DecideSpace(space);
    next.push_back({PTR, space});
}
