/*
 * Builds surfaces from curves, lines, points and directions that other entries hold, and bounds
 * some of them to the loops of a face. Ruled, revolved and extruded surfaces prepare their curves
 * and pass them to surface makers. The analytic kinds first read a location, an axis and, in form
 * 1, a reference direction; cylinder, sphere and torus are then made about +z at the origin and
 * moved into place with one frame, while plane and cone take their placement directly. The
 * directions read during Build are kept, because trimming uses them later.
 */
#include "Lumo_Interface/iges/IgesSurfaceItems.h"

#include "Lumo_Interface/iges/IgesCurveItems.h"
#include "Lumo_Interface/iges/IgesStructureItems.h"

#include "geometry/core/CConical.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoPlane.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CSpline.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/FaceLoops.h"
#include "geometry/surfaces/SurfaceBuilders.h"

#include <cmath>
#include <numbers>

namespace {

// Spline curves are ruled and extruded over the unit parameter interval.
void MapKnotsToUnitInterval(CGeo* curve)
{
    // A curve that is not a CSpline is left as it is.
    if (auto* spline = dynamic_cast<CSpline*>(curve))
        spline->knots.Reparametrize(0.0, 1.0);
}

// Lines and circles become Bezier chains, composite curves and conics NURBS
// curves, so that two of them can be ruled.
CGeo* AsRuledCurve(CGeo* curve)
{
    // Takes ownership of the curve and returns the one that replaces it. If no conversion applies
    // or the conversion yields null, the original comes back, so the caller always has exactly one
    // object to delete.
    CGeo* chain = nullptr;
    if (curve->IsEdge()) {
        chain = CCseg::FromLine(curve->GetStartPoint(), curve->GetEndPoint());
        if (chain)
            chain->SetColor(curve->GetColor());
    } else if (curve->IsCircle()) {
        chain = CCseg::FromCircle(*static_cast<const CCircle*>(curve));
    } else if (curve->IsComposite() || curve->IsConic()) {
        // No ruled form of their own: their exact NURBS curve is ruled.
        chain = curve->ToNurbsCurve();
    }
    if (!chain)
        return curve;
    delete curve;
    return chain;
}

RevolutionAxis AxisAboutZ(double startAngle, double endAngle, int layout)
{
    RevolutionAxis axis;
    axis.origin = CVertex(0.0, 0.0, 0.0);
    axis.direction = CVektor(0.0, 0.0, 1.0);
    axis.startAngle = startAngle;
    axis.endAngle = endAngle;
    axis.layout = layout;
    return axis;
}

// A profile in the xz plane: made in the xy plane, then turned about +x.
void TurnIntoXZPlane(CGeo& profile)
{
    // The profile's y becomes height along z, so that revolving it about z sweeps out a body
    // instead of a flat disc.
    CTransform turn;
    turn.SetRotation(CVektor(1.0, 0.0, 0.0), std::numbers::pi / 2.0);
    profile.Transform(turn);
}

} // namespace

// ---- ruled surface -------------------------------------------------------------------

void CIgesT118::Build()
{
    if (geometry)
        return;
    // Both copies belong to this method. AsRuledCurve may exchange them, so its result has to be
    // stored back, and the deletes at the end also cover the case where only one copy was made.
    CGeo* first = CopyOf(DE1);
    CGeo* second = CopyOf(DE2);
    if (first && second) {
        first = AsRuledCurve(first);
        second = AsRuledCurve(second);
        // With DIRFLG 1 the start of the first curve is joined to the end of the second, so the
        // second is turned round before ruling.
        if (DIRFLG == 1)
            second->Reverse();
        // Both curves get the same 0 to 1 range, so that equal parameters on the two can be paired
        // by the ruling.
        MapKnotsToUnitInterval(first);
        MapKnotsToUnitInterval(second);
        geometry.reset(MakeRuledSurf(first, second, "T118"));
    }
    delete first;
    delete second;
}

// ---- surface of revolution ----------------------------------------------------------

void CIgesT120::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    const int space = SpaceOr(s, 2);
    next.push_back({L, space});
    next.push_back({C, space});
}

void CIgesT120::Build()
{
    // The axis must come from a line entity (type 110), since its start point and start tangent
    // become the origin and direction of the revolution. Line and generatrix are only read here,
    // so nothing is copied or freed.
    if (geometry || RefType(L) != 110)
        return;
    const CGeo* line = RefGeometry(L);
    const CGeo* generatrix = RefGeometry(C);
    if (!line || !generatrix)
        return;
    CVertex direction = Normalized(line->GetStartTangent());
    direction.SnapToIntegers();
    RevolutionAxis axis;
    axis.origin = line->GetStartPoint();
    axis.direction = direction;
    axis.startAngle = SA;
    axis.endAngle = TA;
    axis.layout = 2;
    geometry.reset(CGeo::MakeRevolutionSurf(generatrix, axis, entry ? entry->label : std::string()));
}

// ---- tabulated cylinder -----------------------------------------------------------------

