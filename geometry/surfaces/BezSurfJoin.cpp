// Joining Bezier surfaces: appending another surface at a side, connecting
// two surfaces whose borders are first cut to meet, and smoothing the
// u joints of the first patch row.

#include "geometry/surfaces/CBezSurf.h"

#include <memory>

namespace {

// The projection of p onto the line through q with the unit direction d.
CVertex ProjectOntoLine(const CVertex& p, const CVertex& q, const CVektor& d)
{
    return q + Dot(p - q, d) * d;
}

// Joining a surface to itself would read patches while they change: it is
// joined to a copy instead (other then points at the copy).
std::unique_ptr<CBezSurf> CopyIfSelf(const CBezSurf* self, const CBezSurf*& other)
{
    // The caller has to keep the returned copy for as long as it uses other. For a different
    // surface nothing is copied and other stays as it is.
    if (other != self) return nullptr;
    auto copy = std::make_unique<CBezSurf>(*self);
    other = copy.get();
    return copy;
}

}  // namespace

// All checks come before the first change, so a false return leaves this surface as it was. Only
// the points at the span boundaries of the shared side are compared, boundary k with boundary k,
// so the knot values of the two surfaces may differ.
bool CBezSurf::AppendSurface(const CBezSurf* other, int side, double tolerance)
{
    if (!other) return false;
    const std::unique_ptr<CBezSurf> selfCopy = CopyIfSelf(this, other);
    const bool alongU = side == kPatchSideUMax || side == kPatchSideUMin;
    if (alongU) {
        if (other->nv != nv) return false;
        const double u = side == kPatchSideUMax ? SpanBoundaryU(nu) : SpanBoundaryU(0);
        const double uOther = side == kPatchSideUMax ? other->SpanBoundaryU(0) : other->SpanBoundaryU(other->nu);
        for (int k = 0; k <= nv; ++k)
            if (Distance(PointAt(u, SpanBoundaryV(k)), other->PointAt(uOther, other->SpanBoundaryV(k))) > tolerance)
                return false;
    } else {
        if (other->nu != nu) return false;
        const double v = side == kPatchSideVMax ? SpanBoundaryV(nv) : SpanBoundaryV(0);
        const double vOther = side == kPatchSideVMax ? other->SpanBoundaryV(0) : other->SpanBoundaryV(other->nv);
        for (int k = 0; k <= nu; ++k)
            if (Distance(PointAt(SpanBoundaryU(k), v), other->PointAt(other->SpanBoundaryU(k), vOther)) > tolerance)
                return false;
    }
    ResetCaches();
    int columnOffset = 0, rowOffset = 0;
    if (alongU) {
        // The offset must be taken before nu grows. With nu = 3 and two new columns, the U max
        // side fills columns 3 and 4; the U min side fills 0 and 1 and the old columns move to 2
        // to 4.
        columnOffset = side == kPatchSideUMax ? nu : 0;
        patchNet.Insert(std::uint32_t(columnOffset), 0, std::uint32_t(other->nu), 0, CPatch());
        nu += other->nu;
        ResetKnotsU();
    } else {
        rowOffset = side == kPatchSideVMax ? nv : 0;
        patchNet.Insert(std::uint32_t(rowOffset), 1, std::uint32_t(other->nv), 0, CPatch());
        nv += other->nv;
        ResetKnotsV();
    }
    for (int r = 0; r < other->nv; ++r)
        for (int c = 0; c < other->nu; ++c) Patch(c + columnOffset, r + rowOffset) = other->Patch(c, r);
    // Trim loops are in parameters of the surface before joining and do not carry over.
    trimLoops.reset();
    ResetCaches();
    return true;
}

