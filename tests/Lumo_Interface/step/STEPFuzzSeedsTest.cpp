// The stored corpus of the STEP fuzz target holds seeds of the constructs a
// fuzz run hardly reaches from smaller files: faces on B-spline surfaces in a
// solid, assemblies that place their parts, and representations related to
// a part's shape. Each seed is a sound file (a box of 10 x 20 x 30 mm,
// placed once or twice) and its keywords are in the target's dictionary, so
// that mutations keep building them.
#include "tests/Lumo_Interface/front/RealPartMeshes.h"

#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "geometry/surfaces/CSurface.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string FuzzFile(const std::string& name)
{
    return std::string(KESTROVA_FIXTURES) + "/../fuzz/" + name;
}

std::string Text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(STEPFuzzSeeds, TheCorpusHoldsSoundSeedsOfFacesAssembliesAndRelationships)
{
    const std::string dictionary = Text(FuzzFile("step.dict"));
    ASSERT_FALSE(dictionary.empty());
    const struct {
        const char* what;
        const char* seed;
        std::vector<const char*> keywords; // in the seed and in the dictionary
        int boxes;
    } rows[] = {
        {"faces on B-spline surfaces, one of them rational",
         "bspline_box.stp",
         {"B_SPLINE_SURFACE_WITH_KNOTS", "RATIONAL_B_SPLINE_SURFACE", "ADVANCED_FACE", "MANIFOLD_SOLID_BREP"},
         1},
        {"an assembly placing its part twice",
         "assembly_box_twice.stp",
         {"NEXT_ASSEMBLY_USAGE_OCCURRENCE", "ITEM_DEFINED_TRANSFORMATION",
          "REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION", "CONTEXT_DEPENDENT_SHAPE_REPRESENTATION"},
         2},
        {"a solid related to its part's shape by a relationship subtype",
         "part_draughting_relationship.stp",
         {"MECHANICAL_DESIGN_AND_DRAUGHTING_RELATIONSHIP", "ADVANCED_BREP_SHAPE_REPRESENTATION"},
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = FuzzFile(std::string("corpus/step/") + row.seed);
        const std::string seed = Text(path);
        ASSERT_FALSE(seed.empty()) << path;
        for (const char* keyword : row.keywords) {
            EXPECT_NE(seed.find(keyword), std::string::npos) << keyword;
            EXPECT_NE(dictionary.find(std::string("\"") + keyword + "\""), std::string::npos) << keyword;
        }
        CADFileMessages log;
        CGeo* raw = nullptr;
        EXPECT_TRUE(ImportCADFile(path, 0, raw, log));
        std::unique_ptr<CGeo> result(raw);
        auto* part = dynamic_cast<CGroupArray*>(result.get());
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->Count(KS_RUNTIME_CLASS(CSurface)), 6 * row.boxes);
        const importtest::SRealPartMeshes meshes = importtest::MeasureRealPart(*part, 200.0);
        ASSERT_EQ(meshes.measured.groups.size(), static_cast<std::size_t>(row.boxes));
        for (const SWeldedMeshMeasures& solid : meshes.measured.groups) {
            EXPECT_EQ(solid.openEdges, 0);
            EXPECT_NEAR(solid.volume, 6000.0, 1e-6 * 6000.0);
        }
    }
}
