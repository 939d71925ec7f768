// NURBS surface: construction, the derived flags, validity, the repair of
// coincident control points and the archive record.

#include "geometry/surfaces/CNurbsSurf.h"

#include "geometry/surfaces/FaceLoops.h"
#include "platform/CObjectArchive.h"

#include <algorithm>
#include <cmath>
#include <limits>

KS_IMPLEMENT_DYNCREATE(CNurbsSurf, CSurface)

namespace {

// Weights and end points that agree within this count as equal.
constexpr double kSameTol = 1e-6;

// Uniform knot vector of the order with the span count.
CKnots UniformKnots(int order, int spans)
{
    CKnots k;
    k.uniform = true;
    k.order = static_cast<std::uint8_t>(order);
    k.spans = spans;
    k.count = order > 0 ? spans + 2 * order - 1 : spans + 1;
    return k;
}

}  // namespace

// --- life cycle -----------------------------------------------------------------------

CNurbsSurf::CNurbsSurf() = default;

CNurbsSurf::CNurbsSurf(const CNurbsSurf& other)
    : CSurface(other),
      orderU(other.orderU),
      orderV(other.orderV),
      periodicU(other.periodicU),
      periodicV(other.periodicV),
      weights(other.weights),
      controlPoints(other.controlPoints)
{
}

CNurbsSurf& CNurbsSurf::operator=(const CNurbsSurf& other)
{
    if (this == &other) return *this;
    CSurface::operator=(other);
    orderU = other.orderU;
    orderV = other.orderV;
    periodicU = other.periodicU;
    periodicV = other.periodicV;
    weights = other.weights;
    controlPoints = other.controlPoints;
    return *this;
}

CNurbsSurf::~CNurbsSurf() = default;

CNurbsSurf::CNurbsSurf(const CVertex& p00, const CVertex& p10, const CVertex& p01, const CVertex& p11,
                       const std::string& surfaceName)
    : CSurface(surfaceName)
{
    SetBilinear(p00, p10, p01, p11);
}

void CNurbsSurf::SetBilinear(const CVertex& p00, const CVertex& p10, const CVertex& p01, const CVertex& p11)
{
    orderU = orderV = 2;
    nu = nv = 1;
    controlPoints = CMatrix2D<CVertex>(2, 2);
    controlPoints(0, 0) = p00;
    controlPoints(1, 0) = p10;
    controlPoints(0, 1) = p01;
    controlPoints(1, 1) = p11;
    ResetKnotsU();
    ResetKnotsV();
}

CNurbsSurf::CNurbsSurf(std::uint16_t ou, std::uint16_t ov, const CKnots& ku, const CKnots& kv,
                       const CMatrix2D<CVertex>& net, const FaceLoops& loops, const std::string& surfaceName)
{
    controlPoints = net;
    orderU = ou;
    orderV = ov;
    nu = int(net.GetColumns()) - ou + 1;
    nv = int(net.GetRows()) - ov + 1;
    name = surfaceName;
    knotsU = ku;
    knotsV = kv;
    // Trimming projects onto the surface: data that cannot be evaluated
    // would only give loops in the wrong place.
    if (CanEvaluate() && nu == knotsU.spans && nv == knotsV.spans) {
        if (loops.curveSpace == CURVES_IN_UV)
            TrimByUvLoops(loops);
        else if (loops.curveSpace == CURVES_IN_MODEL)
            TrimByModelLoops(loops);
    }
    name = surfaceName;
    UpdateClosedU();
    UpdateClosedV();
}

// --- net, weights and flags --------------------------------------------------------------

void CNurbsSurf::ResizeNet()
{
    const auto C = static_cast<std::uint32_t>(std::max(nu + orderU - 1, 0));
    const auto R = static_cast<std::uint32_t>(std::max(nv + orderV - 1, 0));
    controlPoints.Resize(C, R);
    if (rational) {
        weights.Resize(C, R);
    } else {
        weights = CMatrix2D<double>();
    }
}

void CNurbsSurf::SetWeights(const CMatrix2D<double>& w)
{
    if (w.GetColumns() != controlPoints.GetColumns() || w.GetRows() != controlPoints.GetRows()) return;
    weights = w;
    UpdateRationalFlag();
    ResetCaches();
}

void CNurbsSurf::UpdateRationalFlag()
{
    if (!weights.IsEmpty() && weights.MaxDeviation(weights.elements.front()) >= kSameTol) {
        rational = true;
        return;
    }
    weights = CMatrix2D<double>();
    rational = false;
}

