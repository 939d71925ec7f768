// Bending Bezier surfaces and meshes onto a cylinder.

#include "geometry/surfaces/Bending.h"

#include "geometry/core/CVertexMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/FirstLoopException.h"
#include "geometry/core/SmallNumerics.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CPatch.h"

#include <algorithm>
#include <cmath>

namespace {

// Bends Bezier surfaces and triangle meshes by reading a point's coordinate along one axis as arc
// length on a cylinder. A surface is first cut into pieces of limited angle and raised in degree
// where it runs round the cylinder. Each patch then has its control points wrapped and corrected
// until the patch meets wrapped points of its old shape at the parameter thirds. Trim loops come
// last, because they are projected onto the finished surface from points of an unbent copy. Meshes
// need no fitting: their vertices are wrapped directly and their normals are rebuilt per corner.
constexpr double kThird = 1.0 / 3.0;
constexpr double kTwoThirds = 2.0 / 3.0;
// An absolute length in model units: fitting stops once the largest miss at the sampled points is
// below it.
constexpr double kStopMove = 1e-6;
constexpr int kBorderRounds = 100;
constexpr int kInnerRounds = 200;

// Takes its point by value, so the caller's point stays unwrapped.
CVertex Wrapped(CVertex p, double r, AxisCode a, AxisCode b)
{
    WrapOntoCylinder(p, r, a, b);
    return p;
}

// Whether two neighbouring points of some row (alongRows) or column differ
// by more than tol along the axis.
bool VariesAlong(const CPatch& patch, int axis, bool alongRows, double tol)
{
    const std::uint32_t C = patch.GetColumns(), R = patch.GetRows();
    for (std::uint32_t j = 0; j < R; ++j)
        for (std::uint32_t i = 0; i < C; ++i) {
            // The neighbour is the next point in the same row or in the same column; the last one
            // has no neighbour and is skipped below.
            const std::uint32_t ni = alongRows ? i + 1 : i;
            const std::uint32_t nj = alongRows ? j : j + 1;
            if (ni >= C || nj >= R)
                continue;
            if (std::fabs(patch.Point(ni, nj)[axis] - patch.Point(i, j)[axis]) > tol)
                return true;
        }
    return false;
}

// Moves the inner control points 1 and 2 of one border row (alongRows) or
// column until the border meets its targets at the thirds. The corners are
// never moved, so a border of degree 2 only corrects its middle point.
void FitBorder(CPatch& patch, bool alongRows, std::uint32_t line, const CVertex targets[2])
{
    const int degree = alongRows ? patch.DegreeU() : patch.DegreeV();
    const double at[2] = {kThird, kTwoThirds};
    // Each round adds the miss at 1/3 to control point 1 and the miss at 2/3 to point 2. On a
    // cubic, each point has weight 4/9 at its own third and 2/9 at the other, so the slowest part
    // of the error shrinks to 7/9 per round: a miss of 1 falls below 1e-6 after about 55 rounds.
    for (int round = 0; round < kBorderRounds; ++round) {
        CVektor diff[2];
        double largest = 0.0;
        for (int k = 0; k < 2; ++k) {
            const CVertex value = alongRows ? patch.RowPointAt(line, at[k]) : patch.ColumnPointAt(line, at[k]);
            diff[k] = targets[k] - value;
            largest = std::max(largest, diff[k].Length());
        }
        if (largest < kStopMove)
            break;
        // Both misses are measured before either point moves, so the result does not favour one
        // end of the border.
        for (int k = 0; k < 2; ++k) {
            // For degree 2, k = 1 would address control point 2, which is the end corner.
            if (k + 1 >= degree)
                continue;
            CVertex& p = alongRows ? patch.Point(std::uint32_t(k + 1), line) : patch.Point(line, std::uint32_t(k + 1));
            p += diff[k];
        }
    }
}

} // namespace

// Wrapping the control points does not give the wrapped surface, only a starting net whose corners
// are exact; BendPatch corrects the rest.
void WrapControlPoints(CMatrix2D<CVertex>& grid, double r, AxisCode a, AxisCode b)
{
    for (CVertex& p : grid.elements)
        WrapOntoCylinder(p, r, a, b);
}

