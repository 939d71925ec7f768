// The geometry dump entity: what it hands the dump writer, and that a file
// name from the STEP file can neither choose a folder nor overwrite a file.
#include "STEPHandlerTestSupport.h"

#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/step/STEPGeometryDump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace stephandlertest;
namespace fs = std::filesystem;

namespace {

struct SDumpCall {
    std::string path;
    std::vector<CVertex> points;
};

// Installs a writer that records its calls; removes it again at the end.
class CRecordingWriter {
public:
    CRecordingWriter()
    {
        SetSTEPGeometryDumpWriter([this](const CGroupArray& g, const std::string& path) {
            SDumpCall call{path, {}};
            for (const CGeo* member : g.GetMembers())
                if (const auto* v = dynamic_cast<const CGeoVertex*>(member))
                    call.points.push_back(*v);
            calls.push_back(call);
            return true;
        });
    }
    ~CRecordingWriter()
    {
        SetSTEPGeometryDumpWriter({});
        for (const SDumpCall& c : calls)
            fs::remove(c.path);
    }
    std::vector<SDumpCall> calls;
};

void Import(const std::string& dump, CADFileMessages& log)
{
    CScopedCADFileMessages scope(log);
    const CHandlers handlers;
    Link(ProductAround("SHAPE_REPRESENTATION", "(#10)") + "#10=T_POINT(1.,2.,3.);#11=T_PLACEMENT();" + dump, handlers)
        ->Generate();
}

} // namespace

TEST(STEPGeometryDump, NameKeepsOnlyItsLastComponent)
{
    struct SCase {
        const char* requested;
        const char* name;
    } cases[] = {
        {"dump.edx", "dump.edx"},
        {"C:\\temp\\dump.edx", "dump.edx"},
        {"../../home/user/.bashrc", ".bashrc"},
        {"/etc/passwd", "passwd"},
        {"folder/", ""},
        {"..", ""},
        {"", ""},
        {"a\tb\x7f.edx", "a_b_.edx"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(GeometryDumpFileName(c.requested), c.name) << c.requested;
    EXPECT_EQ(GeometryDumpFileName(std::string(300, 'x')).size(), 100u);
}

TEST(STEPGeometryDump, FilesAreFreshAndInTheTemporaryFolder)
{
    const fs::path folder = fs::temp_directory_path();
    // A file already standing under the plain name stays as it is.
    const fs::path existing = folder / "kestrova_dump_probe.edx";
    {
        std::ofstream(existing) << "keep";
    }
    const std::string first = CreateGeometryDumpFile("/somewhere/else/kestrova_dump_probe.edx");
    const std::string second = CreateGeometryDumpFile("kestrova_dump_probe.edx");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    for (const std::string& path : {first, second}) {
        EXPECT_EQ(fs::path(path).parent_path(), folder);
        EXPECT_NE(fs::path(path), existing);
        EXPECT_EQ(fs::path(path).extension(), ".edx");
        EXPECT_EQ(fs::file_size(path), 0u);
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::others_read, fs::perms::none);
        fs::remove(path);
    }
    std::ifstream in(existing);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
    fs::remove(existing);
    EXPECT_EQ(CreateGeometryDumpFile("folder/"), "");
}

TEST(STEPGeometryDump, DumpHandsTheScaledItemsToTheWriter)
{
    CRecordingWriter writer;
    CADFileMessages log;
    Import("#90=__DBG_DUMP_GEO(#6,(#10,#11),'../../x/dump.edx',2.);", log);
    ASSERT_EQ(writer.calls.size(), 1u);
    EXPECT_EQ(fs::path(writer.calls[0].path).parent_path(), fs::temp_directory_path());
    EXPECT_EQ(fs::path(writer.calls[0].path).filename().string().rfind("dump_", 0), 0u);
    ASSERT_EQ(writer.calls[0].points.size(), 1u);
    EXPECT_EQ(writer.calls[0].points[0].z, 6.0);
    EXPECT_TRUE(log.Empty());

    // An anchor the root never reaches: nothing happens.
    Import("#90=__DBG_DUMP_GEO(#91,(#10),'dump.edx',1.);#91=T_PLACEMENT();", log);
    EXPECT_EQ(writer.calls.size(), 1u);

    // A name without a usable last component writes nothing and says so.
    Import("#90=__DBG_DUMP_GEO(#6,(#10),'out/',1.);", log);
    EXPECT_EQ(writer.calls.size(), 1u);
    EXPECT_TRUE(log.Contains(CADMsg_InvalidPath));
}

TEST(STEPGeometryDump, WithoutWriterTheDumpIsOnlyLogged)
{
    // Other tests of this process may have installed the program's writer.
    SetSTEPGeometryDumpWriter({});
    // Dumps an earlier, failing run may have left.
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        if (entry.path().filename().string().rfind("kestrova_unwritten_dump", 0) == 0) {
            std::error_code ignored;
            fs::remove(entry.path(), ignored);
        }
    CADFileMessages log;
    Import("#90=__DBG_DUMP_GEO(#6,(#10),'kestrova_unwritten_dump.edx',1.);", log);
    EXPECT_TRUE(log.Empty());
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_EQ(entry.path().filename().string().rfind("kestrova_unwritten_dump", 0), std::string::npos);
}
