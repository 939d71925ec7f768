// Parts as other systems write them (tests/fixtures/step/write_fixtures.py
// writes the files and prints their exact measures): each comes in as the
// closed solids it holds, with their volumes and boxes, and nothing else.
#include "tests/Lumo_Interface/front/RealPartMeshes.h"

#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "geometry/surfaces/CSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string OtherWriterFixture(const char* name)
{
    return std::string(KESTROVA_FIXTURES) + "/step/" + name;
}

struct SExpectedSolid {
    double volume;
    BoundingBox box;
};

std::string BoxText(const BoundingBox& b)
{
    return "[" + std::to_string(b.xmin) + ", " + std::to_string(b.xmax) + "] x [" + std::to_string(b.ymin) + ", " +
           std::to_string(b.ymax) + "] x [" + std::to_string(b.zmin) + ", " + std::to_string(b.zmax) + "]";
}

bool BoxesAgree(const BoundingBox& a, const BoundingBox& b, double tolerance)
{
    return std::abs(a.xmin - b.xmin) <= tolerance && std::abs(a.xmax - b.xmax) <= tolerance &&
           std::abs(a.ymin - b.ymin) <= tolerance && std::abs(a.ymax - b.ymax) <= tolerance &&
           std::abs(a.zmin - b.zmin) <= tolerance && std::abs(a.zmax - b.zmax) <= tolerance;
}

// The exact volume of the hexagon head screw M6x20 of the fixture: the head
// (across flats 10, 4 high) is the hexagon cut by a chamfer cone that leaves
// a top face of radius 4.6 and drops 30 degrees from it; the shank is 3 in
// radius, 19.5 long, and ends in a 45 degree chamfer down to radius 2.5.
double HexHeadScrewVolume()
{
    const double f = 5.0, r = f / std::cos(std::numbers::pi / 6), k = 4.0, top = 4.6;
    const double tan30 = std::tan(std::numbers::pi / 6);
    const auto headArea = [&](double z) {
        const double rho = top + (k - z) / tan30; // the chamfer cone's radius at z
        if (rho >= r)
            return 2.0 * std::sqrt(3.0) * f * f;
        if (rho <= f)
            return std::numbers::pi * rho * rho;
        return std::numbers::pi * rho * rho - 6.0 * (rho * rho * std::acos(f / rho) - f * std::sqrt(rho * rho - f * f));
    };
    const int n = 20000; // Simpson's rule
    double sum = headArea(0.0) + headArea(k);
    for (int i = 1; i < n; ++i)
        sum += (i % 2 ? 4.0 : 2.0) * headArea(i * k / n);
    const double head = sum * k / n / 3.0;
    const double shank = std::numbers::pi * 9.0 * 19.5;
    const double end = std::numbers::pi * 0.5 / 3.0 * (9.0 + 7.5 + 6.25);
    return head + shank + end;
}

const double kPi = std::numbers::pi;

} // namespace

