// Bezier surface evaluation and queries: span lookup, patch evaluation with
// the derivatives scaled to the global parameters, degrees, validity,
// closedness, the control net, direction changes and degree equalisation.

#include "geometry/surfaces/CBezSurf.h"

#include "geometry/surfaces/SurfaceDerivs.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// An absolute distance in model units, not scaled to the size of the surface. Both closedness
// tests reject only a gap above it, so points exactly 1e-6 apart still count as meeting.
constexpr double kClosedTol = 1e-6;

// The patch and local parameters of a global (u, v), with the span widths
// the derivatives are divided by (1 where the knots are uniform: no division).
struct SLocalParam {
    // Null means that the surface has no patch to evaluate, and the evaluators test it before they
    // use the other fields. It points into the surface's own net, so a SLocalParam must not
    // outlive a change of that net.
    const CPatch* patch = nullptr;
    double s = 0.0;
    double t = 0.0;
    double wu = 1.0;
    double wv = 1.0;
};

double SpanWidth(const CKnots& knots, int span)
{
    if (knots.uniform)
        return 1.0;
    // With span boundaries at 2 and 5 the width is 3.
    return knots.GetBoundary(span + 1) - knots.GetBoundary(span);
}

}  // namespace

// Spans outside the net are clamped to it, so a caller's stray span or knots
// with more spans than patches never reach past the net.
static SLocalParam Locate(const CBezSurf& S, double u, double v, int i, int j)
{
    SLocalParam p;
    const int C = int(S.patchNet.GetColumns()), R = int(S.patchNet.GetRows());
    // This test has to come before the clamps: with no columns the upper limit would be -1, and
    // std::clamp is undefined when the upper limit lies below the lower one.
    if (C == 0 || R == 0)
        return p;
    // With three columns, span 5 becomes 2 and span -1 becomes 0. The patch, the local parameter
    // and the width below must all use the clamped index, or the derivatives would be scaled by
    // another span than the one evaluated.
    i = std::clamp(i, 0, C - 1);
    j = std::clamp(j, 0, R - 1);
    p.patch = &S.Patch(i, j);
    p.s = S.knotsU.ToLocal(u, i);
    p.t = S.knotsV.ToLocal(v, j);
    p.wu = SpanWidth(S.knotsU, i);
    p.wv = SpanWidth(S.knotsV, j);
    return p;
}

static SLocalParam Locate(const CBezSurf& S, double u, double v)
{
    // The spans found in the knots pass through the same clamping as spans given by a caller,
    // since the knots may hold more spans than the net has patches.
    return Locate(S, u, v, S.knotsU.FindSpan(u), S.knotsV.FindSpan(v));
}

// ---- evaluation ------------------------------------------------------------------

CVertex CBezSurf::PointAt(double u, double v, int spanU, int spanV) const
{
    // Giving the spans lets a caller choose the patch on either side of a shared boundary, where
    // the parameters alone do not tell which one is meant.
    const SLocalParam p = Locate(*this, u, v, spanU, spanV);
    return p.patch ? p.patch->PointAt(p.s, p.t) : kOrigin;
}

CVertex CBezSurf::PointAt(double u, double v) const
{
    const SLocalParam p = Locate(*this, u, v);
    return p.patch ? p.patch->PointAt(p.s, p.t) : kOrigin;
}

CVektor CBezSurf::DerivU(double u, double v, int spanU, int spanV) const
{
    const SLocalParam p = Locate(*this, u, v, spanU, spanV);
    // Chain rule: the local parameter runs through its span wu times slower than u does, so the
    // local derivative is divided by wu. In a span of width 4, a local derivative of length 8
    // becomes 2.
    return p.patch ? CVektor((1.0 / p.wu) * p.patch->DerivU(p.s, p.t)) : kZeroVector;
}

