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

// The edge ends at its vertices, which the neighbouring edges of a loop
// share. A curve that passes them only within the file's tolerance ends
// where it comes closest; the gaps left between the edges kept a face's
// loop from closing, and the face stood untrimmed (a plane as its loops'
// box and a margin of 1 mm). An end that misses its vertex by a little is
// moved onto it. A closed edge (start and end one vertex) keeps its curve:
// it begins wherever its curve does and closes by itself.
constexpr double kSnapAtLeast = 1e-9;
constexpr double kSnapShareOfLength = 0.01;

void SnapEndsToVertices(CGeo& curve, const CVertex& start, const CVertex& end)
{
    if (Distance(start, end) <= kSnapAtLeast)
        return;
    const double limit = kSnapShareOfLength * Distance(start, end);
    const double startGap = Distance(curve.GetStartPoint(), start);
    const double endGap = Distance(curve.GetEndPoint(), end);
    if (startGap > kSnapAtLeast && startGap <= limit)
        curve.SetStartPoint(start);
    if (endGap > kSnapAtLeast && endGap <= limit)
        curve.SetEndPoint(end);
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
        SnapEndsToVertices(*curve, start, end);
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
    // An edge that made no curve leaves a gap between its neighbours, and a
    // loop with a gap bounds nothing: the face would stand untrimmed. The
    // gap is bridged by a straight edge between the neighbours' ends once
    // the loop is known (edges of a loop follow each other end to start).
    std::vector<std::size_t> gapsBefore; // indices into curves
    std::vector<std::unique_ptr<CGeo>> bridges;
    bool missing = false;
    for (const SSTEPValue& edge : GetList(parameters[1])) {
        if (!edge.IsPresent()) {
            missing = true;
            continue;
        }
        if (const std::shared_ptr<CGeo>& curve = GetGeometry(edge)) {
            if (missing && !curves.empty())
                gapsBefore.push_back(curves.size());
            else if (missing)
                gapsBefore.push_back(0); // wraps round to the last curve
            missing = false;
            curves.push_back(curve.get());
        }
    }
    if (missing && !curves.empty())
        gapsBefore.push_back(0);
    if (curves.size() >= 2) {
        for (std::size_t k = gapsBefore.size(); k-- > 0;) {
            const std::size_t next = gapsBefore[k];
            const CGeo* before = curves[next == 0 ? curves.size() - 1 : next - 1];
            const CVertex from = before->GetEndPoint(), to = curves[next]->GetStartPoint();
            if (Distance(from, to) <= 0.0)
                continue;
            bridges.push_back(std::make_unique<CEdge>(from, to));
            curves.insert(curves.begin() + static_cast<std::ptrdiff_t>(next == 0 ? curves.size() : next),
                          bridges.back().get());
        }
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