void CIgesT122::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    const int space = SpaceOr(s, 2);
    DecideSpace(space);
    next.push_back({DE, space});
}

void CIgesT122::Scale(double factor)
{
    if (!InModelSpace())
        return;
    LX *= factor;
    LY *= factor;
    LZ *= factor;
}

void CIgesT122::Build()
{
    if (geometry)
        return;
    std::unique_ptr<CGeo> directrix(CopyOf(DE));
    if (!directrix)
        return;
    // LX, LY, LZ is the end point of the generating line, not a vector, so the start of the
    // directrix is subtracted. A directrix starting at (1, 0, 0) with end point (1, 0, 5) gives
    // the vector (0, 0, 5).
    const CVektor vector = CVertex(LX, LY, LZ) - directrix->GetStartPoint();
    // Kept as a member because MakeTrimmedSurface needs the direction after Build has finished.
    extrusion = Normalized(vector);
    // Arcs, conics and composite curves have no extruded form of their own:
    // they are swept as their exact NURBS curve.
    if (directrix->IsCircle() || directrix->IsConic() || directrix->IsComposite())
        if (CGeo* nurbs = directrix->ToNurbsCurve())
            directrix.reset(nurbs);
    // Done after the conversion, so that a curve replaced by its NURBS form gets the unit interval
    // too.
    MapKnotsToUnitInterval(directrix.get());
    geometry.reset(CGeo::MakeExtrusionSurf(directrix.get(), vector, "T122"));
}

CSurface* CIgesT122::MakeTrimmedSurface(const FaceLoops& loops) const
{
    const auto* surface = dynamic_cast<const CSurface*>(geometry.get());
    return surface ? BoundSurfaceToLoops(*surface, extrusion, loops) : nullptr;
}

// ---- offset surface ------------------------------------------------------------------------

void CIgesT140::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    const int space = SpaceOr(s, 2);
    DecideSpace(space);
    next.push_back({SURFACE, space});
}

void CIgesT140::Build()
{
    // An entry that names itself as its base surface is left without geometry.
    if (geometry || (entry && Ref(SURFACE) == entry))
        return;
    geometry.reset(CopyOf(SURFACE));   // the offset itself is not applied
}

// ---- placement of the analytic surfaces ---------------------------------------------------

bool CIgesAnalyticSurface::IsForm1() const
{
    // Marking, space, readiness and placement all ask this before they use DEREFD, so they agree
    // on when the reference direction counts. Without an entry the answer is no.
    return entry && entry->form == 1;
}

void CIgesAnalyticSurface::MarkReferenced(std::vector<int>& next) const
{
    next.push_back(DELOC);
    next.push_back(DEAXIS);
    if (IsForm1())
        next.push_back(DEREFD);
}

void CIgesAnalyticSurface::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    const int space = SpaceOr(s, 2);
    // The plane skips this step but still hands the space on to its point and directions.
    if (PassesOwnSpace())
        DecideSpace(space);
    next.push_back({DELOC, space});
    next.push_back({DEAXIS, space});
    if (IsForm1())
        next.push_back({DEREFD, space});
}

bool CIgesAnalyticSurface::IsReadyToBuild() const
{
    return !built && RefBuilt(DELOC) && RefBuilt(DEAXIS) && (!IsForm1() || RefBuilt(DEREFD));
}

// The flag is cleared on failure and never set, so one flag can gather the outcome of several
// calls; the caller has to start it as true.
CVektor CIgesAnalyticSurface::DirectionOf(int index, bool& ok) const
{
    if (const auto* direction = dynamic_cast<const CIgesT123*>(RefItem(index)))
        return direction->UnitDirection();
    ok = false;
    return CVektor();
}

bool CIgesAnalyticSurface::ReadPlacement()
{
    bool ok = true;
    // A negative DEAXIS is no failure: the axis keeps its earlier value. In form 1, by contrast,
    // the reference direction has to be readable.
    if (DEAXIS >= 0)
        axis = DirectionOf(DEAXIS, ok);
    if (IsForm1())
        refDir = DirectionOf(DEREFD, ok);
    return ok;
}

// The rotation found first turns the axis onto +z. The surfaces need the opposite, from +z onto
// the axis, hence the inverse. Outside form 1 a zero axis skips the alignment, so that no
// direction is derived from a vector without length.
CTransform CIgesAnalyticSurface::LocalFrame(const CVertex& location) const
{
    CTransform rotation;
    if (IsForm1())
        rotation.ToLocalFrame(axis, refDir);
    else if (Dot(axis, axis) > 0.0)
        rotation.AlignToZ(axis);
    CTransform inverse;   // a rotation's inverse is its transpose
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            inverse(r, c) = rotation(c, r);
    // A point is first rotated and then moved, so the origin lands on the location itself and (0,
    // 0, 1) one unit along the axis from it.
    CTransform frame;
    frame.Translate(location);
    frame.Multiply(inverse);
    return frame;
}