CVektor CBezSurf::DerivU(double u, double v) const
{
    const SLocalParam p = Locate(*this, u, v);
    return p.patch ? CVektor((1.0 / p.wu) * p.patch->DerivU(p.s, p.t)) : kZeroVector;
}

CVektor CBezSurf::DerivV(double u, double v, int spanU, int spanV) const
{
    const SLocalParam p = Locate(*this, u, v, spanU, spanV);
    return p.patch ? CVektor((1.0 / p.wv) * p.patch->DerivV(p.s, p.t)) : kZeroVector;
}

CVektor CBezSurf::DerivV(double u, double v) const
{
    const SLocalParam p = Locate(*this, u, v);
    return p.patch ? CVektor((1.0 / p.wv) * p.patch->DerivV(p.s, p.t)) : kZeroVector;
}

void CBezSurf::FirstDerivsAndNormal(double u, double v, CVektor out[3]) const
{
    const SLocalParam p = Locate(*this, u, v);
    if (!p.patch) {
        // Without a patch the normal is zero as well, so a caller cannot rely on unit length for
        // an empty surface.
        out[0] = out[1] = out[2] = kZeroVector;
        return;
    }
    const SFirstDerivsNormal d = p.patch->FirstDerivsAndNormal(p.s, p.t);
    out[0] = (1.0 / p.wu) * d.su;
    out[1] = (1.0 / p.wv) * d.sv;
    out[2] = d.normal;  // a unit vector already: the span widths are positive
}

void CBezSurf::SecondDerivs(double u, double v, CVektor out[5]) const
{
    const SLocalParam p = Locate(*this, u, v);
    if (!p.patch) {
        for (int k = 0; k < 5; ++k)
            out[k] = kZeroVector;
        return;
    }
    const SSecondDerivs d = p.patch->SecondDerivs(p.s, p.t);
    // The order in out is su, suu, sv, svv, suv. Each differentiation brings in one division by
    // its span width: with wu = 2 and wv = 4, a local suu of 8 becomes 2 and a local suv of 8
    // becomes 1.
    out[0] = (1.0 / p.wu) * d.su;
    out[1] = (1.0 / (p.wu * p.wu)) * d.suu;
    out[2] = (1.0 / p.wv) * d.sv;
    out[3] = (1.0 / (p.wv * p.wv)) * d.svv;
    out[4] = (1.0 / (p.wu * p.wv)) * d.suv;
}

static void ScaledU2(const SLocalParam& p, CVektor out[2])
{
    if (!p.patch) {
        out[0] = out[1] = kZeroVector;
        return;
    }
    // Both DerivsU2 overloads end here and differ only in how the span was found. The first
    // derivative is divided by the width, the second by its square.
    const SDerivs2 d = p.patch->DerivsU2(p.s, p.t);
    out[0] = (1.0 / p.wu) * d.d1;
    out[1] = (1.0 / (p.wu * p.wu)) * d.d2;
}

static void ScaledV2(const SLocalParam& p, CVektor out[2])
{
    if (!p.patch) {
        out[0] = out[1] = kZeroVector;
        return;
    }
    const SDerivs2 d = p.patch->DerivsV2(p.s, p.t);
    out[0] = (1.0 / p.wv) * d.d1;
    out[1] = (1.0 / (p.wv * p.wv)) * d.d2;
}

void CBezSurf::DerivsU2(double u, double v, int spanU, int spanV, CVektor out[2]) const
{
    ScaledU2(Locate(*this, u, v, spanU, spanV), out);
}

void CBezSurf::DerivsU2(double u, double v, CVektor out[2]) const
{
    ScaledU2(Locate(*this, u, v), out);
}

void CBezSurf::DerivsV2(double u, double v, int spanU, int spanV, CVektor out[2]) const
{
    ScaledV2(Locate(*this, u, v, spanU, spanV), out);
}

void CBezSurf::DerivsV2(double u, double v, CVektor out[2]) const
{
    ScaledV2(Locate(*this, u, v), out);
}

