// B-spline curves as NURBS curves. A rational curve with knots comes as a
// complex instance; its B_SPLINE_CURVE part builds the curve on uniform knots
// and the other parts give it their knots and weights.

#include "Lumo_Interface/step/STEPCurveEntities.h"

#include "Lumo_Interface/step/STEPHandlerSupport.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"
#include "geometry/core/CKnots.h"
#include "geometry/curves/CCnurb.h"

#include <memory>

namespace step_ap242 {

namespace {

// Attribute positions of B_SPLINE_CURVE (name first).
constexpr std::size_t kName = 0;
constexpr std::size_t kDegree = 1;
constexpr std::size_t kControlPoints = 2;

// Null for an empty value and for geometry that is no CCnurb, so one test after building covers
// both. The value keeps ownership: edits made through the pointer change the curve the value hands
// back.
CCnurb* CurveOf(SSTEPValue& value)
{
    return value.Kind() == STEPValueKind::Geometry ? dynamic_cast<CCnurb*>(GetGeometry(value).get()) : nullptr;
}

// Replaces the curve's uniform knots by the file's.
bool ApplyKnots(const char* entity, CCnurb& curve, const SSTEPValue& multiplicities, const SSTEPValue& knots)
{
    // Filled apart from the curve, so rejected lists leave the uniform knots in place. For a cubic
    // with 5 points, multiplicities 4, 1, 4 over three distinct knots stand for 9 knots: 5 points
    // plus order 4.
    CKnots vector;
    if (!KnotsFromLists(entity, multiplicities, knots, curve.order, static_cast<std::size_t>(curve.pointCount),
                        vector))
        return false;
    curve.knots = vector;
    return true;
}

// Clamping may drop control points outside the domain, so it comes after
// the weights, which are given for the file's control points.
bool ClampToDomain(CCnurb& curve)
{
    // ClampEnds gives no verdict here, so the consistency check after it decides whether the curve
    // is kept.
    curve.ClampEnds();
    return curve.IsConsistent();
}

// One weight per control point, all positive.
bool ApplyWeights(const char* entity, CCnurb& curve, const SSTEPValue& list)
{
    const std::vector<SSTEPValue>& values = GetList(list);
    std::vector<double> weights;
    for (const SSTEPValue& v : values)
        weights.push_back(GetReal(v));
    // Compared with the point count as built from the file; once a clamp had dropped points, a
    // correct list would fail here.
    if (weights.size() != static_cast<std::size_t>(curve.pointCount)) {
        LogInvalidEntity(entity, list,
                         std::to_string(weights.size()) + " weights for " + std::to_string(curve.pointCount) +
                             " control points");
        return false;
    }
    if (!CheckWeights(entity, list, weights))
        return false;
    // Shaped n by 1 like the control points in EvaluateSimple, so weight i belongs to point i. The
    // size is read before the move empties the vector.
    curve.weights = CMatrix2D<double>(static_cast<std::uint32_t>(weights.size()), 1);
    curve.weights.elements = std::move(weights);
    curve.UpdateRationalFlag();
    return true;
}

} // namespace

SSTEPValue CSTEPEntity_B_SPLINE_CURVE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 6)
        return {};
    const std::vector<SSTEPValue>& list = GetList(parameters[kControlPoints]);
    // One failed point gives up the whole curve: skipping it would shift the later points against
    // their knots and weights.
    for (const SSTEPValue& point : list)
        if (IsFailedReference(point))
            return {};
    if (!CheckDegree(EntityName, parameters[kDegree], list.size()))
        return {};
    const int order = GetInteger(parameters[kDegree]) + 1;
    const auto n = static_cast<std::uint32_t>(list.size());
    CMatrix2D<CVertex> points(n, 1);
    for (std::uint32_t i = 0; i < n; ++i)
        points.elements[i] = GetPoint(list[i]);
    CKnots knots;
    knots.uniform = true;
    knots.order = static_cast<std::uint8_t>(order);
    // Example: 5 points of degree 3 give order 4, 5 - 4 + 1 = 2 spans and 5 + 4 = 9 knots. With
    // fewer points than the order no span would be left, hence the degree check against the point
    // count above.
    knots.spans = static_cast<std::int32_t>(n) - order + 1;
    knots.count = static_cast<std::int32_t>(n) + order;
    std::shared_ptr<CGeo> curve(CCnurb::FromControlPoints(order, points, knots));
    curve->SetName(GetString(parameters[kName]));
    return SSTEPValue(std::move(curve));
}