// ---- plane surface ------------------------------------------------------------------------

void CIgesT190::Build()
{
    if (geometry)
        return;
    const CGeo* location = RefGeometry(DELOC);
    if (!location || !ReadPlacement())
        return;
    // The plane needs only the point and the normal; refDir is read as well because
    // MakeTrimmedSurface passes it on.
    geometry = std::make_unique<CGeoPlane>(location->GetStartPoint(), axis);
}

CSurface* CIgesT190::MakeTrimmedSurface(const FaceLoops& loops) const
{
    const auto* plane = dynamic_cast<const CGeoPlane*>(geometry.get());
    return plane ? MakeBoundedPlane(plane->point, plane->normal, refDir, loops, "T190") : nullptr;
}

// ---- cylinder and cone ----------------------------------------------------------------------

void CIgesAxialSurface::Scale(double factor)
{
    // The radius is a length of the file's unit and has to be scaled before Build, which turns it
    // into coordinates.
    if (InModelSpace())
        RADIUS *= factor;
}

CSurface* CIgesAxialSurface::MakeTrimmedSurface(const FaceLoops& loops) const
{
    const auto* surface = dynamic_cast<const CSurface*>(geometry.get());
    return surface ? BoundSurfaceToLoops(*surface, axis, loops) : nullptr;
}

void CIgesT192::Build()
{
    if (geometry)
        return;
    const CGeo* location = RefGeometry(DELOC);
    if (!location || !ReadPlacement())
        return;
    // The entity states no height, so a line of fixed length 100 is revolved. RADIUS 5 gives a
    // line from (5, 0, 0) to (5, 0, 100), parallel to the z axis.
    std::unique_ptr<CCnurb> generatrix(CCnurb::FromTwoPoints(CVertex(RADIUS, 0.0, 0.0), CVertex(RADIUS, 0.0, 100.0)));
    if (!generatrix)
        return;
    // The full turn is made about z first; the frame then carries the surface to its location and
    // axis.
    auto surface = std::make_unique<CNurbsSurf>(*generatrix, AxisAboutZ(0.0, 2.0 * std::numbers::pi, 1),
                                                entry ? entry->label : std::string());
    surface->Transform(LocalFrame(location->GetStartPoint()));
    geometry = std::move(surface);
}

void CIgesT194::Build()
{
    if (geometry)
        return;
    const CGeo* location = RefGeometry(DELOC);
    if (!location || !ReadPlacement())
        return;
    // The cone takes location, axis and reference direction itself, so no LocalFrame is applied;
    // as with the cylinder, a length of 100 is used.
    const CConical cone(location->GetStartPoint(), axis, RADIUS, SANGLE, refDir);
    geometry.reset(cone.ToRotSurf(100.0));
}

// ---- sphere and torus ------------------------------------------------------------------------

bool CIgesRevolvedSurface::ReadCenter()
{
    // The center is set only on success. It has to be read before BuildFromMeridian, which places
    // the surface with it.
    const CGeo* location = RefGeometry(DELOC);
    if (!location || !ReadPlacement())
        return false;
    center = location->GetStartPoint();
    return true;
}

// Takes ownership of the meridian and accepts null, in which case geometry stays empty.
void CIgesRevolvedSurface::BuildFromMeridian(CCnurb* meridianCurve)
{
    std::unique_ptr<CCnurb> meridian(meridianCurve);
    if (!meridian)
        return;
    TurnIntoXZPlane(*meridian);
    geometry.reset(CGeo::MakeRevolutionSurf(meridian.get(), AxisAboutZ(0.0, 2.0 * std::numbers::pi, 1),
                                            entry ? entry->label : std::string()));
    if (geometry)
        geometry->Transform(LocalFrame(center));
}

void CIgesT196::Scale(double factor)
{
    if (InModelSpace())
        RADIUS *= factor;
}

void CIgesT196::Build()
{
    if (geometry || !ReadCenter())
        return;
    // The poles themselves stay off the surface (pi/2 less 1e-6 each side).
    constexpr double kToPole = 1.5707953267948966;
    // For radius 2 the arc runs from near (0, -2, 0) through (2, 0, 0) to near (0, 2, 0) before it
    // is turned upright. The absolute value makes a negative radius give the same sphere.
    BuildFromMeridian(CCnurb::FromArc(CVertex(), -kToPole, kToPole, std::abs(RADIUS)));
}

void CIgesT198::Scale(double factor)
{
    if (!InModelSpace())
        return;
    MINRAD *= factor;
    MAJRAD *= factor;
}

void CIgesT198::Build()
{
    if (geometry || !ReadCenter())
        return;
    // With MAJRAD 10 and MINRAD 3 the meridian is a circle of radius 3 about (10, 0, 0), so the
    // revolved tube lies between 7 and 13 from the axis.
    BuildFromMeridian(CCnurb::FromArc(CVertex(MAJRAD, 0.0, 0.0), 0.0, 2.0 * std::numbers::pi, std::abs(MINRAD)));
}
