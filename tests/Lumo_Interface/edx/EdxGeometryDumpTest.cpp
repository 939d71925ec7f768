// The EDX writer as the writer of STEP geometry dumps: a dump entity in a
// STEP file leaves a readable EDX file in the temporary folder, and the
// writer fills only a fresh, empty file of its own.
#include "../step/STEPHandlerTestSupport.h"

#include "Lumo_Interface/edx/CEdxFile.h"
#include "Lumo_Interface/edx/EdxFormat.h"
#include "Lumo_Interface/front/CADFormats.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/step/STEPGeometryDump.h"
#include "geometry/surfaces/CBezSurf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace stephandlertest;
namespace fs = std::filesystem;

namespace {

constexpr const char* kStem = "kestrova_edx_dump_probe";
// The writer test's own files: the tests may run at the same time, and the
// dump test counts and removes every file of its stem.
constexpr const char* kWriterStem = "kestrova_edx_writer_probe";

std::vector<fs::path> DumpFiles()
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        if (entry.path().filename().string().rfind(kStem, 0) == 0)
            files.push_back(entry.path());
    return files;
}

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(EdxGeometryDump, DumpEntityWritesAReadableEdxFile)
{
    for (const fs::path& old : DumpFiles())
        fs::remove(old);
    RegisterCADFormats(); // as the program does at start-up
    CADFileMessages log;
    {
        CScopedCADFileMessages scope(log);
        const CHandlers handlers;
        Link(ProductAround("SHAPE_REPRESENTATION", "(#10)") +
                 "#10=T_BILINEAR((0.,0.,0.),(1.,0.,0.),(0.,1.,0.),(1.,1.,1.));"
                 "#90=__DBG_DUMP_GEO(#6,(#10),'../" +
                 std::string(kStem) + ".edx',2.);",
             handlers)
            ->Generate();
    }
    SetSTEPGeometryDumpWriter({});
    EXPECT_TRUE(log.Empty());

    const std::vector<fs::path> files = DumpFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".edx");
    CADFileMessages readLog;
    CScopedCADFileMessages scope(readLog);
    CEdxFile file(files[0].string());
    CGroupArray* raw = nullptr;
    EXPECT_TRUE(file.ReadGeometry(&raw));
    std::unique_ptr<CGroupArray> dump(raw);
    fs::remove(files[0]);
    EXPECT_TRUE(readLog.Empty());
    ASSERT_TRUE(dump);
    ASSERT_EQ(dump->Count(KS_RUNTIME_CLASS(CBezSurf)), 1);
    const auto* surface = dynamic_cast<const CBezSurf*>(dump->GetNthOfType(GT_BEZSURF, 0));
    ASSERT_TRUE(surface);
    // The dump holds the scaled geometry.
    const CVertex far = surface->PointAt(surface->GetParamRange().xmax, surface->GetParamRange().ymax);
    EXPECT_NEAR(far.x, 2.0, 1e-12);
    EXPECT_NEAR(far.y, 2.0, 1e-12);
    EXPECT_NEAR(far.z, 2.0, 1e-12);
}

TEST(EdxGeometryDump, WriterFillsOnlyAFreshEmptyFile)
{
    CGroupArray group("dump");
    CMatrix2D<CVertex> net(2, 2);
    net(1, 0) = CVertex(1, 0, 0);
    net(0, 1) = CVertex(0, 1, 0);
    net(1, 1) = CVertex(1, 1, 0);
    group.Add(new CBezSurf(net, COrder(1, 1), COrder(1, 1), nullptr, "S"));

    const std::string fresh = CreateGeometryDumpFile(std::string(kWriterStem) + ".edx");
    ASSERT_FALSE(fresh.empty());
    EXPECT_TRUE(WriteEdxDumpFile(group, fresh));
    const std::string written = Contents(fresh);
    EXPECT_NE(written.find("UT1042"), std::string::npos);

    // Not again over what is there now, not through a link, not a new file.
    EXPECT_FALSE(WriteEdxDumpFile(group, fresh));
    EXPECT_EQ(Contents(fresh), written);
    const fs::path link = fs::path(fresh).parent_path() / (std::string(kWriterStem) + "_link.edx");
    const std::string empty = CreateGeometryDumpFile(std::string(kWriterStem) + ".edx");
    ASSERT_FALSE(empty.empty());
    fs::create_symlink(empty, link);
    EXPECT_FALSE(WriteEdxDumpFile(group, link.string()));
    EXPECT_EQ(fs::file_size(empty), 0u);
    const fs::path missing = fs::path(fresh).parent_path() / (std::string(kWriterStem) + "_missing.edx");
    EXPECT_FALSE(WriteEdxDumpFile(group, missing.string()));
    EXPECT_FALSE(fs::exists(missing));
    for (const fs::path& p : {fs::path(fresh), fs::path(empty), link})
        fs::remove(p);
}
