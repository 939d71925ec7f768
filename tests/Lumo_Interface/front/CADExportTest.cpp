// The export front end: the log it leaves, the writers it picks by format,
// and parts that come back from the written files as they went out.
#include "Lumo_Interface/front/CADExport.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "Lumo_Interface/front/CADFormats.h"
#include "Lumo_Interface/front/CADWriterRegistry.h"
#include "Lumo_Interface/step/CP21Parser.h"
#include "Lumo_Interface/step/CP21Scanner.h"
#include "Lumo_Interface/step/SP21Record.h"

#include "Lumo_Basic/util/FileType.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTridesign.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MeshOrientation.h"
#include "geometry/surfaces/SectionParams.h"
#include "tests/Lumo_Interface/front/MeshedSurfaceArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

class CADExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "cadexportXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    fs::path m_dir;
};

// A bicubic surface over 20 x 20, trimmed to an inner rectangle with a hole.
CNurbsSurf* TrimmedSurfaceWithHole()
{
    auto* s = new CNurbsSurf;
    s->orderU = s->orderV = 4;
    s->nu = s->nv = 2;
    for (CKnots* k : {&s->knotsU, &s->knotsV}) {
        k->order = 4;
        k->spans = 2;
        k->count = 9;
    }
    s->ResizeNet();
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            s->controlPoints(i, j) = CVertex(5.0 * i, 5.0 * j, 0.4 * ((i + 2 * j) % 3) + 0.1 * i * j);
    const CVertexArray outer(BoundingRect(0.1, 1.9, 0.2, 1.8));
    const CVertexArray hole(BoundingRect(0.7, 1.3, 0.6, 1.2));
    s->SetOuterTrimLoop(&outer);
    s->AddTrimLoop(&hole);
    s->SetName("holed");
    return s;
}

// Area of the kept triangles of the surface's mesh.
double TrimmedArea(CSurface& surface)
{
    return importtest::MeshedSurfaceArea(surface, CTridesign(0.001, 1000.0, std::numbers::pi / 24.0, 1, UseSektol | UseTanangle));
}

// Data records of a STEP file by number.
std::map<std::uint64_t, SP21Value> ParseSTEP(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string data = text.str();
    CP21Scanner scanner;
    scanner.StartMemory(data, path);
    CP21Parser parser(scanner, path);
    SP21Sections sections;
    parser.Parse(sections);
    std::map<std::uint64_t, SP21Value> out;
    for (const SP21Record& r : sections.data)
        out[r.number] = r.value;
    return out;
}

// The faces the closed shell of a written STEP file lists.
std::size_t ShellFaceCount(const std::map<std::uint64_t, SP21Value>& records)
{
    // Faces of every shell: a lone surface is an open shell of one face.
    std::size_t faces = 0;
    for (const auto& [number, value] : records)
        if (value.IsTyped("CLOSED_SHELL") || value.IsTyped("OPEN_SHELL"))
            faces += value.Typed().parameters.at(1).Elements().size();
    return faces;
}

std::unique_ptr<CGroupArray> Import(const std::string& path, CADFileMessages& log)
{
    CGeo* out = nullptr;
    ImportCADFile(path, 0, out, log);
    auto* group = dynamic_cast<CGroupArray*>(out);
    if (!group)
        delete out;
    return std::unique_ptr<CGroupArray>(group);
}

} // namespace

