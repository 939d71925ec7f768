#pragma once
// Small builders and checks shared by the chain tests of this folder.

#include "geometry/curves/CCseg.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace chain_test {

using Chain = std::unique_ptr<CCseg>;

inline Chain Make(const std::vector<CVertex>& pts, const std::vector<std::uint8_t>& orders)
{
    COrder o;
    o.orders = orders;
    Chain c(CCseg::FromPointsAndOrders(pts, o));
    EXPECT_TRUE(c);
    return c;
}

} // namespace chain_test
