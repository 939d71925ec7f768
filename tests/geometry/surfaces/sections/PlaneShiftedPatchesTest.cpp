// Patches moved through a family of planes only when a plane comes near
// them, checked against moving the whole surface from plane to plane; the
// candidates a plane asks hold every patch that crosses it.

#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CPatch.h"
#include "geometry/surfaces/PlaneShiftedPatches.h"
#include "tests/geometry/surfaces/sections/SectionTestBodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using namespace sections_test;

bool SamePatchBits(const CPatch& a, const CPatch& b)
{
    if (a.net.elements.size() != b.net.elements.size())
        return false;
    for (std::size_t i = 0; i < a.net.elements.size(); ++i)
        if (std::memcmp(&a.net.elements[i], &b.net.elements[i], sizeof(CVertex)) != 0)
            return false;
    return true;
}

struct SShiftCase {
    const char* name;
    double offset;  // heights of the surface and the planes, far from 0 where rounding shows
    double spacing; // between neighbouring planes
    int planes;
    int firstTraced;      // a block of planes that starts later
    bool atControlPoints; // planes at the control points' own heights, each passed many times
    double h;             // a patch crosses when its heights run from at most h to above h
};

// The heights of all control points, each repeated so that the steps
// between the planes round (0 steps, then large ones back and forth).
std::vector<double> ControlHeights(const CBezSurf& surface, int repeats)
{
    std::vector<double> heights;
    for (int r = 0; r < repeats; ++r)
        for (const CPatch& patch : surface.patchNet.elements)
            for (const CVertex& p : patch.net.elements)
                heights.push_back(p.z);
    return heights;
}

TEST(PlaneShiftedPatches, PatchesCrossAndLieAsTheWholeSurfaceMovedPlaneByPlane)
{
    const SShiftCase cases[] = {
        {"planes through a ring", 0.0, 0.017, 1500, 0, false, 1e-9},
        {"a later block", 0.0, 0.017, 1500, 611, false, 1e-9},
        {"far from the origin, planes closer than the rounding of the heights", 1e7, 1e-8, 3000, 0, false, 1e-9},
        {"planes on the control points", 0.37, 0.0, 0, 0, true, 0.0},
        {"planes on the control points, a later block", 0.0, 0.0, 0, 500, true, 0.0},
    };
    for (const bool copyOnTouch : {false, true}) {
        for (const SShiftCase& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(copyOnTouch ? "patches copied on touch" : "patches moved in place");
            auto body = Ring(20.0, 6.0);
            body->Translate(CVektor(0, 0, c.offset));
            const double h = c.h;
            std::vector<double> heights;
            if (c.atControlPoints)
                heights = ControlHeights(*body, 3);
            const double start = c.offset - 26.0 + 0.5 * c.spacing;
            for (int k = 0; k < c.planes; ++k)
                heights.push_back(c.offset == 0.0 ? start + k * c.spacing : c.offset + (k - c.planes / 2) * c.spacing);
            const int planes = int(heights.size());
            CBezSurf whole(*body), lazy(*body);
            const auto ranges = CPlaneShiftedPatches::Ranges(lazy);
            const SPlaneSteps steps(heights, ranges);
            std::optional<CPlaneShiftedPatches> moved;
            if (copyOnTouch)
                moved.emplace(std::as_const(lazy), steps, ranges, CPlaneShiftedPatches::CopyOnTouch{});
            else
                moved.emplace(lazy, steps, ranges);
            CPlaneShiftedPatches& shifted = *moved;
            int crossed = 0;
            double previous = 0.0;
            for (int k = 0; k < planes; ++k) {
                for (CPatch& patch : whole.patchNet.elements)
                    for (CVertex& p : patch.net.elements)
                        p.z += previous - heights[std::size_t(k)];
                previous = heights[std::size_t(k)];
                if (k < c.firstTraced)
                    continue;
                // The tracing asks only the candidates: every patch that crosses
                // must be one (planes out of order, as on the control points,
                // leave them all).
                const std::vector<int> candidates = shifted.Candidates(k, h);
                ASSERT_TRUE(std::is_sorted(candidates.begin(), candidates.end()));
                for (int j = 0; j < whole.nv; ++j)
                    for (int i = 0; i < whole.nu; ++i) {
                        const CPatch& expected = whole.Patch(i, j);
                        const auto [zlo, zhi] = expected.ZRange();
                        const bool crosses = zlo <= h && zhi > h;
                        const CPatch* got = shifted.Crossing(i, j, k, h);
                        ASSERT_EQ(got != nullptr, crosses) << "plane " << k << " patch " << i << ", " << j;
                        if (crosses)
                            ASSERT_TRUE(std::binary_search(candidates.begin(), candidates.end(), j * whole.nu + i))
                                << "plane " << k << " patch " << i << ", " << j << " is no candidate";
                        if (got) {
                            ASSERT_TRUE(SamePatchBits(*got, expected)) << "plane " << k << " patch " << i << ", " << j;
                            ++crossed;
                        }
                    }
            }
            EXPECT_GT(crossed, planes / 4);
            // Copies leave the surface they came from as it was.
            if (copyOnTouch)
                for (std::size_t i = 0; i < lazy.patchNet.elements.size(); ++i)
                    ASSERT_TRUE(SamePatchBits(lazy.patchNet.elements[i], body->patchNet.elements[i])) << "patch " << i;
        }
    }
}

} // namespace
