// Iso quantities of surfaces and the iso texture of their meshes.

#include "geometry/surfaces/IsoQuantities.h"

#include "geometry/core/CGeo.h"
#include "geometry/core/FirstLoopException.h"
#include "geometry/curves/CCircle.h"
#include "geometry/core/SmallNumerics.h"
#include "geometry/surfaces/CSurface.h"

#include <cmath>
#include <limits>
#include <memory>

SIsoValueHooks& IsoValueHooks()
{
    // One table for the whole program, created on first use. FillPatch reads it from several
    // threads, so the hooks must not be changed while tiles are being filled.
    static SIsoValueHooks hooks;
    return hooks;
}

bool IsIsoIdentAllowed(int ident)
{
    // For example 21 (bits 0, 2 and 4) passes. Adding bit 8 gives 277, which fails because bit 8
    // needs bit 1, while 278 (bits 1, 2, 4 and 8) passes.
    const auto bit = [ident](int b) { return ((ident >> b) & 1) != 0; };  // bits 0..12 only
    if (bit(0) == bit(1))
        return false;
    if (!bit(2) && !bit(3))
        return false;
    if (!bit(4) && !bit(5))
        return false;
    for (int b : {6, 7, 9, 10, 11, 12})
        if (bit(b))
            return false;
    return !bit(8) || bit(1);
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kKinkStep = 1e-6;

// What the frame of a surface needs besides (u, v): roll bodies turn their
// frame about Z towards the point from the centre of their profile circle,
// found once per surface rather than once per sample.
struct IsoFrameSource {
    bool turned = false;
    double centreY = 0.0;
};

IsoFrameSource FrameSourceOf(const CSurface& s)
{
    IsoFrameSource src;
    const int role = s.GetIdent() & 0x1FFF;
    if (role != 6 && role != 10)
        return src;
    // From three spans on, the first two are left out of the profile. The circle goes through the
    // start, middle and end of the rest along u = 0.
    const double va = s.SpanBoundaryV(s.nv < 3 ? 0 : 2);
    const double vb = s.SpanBoundaryV(s.nv);
    CVertex p[3] = {s.PointAt(0.0, va), s.PointAt(0.0, 0.5 * (va + vb)), s.PointAt(0.0, vb)};
    for (CVertex& q : p)
        q.z = 0.0;
    // A straight profile has no centre; the world frame then stays.
    const std::unique_ptr<CCircle> circle(CCircle::FromThreePoints(p[0], p[1], p[2]));
    if (!circle)
        return src;
    src.turned = true;
    src.centreY = circle->GetCenter().y;
    return src;
}

void FrameAt(const CSurface& s, const IsoFrameSource& src, double u, double v, CVektor e[3])
{
    if (!src.turned) {
        e[0] = kAxisX;
        e[1] = kAxisY;
        e[2] = kAxisZ;
        return;
    }
    const CVertex P = s.PointAt(u, v);
    // Only the centre's y is used; its x is taken as 0. Straight above the centre the frame equals
    // the world axes, and on the side towards +x the first axis becomes (0, -1, 0).
    e[1] = Normalized(CVektor(P.x, P.y - src.centreY, 0.0));
    e[0] = Cross(e[1], kAxisZ);
    e[2] = kAxisZ;
}

double KinkU(const CSurface& s, double u, double v)
{
    // Away from knot lines both sides fall in the same span and the kink is 0. At a knot line both
    // normals are taken at the same (u, v), each from the piece of its own span, so the curvature
    // in between adds nothing to the angle.
    const int left = s.knotsU.FindSpan(u - kKinkStep);
    const int right = s.knotsU.FindSpan(u + kKinkStep);
    if (left == right)
        return 0.0;
    const int sv = s.knotsV.FindSpan(v);
    return CVertex::AngleTo(s.NormalAt(u, v, left, sv), s.NormalAt(u, v, right, sv));
}

double KinkV(const CSurface& s, double u, double v)
{
    const int below = s.knotsV.FindSpan(v - kKinkStep);
    const int above = s.knotsV.FindSpan(v + kKinkStep);
    if (below == above)
        return 0.0;
    const int su = s.knotsU.FindSpan(u);
    return CVertex::AngleTo(s.NormalAt(u, v, su, below), s.NormalAt(u, v, su, above));
}

// Normal curvature of the surface curve whose tangent follows the frame's
// first axis (alongFirstAxis) or runs across it, signed positive where the
// curve bends towards S_u x S_v.
double DirectionalCurvature(const CSurface& s, double u, double v, const CVektor& e1, bool alongFirstAxis)
{
    CVektor d[5];
    s.SecondDerivs(u, v, d);
    const CVektor& su = d[0];
    const CVektor& suu = d[1];
    const CVektor& sv = d[2];
    const CVektor& svv = d[3];
    const CVektor N = Cross(su, sv);

    // N x e1 lies in the tangent plane across e1, and crossing it with N turns it along the
    // tangential part of e1. Where e1 is nearly parallel to N that part vanishes, so Z takes over.
    CVektor D = Cross(N, e1);
    if (D.SquaredLength() < 1e-6)
        D = kAxisZ;
    if (alongFirstAxis)
        D = Cross(D, N);

    const CVertex c = DecomposeInBasis(su, sv, N, D);
    double du = c.x, dv = c.y;
    const double len = std::sqrt(du * du + dv * dv);
    if (len >= 1e-20) {
        du /= len;
        dv /= len;
    }
    // The mixed derivative is left out on purpose: the display has always
    // shown this measure.
    const CVektor second = du * du * suu + dv * dv * svv;
    const double sign = Dot(second, N) > 0.0 ? 1.0 : -1.0;
    const CVektor first = du * su + dv * sv;
    const double l2 = first.SquaredLength();
    if (l2 == 0.0)
        return sign * std::numeric_limits<double>::infinity();
    // The curvature |c'' x c'| / |c'|^3 doesn't depend on the speed of the parameter: around a
    // cylinder of radius 5, parametrised by angle, it is 5 * 5 / 125 = 0.2.
    return sign * Cross(second, first).Length() / (l2 * std::sqrt(l2));
}

std::pair<double, double> PrincipalCurvatures(const CSurface& s, double u, double v)
{
    CVektor d[5];
    s.SecondDerivs(u, v, d);
    const CVektor& su = d[0];
    const CVektor& suu = d[1];
    const CVektor& sv = d[2];
    const CVektor& svv = d[3];
    const CVektor& suv = d[4];
    const double E = Dot(su, su), F = Dot(su, sv), G = Dot(sv, sv);
    // Keeps the divisions below finite where S_u and S_v are parallel or zero; a sum of curvatures
    // of 1e12 or more is then returned as zeros.
    double W = E * G - F * F;
    if (std::fabs(W) < 1e-12)
        W = 1e-12;
    const CVektor n = Normalized(Cross(su, sv));
    const double L = Dot(suu, n), M = Dot(suv, n), Nn = Dot(svv, n);
    const double H = (L * G - 2.0 * M * F + Nn * E) / (2.0 * W);
    const double K = (L * Nn - M * M) / W;
    if (std::fabs(2.0 * H) >= 1e12)
        return {0.0, 0.0};
    // At a regular point this is negative only through rounding, where both curvatures are equal,
    // and H stands for both. A cylinder of radius 5 with H = 0.1 and K = 0 gives 0 and 0.2, the
    // smaller first.
    const double disc = H * H - K;
    if (disc > 0.0) {
        const double r = std::sqrt(disc);
        return {H - r, H + r};
    }
    return {H, H};
}

std::pair<double, double> EvalIso(const CSurface& s, const IsoFrameSource& src, int mode, double u, double v)
{
    switch (mode) {
    case kIsoKinksU:
        return {KinkU(s, u, v), 0.0};
    case kIsoKinksV:
        return {KinkV(s, u, v), 0.0};
    case kIsoKinksUV:
        return {std::max(KinkU(s, u, v), KinkV(s, u, v)), 0.0};
    case 4: case 5: case 6: case 7: case 8: case 9: case kIsoFlashRadius: {
        CVektor e[3];
        FrameAt(s, src, u, v, e);
        // Modes 7 to 9 share one raw value, measured along the first axis; 4 to 6 and the flash
        // radius measure across it, the latter without the sign.
        const double k = DirectionalCurvature(s, u, v, e[0], mode >= 7 && mode <= 9);
        return {mode == kIsoFlashRadius ? std::fabs(k) : k, 0.0};
    }
    case 10: case 11: case 12:
        return PrincipalCurvatures(s, u, v);
    case kIsoDraftAngle: case kIsoProductDraftAngle: case kIsoImprDraftAngle: {
        CVektor e[3];
        FrameAt(s, src, u, v, e);
        // Zero where the normal is at right angles to the frame's second axis, pi/2 where it
        // points along it and -pi/2 where it points against it.
        return {0.5 * kPi - CVertex::AngleTo(e[1], s.UnitNormal(u, v)), 0.0};
    }
    default:
        return {0.0, 0.0};
    }
}

// 32 parameters of span i: both ends included where a kink is looked for
// (so the knot line itself is sampled), the span's own samples otherwise.
void SpanSamples(const CKnots& knots, int span, bool withEnds, double out[kIsoTileSize])
{
    if (!withEnds) {
        knots.SampleSpan(span, out);
        return;
    }
    // KinkU and KinkV see a knot line only within 1e-6 of it, so the samples have to hit the ends.
    // The last one is set to b directly to keep rounding out.
    const double a = knots.GetBoundary(span);
    const double b = knots.GetBoundary(span + 1);
    for (int k = 0; k < kIsoTileSize; ++k)
        out[k] = k == kIsoTileSize - 1 ? b : a + (b - a) * k / double(kIsoTileSize - 1);
}

void FillPatch(const CSurface& s, const IsoFrameSource& src, int column, int row, int mode, float* tile)
{
    double us[kIsoTileSize], vs[kIsoTileSize];
    SpanSamples(s.knotsU, column, mode == kIsoKinksU || mode == kIsoKinksUV, us);
    SpanSamples(s.knotsV, row, mode == kIsoKinksV || mode == kIsoKinksUV, vs);
    const auto display = IsoValueHooks().toDisplayValue;
    for (int b = 0; b < kIsoTileSize; ++b)
        for (int a = 0; a < kIsoTileSize; ++a) {
            const std::pair<double, double> raw =
                mode <= kIsoDraftAngle ? EvalIso(s, src, mode, us[a], vs[b]) : std::pair<double, double>{0.0, 0.0};
            // Tile rows run along v and columns along u. Without a display hook only the first
            // value of the pair is stored.
            tile[b * kIsoTileSize + a] =
                display ? display(raw.first, raw.second) : static_cast<float>(raw.first);
        }
}

} // namespace

