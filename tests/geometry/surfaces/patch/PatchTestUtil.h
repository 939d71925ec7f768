#pragma once
// Small builders shared by the patch tests.

#include "geometry/core/CVertex.h"
#include "geometry/surfaces/CPatch.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace patchtest {

// A patch of C x R points with P(i, j) = f(i, j).
inline CPatch MakePatch(std::uint32_t C, std::uint32_t R, const std::function<CVertex(int, int)>& f)
{
    CPatch p;
    p.net = CMatrix2D<CVertex>(C, R);
    for (std::uint32_t j = 0; j < R; ++j)
        for (std::uint32_t i = 0; i < C; ++i) p.net(i, j) = f(int(i), int(j));
    return p;
}

// A curved, non-symmetric bicubic-sized patch with distinct points.
inline CPatch WavyPatch(std::uint32_t C = 4, std::uint32_t R = 4)
{
    return MakePatch(C, R, [](int i, int j) {
        return CVertex(i + 0.1 * j * j, j - 0.05 * i * j, 0.3 * ((i * 7 + j * 3) % 5) - 0.2 * i * j);
    });
}

} // namespace patchtest