void CNurbsSurf::UpdateClosedU()
{
    const std::uint32_t C = controlPoints.GetColumns(), R = controlPoints.GetRows();
    bool closed = controlPoints.AreRowsClosed(kSameTol);
    if (closed && C > 0 && !weights.IsEmpty())
        for (std::uint32_t r = 0; r < R && closed; ++r)
            closed = std::fabs(weights(0, r) - weights(C - 1, r)) <= kSameTol;
    closedU = closed ? 1 : 0;
}

void CNurbsSurf::UpdateClosedV()
{
    const std::uint32_t C = controlPoints.GetColumns(), R = controlPoints.GetRows();
    bool closed = true;
    for (std::uint32_t c = 0; c < C && R > 0 && closed; ++c) {
        closed = Distance(controlPoints(c, 0), controlPoints(c, R - 1)) <= kSameTol;
        if (closed && !weights.IsEmpty()) closed = std::fabs(weights(c, 0) - weights(c, R - 1)) <= kSameTol;
    }
    closedV = closed ? 1 : 0;
}

void CNurbsSurf::ResetKnotsU() { knotsU = UniformKnots(orderU, orderU > 0 ? nu : GetKnotCountU() - 1); }

void CNurbsSurf::ResetKnotsV() { knotsV = UniformKnots(orderV, orderV > 0 ? nv : GetKnotCountV() - 1); }

// --- queries ------------------------------------------------------------------------------

bool CNurbsSurf::IsValid() const
{
    for (double w : weights.elements)
        if (!(w > 0.0 && w <= 1e6)) return false;
    // Written so that NaN coordinates fail as well.
    for (const CVertex& p : controlPoints.elements)
        for (int a = 0; a < 3; ++a)
            if (!(p[a] < 1e20 && p[a] > -1e20)) return false;
    return true;
}

bool CNurbsSurf::IsPlanar() const
{
    if (std::int64_t(nu) * nv > 1 || rational || orderU > 2 || orderV > 2) return false;
    const std::uint32_t C = controlPoints.GetColumns(), R = controlPoints.GetRows();
    if (C == 0 || R == 0) return false;
    // A net of one line is a straight line or a point: it lies in every
    // plane through it.
    if (C < 2 || R < 2) return true;
    const CVertex& o = controlPoints(0, 0);
    const CPlane plane = PlaneThroughThreePoints(o, controlPoints(1, 0), controlPoints(0, 1));
    return std::fabs(Dot(controlPoints(1, 1) - o, plane.normal)) < 1e-6;
}

// --- repair of coincident control points ---------------------------------------------------

namespace {

constexpr double kCoincident = 1e-4;
constexpr double kSeparation = 1.01e-4;
constexpr int kRepairPasses = 10;

// Neighbour distances of the net: du(i, j) between columns i and i + 1 of
// row j, dv(i, j) between rows j and j + 1 of column i.
struct GapTable {
    std::uint32_t columns = 0;  // gaps per row (du) or columns (dv)
    std::vector<double> d;
    double& At(std::uint32_t i, std::uint32_t j) { return d[std::size_t(j) * columns + i]; }
};

// Index-nearest gap of the table with a distance above the threshold; false
// when there is none. Gap columns run outer and rows inner when colsOuter is
// set, the other way round otherwise; only a strictly nearer gap replaces
// the best one.
bool NearestOpenGap(GapTable& t, std::uint32_t rows, std::uint32_t i, std::uint32_t j, bool colsOuter,
                    std::uint32_t& bi, std::uint32_t& bj)
{
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    const std::uint32_t outer = colsOuter ? t.columns : rows, inner = colsOuter ? rows : t.columns;
    for (std::uint32_t a = 0; a < outer; ++a) {
        for (std::uint32_t b = 0; b < inner; ++b) {
            const std::uint32_t ci = colsOuter ? a : b, rj = colsOuter ? b : a;
            if (!(t.At(ci, rj) > kCoincident)) continue;
            const std::int64_t dist = std::abs(std::int64_t(ci) - i) + std::abs(std::int64_t(rj) - j);
            if (dist < best) {
                best = dist;
                bi = ci;
                bj = rj;
            }
        }
    }
    return best != std::numeric_limits<std::int64_t>::max();
}

}  // namespace