std::pair<double, double> CSurface::EvalIsoQuantity(int mode, double u, double v) const
{
    return EvalIso(*this, FrameSourceOf(*this), mode, u, v);
}

void CSurface::IsoFrameAt(double u, double v, CVektor e[3]) const
{
    FrameAt(*this, FrameSourceOf(*this), u, v, e);
}

void CSurface::FillIsoPatch(int column, int row, int mode, float* tile) const
{
    FillPatch(*this, FrameSourceOf(*this), column, row, mode, tile);
}

void CSurface::FillIsoTiles(int mode, const std::vector<int>& layers, IsoTileSink sink, void* context) const
{
    const long long cells = std::min<long long>(static_cast<long long>(nu) * nv, (long long)layers.size());
    // nu is tested on its own because two negative counts have a positive product.
    if (cells <= 0 || nu <= 0)
        return;
    const IsoFrameSource src = FrameSourceOf(*this);
    FirstLoopException failure;
#pragma omp parallel for schedule(static)
    // Cells count along u first: with nu = 3, k = 7 is column 1 of row 2. The sink can be called
    // from several threads at once in no fixed order, and its tile lives only for the call.
    for (long long k = 0; k < cells; ++k) {
        const int layer = layers[std::size_t(k)];
        if (layer < 0)
            continue;
        // An exception must not leave an OpenMP region, so the guard holds it back until Rethrow
        // after the loop.
        failure.Guard([&] {
            float tile[kIsoTileSize * kIsoTileSize];
            FillPatch(*this, src, int(k % nu), int(k / nu), mode, tile);
            if (sink)
                sink(context, layer, tile);
        });
    }
    failure.Rethrow();
}