CVertex CBezSurf::GetStartPoint() const
{
    // The start is taken at the lower knot boundaries because the parameter range need not begin
    // at 0. A surface without patches gives kOrigin.
    return PointAt(knotsU.GetBoundary(0), knotsV.GetBoundary(0));
}

// ---- queries ---------------------------------------------------------------------

int CBezSurf::GetMaxDegreeU() const
{
    // Starting from 0 makes the result 0 for an empty net.
    int m = 0;
    for (const CPatch& patch : patchNet.elements)
        m = std::max(m, patch.DegreeU());
    return m;
}

int CBezSurf::GetMaxDegreeV() const
{
    int m = 0;
    for (const CPatch& patch : patchNet.elements)
        m = std::max(m, patch.DegreeV());
    return m;
}

int CBezSurf::GetPatchDegreeU(int column, int row) const
{
    // The indices go to Patch as they are, without the clamping that Locate applies.
    return Patch(column, row).DegreeU();
}

int CBezSurf::GetPatchDegreeV(int column, int row) const
{
    return Patch(column, row).DegreeV();
}

int CBezSurf::ColumnDegreeSum(int i) const
{
    // Neighbouring patches share a border row, so the stitched column has one row more than this
    // sum: degrees 3 and 2 give 5, and GetControlNet makes 6 rows.
    int sum = 0;
    for (int j = 0; j < nv; ++j)
        sum += Patch(i, j).DegreeV();
    return sum;
}

bool CBezSurf::IsValid() const
{
    // The product is formed in 64 bits because two large counts could overflow an int: 65536 times
    // 65536 is already 2^32.
    bool valid = nu != 0 && nv != 0 && std::int64_t(nu) * nv <= std::int64_t(kMaxPatches);
    // A net of another size than nu x nv cannot be evaluated by span.
    if (nu < 0 || nv < 0 || patchNet.GetColumns() != std::uint32_t(nu) || patchNet.GetRows() != std::uint32_t(nv))
        return false;
    for (const CPatch& patch : patchNet.elements) {
        // A patch with no points at all is exempt from the order limits; the sweeps leave such a
        // patch where a segment's points cannot be read.
        const bool empty = patch.net.GetColumns() == 0 && patch.net.IsEmpty();
        const auto C = patch.GetColumns(), R = patch.GetRows();
        // One to 16 points are allowed in each direction, that is degrees 0 to 15.
        if (!empty && (C < 1 || C > 16 || R < 1 || R > 16))
            valid = false;
        // Written so that NaN fails as well: one such point spoils every
        // evaluation of its patch.
        for (const CVertex& p : patch.net.elements)
            if (!(std::fabs(p.x) <= DBL_MAX && std::fabs(p.y) <= DBL_MAX && std::fabs(p.z) <= DBL_MAX))
                valid = false;
    }
    if (!CheckPatchMatch())
        valid = false;
    // The knot span counts get their own limit, as nothing in this function compares them with nu
    // and nv.
    if (knotsU.spans > std::int32_t(kMaxPatches) || knotsV.spans > std::int32_t(kMaxPatches))
        valid = false;
    if (!CheckTrimLoops())
        valid = false;
    return valid;
}

