#pragma once
// Bodies shared by the blend surface tests.

#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertex.h"
#include "geometry/curves/COrder.h"
#include "geometry/surfaces/CBezSurf.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace blendtest {

// nu x nv bicubic patches over u in [0, nu], v in [0, nv] whose control
// point at (u, v) = (c / 3, r / 3) is f(u, v). A bilinear f makes the
// surface point at (u, v) equal f(u, v).
inline std::unique_ptr<CBezSurf> Body(int nu, int nv, const std::function<CVertex(double, double)>& f,
                                      const char* name = "Body")
{
    const std::uint32_t C = std::uint32_t(3 * nu + 1), R = std::uint32_t(3 * nv + 1);
    CMatrix2D<CVertex> net(C, R);
    for (std::uint32_t r = 0; r < R; ++r)
        for (std::uint32_t c = 0; c < C; ++c) net(c, r) = f(c / 3.0, r / 3.0);
    return std::make_unique<CBezSurf>(net, COrder(std::size_t(nu), 3), COrder(std::size_t(nv), 3), nullptr, name);
}

// The floor z = 0 over x in [0, nu], y in [0, nv], normal +z.
inline std::unique_ptr<CBezSurf> Floor(int nu, int nv)
{
    return Body(nu, nv, [](double u, double v) { return CVertex(u, v, 0.0); });
}

}  // namespace blendtest
