#pragma once
// A stepped shaft as one Bezier body of revolution, for the section tests and
// the section benchmark: the same body in coarse and in very fine patches.

#include "geometry/core/CKnots.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertex.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"

#include <cstdint>
#include <memory>
#include <numbers>

namespace sections_test {

// Stepped shaft of radius R along x from 0 to 8 R: discs, cylinders, cones
// and chamfers (13 profile pieces, 52 patches); each patch column and row
// then split into that many.
inline std::unique_ptr<CBezSurf> SteppedShaft(double R, int splitsU, int splitsV)
{
    const double p[][2] = {{0, 0},   {0, 0.9},   {0.1, 1}, {2, 1},   {2, 0.6},   {3, 0.6}, {3.5, 0.8},
                           {5, 0.8}, {5, 0.5},   {6.5, 0.5}, {7, 0.7}, {7.9, 0.7}, {8, 0.6}, {8, 0}};
    CVertexArray points;
    for (const auto& q : p)
        points.Add(CVertex(q[0] * R, q[1] * R, 0.0));
    const std::unique_ptr<CCseg> profile(CCseg::FromPolyline(points));
    const RevolutionAxis axis{CVertex(0, 0, 0), CVektor(1, 0, 0), 0.0, 2.0 * std::numbers::pi, 1};
    const CBezSurf body(*profile, axis, "shaft");
    if (splitsU == 1 && splitsV == 1)
        return std::make_unique<CBezSurf>(body);
    // The same surface in more, smaller patches.
    CMatrix2D<CPatch> net(std::uint32_t(body.nu * splitsU), std::uint32_t(body.nv * splitsV));
    for (int i = 0; i < body.nu; ++i)
        for (int j = 0; j < body.nv; ++j)
            for (int a = 0; a < splitsU; ++a)
                for (int b = 0; b < splitsV; ++b) {
                    CPatch piece = body.Patch(i, j);
                    piece.RestrictU(double(a) / splitsU, double(a + 1) / splitsU);
                    piece.RestrictV(double(b) / splitsV, double(b + 1) / splitsV);
                    net(std::uint32_t(i * splitsU + a), std::uint32_t(j * splitsV + b)) = std::move(piece);
                }
    const auto breakpoints = [](int spans) {
        CKnots k;
        k.order = 0;
        k.spans = spans;
        k.count = spans + 1;
        return k;
    };
    return std::make_unique<CBezSurf>(net, breakpoints(int(net.GetColumns())), breakpoints(int(net.GetRows())),
                                      "shaft");
}

}  // namespace sections_test
