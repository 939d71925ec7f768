// B-spline surfaces as NURBS surfaces, untrimmed: the face trims them with
// its loops. A rational surface with knots comes as a complex instance whose
// B_SPLINE_SURFACE part builds the net and the other parts give it knots and
// weights.

#include "Lumo_Interface/step/STEPSurfaceEntities.h"

#include "Lumo_Interface/step/STEPHandlerSupport.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"
#include "geometry/core/CKnots.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/FaceLoops.h"

#include <memory>
#include <optional>

namespace step_ap242 {

namespace {

// Attribute positions of B_SPLINE_SURFACE (name first).
constexpr std::size_t kSurfaceName = 0;
constexpr std::size_t kDegreeU = 1;
constexpr std::size_t kDegreeV = 2;
constexpr std::size_t kSurfaceControlPoints = 3;

CKnots UniformKnots(int order, std::uint32_t points)
{
    CKnots knots;
    knots.uniform = true;
    knots.order = static_cast<std::uint8_t>(order);
    knots.spans = static_cast<std::int32_t>(points) - order + 1;
    knots.count = static_cast<std::int32_t>(points) + order;
    return knots;
}

// The net of a control_points_list: outer list over u (columns), inner over
// v (rows). Null when a point is missing; inner lists of different lengths
// give no surface.
std::optional<CMatrix2D<CVertex>> ControlNet(const char* entity, const SSTEPValue& value)
{
    const std::vector<SSTEPValue>& columns = GetList(value);
    if (columns.empty())
        return std::nullopt;
    const std::size_t rows = GetList(columns.front()).size();
    CMatrix2D<CVertex> net(static_cast<std::uint32_t>(columns.size()), static_cast<std::uint32_t>(rows));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::vector<SSTEPValue>& column = GetList(columns[i]);
        if (column.size() != rows) {
            LogInvalidEntity(entity, columns[i], "the rows of control points differ in length");
            return std::nullopt;
        }
        for (std::size_t j = 0; j < rows; ++j) {
            if (IsFailedReference(column[j]))
                return std::nullopt;
            net.elements[j * columns.size() + i] = GetPoint(column[j]);
        }
    }
    return net;
}

// Weights in the layout of the net; nothing when a weight is not positive.
std::optional<CMatrix2D<double>> WeightGrid(const char* entity, const SSTEPValue& value)
{
    const std::vector<SSTEPValue>& columns = GetList(value);
    const std::size_t rows = columns.empty() ? 0 : GetList(columns.front()).size();
    CMatrix2D<double> grid(static_cast<std::uint32_t>(columns.size()), static_cast<std::uint32_t>(rows));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::vector<SSTEPValue>& column = GetList(columns[i]);
        if (column.size() != rows)
            return CMatrix2D<double>(); // another shape than the net: dropped
        for (std::size_t j = 0; j < rows; ++j)
            grid.elements[j * columns.size() + i] = GetReal(column[j]);
    }
    if (!CheckWeights(entity, value, grid.elements))
        return std::nullopt;
    return grid;
}

CNurbsSurf* SurfaceOf(SSTEPValue& value)
{
    return value.Kind() == STEPValueKind::Geometry ? dynamic_cast<CNurbsSurf*>(GetGeometry(value).get()) : nullptr;
}

// Knots in small units (a surface parametrised by its length in metres) are
// stretched to spans of length one on average when theirs are below 0.01:
// the trimming works in the parameter space with tolerances made for
// parameters of order one, and a surface 0.01 long in u fell through them.
// The surface's points stay where they are; no curve of the file refers to
// its parameters.
void StretchShortKnots(CKnots& knots)
{
    if (knots.uniform || knots.spans < 1)
        return;
    const double first = knots.GetBoundary(0);
    const double range = knots.GetBoundary(knots.spans) - first;
    int filled = 0;
    for (int i = 0; i < knots.spans; ++i)
        if (knots.GetBoundary(i + 1) > knots.GetBoundary(i))
            ++filled;
    if (filled < 1 || !(range > 0.0) || range >= 0.01 * filled)
        return;
    const double scale = filled / range;
    for (double& v : knots.values)
        v = (v - first) * scale;
    knots.DetectUniform();
}

// The surface's knots from a B_SPLINE_SURFACE_WITH_KNOTS part: u from the
// lists at uMult and uKnots, v from those at vMult and vKnots.
bool ApplyKnots(const char* entity, CNurbsSurf& s, const std::vector<SSTEPValue>& p, std::size_t uMult,
                std::size_t vMult, std::size_t uKnots, std::size_t vKnots)
{
    CKnots ku, kv;
    if (!KnotsFromLists(entity, p[uMult], p[uKnots], s.orderU, s.controlPoints.GetColumns(), ku) ||
        !KnotsFromLists(entity, p[vMult], p[vKnots], s.orderV, s.controlPoints.GetRows(), kv))
        return false;
    StretchShortKnots(ku);
    StretchShortKnots(kv);
    s.knotsU = ku;
    s.knotsV = kv;
    return true;
}