// Fits in a fixed order: corners by wrapping, then the four borders, then the inner points. Border
// points influence the interior, but inner points have no weight on a border, so later steps leave
// earlier ones intact.
void BendPatch(CPatch& patch, double r, AxisCode a, AxisCode b)
{
    const int axis = AxisOfCode(b);
    if (axis < 0 || patch.GetColumns() == 0)
        return;
    // The targets are taken from this copy, since the patch itself is overwritten by the wrapping.
    const CPatch unbent = patch;
    // Only variation along b turns into an angle. A direction that runs along b needs two inner
    // control points to follow the arc, hence degree 3; a flat one keeps its degree.
    if (patch.GetColumns() <= 3 && VariesAlong(patch, axis, true, 0.01))
        patch.ElevateDegreeU(3);
    if (patch.GetRows() <= 3 && VariesAlong(patch, axis, false, 0.01))
        patch.ElevateDegreeV(3);
    WrapControlPoints(patch.net, r, a, b);

    // Read after the elevation, which may have changed both degrees.
    const int du = patch.DegreeU(), dv = patch.DegreeV();
    // A border of degree 1 has only its two corners, which wrapping has already placed.
    if (du > 1)
        for (const std::uint32_t row : {0u, std::uint32_t(dv)}) {
            const double v = row == 0 ? 0.0 : 1.0;
            const CVertex T[2] = {Wrapped(unbent.PointAt(kThird, v), r, a, b),
                                  Wrapped(unbent.PointAt(kTwoThirds, v), r, a, b)};
            FitBorder(patch, true, row, T);
        }
    if (dv > 1)
        for (const std::uint32_t column : {0u, std::uint32_t(du)}) {
            const double u = column == 0 ? 0.0 : 1.0;
            const CVertex T[2] = {Wrapped(unbent.PointAt(u, kThird), r, a, b),
                                  Wrapped(unbent.PointAt(u, kTwoThirds), r, a, b)};
            FitBorder(patch, false, column, T);
        }
    if (du > 1 && dv > 1) {
        const double at[2] = {kThird, kTwoThirds};
        CVertex T[2][2];
        for (int l = 0; l < 2; ++l)
            for (int k = 0; k < 2; ++k)
                T[l][k] = Wrapped(unbent.PointAt(at[k], at[l]), r, a, b);
        // Same correction as on the borders, in both directions at once. It converges more slowly:
        // for a bicubic patch the slowest part of the error shrinks only to 77/81 per round, hence
        // the higher limit on rounds.
        for (int round = 0; round < kInnerRounds; ++round) {
            CVektor diff[2][2];
            double largest = 0.0;
            for (int l = 0; l < 2; ++l)
                for (int k = 0; k < 2; ++k) {
                    diff[l][k] = T[l][k] - patch.PointAt(at[k], at[l]);
                    largest = std::max(largest, diff[l][k].Length());
                }
            if (largest < kStopMove)
                break;
            // Only inner points move: a degree-2 direction has one.
            for (int l = 0; l < 2 && l + 1 < dv; ++l)
                for (int k = 0; k < 2 && k + 1 < du; ++k)
                    patch.Point(std::uint32_t(k + 1), std::uint32_t(l + 1)) += diff[l][k];
        }
    }
}

// Gives each corner a normal of its own, because one normal shared by vertices at different angles
// has to turn differently at each. The radius must not be zero, as it is divided by.
void BendMeshCorners(std::vector<CVertex>& vertices, std::vector<CVektor>& normals, std::span<const int> vertexIndex,
                     std::span<int> normalIndex, double r, AxisCode a, AxisCode b)
{
    const int ia = AxisOfCode(a), ib = AxisOfCode(b);
    if (ia < 0 || ib < 0 || ia == ib)
        return;
    // The axis numbers 0, 1 and 2 add up to 3, so a = 0 and b = 2 leave 1.
    const int ic = 3 - ia - ib;
    const std::size_t corners = std::min(vertexIndex.size(), normalIndex.size());
    std::vector<CVektor> turned(corners);
    for (std::size_t k = 0; k < corners; ++k) {
        const int vi = vertexIndex[k], ni = normalIndex[k];
        // The old index was saved in ni first. A corner with an index out of range is still
        // renumbered and keeps the default normal.
        normalIndex[k] = int(k);
        if (vi < 0 || std::size_t(vi) >= vertices.size() || ni < 0 || std::size_t(ni) >= normals.size())
            continue;
        const CVertex& p = vertices[std::size_t(vi)];
        const CVektor& n = normals[std::size_t(ni)];
        const double angle = p[ib] / r, rho = p[ic];
        const double c = std::cos(angle), s = std::sin(angle);
        CVektor m = n;
        m[ib] = c * (rho / r) * n[ib] + s * n[ic];
        m[ic] = c * n[ic] - s * (rho / r) * n[ib];
        turned[k] = m;
    }
    // Both replacements wait until the loop is done: it reads the old normals and the unwrapped
    // vertex positions.
    normals = std::move(turned);
    for (CVertex& p : vertices)
        WrapOntoCylinder(p, r, a, b);
}

// ---- Bezier surfaces -------------------------------------------------------

void CBezSurf::Bend(double radius, AxisCode a, AxisCode b)
{
    // Without a cylinder (no radius, or one axis named twice) there is
    // nothing to wrap onto; wrapping would only fill the net with NaN.
    const int ia = AxisOfCode(a), ib = AxisOfCode(b);
    if (!(std::isfinite(radius) && radius != 0.0) || ia < 0 || ib < 0 || ia == ib || patchNet.IsEmpty())
        return;
    ResetCaches();
    // Must be taken before the patches bend, as BendTrimLoops looks up the old position of each
    // trim point on it.
    const CBezSurf unbent(*this);
    SubdivideForBending(radius, kMaxBendAngle, b);
    ElevateDegreesForBending(b);
    BendPatches(radius, a, b);
    BendTrimLoops(unbent, radius, a, b);
}