// Reshapes this surface's border patches towards the facing patches of other, which is const, and
// then appends other. A self join is copied before the first patch changes, so the facing patches
// keep their old shape throughout.
bool CBezSurf::ConnectTo(const CBezSurf* other, int side)
{
    if (!other) return false;
    const std::unique_ptr<CBezSurf> selfCopy = CopyIfSelf(this, other);
    const bool alongU = side == kPatchSideUMax || side == kPatchSideUMin;
    if (alongU ? other->nv != nv : other->nu != nu) return false;
    // An empty net has no border patch; nu - 1 would be -1.
    if (nu < 1 || nv < 1 || other->nu < 1 || other->nv < 1) return false;
    if (side == kPatchSideUMax) {
        for (int j = 0; j < nv; ++j) Patch(nu - 1, j).ConnectU(other->Patch(0, j), kPatchSideUMax);
    } else if (side == kPatchSideUMin) {
        for (int j = 0; j < nv; ++j) Patch(0, j).ConnectU(other->Patch(other->nu - 1, j), kPatchSideUMin);
    } else if (side == kPatchSideVMax) {
        for (int i = 0; i < nu; ++i) Patch(i, nv - 1).ConnectV(other->Patch(i, 0), kPatchSideVMax);
    } else {
        for (int i = 0; i < nu; ++i) Patch(i, 0).ConnectV(other->Patch(i, other->nv - 1), kPatchSideVMin);
    }
    // The corners are compared after the borders have been connected, with a tolerance of 0.5.
    // other is no longer this surface here, so no second copy is made.
    if (!AppendSurface(other, side, 0.5)) return false;
    trimLoops.reset();
    ResetCaches();
    return true;
}

void CBezSurf::SmoothRowJointsG1()
{
    if (nu < 1 || nv < 1) return;
    // The loop below works on control rows 0 to 3, which exist only from degree 3 in v upwards.
    for (int i = 0; i < nu; ++i) {
        CPatch& patch = Patch(i, 0);
        if (patch.DegreeV() < 3) patch.ElevateDegreeV(3);
    }
    for (int k = 0; k <= 3; ++k) {
        CMatrix2D<CVertex> row = GetBorderRow(k);
        std::vector<CVertex>& R = row.elements;
        std::size_t x = 0;
        for (int i = 1; i < nu; ++i) {
            const int a = GetPatchDegreeU(i - 1, 0), b = GetPatchDegreeU(i, 0);
            // x is the joint's index in the row, the sum of the degrees to its left: degrees 3, 3,
            // 2 put the joints at 3 and 6. It is advanced before any skip, so later joints stay
            // right.
            x += std::size_t(a > 0 ? a : 0);
            // A joint without a neighbour point on either side has nothing to align.
            if (x < 1 || x + 1 >= R.size()) continue;
            // Two straight patches keep their corner. If just one is straight, its direction is
            // kept and the curved side's neighbour point moves onto its line.
            if (a < 2 && b < 2) continue;
            if (a < 2) {
                const CVektor d = Normalized(R[x] - R[x - 1]);
                R[x + 1] = ProjectOntoLine(R[x + 1], R[x], d);
            } else if (b >= 2) {
                const CVektor d = Normalized(R[x + 1] - R[x - 1]);
                const double s = Dot(R[x] - R[x - 1], d);
                // J lies halfway between the joint and its foot on the line through its
                // neighbours, and both neighbours then move onto the parallel through J. For (0,
                // 0), (1, 1), (2, 0) the foot is (1, 0) and J is (1, 0.5), giving (0, 0.5), (1,
                // 0.5), (2, 0.5).
                const CVertex J = 0.5 * (R[x - 1] + s * d + R[x]);
                R[x - 1] = ProjectOntoLine(R[x - 1], J, d);
                R[x + 1] = ProjectOntoLine(R[x + 1], J, d);
                R[x] = J;
            } else {
                const CVektor d = Normalized(R[x + 1] - R[x]);
                R[x - 1] = ProjectOntoLine(R[x - 1], R[x], d);
            }
        }
        SetBorderRow(k, row);
    }
}
