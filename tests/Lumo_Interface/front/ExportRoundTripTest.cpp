// Real parts exported through the front end as IGES and as STEP and read
// back: each copy keeps the face count, the volume and the box of the
// original within 0.1 %.
#include "Lumo_Interface/front/CADExport.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "tests/Lumo_Interface/front/ImportedGroup.h"
#include "tests/Lumo_Interface/front/SectionLoopsArea.h"
#include "Lumo_Interface/step/CP21Parser.h"
#include "Lumo_Interface/step/CP21Scanner.h"
#include "Lumo_Interface/step/SP21Record.h"

#include "Lumo_Basic/util/FileType.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTridesign.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/SectionParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

std::string TestData(const std::string& relative)
{
    return std::string(KESTROVA_TESTDATA) + "/" + relative;
}

struct SCase {
    const char* file;   // below the test data folder
    int faces;
    int axis;           // section axis of the reference run: 0 x, 1 y, 2 z
    bool stepCopy = true;
};

std::vector<double> ReferencePositions(const std::string& file)
{
    std::vector<double> positions;
    std::ifstream in(TestData("ref/" + fs::path(file).filename().string() + ".csv"));
    std::string line;
    while (std::getline(in, line)) {
        const auto semicolon = line.find(';');
        if (line.empty() || line[0] == '#' || semicolon == std::string::npos)
            continue;
        try {
            positions.push_back(std::stod(line.substr(0, semicolon)));
        } catch (const std::exception&) {
        }
    }
    return positions;
}

struct SMeasures {
    int faces = 0;
    double volume = 0.0;
    BoundingBox box;
};

// Faces, the volume between planes 8 and 247 of the reference run (the
// part of the body the section tracing resolves), sampled by 64 planes, and
// the box of the kept mesh triangles (a plane's own box is its untrimmed
// parameter square).
SMeasures Measure(CGroupArray& part, const SCase& c)
{
    SMeasures m;
    m.faces = part.Count(KS_RUNTIME_CLASS(CSurface));
    const std::vector<double> positions = ReferencePositions(c.file);
    EXPECT_EQ(positions.size(), 256u);
    if (positions.size() != 256u)
        return m;
    constexpr int kPlanes = 64;
    SectionParams params;
    params.planeCount = kPlanes;
    params.firstPlane = positions[8];
    params.lastPlane = positions[247];
    const double step = (params.lastPlane - params.firstPlane) / (kPlanes - 1);
    params.rangeStart = params.firstPlane - step / 2;
    params.rangeEnd = params.lastPlane + step / 2;
    const CVektor axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    params.cutDirection = axes[c.axis];
    params.upDirection = axes[(c.axis + 2) % 3];
    part.GenCutLinesMT(params);
    for (int plane = 0; plane < kPlanes; ++plane) {
        std::unique_ptr<CVertexMatrix> lines(part.GetCutLines(plane));
        if (!lines)
            continue;
        lines->JoinPolylines(0.05);
        m.volume += importtest::SectionArea(*lines, (c.axis + 1) % 3, (c.axis + 2) % 3) * step;
    }
    part.GenTrirepMT(CTridesign(0.05, 1000.0, std::numbers::pi / 12.0, 1, UseSektol | UseTanangle));
    const std::unique_ptr<CGroupArray> surfaces(part.CollectByClass(KS_RUNTIME_CLASS(CSurface)));
    for (int i = 0; surfaces && i < surfaces->GetSize(); ++i) {
        CTrirep* mesh = surfaces->GetAt(i)->GetTrirep();
        if (!mesh)
            continue;
        mesh->EvaluateVertices();
        for (const CTripel& t : mesh->triangles)
            if (t.kept)
                for (int corner : t.vertexIndex)
                    m.box.Grow(mesh->vertices.at(static_cast<std::size_t>(corner)));
    }
    if (surfaces)
        surfaces->DetachMembers();
    return m;
}