SSTEPValue CSTEPEntity_BEZIER_CURVE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    SSTEPValue result = CSTEPEntity_B_SPLINE_CURVE::EvaluateSimple(parameters);
    CCnurb* curve = CurveOf(result);
    CKnots knots;
    // A cubic with 7 points is (7 - 1) / 3 = 2 segments. Where BezierKnots returns false the curve
    // is not rejected but keeps its uniform knots.
    if (curve && BezierKnots(curve->order, static_cast<std::size_t>(curve->pointCount), knots))
        curve->knots = knots;
    return result;
}

SSTEPValue CSTEPEntity_B_SPLINE_CURVE_WITH_KNOTS::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    // The six B_SPLINE_CURVE attributes come first, so the base handler reads this list unchanged;
    // multiplicities and knots follow at 6 and 7.
    if (parameters.size() <= 8)
        return {};
    SSTEPValue result = CSTEPEntity_B_SPLINE_CURVE::EvaluateSimple(parameters);
    CCnurb* curve = CurveOf(result);
    if (!curve || !ApplyKnots(EntityName, *curve, parameters[6], parameters[7]) || !ClampToDomain(*curve))
        return {};
    return result;
}

SSTEPValue CSTEPEntity_RATIONAL_B_SPLINE_CURVE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    // The weights follow the six base attributes. The curve stays on uniform knots and is not
    // clamped.
    if (parameters.size() < 7 || !parameters[6].IsPresent())
        return {};
    SSTEPValue result = CSTEPEntity_B_SPLINE_CURVE::EvaluateSimple(parameters);
    CCnurb* curve = CurveOf(result);
    if (!curve || !ApplyWeights(EntityName, *curve, parameters[6]))
        return {};
    return result;
}

SSTEPValue CSTEPEntity_B_SPLINE_CURVE::EvaluateComplex(STEPComplexParts& parts) const
{
    const auto own = parts.find(EntityName);
    if (own == parts.end())
        return {};
    // The qualified call bypasses virtual dispatch, so this part is built by the plain
    // B_SPLINE_CURVE code.
    SSTEPValue result = CSTEPEntity_B_SPLINE_CURVE::EvaluateSimple(own->second);
    CCnurb* curve = CurveOf(result);
    if (!curve)
        return {};
    // A part lists just its own attributes, so multiplicities and knots sit at 0 and 1 here, not
    // at 6 and 7. Explicit knots take precedence over a BEZIER_CURVE part.
    if (const auto k = parts.find("B_SPLINE_CURVE_WITH_KNOTS"); k != parts.end()) {
        if (k->second.size() < 3 || !ApplyKnots(k->first.c_str(), *curve, k->second[0], k->second[1]))
            return {};
    } else if (parts.count(CSTEPEntity_BEZIER_CURVE::EntityName)) {
        CKnots knots;
        if (BezierKnots(curve->order, static_cast<std::size_t>(curve->pointCount), knots))
            curve->knots = knots;
    }
    if (const auto w = parts.find("RATIONAL_B_SPLINE_CURVE"); w != parts.end()) {
        if (w->second.empty() || !w->second[0].IsPresent() || !ApplyWeights(w->first.c_str(), *curve, w->second[0]))
            return {};
    }
    if (!ClampToDomain(*curve))
        return {};
    return result;
}

} // namespace step_ap242