CMatrix2D<CVertex> CBezSurf::GetControlNet() const
{
    // An unusable surface yields a net of one point, not an empty one, so element (0, 0) exists in
    // every result.
    if (nu <= 0 || nv <= 0 || patchNet.IsEmpty())
        return CMatrix2D<CVertex>(1, 1);
    // Adjacent patches share a border column, so the width is one plus the sum of the degrees: two
    // cubic patches need 7 columns, not 8. Only patch row 0 and patch column 0 set the size.
    std::uint32_t C = 1;
    for (int i = 0; i < nu; ++i)
        C += std::uint32_t(std::max(0, Patch(i, 0).DegreeU()));
    const std::uint32_t R = 1 + std::uint32_t(std::max(0, ColumnDegreeSum(0)));
    CMatrix2D<CVertex> net(C, R);
    // Patches of unequal orders do not fit the grid: what falls outside it is
    // left out instead of written past it.
    std::uint32_t row0 = 0;
    for (int j = 0; j < nv; ++j) {
        const CPatch& first = Patch(0, j);
        // The first patch of the row decides how many control rows are copied. A patch with fewer
        // rows leaves gaps, and the extra rows of a taller one are not copied.
        const std::uint32_t rows = first.GetRows();
        for (std::uint32_t r = 0; r < rows; ++r) {
            std::uint32_t col = 0;
            for (int i = 0; i < nu; ++i) {
                const CPatch& patch = Patch(i, j);
                if (r < patch.GetRows())
                    for (std::uint32_t c = 0; c < patch.GetColumns(); ++c)
                        if (col + c < C && row0 + r < R)
                            net(col + c, row0 + r) = patch.Point(c, r);
                // Stepping by one less than the column count puts the next patch's first column on
                // this patch's last, so the later patch supplies the shared points. The test keeps
                // the unsigned subtraction from wrapping for an empty patch.
                if (patch.GetColumns() > 0)
                    col += patch.GetColumns() - 1;
            }
        }
        if (rows > 0)
            row0 += rows - 1;
    }
    return net;
}

void CBezSurf::UpdateClosedU()
{
    // This is tested before nu, so a surface with neither rows nor columns counts as closed, while
    // one with rows but no columns counts as open.
    if (nv == 0) {
        closedU = 1;
        return;
    }
    // The flag is cleared first so that every early return below leaves the surface open; only a
    // pass through all patch rows sets it.
    closedU = 0;
    if (nu <= 0)
        return;
    for (int j = 0; j < nv; ++j) {
        // With a single patch column, first and last are the same patch, and its own first and
        // last point columns are compared.
        const CPatch& first = Patch(0, j);
        const CPatch& last = Patch(nu - 1, j);
        // A patch without a column of points has no edge to close with.
        if (first.GetRows() != last.GetRows() || first.GetColumns() == 0 || last.GetColumns() == 0)
            return;
        const int d = first.DegreeV();
        const int lastColumn = int(last.GetColumns()) - 1;
        for (int r = 0; r < d; ++r)
            if (Distance(first.Point(0, r), last.Point(lastColumn, r)) > kClosedTol)
                return;
    }
    closedU = 1;
}

void CBezSurf::UpdateClosedV()
{
    if (nu == 0) {
        closedV = 1;
        return;
    }
    closedV = 0;
    if (nv <= 0)
        return;
    for (int i = 0; i < nu; ++i) {
        // The last control row of the top patch must meet row 0 of the bottom patch, column by
        // column. Equal column counts are required so that k addresses matching points in both.
        const CPatch& top = Patch(i, nv - 1);
        const CPatch& bottom = Patch(i, 0);
        if (top.GetColumns() != bottom.GetColumns() || top.GetRows() == 0 || bottom.GetRows() == 0)
            return;
        const int d = top.DegreeU();
        const int lastRow = int(top.GetRows()) - 1;
        for (int k = 0; k < d; ++k)
            if (Distance(top.Point(k, lastRow), bottom.Point(k, 0)) > kClosedTol)
                return;
    }
    closedV = 1;
}

CVertex CBezSurf::ControlPointParams(int i, int j, int k, int l) const
{
    // The patch gives the position within itself, which is then mapped linearly onto the span: 0.5
    // between boundaries 2 and 5 gives 2 + 0.5 * 3 = 3.5.
    const CVertex st = Patch(i, j).ChordParamsOfControlPoint(std::uint32_t(k), std::uint32_t(l));
    const double u = knotsU.GetBoundary(i) + st.x * SpanWidth(knotsU, i);
    const double v = knotsV.GetBoundary(j) + st.y * SpanWidth(knotsV, j);
    return CVertex(u, v, 0.0);
}

