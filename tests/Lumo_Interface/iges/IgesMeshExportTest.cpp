// Meshes in IGES files: one flat trimmed surface per coplanar region.
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/iges/CIGSFile.h"
#include "Lumo_Interface/stl/CSTLFile.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CSurface.h"
#include "tests/Lumo_Interface/front/MeshedSurfaceArea.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Corners are plain copies with no sharing between triangles; neighbours become joined only once
// Mesh has sent them through the STL reader.
struct STriangle {
    CVertex a, b, c;
};

// A welded mesh of the triangles, as the STL reader builds it.
std::unique_ptr<CTrirep> Mesh(const std::vector<STriangle>& triangles)
{
    std::string text = "solid m\n";
    for (const STriangle& t : triangles) {
        // The normal is zero for every facet, so the text carries orientation only in the order of
        // the three corners.
        text += "facet normal 0 0 0\nouter loop\n";
        for (const CVertex& p : {t.a, t.b, t.c})
            text += fmt::format("vertex {} {} {}\n", p.x, p.y, p.z);
        text += "endloop\nendfacet\n";
    }
    text += "endsolid m\n";
    CSTLFile file("mesh.stl");
    CTrirep* mesh = nullptr;
    // A failed read shows up as a null result, which is why the tests assert the mesh before using
    // it. Otherwise the returned pointer owns it.
    file.ReadBytes(text, &mesh);
    return std::unique_ptr<CTrirep>(mesh);
}

// The box [0, 10] x [0, 20] x [0, 30]: two triangles per side.
std::vector<STriangle> Box()
{
    const double s[3] = {10, 20, 30};
    std::vector<STriangle> out;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            // The two other axes follow cyclically. For axis 1 they are u = 2 and v = 0, so
            // corner(1, 0) on side 1 is (0, 20, 30).
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            auto corner = [&](int i, int j) {
                double p[3];
                p[axis] = side * s[axis];
                p[u] = i * s[u];
                p[v] = j * s[v];
                return CVertex(p[0], p[1], p[2]);
            };
            // Both triangles use the diagonal from corner(0, 0) to corner(1, 1), so they share an
            // edge as well as a plane and form one region.
            out.push_back({corner(0, 0), corner(1, 0), corner(1, 1)});
            out.push_back({corner(0, 0), corner(1, 1), corner(0, 1)});
        }
    return out;
}

// The file text passes from writer to reader in memory. The writer's result comes back through
// written, apart from the group, because an empty mesh is written successfully and still yields a
// null group.
std::unique_ptr<CGroupArray> WriteAndRead(const CGeo& geometry, bool& written)
{
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    CIGSFile out("mesh.igs");
    out.exportNurbs = true;
    out.export3dBoundary = true;
    EXPECT_TRUE(out.Open());
    EXPECT_TRUE(out.WriteStartSection());
    EXPECT_TRUE(out.WriteGlobalSection());
    // Entities go in after the start and global sections and before the terminate section, which
    // closes the text that is read back.
    out.SetSection(CIGSFile::SECTION_PARAMETER);
    written = out.WriteEntity(&geometry);
    EXPECT_TRUE(out.WriteTerminateSection());
    CIGSFile in("mesh.igs");
    CGroupArray* group = nullptr;
    in.ReadText(out.GetFileText(), &group);
    // The log covers both the export and the import, so a fatal message from either one fails
    // here.
    EXPECT_LT(log.FirstFatalIndex(), 0);
    return std::unique_ptr<CGroupArray>(group);
}

// Area of the kept triangles of the surface's own mesh.
double MeshedArea(CSurface& surface)
{
    return importtest::MeshedSurfaceArea(surface, CTridesign(0.01, 1000.0, std::numbers::pi / 12.0, 1, UseSektol | UseTanangle));
}

} // namespace

TEST(IgesMeshExport, EveryCoplanarRegionBecomesOneFlatFace)
{
    const std::unique_ptr<CTrirep> box = Mesh(Box());
    ASSERT_TRUE(box);
    bool written = false;
    const std::unique_ptr<CGroupArray> back = WriteAndRead(*box, written);
    EXPECT_TRUE(written);
    ASSERT_TRUE(back);
    // Twelve triangles went in; six leaves show that each side's pair came back as one face.
    ASSERT_EQ(back->CountLeaves(), 6);
    std::vector<double> areas;
    for (int i = 0; i < back->GetSize(); ++i) {
        auto* surface = dynamic_cast<CSurface*>(back->GetAt(i));
        ASSERT_TRUE(surface);
        areas.push_back(MeshedArea(*surface));
    }
    // Sorting makes the comparison independent of the order in which the faces come back.
    std::sort(areas.begin(), areas.end());
    // Each pair of opposite sides gives its area twice: 10 x 20, 10 x 30 and 20 x 30.
    const std::vector<double> expected = {200, 200, 300, 300, 600, 600};
    for (std::size_t i = 0; i < areas.size(); ++i)
        EXPECT_NEAR(areas[i], expected[i], 1e-6);
}

TEST(IgesMeshExport, SingleTrianglesAndEmptyMeshes)
{
    // A tetrahedron: four regions of one triangle each (large enough that
    // the STL reader takes millimetres).
    const CVertex p[4] = {CVertex(0, 0, 0), CVertex(40, 0, 0), CVertex(0, 50, 0), CVertex(0, 0, 60)};
    const std::unique_ptr<CTrirep> tetra = Mesh({{p[0], p[2], p[1]}, {p[0], p[1], p[3]}, {p[1], p[2], p[3]}, {p[0], p[3], p[2]}});
    ASSERT_TRUE(tetra);
    bool written = false;
    std::unique_ptr<CGroupArray> back = WriteAndRead(*tetra, written);
    EXPECT_TRUE(written);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->CountLeaves(), 4);
    double area = 0.0;
    for (int i = 0; i < back->GetSize(); ++i) {
        auto* surface = dynamic_cast<CSurface*>(back->GetAt(i));
        ASSERT_TRUE(surface);
        area += MeshedArea(*surface);
    }
    // The edges (-40, 50, 0) and (-40, 0, 60) have the cross product (3000, 2400, 2000), so this
    // face measures about 2165.64. The other three are right triangles in the coordinate planes,
    // for example 0.5 x 40 x 50 = 1000.
    const double slanted = 0.5 * Cross(p[2] - p[1], p[3] - p[1]).Length();
    EXPECT_NEAR(area, 1000 + 1200 + 1500 + slanted, 1e-6);

    // A mesh without triangles writes nothing and succeeds.
    const CTrirep empty;
    back = WriteAndRead(empty, written);
    EXPECT_TRUE(written);
    // With no entities to read, the result is a null group, not an empty one.
    EXPECT_FALSE(back);
}