bool CNurbsSurf::RepairCoincidentControlPoints()
{
    const std::uint32_t C = controlPoints.GetColumns(), R = controlPoints.GetRows();
    CMatrix2D<CVertex>& P = controlPoints;
    GapTable du{C > 0 ? C - 1 : 0, {}}, dv{C, {}};
    du.d.resize(std::size_t(du.columns) * R);
    dv.d.resize(std::size_t(C) * (R > 0 ? R - 1 : 0));
    bool anyU = false, allU = true, anyV = false, allV = true;
    for (std::uint32_t j = 0; j < R; ++j)
        for (std::uint32_t i = 0; i + 1 < C; ++i) {
            const double d = Distance(P(i + 1, j), P(i, j));
            du.At(i, j) = d;
            if (d < kCoincident)
                anyU = true;
            else
                allU = false;
        }
    for (std::uint32_t j = 0; j + 1 < R; ++j)
        for (std::uint32_t i = 0; i < C; ++i) {
            const double d = Distance(P(i, j + 1), P(i, j));
            dv.At(i, j) = d;
            if (d < kCoincident)
                anyV = true;
            else
                allV = false;
        }
    if (!anyU && !anyV) return true;
    // Every gap of one direction closed: the net is a curve or a point.
    if (allU || allV) return false;

    for (int pass = 0; pass < kRepairPasses; ++pass) {
        bool met = false;
        for (std::uint32_t j = 0; j < R; ++j) {
            for (std::uint32_t i = 0; i + 1 < C; ++i) {
                if (!(du.At(i, j) < kCoincident)) continue;
                met = true;
                std::uint32_t gi = 0, gj = 0;
                if (C < 2 || !NearestOpenGap(du, R, i, j, true, gi, gj)) return false;
                const CVektor e = Normalized(P(gi + 1, gj) - P(gi, gj));
                const double s = (kSeparation - Dot(e, P(i + 1, j) - P(i, j))) / 2.0;
                for (std::uint32_t c = 0; c < C; ++c) P(c, j) += (c <= i ? -s : s) * e;
                du.At(i, j) = Distance(P(i + 1, j), P(i, j));
            }
        }
        for (std::uint32_t i = 0; i < C; ++i) {
            for (std::uint32_t j = 0; j + 1 < R; ++j) {
                if (!(dv.At(i, j) < kCoincident)) continue;
                met = true;
                std::uint32_t gi = 0, gj = 0;
                if (!NearestOpenGap(dv, R - 1, i, j, false, gi, gj)) return false;
                const CVektor e = Normalized(P(gi, gj + 1) - P(gi, gj));
                const double s = (kSeparation - Dot(e, P(i, j + 1) - P(i, j))) / 2.0;
                for (std::uint32_t r = 0; r < R; ++r) P(i, r) += (r <= j ? -s : s) * e;
                dv.At(i, j) = Distance(P(i, j + 1), P(i, j));
            }
        }
        if (!met) return true;
    }
    return false;
}

// --- archive record ----------------------------------------------------------------------

void CNurbsSurf::Serialize(CObjectArchive& ar)
{
    CSurface::Serialize(ar);
    if (ar.IsStoring()) {
        ar << orderU << orderV << periodicU << periodicV;
        for (const CVertex& p : controlPoints.elements) ar << p.x << p.y << p.z;
        if (rational)
            for (double w : weights.elements) ar << w;
        return;
    }
    std::uint16_t ou = 0, ov = 0;
    std::uint8_t pu = 0, pv = 0;
    ar >> ou >> ov >> pu >> pv;
    if (ou > kMaxOrder || ov > kMaxOrder) throw CObjectArchiveException("NURBS surface: order above 16");
    // The net's size follows from the span counts and orders; it must fit
    // into the bytes that are left before anything is allocated.
    const std::int64_t C = std::max<std::int64_t>(std::int64_t(nu) + ou - 1, 0);
    const std::int64_t R = std::max<std::int64_t>(std::int64_t(nv) + ov - 1, 0);
    // Spans need points in both directions; without that check a record with
    // an empty net could claim any number of spans for the queries to walk.
    if ((C == 0 || R == 0) && (nu > 0 || nv > 0))
        throw CObjectArchiveException("NURBS surface: spans without control points");
    const std::int64_t bytesPerPoint = 24 + (rational ? 8 : 0);
    if (C > 0 && R > 0 && (C * R > std::int64_t(ar.Remaining()) / bytesPerPoint))
        throw CObjectArchiveException("NURBS surface: control net larger than the record");
    orderU = ou;
    orderV = ov;
    periodicU = pu;
    periodicV = pv;
    ResizeNet();
    for (CVertex& p : controlPoints.elements) ar >> p.x >> p.y >> p.z;
    if (rational)
        for (double& w : weights.elements) ar >> w;
}
