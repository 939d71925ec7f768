/*
 * Turns evaluated STEP parameter values into the numbers, frames and knot vectors that geometry is
 * built from. Lengths and angles go through the units of the value's own context, so values from
 * differing contexts can be mixed once converted. The B-spline checks build on each other: the
 * degree is checked against the number of control points, and the order that follows from it
 * bounds the multiplicities. Unusable spline data gives a logged message and false, except in the
 * Bezier case, which returns false without logging.
 */
#include "Lumo_Interface/step/STEPHandlerSupport.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CKnots.h"
#include "geometry/core/CTransform.h"

#include <fmt/format.h>

#include <cmath>
#include <variant>

namespace step_ap242 {

double DirectReal(const SSTEPValue& value)
{
    // Selects the variant alternative by index, so the values of STEPValueKind must stay in the
    // order of the payload's alternatives.
    return std::get<static_cast<std::size_t>(STEPValueKind::Real)>(value.payload);
}

double LengthInMillimetres(const SSTEPValue& value)
{
    // ToSI gives metres, hence the factor 1000: a length of 2 in inches is 2 * 0.0254 * 1000 =
    // 50.8 mm. The context pointer is not tested and must be set.
    return DirectReal(value) * value.context->length.ToSI() * 1000.0;
}

double AngleInRadians(const SSTEPValue& value)
{
    return DirectReal(value) * value.context->planeAngle.ToSI();
}

bool IsModelLength(double millimetres)
{
    return std::fabs(millimetres) <= kLargestLength; // false for NaN too
}

bool IsPositiveLength(double millimetres)
{
    return millimetres > 0.0 && IsModelLength(millimetres);
}

bool HasPresent(const std::vector<SSTEPValue>& parameters, std::size_t i)
{
    return i < parameters.size() && parameters[i].IsPresent();
}

bool IsFailedReference(const SSTEPValue& value)
{
    // The evaluator stamps the instance number on every instance's value,
    // empty or not; an omitted parameter has none.
    return !value.IsPresent() && value.instance != 0;
}

bool AnyFailedReference(const std::vector<SSTEPValue>& parameters, std::initializer_list<std::size_t> positions)
{
    // Positions past the end of the list are passed over, so false does not show that the
    // parameters exist; callers check the size themselves.
    for (std::size_t i : positions)
        if (i < parameters.size() && IsFailedReference(parameters[i]))
            return true;
    return false;
}

bool AddCopy(CGroupArray& group, const CGeo& member)
{
    CGeo* copy = member.Clone(0);
    if (!copy)
        return false;
    group.Add(copy);
    return true;
}

void LogInvalidEntity(const char* entity, const SSTEPValue& at, const std::string& why)
{
    WriteLog(LOG_SEVERE, fmt::format("STEP {} at line {}, column {} skipped: {}.", entity, at.line, at.column, why));
}

CTransform PlacementTransform(const SSTEPPlacement& placement)
{
    CVektor reference = placement.refDirection;
    // The limit applies to the squared length: for unit vectors it means a sine of the angle below
    // 1e-12.
    if (Cross(placement.axis, reference).SquaredLength() < 1e-24)
        reference = PerpendicularVector(placement.axis);
    return CTransform::FromPlacement(placement.location, placement.axis, reference);
}

bool CheckDegree(const char* entity, const SSTEPValue& degree, std::size_t pointCount)
{
    const int d = GetInteger(degree);
    // The order is degree + 1 and may reach kMaxOrder, so the degree must stay below it.
    if (d < 1 || d >= CKnots::kMaxOrder) {
        LogInvalidEntity(entity, degree, fmt::format("degree {} lies outside 1 to {}", d, CKnots::kMaxOrder - 1));
        return false;
    }
    // Comes after the range check, since a negative degree would wrap in the cast. Passing it also
    // keeps the subtraction below from wrapping: 10 points of degree 3 make 7 spans.
    if (pointCount < static_cast<std::size_t>(d) + 1) {
        LogInvalidEntity(entity, degree, fmt::format("{} control points are too few for degree {}", pointCount, d));
        return false;
    }
    // As many spans as a knot vector holds: a knot list that long is refused
    // too, and uniform knots beyond it sent the curve's conversions into
    // minutes of work.
    if (pointCount - static_cast<std::size_t>(d) > static_cast<std::size_t>(CKnots::kMaxSpans)) {
        LogInvalidEntity(entity, degree,
                         fmt::format("{} control points make more than {} spans", pointCount, CKnots::kMaxSpans));
        return false;
    }
    return true;
}

bool KnotsFromLists(const char* entity, const SSTEPValue& multiplicities, const SSTEPValue& knots, int order,
                    std::size_t pointCount, CKnots& out)
{
    const std::vector<SSTEPValue>& m = GetList(multiplicities);
    const std::vector<SSTEPValue>& k = GetList(knots);
    std::vector<int> counts;
    std::vector<double> values;
    for (const SSTEPValue& v : m)
        counts.push_back(GetInteger(v));
    for (const SSTEPValue& v : k)
        values.push_back(GetReal(v));
    // The loop below indexes both lists with one counter, so their sizes must agree first.
    if (counts.size() != values.size()) {
        LogInvalidEntity(entity, knots, fmt::format("{} multiplicities for {} knots", counts.size(), values.size()));
        return false;
    }
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Equal neighbours pass. NaN needs the finiteness test because every ordering comparison
        // with it is false.
        if (!std::isfinite(values[i]) || (i > 0 && values[i] < values[i - 1])) {
            LogInvalidEntity(entity, k[i], "the knots decrease");
            return false;
        }
        if (counts[i] < 1 || counts[i] > order) {
            LogInvalidEntity(entity, m[i], fmt::format("multiplicity {} lies outside 1 to {}", counts[i], order));
            return false;
        }
        sum += counts[i];
    }
    // For example, order 4 with multiplicities 4, 1, 1, 4 sums to 10 and so needs 6 control
    // points.
    if (sum != static_cast<std::int64_t>(pointCount) + order) {
        LogInvalidEntity(entity, multiplicities,
                         fmt::format("the multiplicities sum to {}, not to {} control points plus order {}", sum,
                                     pointCount, order));
        return false;
    }
    out = CKnots(values, counts, order);
    // A knot vector that was not built as asked shows only in its order and count. By now out has
    // been overwritten, even when the result is false.
    if (out.order != order || out.count != sum) {
        LogInvalidEntity(entity, knots, "the knot vector is too long");
        return false;
    }
    return true;
}