// Halves pieces until none spans more than maxAngle, measured as distance along b over the radius.
// For a piece evenly 30 long at radius 10 and a limit of 1, the angles go 3, 1.5, 0.75, giving
// four pieces.
void CBezSurf::SubdivideForBending(double radius, double maxAngle, AxisCode b)
{
    const int axis = AxisOfCode(b);
    if (axis < 0 || !(radius != 0.0))
        return;
    // The angle a piece spans does not depend on the side of the axis the
    // cylinder is wrapped to.
    const double r = std::fabs(radius);
    bool split = true;
    while (split) {
        split = false;
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i) {
                const double g = SpanBoundaryU(i), h = SpanBoundaryU(i + 1), mu = 0.5 * (g + h);
                const double p = SpanBoundaryV(j), q = SpanBoundaryV(j + 1), mv = 0.5 * (p + q);
                // The span is passed along so that a point on a shared boundary is evaluated on
                // this piece, not on its neighbour.
                const int su = std::min(i, nu - 1), sv = std::min(j, nv - 1);
                const auto B = [&](double u, double v) { return PointAt(u, v, su, sv)[axis]; };
                const double gp = B(g, p), mp = B(mu, p), hp = B(h, p);
                const double gm = B(g, mv), hm = B(h, mv);
                const double gq = B(g, q), mq = B(mu, q), hq = B(h, q);
                // Compared at both borders and the middle, since the opposite borders of a piece
                // may cover different lengths along b.
                const double alongU = std::max({std::fabs(hp - gp), std::fabs(hm - gm), std::fabs(hq - gq)});
                const double alongV = std::max({std::fabs(gq - gp), std::fabs(mq - mp), std::fabs(hq - hp)});
                if (alongU / r > maxAngle) {
                    SplitAtU(mu);
                    split = true;
                }
                // Still valid after a split in u, which leaves the v boundaries alone.
                if (alongV / r > maxAngle) {
                    SplitAtV(mv);
                    split = true;
                }
                // Caps the work for a tiny radius; pieces may then remain wider than maxAngle.
                if (nu * nv > kMaxBendPieces)
                    return;
            }
    }
}

void CBezSurf::ElevateDegreesForBending(AxisCode b)
{
    for (CPatch& patch : patchNet.elements) {
        const std::uint32_t C = patch.GetColumns(), R = patch.GetRows();
        if (C == 0)
            continue;
        if (C < 4)
            for (std::uint32_t j = 0; j < R; ++j)
                if (!IsFlatAlongAxis(&patch.Point(0, j), int(C), b, 0.1)) {
                    // The loop has to end here, because C no longer matches the elevated net.
                    patch.ElevateDegreeU(3);
                    break;
                }
        // Elevation in u may have added columns; the row count R is unchanged.
        const std::uint32_t C2 = patch.GetColumns();
        if (R < 4)
            for (std::uint32_t i = 0; i < C2; ++i) {
                // The points of a column are gathered into one array for the flatness test; four
                // places suffice because R is below 4 here.
                CVertex column[4];
                for (std::uint32_t j = 0; j < R; ++j)
                    column[j] = patch.Point(i, j);
                if (!IsFlatAlongAxis(column, int(R), b, 0.1)) {
                    patch.ElevateDegreeV(3);
                    break;
                }
            }
    }
}

void CBezSurf::BendPatches(double radius, AxisCode a, AxisCode b)
{
    const int columns = int(patchNet.GetColumns());
    const long long count = (long long)patchNet.elements.size();
    if (columns <= 0)
        return;
    FirstLoopException failure;
#pragma omp parallel for schedule(dynamic, 1)
    // Patches bend independently, so they can run in parallel. An exception must not leave an
    // OpenMP iteration, so it is held and rethrown after the loop. With 3 columns, k = 7 is column
    // 1, row 2.
    for (long long k = 0; k < count; ++k)
        failure.Guard([&] { BendPatch(Patch(int(k % columns), int(k / columns)), radius, a, b); });
    failure.Rethrow();
}

void CBezSurf::BendTrimLoops(const CBezSurf& unbent, double radius, AxisCode a, AxisCode b)
{
    if (!trimLoops)
        return;
    for (int i = 0; i < trimLoops->GetSize(); ++i)
        for (CVertex& uv : (*trimLoops)[i].Points()) {
            const CVertex target = Wrapped(unbent.PointAt(uv.x, uv.y), radius, a, b);
            // The old parameters serve as the starting guess, and the point found on the bent
            // surface replaces them.
            uv = ProjectPointDamped(target, CVertex(uv.x, uv.y, 0.0));
        }
}
