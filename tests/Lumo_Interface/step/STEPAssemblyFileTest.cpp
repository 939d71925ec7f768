// STEP files whose shape is an assembly of placed parts, as many systems
// write even a single part: each component's representation is related to
// its assembly's through a relationship with a transformation (two axis
// placements) that stands in a complex instance. The fixtures hold a box of
// 10 x 20 x 30 mm; its product comes first in every file, ahead of the
// assemblies that use it.
#include "tests/Lumo_Interface/front/RealPartMeshes.h"

#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/CSTEPFile.h"
#include "geometry/surfaces/CSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Fixture(const char* name)
{
    return std::string(KESTROVA_FIXTURES) + "/step/" + name;
}

bool SameBox(const BoundingBox& a, const BoundingBox& b, double tolerance)
{
    return std::abs(a.xmin - b.xmin) <= tolerance && std::abs(a.xmax - b.xmax) <= tolerance &&
           std::abs(a.ymin - b.ymin) <= tolerance && std::abs(a.ymax - b.ymax) <= tolerance &&
           std::abs(a.zmin - b.zmin) <= tolerance && std::abs(a.zmax - b.zmax) <= tolerance;
}

std::string Describe(const BoundingBox& b)
{
    return "[" + std::to_string(b.xmin) + ", " + std::to_string(b.xmax) + "] x [" + std::to_string(b.ymin) + ", " +
           std::to_string(b.ymax) + "] x [" + std::to_string(b.zmin) + ", " + std::to_string(b.zmax) + "]";
}

} // namespace

TEST(STEPAssemblyFile, EveryPlacedPartArrivesWhereItsPlacementPutsIt)
{
    const struct {
        const char* file;
        std::vector<BoundingBox> boxes; // one closed box of 6000 mm^3 each, in any order
    } cases[] = {
        // Laid on its side (its z along x, its x along y) 100 along x; and
        // turned a quarter about z from a placement of the part that lies 10
        // along its x, so that its corner there lands at (0, 100, 0).
        {"assembly_box_twice.stp", {{100, 130, 0, 10, 0, 20}, {-20, 0, 90, 100, 0, 30}}},
        // The box in the top assembly as it stands, and once more inside a
        // sub-assembly that the top assembly places turned and raised.
        {"assembly_nested.stp", {{0, 10, 0, 20, 0, 30}, {-10, 0, 100, 130, 50, 70}}},
        // A part alone whose solid is related to its shape only by a
        // draughting relationship (a subtype of the representation
        // relationship, naming the solid's representation first).
        {"part_draughting_relationship.stp", {{0, 10, 0, 20, 0, 30}}},
        // The first assembly with its part related that way, and a plain
        // relationship between the part's shape and the assembly's besides
        // the placements: the part is not put in a third time, unplaced.
        {"assembly_draughting_relationship.stp", {{100, 130, 0, 10, 0, 20}, {-20, 0, 90, 100, 0, 30}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CADFileMessages log;
        CGeo* raw = nullptr;
        EXPECT_TRUE(ImportCADFile(Fixture(c.file), 0, raw, log));
        EXPECT_LT(log.FirstFatalIndex(), 0);
        std::unique_ptr<CGeo> result(raw);
        auto* part = dynamic_cast<CGroupArray*>(result.get());
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->Count(KS_RUNTIME_CLASS(CSurface)), 6 * static_cast<int>(c.boxes.size()));

        const importtest::SRealPartMeshes meshes = importtest::MeasureRealPart(*part, 200.0);
        ASSERT_EQ(meshes.measured.groups.size(), c.boxes.size());
        std::vector<BoundingBox> expected = c.boxes;
        for (const SWeldedMeshMeasures& solid : meshes.measured.groups) {
            EXPECT_EQ(solid.openEdges, 0);
            EXPECT_NEAR(solid.volume, 6000.0, 1e-6 * 6000.0);
            const auto match = std::find_if(expected.begin(), expected.end(),
                                            [&](const BoundingBox& b) { return SameBox(b, solid.box, 1e-6); });
            if (match == expected.end())
                ADD_FAILURE() << "unexpected box " << Describe(solid.box);
            else
                expected.erase(match);
        }
    }
}

TEST(STEPAssemblyFile, PlacementOutOfSquareIsRefusedWithItsPlace)
{
    // The assembly's placement leans its reference direction 0.1 towards
    // its axis: no rigid motion, so the read ends naming the placement.
    CSTEPFile file(Fixture("assembly_skewed.stp"));
    CGeo* out = nullptr;
    try {
        file.Read(&out);
        delete out;
        FAIL() << "the skewed placement was read";
    } catch (const CSTEPException& e) {
        EXPECT_EQ(e.GetDetail(), "Assembly placement is not orthonormal.");
        // The line of the transformation that names the placement.
        std::ifstream in(Fixture("assembly_skewed.stp"));
        std::uint64_t line = 0, transformation = 0;
        for (std::string text; std::getline(in, text);)
            if (++line && text.find("ITEM_DEFINED_TRANSFORMATION") != std::string::npos)
                transformation = line;
        EXPECT_EQ(e.GetInputLine(), transformation);
    }

    // Through the front end the read fails and the log says so.
    CADFileMessages log;
    CGeo* raw = nullptr;
    ImportCADFile(Fixture("assembly_skewed.stp"), 0, raw, log);
    std::unique_ptr<CGeo> result(raw);
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(log.Contains(CADMsg_UnknownFileError));
}
