// Edges, loops and face bounds as model-space curves. Every edge becomes one
// curve from its start to its end vertex, a loop one group of its edge
// curves chained end to end, a bound a copy of that group turned to the
// bound's orientation. Nothing is shared between faces: each use clones.

#include "Lumo_Interface/step/STEPLoopEntities.h"

#include "Lumo_Interface/step/STEPHandlerSupport.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/curves/CSpline.h"

#include <memory>
#include <utility>
#include <vector>

namespace step_ap242 {

namespace {

// The geometry object of a Geometry value; null for any other kind.
const std::shared_ptr<CGeo>* GeometryIn(const SSTEPValue& value)
{
    if (value.Kind() != STEPValueKind::Geometry || !GetGeometry(value))
        return nullptr;
    return &GetGeometry(value);
}

std::shared_ptr<CGeo> Owned(CGeo* geometry)
{
    return std::shared_ptr<CGeo>(geometry);
}

// Ends and middle of the second curve lie on those of the first, run the
// other way: the same edge used once in each direction.
bool RunsBackAlong(const CGeo& first, const CGeo& second)
{
    constexpr double kSamePoint = 1e-6;
    if (Distance(first.GetStartPoint(), second.GetEndPoint()) > kSamePoint ||
        Distance(first.GetEndPoint(), second.GetStartPoint()) > kSamePoint)
        return false;
    const CVertex middle = first.PointAt(0.5 * (first.GetStartParam() + first.GetEndParam()));
    const CVertex back = second.PointAt(0.5 * (second.GetStartParam() + second.GetEndParam()));
    return Distance(middle, back) <= kSamePoint;
}

// An edge that a loop runs along and back is the seam of a closed surface
// (or a slit): the two uses enclose nothing, but chained into the loop they
// make it cross itself in the surface's parameters wherever the surface's
// own seam lies elsewhere. Both uses are dropped; the rest of the loop then
// falls into the closed boundaries on either side of the seam.
void DropSeamEdges(std::vector<CGeo*>& curves)
{
    for (std::size_t i = 0; i < curves.size(); ++i) {
        for (std::size_t j = i + 1; j < curves.size(); ++j) {
            if (!RunsBackAlong(*curves[i], *curves[j]))
                continue;
            curves.erase(curves.begin() + static_cast<std::ptrdiff_t>(j));
            curves.erase(curves.begin() + static_cast<std::ptrdiff_t>(i));
            --i;
            break;
        }
    }
}

} // namespace

SSTEPValue CSTEPEntity_EDGE_CURVE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 5 || AnyFailedReference(parameters, {1, 2}))
        return {};
    CVertex start = GetPoint(parameters[1]);
    CVertex end = GetPoint(parameters[2]);
    const std::shared_ptr<CGeo>* geometry = GeometryIn(parameters[3]);
    const bool sameSense = GetLogical(parameters[4]);
    if (!sameSense)
        std::swap(start, end);
    // Geometry the kernel keeps no copy of (a surface where the curve
    // belongs) is no curve either.
    std::shared_ptr<CGeo> curve = geometry ? Owned((*geometry)->Clone(0)) : nullptr;
    if (curve) {
        if (curve->IsSpline())
            static_cast<CSpline&>(*curve).TrimToPoints(start, end);
    } else {
        // A line (or no curve at all) is the straight edge between the vertices.
        curve = std::make_shared<CEdge>(start, end);
    }
    if (!sameSense)
        curve->Reverse();
    return SSTEPValue(std::move(curve));
}

SSTEPValue CSTEPEntity_ORIENTED_EDGE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 5)
        return {};
    const bool orientation = GetLogical(parameters[4]);
    const std::shared_ptr<CGeo>* edge = GeometryIn(parameters[3]);
    if (!edge)
        return {};
    std::shared_ptr<CGeo> curve = Owned((*edge)->Clone(0));
    if (!curve)
        return {}; // no curve: a kind of geometry the kernel keeps no copy of
    if (!orientation)
        curve->Reverse();
    return SSTEPValue(std::move(curve));
}

SSTEPValue CSTEPEntity_EDGE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (!HasPresent(parameters, 1) || !HasPresent(parameters, 2))
        return {};
    return SSTEPValue(std::shared_ptr<CGeo>(std::make_shared<CEdge>(GetPoint(parameters[1]), GetPoint(parameters[2]))));
}

SSTEPValue CSTEPEntity_PATH::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 2)
        return {};
    std::vector<CGeo*> curves;
    for (const SSTEPValue& edge : GetList(parameters[1])) {
        if (!edge.IsPresent())
            continue; // an edge that made no curve
        if (const std::shared_ptr<CGeo>& curve = GetGeometry(edge))
            curves.push_back(curve.get());
    }
    DropSeamEdges(curves);
    auto loop = std::make_shared<CGroupArray>("");
    for (const CGeo* curve : curves)
        AddCopy(*loop, *curve);
    // Neighbours in list order first; then whatever is left, closest ends
    // first, so that edges listed out of order still close the loop.
    loop->JoinCurves(5, 0.001);
    loop->JoinCurves(2, 1000.0);
    return SSTEPValue(std::shared_ptr<CGeo>(std::move(loop)));
}

SSTEPValue CSTEPEntity_FACE_BOUND::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 3)
        return {};
    const std::shared_ptr<CGeo>* bound = GeometryIn(parameters[1]);
    const auto* loop = bound ? dynamic_cast<const CGroupArray*>(bound->get()) : nullptr;
    if (!loop)
        return {};
    auto copy = std::make_shared<CGroupArray>(*loop, 0);
    if (!GetLogical(parameters[2]))
        copy->Reverse();
    return SSTEPValue(std::shared_ptr<CGeo>(std::move(copy)));
}

SSTEPValue CSTEPEntity_FACE_OUTER_BOUND::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    SSTEPValue bound = CSTEPEntity_FACE_BOUND::EvaluateSimple(parameters);
    if (bound.IsPresent())
        bound.flags |= SSTEPValue::FaceOuterBound;
    return bound;
}

SSTEPValue CSTEPEntity_SURFACE_CURVE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 4)
        return {};
    const std::vector<SSTEPValue>& associated = GetList(parameters[2]);
    GetEnumeration(parameters[3]); // which representation is the master does not matter here
    if (associated.empty())
        return {};
    const std::shared_ptr<CGeo>* curve = GeometryIn(parameters[1]);
    if (!curve)
        return {};
    std::shared_ptr<CGeo> copy = Owned((*curve)->Clone(0));
    if (!copy)
        return {};
    return SSTEPValue(std::move(copy));
}

} // namespace step_ap242