bool ApplyWeights(const char* entity, CNurbsSurf& s, const SSTEPValue& value)
{
    std::optional<CMatrix2D<double>> weights = WeightGrid(entity, value);
    if (!weights)
        return false;
    s.SetWeights(*weights);
    return true;
}

// Patches of a Bezier surface meet at breaks repeated degree times.
void ApplyBezierKnots(CNurbsSurf& s)
{
    CKnots knots;
    if (BezierKnots(s.orderU, s.controlPoints.GetColumns(), knots))
        s.knotsU = knots;
    if (BezierKnots(s.orderV, s.controlPoints.GetRows(), knots))
        s.knotsV = knots;
    s.ResetCaches();
}

void Clamp(CNurbsSurf& s)
{
    s.ClampToDomain();
    s.ResetCaches();
}

} // namespace

SSTEPValue CSTEPEntity_B_SPLINE_SURFACE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 8)
        return {};
    const int du = GetInteger(parameters[kDegreeU]);
    const int dv = GetInteger(parameters[kDegreeV]);
    std::optional<CMatrix2D<CVertex>> net = ControlNet(EntityName, parameters[kSurfaceControlPoints]);
    if (!net || !CheckDegree(EntityName, parameters[kDegreeU], net->GetColumns()) ||
        !CheckDegree(EntityName, parameters[kDegreeV], net->GetRows()))
        return {};
    FaceLoops untrimmed; // neither parameter nor model space: nothing to trim by
    untrimmed.curveSpace = CURVES_UNDECIDED;
    untrimmed.trimState = 1;
    auto surface = std::make_shared<CNurbsSurf>(
        static_cast<std::uint16_t>(du + 1), static_cast<std::uint16_t>(dv + 1), UniformKnots(du + 1, net->GetColumns()),
        UniformKnots(dv + 1, net->GetRows()), *net, untrimmed, "Nurbssurf");
    surface->SetName(GetString(parameters[kSurfaceName]));
    return SSTEPValue(std::shared_ptr<CGeo>(std::move(surface)));
}

SSTEPValue CSTEPEntity_BEZIER_SURFACE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    SSTEPValue result = CSTEPEntity_B_SPLINE_SURFACE::EvaluateSimple(parameters);
    if (CNurbsSurf* surface = SurfaceOf(result))
        ApplyBezierKnots(*surface);
    return result;
}

SSTEPValue CSTEPEntity_B_SPLINE_SURFACE_WITH_KNOTS::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 13)
        return {};
    SSTEPValue result = CSTEPEntity_B_SPLINE_SURFACE::EvaluateSimple(parameters);
    CNurbsSurf* surface = SurfaceOf(result);
    if (!surface || !ApplyKnots(EntityName, *surface, parameters, 8, 9, 10, 11))
        return {};
    Clamp(*surface);
    return result;
}

SSTEPValue CSTEPEntity_RATIONAL_B_SPLINE_SURFACE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 9)
        return {};
    SSTEPValue result = CSTEPEntity_B_SPLINE_SURFACE::EvaluateSimple(parameters);
    CNurbsSurf* surface = SurfaceOf(result);
    if (!surface || !ApplyWeights(EntityName, *surface, parameters[8]))
        return {};
    return result;
}

SSTEPValue CSTEPEntity_B_SPLINE_SURFACE::EvaluateComplex(STEPComplexParts& parts) const
{
    const auto own = parts.find(EntityName);
    if (own == parts.end())
        return {};
    SSTEPValue result = CSTEPEntity_B_SPLINE_SURFACE::EvaluateSimple(own->second);
    CNurbsSurf* surface = SurfaceOf(result);
    if (!surface)
        return {};
    bool knots = false;
    if (const auto k = parts.find("B_SPLINE_SURFACE_WITH_KNOTS"); k != parts.end()) {
        const std::vector<SSTEPValue>& p = k->second;
        if (p.size() < 5 || !p[0].IsPresent() || !p[1].IsPresent() || !p[2].IsPresent() || !p[3].IsPresent() ||
            !ApplyKnots(k->first.c_str(), *surface, p, 0, 1, 2, 3))
            return {};
        knots = true;
    } else if (parts.count(CSTEPEntity_BEZIER_SURFACE::EntityName)) {
        ApplyBezierKnots(*surface);
    }
    if (const auto w = parts.find("RATIONAL_B_SPLINE_SURFACE"); w != parts.end()) {
        if (w->second.empty() || !w->second[0].IsPresent() || !ApplyWeights(w->first.c_str(), *surface, w->second[0]))
            return {};
    }
    // After the weights, which belong to the file's net: clamping may drop
    // columns and rows outside the domain.
    if (knots)
        Clamp(*surface);
    return result;
}

} // namespace step_ap242