bool CSurface::CanShowIsoValues(int mode) const
{
    if (mode == 0)
        return false;
    const SIsoValueHooks& hooks = IsoValueHooks();
    const CTrirep* mesh = GetTrirep();
    if (!mesh || !hooks.trirepHasVertices || !hooks.trirepIsoMode)
        return false;
    if (!hooks.trirepHasVertices(*mesh) || hooks.trirepIsoMode(*mesh) == mode)
        return false;
    return IsIsoIdentAllowed(GetIdent() & 0x1FFF);
}

void CSurface::ComputeIsoValues(int mode)
{
    const SIsoValueHooks& hooks = IsoValueHooks();
    CTrirep* mesh = GetTrirep();
    if (mode == 0 || !mesh || !hooks.trirepHasVertices || !hooks.trirepIsoMode || !hooks.assignTextureTiles)
        return;
    if (!hooks.trirepHasVertices(*mesh) || hooks.trirepIsoMode(*mesh) == mode)
        return;
    if (nu <= 0 || nv <= 0)
        return;
    // Cells that the hook leaves at -1 have no layer and are skipped by FillIsoTiles.
    std::vector<int> layers(std::size_t(nu) * std::size_t(nv), -1);
    if (!hooks.assignTextureTiles(*mesh, layers, nu, nv))
        return;
    // The lambda captures nothing, so mesh and hook reach it through the context pointer.
    // FillIsoTiles returns only after its last sink call, so a local object is enough.
    struct Target {
        CTrirep* mesh;
        void (*store)(CTrirep&, int, const float*);
    } target{mesh, hooks.storeTile};
    FillIsoTiles(
        mode, layers,
        [](void* ctx, int layer, const float* tile) {
            auto* t = static_cast<Target*>(ctx);
            if (t->store)
                t->store(*t->mesh, layer, tile);
        },
        &target);
    // Set last: if the filling throws, the mesh keeps its old mode and a later call is not turned
    // away as already done.
    if (hooks.setTrirepIsoMode)
        hooks.setTrirepIsoMode(*mesh, mode);
}