TEST(STEPOtherWritersFile, EverySolidArrivesWithItsVolumeAndBox)
{
    // The crank assembly's five solids where its placements put them.
    const std::vector<SExpectedSolid> crank = {
        {kPi * 100 * 80, {-40, 40, -10, 10, -10, 10}},  // crankshaft
        {9600, {18, 42, 0, 40, 11, 21}},                 // web
        {8000, {25, 35, 45, 145, 25, 33}},               // rod
        {kPi * 16 * 24, {26, 34, 147, 155, 17, 41}},     // pin
        {kPi * 400 * 30, {10, 50, 160, 190, 9, 49}},     // piston
    };
    const struct {
        const char* file;
        std::vector<SExpectedSolid> solids; // in any order
        int faces;
    } cases[] = {
        // The chamfer meets the flats in hyperbolas: edges on HYPERBOLA
        // entities, some against their curve's sense, and flats whose planes
        // face inward (the face turns them). Read as straight edges they
        // left the flats untrimmed and the cone wider than the head.
        {"hex_head_screw.stp", {{HexHeadScrewVolume(), {-5, 5, -5.7735027, 5.7735027, -20, 4}}}, 12},
        // A description without its implementation level, unset texts in
        // the file name: read on instead of refused.
        {"header_other_writers.stp", {{6000, {0, 10, 0, 20, 0, 30}}}, 6},
        // Metres, a sub-assembly, relationships that name the assembly's
        // representation first: the product structure tells which is
        // which (read the other way, the assembly came out empty).
        {"assembly_metres_turned.stp", crank, 21},
        // Definitions with associated documents, millimetres by a
        // conversion based unit.
        {"assembly_with_documents.stp", crank, 21},
        // Components as mapped items of their assembly's representation.
        {"assembly_mapped_items.stp", crank, 21},
        // The top face comes a second time through a surface model related
        // to the shape: taken once, in its solid.
        {"part_face_twice.stp", {{8000, {0, 40, 0, 20, 0, 10}}}, 6},
        // A solid with a cavity: the void's faces look into it.
        {"solid_with_void.stp", {{64000 - 1000, {0, 40, 0, 40, 0, 40}}}, 12},
        // Two products and no assembly: both parts.
        {"two_parts_side_by_side.stp", {{kPi * 64 * 60, {-8, 8, -8, 8, 0, 60}}, {6000, {20, 40, -10, 10, 0, 15}}}, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CADFileMessages log;
        CGeo* raw = nullptr;
        EXPECT_TRUE(ImportCADFile(OtherWriterFixture(c.file), 0, raw, log));
        EXPECT_LT(log.FirstFatalIndex(), 0);
        std::unique_ptr<CGeo> result(raw);
        auto* part = dynamic_cast<CGroupArray*>(result.get());
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->Count(KS_RUNTIME_CLASS(CSurface)), c.faces);

        const importtest::SRealPartMeshes meshes = importtest::MeasureRealPart(*part, 100.0);
        ASSERT_EQ(meshes.measured.groups.size(), c.solids.size());
        std::vector<SExpectedSolid> expected = c.solids;
        for (const SWeldedMeshMeasures& solid : meshes.measured.groups) {
            EXPECT_EQ(solid.openEdges, 0);
            const auto match = std::find_if(expected.begin(), expected.end(), [&](const SExpectedSolid& e) {
                return BoxesAgree(e.box, solid.box, 1e-4 * 100.0);
            });
            if (match == expected.end()) {
                ADD_FAILURE() << "a solid where none should be: " << BoxText(solid.box);
                continue;
            }
            EXPECT_NEAR(solid.volume, match->volume, 0.002 * match->volume) << BoxText(solid.box);
            expected.erase(match);
        }
    }
}

// The groups of an assembly's parts carry their products' names, down the
// sub-assembly, and so do parts side by side.
TEST(STEPOtherWritersFile, PlacedPartsAreNamedAfterTheirProducts)
{
    const auto namesIn = [](const char* file) {
        CADFileMessages log;
        CGeo* raw = nullptr;
        ImportCADFile(OtherWriterFixture(file), 0, raw, log);
        std::unique_ptr<CGeo> result(raw);
        std::vector<std::string> names;
        if (result)
            result->FindIf([&](const CGeo* g) {
                if (g->IsGroup())
                    names.push_back(g->GetName());
                return false;
            });
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const char* file : {"assembly_metres_turned.stp", "assembly_mapped_items.stp"}) {
        const std::vector<std::string> crank = namesIn(file);
        for (const char* product : {"CRANK ASSEMBLY", "CRANKSHAFT", "WEB", "ROD GROUP", "ROD", "PIN", "PISTON"})
            EXPECT_TRUE(std::binary_search(crank.begin(), crank.end(), product)) << file << ": " << product;
    }
    const std::vector<std::string> side = namesIn("two_parts_side_by_side.stp");
    for (const char* product : {"SHAFT", "COLLAR"})
        EXPECT_TRUE(std::binary_search(side.begin(), side.end(), product)) << product;
}

