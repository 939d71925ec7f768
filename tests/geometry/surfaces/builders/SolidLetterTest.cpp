// The solid letters of the axis symbol: per glyph contour a wall and a flat
// bottom and top face, trimmed to the contour and facing outwards, so the
// letter meshes to a closed body of the glyph's area times its thickness.

#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// The glyph outlines in thousandths (the letters' own table, repeated so a
// wrong glyph is noticed).
struct Outline {
    char ch;
    std::vector<std::pair<double, double>> points;
};

const Outline kOutlines[] = {
    {'X', {{0, 0}, {245, 0}, {465, 340}, {685, 0}, {935, 0}, {585, 520}, {905, 1000}, {665, 1000}, {465, 700},
           {270, 1000}, {35, 1000}, {345, 520}}},
    {'Y', {{365, 0}, {565, 0}, {565, 420}, {940, 1000}, {700, 1000}, {470, 605}, {235, 1000}, {0, 1000}, {365, 420}}},
    {'Z', {{0, 0}, {815, 0}, {815, 170}, {245, 170}, {790, 840}, {790, 1000}, {60, 1000}, {60, 830}, {525, 830},
           {0, 180}}},
};

double SignedArea(const Outline& o, double scale)
{
    double a = 0.0;
    for (std::size_t i = 0; i < o.points.size(); ++i) {
        const auto& p = o.points[i];
        const auto& q = o.points[(i + 1) % o.points.size()];
        a += p.first * q.second - q.first * p.second;
    }
    return 0.5 * a * scale * scale * 1e-6;
}

double Perimeter(const Outline& o, double scale)
{
    double l = 0.0;
    for (std::size_t i = 0; i < o.points.size(); ++i) {
        const auto& p = o.points[i];
        const auto& q = o.points[(i + 1) % o.points.size()];
        l += std::hypot(q.first - p.first, q.second - p.second);
    }
    return l * scale * 1e-3;
}

// Sum of the kept triangles' area vectors and of their areas.
std::pair<CVektor, double> MeshArea(CSurface& face)
{
    face.GenTrirep(CTridesign(0.01, 1000.0, 1.5, 1, TridesignFullMask));
    CTrirep* mesh = face.GetTrirep();
    if (!mesh)
        return {CVektor(0, 0, 0), 0.0};
    mesh->EvaluateVertices();
    CVektor sum(0, 0, 0);
    double area = 0.0;
    for (const CTripel& t : mesh->triangles) {
        if (!t.kept)
            continue;
        const CVertex& a = mesh->vertices[std::size_t(t.vertexIndex[0])];
        const CVertex& b = mesh->vertices[std::size_t(t.vertexIndex[1])];
        const CVertex& c = mesh->vertices[std::size_t(t.vertexIndex[2])];
        const CVektor n = Cross(b - a, c - a);
        sum = sum + 0.5 * n;
        area += 0.5 * n.Length();
    }
    return {sum, area};
}

TEST(SolidLetterTest, ContourGivesWallAndOutwardFacingFlatFaces)
{
    const double size = 10.0;
    for (const Outline& o : kOutlines) {
        CGroupArray letter(o.ch, size);
        ASSERT_EQ(letter.GetSize(), 3) << o.ch;
        auto* wall = dynamic_cast<CBezSurf*>(letter.GetAt(0));
        auto* bottom = dynamic_cast<CPlaneSurf*>(letter.GetAt(1));
        auto* top = dynamic_cast<CPlaneSurf*>(letter.GetAt(2));
        ASSERT_TRUE(wall && bottom && top) << o.ch;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(letter.GetAt(i)->GetName(), std::string(1, o.ch));

        // The flat faces' boxes hold their whole parameter square.
        const BoundingBox box = wall->GetBoundingBox();
        EXPECT_NEAR(box.zmin, -0.2 * size, 1e-9) << o.ch;
        EXPECT_NEAR(box.zmax, 0.2 * size, 1e-9) << o.ch;
        EXPECT_NEAR(box.ymax, size, 1e-9) << o.ch;

        const double area = std::fabs(SignedArea(o, size));
        const auto [down, bottomArea] = MeshArea(*bottom);
        const auto [up, topArea] = MeshArea(*top);
        EXPECT_NEAR(bottomArea, area, 1e-6 * area) << o.ch << ": the bottom is trimmed to the glyph";
        EXPECT_NEAR(topArea, area, 1e-6 * area) << o.ch;
        EXPECT_NEAR(down.z, -area, 1e-6 * area) << o.ch << ": the bottom faces down";
        EXPECT_NEAR(up.z, area, 1e-6 * area) << o.ch << ": the top faces up";
        EXPECT_NEAR(MeshArea(*wall).second, Perimeter(o, size) * 0.4 * size, 1e-6 * area) << o.ch;
    }
}

} // namespace