// ---- direction changes -------------------------------------------------------------

// Mirrors the loops about the middle of a parameter range and reverses
// their point order, so outer loops stay counter-clockwise.
static void MirrorLoops(CVertexMatrix* loops, const CVertex& centre, const CVertex& factors)
{
    if (!loops)
        return;
    // A factor of -1 reflects that coordinate: about a centre of 2, a value of 0.5 moves to 3.5.
    // The reflection turns the loop's orientation round, and reversing the points turns it back.
    loops->ScaleAbout(centre, factors);
    for (CVertexArray& loop : *loops)
        loop.Reverse();
}

void CBezSurf::ReverseU()
{
    DeleteTrirep();
    // Both steps are needed: the patches change places and each one is turned round inside. With
    // only one of them, neighbouring patches would no longer meet at their common borders.
    patchNet.Reverse(0);
    for (CPatch& patch : patchNet.elements)
        patch.ReverseU();
    // For a range from 2 to 6 the middle is 4, and a loop point at u = 3 moves to 5. The
    // boundaries are read before the knots are reversed.
    const double mid = 0.5 * (SpanBoundaryU(0) + SpanBoundaryU(nu));
    MirrorLoops(trimLoops.get(), CVertex(mid, 0, 0), CVertex(-1, 1, 0));
    knotsU.Reverse();
}

void CBezSurf::ReverseV()
{
    DeleteTrirep();
    patchNet.Reverse(1);
    for (CPatch& patch : patchNet.elements)
        patch.ReverseV();
    const double mid = 0.5 * (SpanBoundaryV(0) + GetKnotRangeEnd());
    // Only y, the v parameter of the loops, is reflected; the factor 1 leaves u as it was.
    MirrorLoops(trimLoops.get(), CVertex(0, mid, 0), CVertex(1, -1, 0));
    knotsV.Reverse();
}

void CBezSurf::SwapUV()
{
    ResetCaches();
    std::swap(nu, nv);
    // The closed flags can simply trade places, because the borders that met in one direction now
    // meet in the other.
    std::swap(closedU, closedV);
    patchNet.Transpose();
    // Transposing the net moves whole patches only; the control points within each patch have to
    // be exchanged separately.
    for (CPatch& patch : patchNet.elements)
        patch.SwapUV();
    if (trimLoops)
        for (CVertexArray& loop : *trimLoops)
            loop.SwapXY();
    std::swap(knotsU, knotsV);
}

// ---- border rows ----------------------------------------------------------------------

int CBezSurf::ControlRowIndex(const CPatch& patch, int k)
{
    const int R = int(patch.GetRows());
    // A negative k counts from the end: with 4 rows, -1 gives 3 and -4 gives 0, while -5 and 4
    // both give -1 for no such row.
    const int r = k < 0 ? k + R : k;
    return r >= 0 && r < R ? r : -1;
}

CMatrix2D<CVertex> CBezSurf::GetBorderRow(int k) const
{
    std::uint32_t C = 1;
    for (int i = 0; i < nu; ++i)
        C += std::uint32_t(std::max(0, Patch(i, 0).DegreeU()));
    CMatrix2D<CVertex> row(C, 1);
    std::uint32_t col = 0;
    for (int i = 0; i < nu; ++i) {
        // Only patch row 0 is read, so k counts within that row: -1 means its last control row,
        // not that of the whole surface.
        const CPatch& patch = Patch(i, 0);
        const int r = ControlRowIndex(patch, k);
        if (r >= 0)
            for (std::uint32_t c = 0; c < patch.GetColumns() && col + c < C; ++c)
                row(col + c, 0) = patch.Point(c, std::uint32_t(r));
        // The column advances even when the patch lacks row k, so the points of later patches keep
        // their places.
        if (patch.GetColumns() > 0)
            col += patch.GetColumns() - 1;
    }
    return row;
}

