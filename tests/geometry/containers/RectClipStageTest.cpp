#include "geometry/core/CRectClipStage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ClipResult {
    std::vector<CVertex> points;
    bool clipped = false;
};

// The chain over the rectangle [0, 10] x [0, 10], fed and flushed.
ClipResult ClipToSquare(const std::vector<CVertex>& polygon)
{
    ClipResult r;
    CRectClipStage minY(CRectClipStage::MinY, 0.0, &r.points);
    CRectClipStage minX(CRectClipStage::MinX, 0.0, &minY);
    CRectClipStage maxY(CRectClipStage::MaxY, 10.0, &minX);
    CRectClipStage maxX(CRectClipStage::MaxX, 10.0, &maxY);
    for (const CVertex& p : polygon)
        maxX.ClipMaxX(p);
    r.clipped = maxX.Flush();
    return r;
}

std::string Text(const std::vector<CVertex>& pts)
{
    std::string s;
    for (const CVertex& p : pts)
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ")";
    return s;
}

} // namespace

TEST(RectClipStage, Table)
{
    struct Case {
        const char* what;
        std::vector<CVertex> in;
        std::vector<CVertex> out;
        bool clipped;
    };
    const Case cases[] = {
        // Inside: the same ring, rotated by four (each stage holds its first point back).
        {"inside",
         {{1, 1, 0}, {2, 1, 1}, {3, 2, 2}, {3, 3, 3}, {2, 4, 4}, {1, 3, 5}},
         {{2, 4, 4}, {1, 3, 5}, {1, 1, 0}, {2, 1, 1}, {3, 2, 2}, {3, 3, 3}},
         false},
        {"outside one side", {{11, 1, 0}, {12, 1, 0}, {12, 2, 0}}, {}, false},
        {"outside below", {{1, -5, 0}, {5, -5, 0}, {5, -1, 0}}, {}, false},
        // A square over the right side: two crossings on x = 10, each with z of the point before it.
        {"crossing the right side",
         {{8, 2, 1}, {12, 2, 2}, {12, 6, 3}, {8, 6, 4}},
         {{8, 2, 1}, {10, 2, 1}, {10, 6, 3}, {8, 6, 4}},
         true},
        // Corners on the rectangle's corners: on the boundary is inside, no crossing.
        {"touching corners",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
         false},
        // An edge running along a side.
        {"collinear edge",
         {{10, 2, 0}, {10, 8, 0}, {5, 5, 0}},
         {{10, 8, 0}, {5, 5, 0}, {10, 2, 0}},
         false},
        {"single point inside", {{5, 5, 7}}, {{5, 5, 7}}, false},
        {"single point outside", {{15, 5, 7}}, {}, false},
        // Leaves through the top and comes back: both crossings on y = 10.
        {"leaves and re-enters",
         {{2, 2, 0}, {4, 14, 1}, {6, 2, 2}},
         {{2, 2, 0}, {10.0 / 3.0, 10, 0}, {14.0 / 3.0, 10, 1}, {6, 2, 2}},
         true},
    };
    for (const Case& c : cases) {
        const ClipResult r = ClipToSquare(c.in);
        EXPECT_EQ(r.clipped, c.clipped) << c.what;
        ASSERT_EQ(r.points.size(), c.out.size()) << c.what << ": " << Text(r.points);
        for (std::size_t i = 0; i < c.out.size(); ++i) {
            EXPECT_NEAR(r.points[i].x, c.out[i].x, 1e-12) << c.what << " " << i << ": " << Text(r.points);
            EXPECT_NEAR(r.points[i].y, c.out[i].y, 1e-12) << c.what << " " << i;
            EXPECT_EQ(r.points[i].z, c.out[i].z) << c.what << " " << i;
        }
    }
}