bool BezierKnots(int order, std::size_t pointCount, CKnots& out)
{
    const int degree = order - 1;
    // The order of the tests matters: degree < 1 keeps the remainder from dividing by zero, and
    // the point count test keeps pointCount - 1 from wrapping at zero.
    if (degree < 1 || pointCount < static_cast<std::size_t>(order) || (pointCount - 1) % degree != 0 ||
        (pointCount - 1) / degree > static_cast<std::size_t>(CKnots::kMaxSpans))
        return false;
    const int segments = static_cast<int>((pointCount - 1) / degree);
    std::vector<double> breaks;
    std::vector<int> multiplicities;
    for (int i = 0; i <= segments; ++i) {
        breaks.push_back(i);
        // Order 4 with 7 points gives 2 segments, breaks 0, 1, 2 and multiplicities 4, 3, 4, which
        // sum to 11 = 7 + 4.
        multiplicities.push_back(i == 0 || i == segments ? order : degree);
    }
    out = CKnots(breaks, multiplicities, order);
    return out.order == order && out.count == static_cast<std::int32_t>(pointCount) + order;
}

bool CheckWeights(const char* entity, const SSTEPValue& at, const std::vector<double>& weights)
{
    // Written as !(w > 0.0) so that NaN is refused as well; an empty list passes.
    for (double w : weights)
        if (!(w > 0.0) || !std::isfinite(w)) {
            LogInvalidEntity(entity, at, "a weight is not positive");
            return false;
        }
    return true;
}

} // namespace step_ap242