TEST_F(CADExportTest, LogHoldsOnlyTheLastExportsEntries)
{
    CADFileMessages log;
    ExportCADFile(nullptr, PathOf("a.stp"), CADFileType_STP, log);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].file, PathOf("a.stp"));
    EXPECT_EQ(log.Entries()[0].code, CADMsg_GeometryEmpty);
    EXPECT_EQ(log.Entries()[0].line, -1);

    CGroupArray group("part");
    group.Add(TrimmedSurfaceWithHole());
    // A CAD format without writer, then codes that are no CAD format.
    const CADWriterFunction edx = FindCADWriter(CADFileType_EDX);
    RegisterCADWriter(CADFileType_EDX, {});
    ExportCADFile(&group, PathOf("a.edx"), CADFileType_EDX, log);
    RegisterCADWriter(CADFileType_EDX, edx);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].code, CADMsg_AmbiguousFormat);
    EXPECT_FALSE(fs::exists(PathOf("a.edx")));
    for (int type : {int(CADFileType_None), int(CADFileType_Brinmar), int(CADFileType_CSV), 99}) {
        ExportCADFile(&group, PathOf("a.x"), type, log);
        EXPECT_TRUE(log.Empty()) << type;
    }
    EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST_F(CADExportTest, EveryRegisteredFormatWritesAFileItsReaderTakes)
{
    RegisterCADFormats(); // as the program does at start-up
    CGroupArray group("part");
    group.Add(TrimmedSurfaceWithHole());
    for (const char* name : {"p.edx", "p.igs", "p.vda", "p.stl", "p.stp", "p.step"}) {
        const std::string path = PathOf(name);
        CADFileMessages log;
        ExportCADFile(&group, path, FileTypeFromExtension(GetFileExtension(path)), log);
        EXPECT_LT(log.FirstFatalIndex(), 0) << name;
        ASSERT_TRUE(fs::exists(path)) << name;
        // An exported file is for other people and programs: readable by all, like any file the user saves.
        const fs::perms perms = fs::status(path).permissions();
        EXPECT_NE(perms & fs::perms::group_read, fs::perms::none) << name;
        EXPECT_NE(perms & fs::perms::others_read, fs::perms::none) << name;
        if (GetFileExtension(path).starts_with("st") && GetFileExtension(path) != "stl") {
            EXPECT_EQ(ShellFaceCount(ParseSTEP(path)), 1u);
        }
        CGeo* back = nullptr;
        EXPECT_TRUE(ImportCADFile(path, 0, back, log)) << name;
        EXPECT_GT(back ? back->CountLeaves() : 0, 0) << name;
        delete back;
    }
}

TEST_F(CADExportTest, TrimmedNurbsFaceWithAHoleSurvives)
{
    CGroupArray group("part");
    CNurbsSurf* original = TrimmedSurfaceWithHole();
    group.Add(original);
    const double area = TrimmedArea(*original);
    EXPECT_GT(area, 100.0);
    for (const char* name : {"holed.igs", "holed.stp"}) {
        CADFileMessages log;
        ExportCADFile(&group, PathOf(name), FileTypeFromExtension(GetFileExtension(name)), log);
        ASSERT_LT(log.FirstFatalIndex(), 0) << name;
        const std::unique_ptr<CGroupArray> back = Import(PathOf(name), log);
        ASSERT_TRUE(back) << name;
        std::unique_ptr<CGroupArray> surfaces(back->CollectByClass(KS_RUNTIME_CLASS(CNurbsSurf)));
        ASSERT_TRUE(surfaces) << name;
        ASSERT_EQ(surfaces->GetSize(), 1) << name;
        auto* copy = static_cast<CNurbsSurf*>(surfaces->GetAt(0));
        surfaces->DetachMembers();
        // The same surface, trimmed by an outer loop and the hole.
        for (double u : {0.0, 0.5, 1.3, 2.0})
            for (double v : {0.0, 0.7, 2.0})
                EXPECT_LT(Distance(copy->PointAt(u, v), original->PointAt(u, v)), 1e-9) << name;
        EXPECT_EQ(copy->ClassifyTrimLoops(), TRIM_TRIMMED) << name;
        ASSERT_TRUE(copy->trimLoops) << name;
        EXPECT_EQ(copy->trimLoops->GetSize(), 2) << name;
        EXPECT_NEAR(TrimmedArea(*copy), area, 0.001 * area) << name;
    }
}

TEST_F(CADExportTest, StlOfClosedSolidsIsClosedAndTurnedOutward)
{
    // The faces of a solid share their edges in the STL: read back, the
    // triangles close up and enclose the solid's volume (positive: facing
    // out). Two boxes placed apart stay two closed shells.
    const struct {
        std::string path;
        double volume;
        double tolerance; // relative; the export's chord tolerance is 0.1 mm
    } cases[] = {
        {std::string(KESTROVA_TESTDATA) + "/step/screw.step", 3788.274017, 0.02},
        {std::string(KESTROVA_FIXTURES) + "/step/assembly_box_twice.stp", 12000.0, 1e-9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CADFileMessages log;
        const std::unique_ptr<CGroupArray> part = Import(c.path, log);
        ASSERT_TRUE(part);
        const std::string stl = PathOf("solid.stl");
        ExportCADFile(part.get(), stl, CADFileType_STL, log);
        ASSERT_LT(log.FirstFatalIndex(), 0);
        CGeo* raw = nullptr;
        ASSERT_TRUE(ImportCADFile(stl, 0, raw, log));
        const std::unique_ptr<CGeo> back(raw);
        auto* mesh = dynamic_cast<CTrirep*>(back.get());
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->CountOpenEdges(), 0);
        EXPECT_NEAR(EnclosedVolume(*mesh), c.volume, c.tolerance * c.volume);
    }
}