void ExpectSameMeasures(const SMeasures& copy, const SMeasures& original, const char* what)
{
    EXPECT_EQ(copy.faces, original.faces) << what;
    EXPECT_GT(original.volume, 0.0);
    EXPECT_NEAR(copy.volume, original.volume, 0.001 * original.volume) << what;
    const double size = std::hypot(original.box.xmax - original.box.xmin, original.box.ymax - original.box.ymin,
                                   original.box.zmax - original.box.zmin);
    const double limits[2][3] = {{copy.box.xmin, copy.box.ymin, copy.box.zmin}, {copy.box.xmax, copy.box.ymax, copy.box.zmax}};
    const double expected[2][3] = {{original.box.xmin, original.box.ymin, original.box.zmin},
                                   {original.box.xmax, original.box.ymax, original.box.zmax}};
    for (int side = 0; side < 2; ++side)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(limits[side][axis], expected[side][axis], 0.001 * size) << what << " axis " << axis;
}

std::unique_ptr<CGroupArray> Import(const std::string& path)
{
    return importtest::ImportGroup(path);
}

std::size_t ShellFaceCount(const std::string& path)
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
    // Faces of every shell: a copy of trimmed faces whose loops meet only
    // within the file's tolerance is a surface model of open shells.
    std::size_t faces = 0;
    for (const SP21Record& r : sections.data)
        if (r.value.IsTyped("CLOSED_SHELL") || r.value.IsTyped("OPEN_SHELL"))
            faces += r.value.Typed().parameters.at(1).Elements().size();
    return faces;
}

class ExportRoundTrip : public ::testing::TestWithParam<SCase> {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "roundtripXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Exports the part in the format of the extension; the log must hold nothing fatal.
    std::string Export(const CGroupArray& part, const std::string& extension)
    {
        const std::string path = (m_dir / ("copy." + extension)).string();
        CADFileMessages log;
        ExportCADFile(&part, path, FileTypeFromExtension(extension), log);
        EXPECT_LT(log.FirstFatalIndex(), 0) << extension;
        return path;
    }

    fs::path m_dir;
};

} // namespace

TEST_P(ExportRoundTrip, CopiesKeepFacesVolumeAndBox)
{
    const SCase c = GetParam();
    const std::unique_ptr<CGroupArray> original = Import(TestData(c.file));
    ASSERT_TRUE(original);
    ASSERT_EQ(original->Count(KS_RUNTIME_CLASS(CSurface)), c.faces);
    const SMeasures expected = Measure(*original, c);
    for (const char* format : {"igs", "stp"}) {
        if (!c.stepCopy && std::string(format) == "stp")
            continue;
        const std::string path = Export(*original, format);
        if (std::string(format) == "stp") {
            EXPECT_EQ(ShellFaceCount(path), static_cast<std::size_t>(c.faces));
        }
        const std::unique_ptr<CGroupArray> copy = Import(path);
        ASSERT_TRUE(copy) << format;
        ExpectSameMeasures(Measure(*copy, c), expected, format);
    }
}

// The IGES files and the STEP files whose parts come back whole. Not yet:
// screw.step and linkrods.step (faces whose loop runs along the seam and
// back are imported without their area, so the copies start from wrong
// faces; the linkrods copy comes within 0.104 %), trj2_io1-ct-203.stp (the
// copy's faces and sections match the original's to 0.001 mm, but the
// original's own sections miss the reference by up to 70 % at the holes, and
// joining them is not stable enough for 0.1 %), the STEP copy of
// trj6_k1-al-214.stp (one face comes back untrimmed),
// bug32596_abc_0_13.step (surfaces of revolution are not imported) and
// bug33398.step (passes, but takes over a minute under the sanitizers).
INSTANTIATE_TEST_SUITE_P(Manifest, ExportRoundTrip,
                         ::testing::Values(SCase{"iges/occ22470.igs", 18, 0},
                                           SCase{"iges/OCC8842_cylinder_CATIA.igs", 4, 0},
                                           SCase{"iges/OCC8842_cylinder_Ideas.igs", 3, 1},
                                           SCase{"step/bug3883_xr2-ct-214_rod.stp", 4, 2},
                                           SCase{"step/xr1-tu-rod.stp", 4, 2},
                                           SCase{"step/trj6_k1-al-214.stp", 39, 0, false}),
                         [](const auto& info) {
                             std::string name = fs::path(info.param.file).stem().string();
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });
