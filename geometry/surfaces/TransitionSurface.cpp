// Transition surface between two Bezier surfaces that face each other across
// a gap: one patch per patch column, from the v-max border of the first
// surface to the v-min border of the second, leaving and entering both in
// the directions in which their control columns cross the borders.

#include "geometry/surfaces/CBezSurf.h"

#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// One patch of the transition between the last control row of pa and the
// first control row of pb; the empty patch when one of them has fewer than
// two control rows or no span in u.
CPatch TransitionPatch(CPatch pa, CPatch pb)
{
    if (pa.GetRows() < 2 || pb.GetRows() < 2 || pa.GetColumns() < 2 || pb.GetColumns() < 2)
        return CPatch();
    const int C = std::max(pa.DegreeU(), pb.DegreeU());
    pa.ElevateDegreeU(C);
    pb.ElevateDegreeU(C);
    const auto n = static_cast<std::uint32_t>(pa.DegreeV());
    const auto c = static_cast<std::uint32_t>(C);
    auto A = [&](std::uint32_t k, std::uint32_t r) { return pa.Point(k, r); };
    auto B = [&](std::uint32_t k, std::uint32_t r) { return pb.Point(k, r); };

    std::vector<CVertex> borderA, borderB, crossA, crossB;
    for (std::uint32_t k = 0; k <= c; ++k) {
        borderA.push_back(A(k, n));
        borderB.push_back(B(k, 0));
        crossA.push_back(A(k, n) - A(k, n - 1));
        crossB.push_back(B(k, 1) - B(k, 0));
    }
    const std::unique_ptr<CCseg> borders[4] = {
        std::unique_ptr<CCseg>(CCseg::FromBezierPoints(borderA, C)),
        std::unique_ptr<CCseg>(CCseg::FromBezierPoints(borderB, C)),
        std::unique_ptr<CCseg>(CCseg::FromEndTangents(A(0, n), B(0, 0), A(0, n) - A(0, n - 1), B(0, 1) - B(0, 0))),
        std::unique_ptr<CCseg>(CCseg::FromEndTangents(A(c, n), B(c, 0), A(c, n) - A(c, n - 1), B(c, 1) - B(c, 0))),
    };
    const std::unique_ptr<CCseg> tangents[4] = {
        std::unique_ptr<CCseg>(CCseg::FromBezierPoints(crossA, C)),
        std::unique_ptr<CCseg>(CCseg::FromBezierPoints(crossB, C)),
        std::unique_ptr<CCseg>(CCseg::FromLine(A(1, n) - A(0, n), B(1, 0) - B(0, 0))),
        std::unique_ptr<CCseg>(CCseg::FromLine(A(c, n) - A(c - 1, n), B(c, 0) - B(c - 1, 0))),
    };
    const CCseg* const borderCurves[4] = {borders[0].get(), borders[1].get(), borders[2].get(), borders[3].get()};
    const CCseg* const tangentCurves[4] = {tangents[0].get(), tangents[1].get(), tangents[2].get(),
                                           tangents[3].get()};
    CPatch patch(borderCurves);
    patch.AddTwistFromCrossTangents(tangentCurves);
    return patch;
}

}  // namespace

CBezSurf::CBezSurf(const CBezSurf& a, const CBezSurf& b, const std::string& surfaceName) : CSurface(surfaceName)
{
    // Column i of a meets column i of b; columns b does not have get no
    // partner, so the surface ends with the shorter of the two rows.
    const bool usable = a.nv > 0 && b.nv > 0 && a.patchNet.GetColumns() == std::uint32_t(a.nu) &&
                        b.patchNet.GetColumns() == std::uint32_t(b.nu) &&
                        a.patchNet.GetRows() == std::uint32_t(a.nv) && b.patchNet.GetRows() == std::uint32_t(b.nv);
    nu = usable ? std::min(a.nu, b.nu) : 0;
    nv = 1;
    patchNet = CMatrix2D<CPatch>(std::uint32_t(nu), 1);
    for (int i = 0; i < nu; ++i) Patch(i, 0) = TransitionPatch(a.Patch(i, a.nv - 1), b.Patch(i, 0));
    ResetKnotsU();
    ResetKnotsV();
}
