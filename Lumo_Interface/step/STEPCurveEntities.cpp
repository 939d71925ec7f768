// Placements, lines and conics. A placement and a line stay values (the
// surfaces and edges build on them); circles and ellipses become spline
// curves in model space.

#include "Lumo_Interface/step/STEPCurveEntities.h"

#include "Lumo_Interface/step/STEPHandlerSupport.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"
#include "geometry/core/AxisCode.h"
#include "geometry/core/CTransform.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"

#include <cmath>
#include <memory>
#include <vector>

namespace step_ap242 {

namespace {

// The default reference direction (1,0,0), unless the axis runs along x:
// then the dominant axis component is turned a quarter into the next axis.
CVektor DefaultReferenceDirection(const CVektor& axis)
{
    if (Cross(axis, CVektor(1.0, 0.0, 0.0)).SquaredLength() >= 1e-12)
        return CVektor(1.0, 0.0, 0.0);
    const int a = AxisOfCode(DominantAxisCode(axis));
    const int n = (a + 1) % 3;
    CVektor reference(0.0, 0.0, 0.0);
    reference[a] = -axis[n];
    reference[n] = axis[a];
    return reference;
}

// One rational quadratic piece of a conic: its end points, the corner
// where their tangents meet, and the corner's weight.
struct SConicPiece {
    CVertex start;
    CVertex corner;
    double weight;
    CVertex end;
};

// A curve of rational quadratic pieces over the breakpoints, in the
// conic's own plane (z = 0), its knots the breakpoints.
template <class Piece>
std::shared_ptr<CGeo> ConicCurve(const std::vector<double>& breaks, Piece piece)
{
    const std::size_t pieces = breaks.size() - 1;
    CMatrix2D<CVertex> points(static_cast<std::uint32_t>(2 * pieces + 1), 1);
    CMatrix2D<double> weights(static_cast<std::uint32_t>(2 * pieces + 1), 1);
    std::vector<double> knots{breaks.front()};
    for (std::size_t k = 0; k < pieces; ++k) {
        const SConicPiece p = piece(breaks[k], breaks[k + 1]);
        points.elements[2 * k] = p.start;
        points.elements[2 * k + 1] = p.corner;
        points.elements[2 * k + 2] = p.end;
        weights.elements[2 * k] = 1.0;
        weights.elements[2 * k + 1] = p.weight;
        weights.elements[2 * k + 2] = 1.0;
        knots.push_back(breaks[k]);
        knots.push_back(breaks[k]);
    }
    knots.push_back(breaks.back());
    knots.push_back(breaks.back());
    knots.push_back(breaks.back());
    return std::shared_ptr<CGeo>(CCnurb::FromControlPoints(3, points, weights, CCnurb::FullKnotVector(3, knots)));
}

// Parameter span of an open conic as a curve: the file gives none, the
// edges trim it to their vertices. A hyperbola's branch reaches
// cosh(12), some 80,000 times its semi-axis, from its centre; a parabola
// 1024^2 times its focal distance. Points of a part lie far inside that.
constexpr double kHyperbolaReach = 12.0;
constexpr double kHyperbolaPiece = 0.5;
constexpr double kParabolaReach = 1024.0;

// The semi-axes of an ellipse or a hyperbola (parameters 2 and 3) in
// millimetres; false, with the reason logged, where one is no positive length.
bool ReadSemiAxes(const char* entity, const std::vector<SSTEPValue>& parameters, double& a, double& b)
{
    a = LengthInMillimetres(parameters[2]);
    b = LengthInMillimetres(parameters[3]);
    if (IsPositiveLength(a) && IsPositiveLength(b))
        return true;
    LogInvalidEntity(entity, parameters[IsPositiveLength(a) ? 3 : 2], "a semi-axis is not a positive length");
    return false;
}

} // namespace

SSTEPValue CSTEPEntity_AXIS2_PLACEMENT_3D::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 2 || AnyFailedReference(parameters, {1, 2, 3}))
        return {};
    SSTEPPlacement placement;
    placement.location = GetPoint(parameters[1]);
    placement.axis = CVektor(0.0, 0.0, 1.0);
    if (HasPresent(parameters, 2))
        placement.axis = GetVector(parameters[2]);
    if (HasPresent(parameters, 3))
        placement.refDirection = GetVector(parameters[3]);
    else {
        placement.refDirection = DefaultReferenceDirection(placement.axis);
        placement.referenceGiven = false;
    }
    return SSTEPValue(placement);
}

