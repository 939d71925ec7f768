#pragma once
// Point comparison shared by the geometry tests (the test files of a program
// are compiled several to a unit, so a copy per file would clash).
#include "geometry/core/CVertex.h"

#include <gtest/gtest.h>

// Each coordinate of `got` within `tol` of `want`; a failure shows the other
// two coordinates, which tell which point of a list it was.
inline void ExpectNear(const CVertex& got, const CVertex& want, double tol)
{
    EXPECT_NEAR(got.x, want.x, tol) << "y " << got.y << " z " << got.z;
    EXPECT_NEAR(got.y, want.y, tol) << "x " << got.x << " z " << got.z;
    EXPECT_NEAR(got.z, want.z, tol) << "x " << got.x << " y " << got.y;
}
