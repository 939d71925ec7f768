#pragma once
// Small nets and surfaces shared by the Bezier surface tests.

#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertex.h"
#include "geometry/curves/COrder.h"
#include "geometry/surfaces/CBezSurf.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace bezsurf_test {

inline COrder Orders(std::initializer_list<int> degrees)
{
    COrder o;
    for (int d : degrees)
        o.orders.push_back(static_cast<std::uint8_t>(d));
    return o;
}

// A C x R net of a gently curved sheet: x along columns, y along rows.
inline CMatrix2D<CVertex> WavyNet(std::uint32_t C, std::uint32_t R)
{
    CMatrix2D<CVertex> net(C, R);
    for (std::uint32_t r = 0; r < R; ++r)
        for (std::uint32_t c = 0; c < C; ++c)
            net(c, r) = CVertex(c, r, 0.1 * std::sin(double(c) * 0.7) + 0.05 * double(r * r) + 0.01 * c * r);
    return net;
}

// nu x nv bicubic patches of one wavy control net.
inline std::unique_ptr<CBezSurf> Bicubic(int nu, int nv)
{
    COrder ou, ov;
    ou.orders.assign(std::size_t(nu), 3);
    ov.orders.assign(std::size_t(nv), 3);
    return std::make_unique<CBezSurf>(WavyNet(std::uint32_t(3 * nu + 1), std::uint32_t(3 * nv + 1)), ou, ov,
                                      nullptr, "S");
}

}  // namespace bezsurf_test