SSTEPValue CSTEPEntity_AXIS1_PLACEMENT::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 2 || AnyFailedReference(parameters, {1, 2}))
        return {};
    SSTEPLine axis;
    axis.point = GetPoint(parameters[1]);
    axis.direction = CVektor(0.0, 0.0, 1.0);
    if (HasPresent(parameters, 2))
        axis.direction = Normalized(GetVector(parameters[2]));
    return SSTEPValue(axis);
}

SSTEPValue CSTEPEntity_LINE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 3 || AnyFailedReference(parameters, {1, 2}))
        return {};
    const CVektor& direction = GetVector(parameters[2]);
    SSTEPLine line;
    line.point = GetPoint(parameters[1]);
    line.direction = Normalized(direction);
    return SSTEPValue(line);
}

SSTEPValue CSTEPEntity_CIRCLE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 3 || AnyFailedReference(parameters, {1}))
        return {};
    const double radius = LengthInMillimetres(parameters[2]);
    if (!IsPositiveLength(radius)) {
        LogInvalidEntity(EntityName, parameters[2], "the radius is not a positive length");
        return {};
    }
    CCircle circle(CVertex(0.0, 0.0, 0.0), radius);
    circle.SetFullCircle();
    std::shared_ptr<CGeo> curve(CCnurb::FromCircle(circle));
    if (!curve)
        return {};
    curve->Transform(PlacementTransform(GetPlacement(parameters[1])));
    return SSTEPValue(std::move(curve));
}

SSTEPValue CSTEPEntity_ELLIPSE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 4 || AnyFailedReference(parameters, {1}))
        return {};
    double a = 0.0, b = 0.0;
    if (!ReadSemiAxes(EntityName, parameters, a, b))
        return {};
    CCircle unit(CVertex(0.0, 0.0, 0.0), 1.0);
    unit.SetFullCircle();
    std::shared_ptr<CGeo> curve(CCseg::FromCircle(unit));
    if (!curve)
        return {};
    curve->Scale(CVertex(a, b, 0.0));
    curve->Transform(PlacementTransform(GetPlacement(parameters[1])));
    return SSTEPValue(std::move(curve));
}

SSTEPValue CSTEPEntity_HYPERBOLA::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    // name, position, semi_axis (along the placement's x), semi_imag_axis:
    // centre + a cosh(t) x + b sinh(t) y, the branch on the side of +x.
    if (parameters.size() < 4 || AnyFailedReference(parameters, {1}))
        return {};
    double a = 0.0, b = 0.0;
    if (!ReadSemiAxes(EntityName, parameters, a, b))
        return {};
    std::vector<double> breaks;
    for (double t = -kHyperbolaReach; t <= kHyperbolaReach + 1e-9; t += kHyperbolaPiece)
        breaks.push_back(t);
    const auto at = [a, b](double t) { return CVertex(a * std::cosh(t), b * std::sinh(t), 0.0); };
    std::shared_ptr<CGeo> curve = ConicCurve(breaks, [&](double t0, double t1) {
        // The tangents meet at the middle parameter's point scaled towards
        // the centre by 1 / cosh of half the span, whose weight that is.
        const double w = std::cosh(0.5 * (t1 - t0));
        const CVertex middle = at(0.5 * (t0 + t1));
        return SConicPiece{at(t0), CVertex(middle.x / w, middle.y / w, 0.0), w, at(t1)};
    });
    if (!curve)
        return {};
    curve->Transform(PlacementTransform(GetPlacement(parameters[1])));
    return SSTEPValue(std::move(curve));
}

SSTEPValue CSTEPEntity_PARABOLA::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    // name, position, focal_dist: apex + f (t^2 x + 2 t y).
    if (parameters.size() < 3 || AnyFailedReference(parameters, {1}))
        return {};
    const double f = LengthInMillimetres(parameters[2]);
    if (!IsPositiveLength(std::abs(f))) {
        LogInvalidEntity(EntityName, parameters[2], "the focal distance is not a length");
        return {};
    }
    // Pieces doubling in length away from the apex: a parabola's arc is
    // a polynomial one, exact over any span.
    std::vector<double> breaks{0.0};
    for (double t = 1.0; t <= kParabolaReach; t *= 2.0) {
        breaks.insert(breaks.begin(), -t);
        breaks.push_back(t);
    }
    const auto at = [f](double t) { return CVertex(f * t * t, 2.0 * f * t, 0.0); };
    std::shared_ptr<CGeo> curve = ConicCurve(breaks, [&](double t0, double t1) {
        return SConicPiece{at(t0), CVertex(f * t0 * t1, f * (t0 + t1), 0.0), 1.0, at(t1)};
    });
    if (!curve)
        return {};
    curve->Transform(PlacementTransform(GetPlacement(parameters[1])));
    return SSTEPValue(std::move(curve));
}

} // namespace step_ap242