// The same block with the surface model listed beside the solid in one
// representation, and no second relationship: its face is taken once too.
TEST(STEPOtherWritersFile, AFaceListedAgainBesideItsSolidIsTakenOnce)
{
    std::ifstream in(OtherWriterFixture("part_face_twice.stp"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("ADVANCED_BREP_SHAPE_REPRESENTATION('BLOCK',(#164,#168),#14);",
            "ADVANCED_BREP_SHAPE_REPRESENTATION('BLOCK',(#164,#174,#168),#14);");
    replace("#176=SHAPE_REPRESENTATION_RELATIONSHIP('','',#175,#169);", "");
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kestrova-face-beside-" + std::to_string(::getpid()) + ".stp");
    std::ofstream(path) << text;
    CADFileMessages log;
    CGeo* raw = nullptr;
    EXPECT_TRUE(ImportCADFile(path.string(), 0, raw, log));
    std::filesystem::remove(path);
    std::unique_ptr<CGeo> result(raw);
    auto* part = dynamic_cast<CGroupArray*>(result.get());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Count(KS_RUNTIME_CLASS(CSurface)), 6);
    const importtest::SRealPartMeshes meshes = importtest::MeasureRealPart(*part, 100.0);
    ASSERT_EQ(meshes.measured.groups.size(), 1u);
    EXPECT_EQ(meshes.measured.groups[0].openEdges, 0);
    EXPECT_NEAR(meshes.measured.groups[0].volume, 8000.0, 1e-6 * 8000.0);
}

// Geometry without any product structure (no product, definition or shape
// definition representation): its representations stand for themselves, a
// placed one only where it is placed. It was refused as a file without a
// root.
TEST(STEPOtherWritersFile, RepresentationsWithoutProductsComeIn)
{
    const struct {
        const char* file;
        int faces;
        std::vector<double> volumes; // of the solids, in any order
    } cases[] = {
        {"hex_head_screw.stp", 12, {HexHeadScrewVolume()}},
        // The box placed twice: both copies, not the unplaced box besides.
        {"assembly_box_twice.stp", 12, {6000.0, 6000.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(OtherWriterFixture(c.file));
        std::string kept;
        for (std::string line; std::getline(in, line);)
            if (line.find("PRODUCT") == std::string::npos &&
                line.find("SHAPE_DEFINITION_REPRESENTATION") == std::string::npos)
                kept += line + "\n";
        const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                           ("kestrova-no-products-" + std::to_string(::getpid()) + ".stp");
        std::ofstream(path) << kept;
        CADFileMessages log;
        CGeo* raw = nullptr;
        EXPECT_TRUE(ImportCADFile(path.string(), 0, raw, log));
        std::filesystem::remove(path);
        std::unique_ptr<CGeo> result(raw);
        auto* part = dynamic_cast<CGroupArray*>(result.get());
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->Count(KS_RUNTIME_CLASS(CSurface)), c.faces);
        const importtest::SRealPartMeshes meshes = importtest::MeasureRealPart(*part, 100.0);
        std::vector<double> volumes;
        for (const auto& solid : meshes.measured.groups) {
            EXPECT_EQ(solid.openEdges, 0);
            volumes.push_back(solid.volume);
        }
        ASSERT_EQ(volumes.size(), c.volumes.size());
        std::sort(volumes.begin(), volumes.end());
        for (std::size_t k = 0; k < volumes.size(); ++k)
            EXPECT_NEAR(volumes[k], c.volumes[k], 0.002 * c.volumes[k]);
    }
}

// Representations without products that hold nothing: refused as a file
// without a surface (a product that shapes nothing is refused so too), not
// as an unknown error.
TEST(STEPOtherWritersFile, RepresentationsWithoutProductsHoldingNothingAreRefusedAsEmpty)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kestrova-empty-shape-" + std::to_string(::getpid()) + ".stp");
    std::ofstream(path) << "ISO-10303-21;HEADER;FILE_SCHEMA(('AUTOMOTIVE_DESIGN'));ENDSEC;DATA;\n"
                           "#1=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((#2))"
                           "REPRESENTATION_CONTEXT('',''));\n"
                           "#2=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
                           "#3=SHAPE_REPRESENTATION('',(),#1);\nENDSEC;END-ISO-10303-21;\n";
    CADFileMessages log;
    CGeo* raw = nullptr;
    EXPECT_FALSE(ImportCADFile(path.string(), 0, raw, log));
    std::filesystem::remove(path);
    std::unique_ptr<CGeo> result(raw);
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_EQ(log.Entries().back().code, CADMsg_NoSurface);
}
