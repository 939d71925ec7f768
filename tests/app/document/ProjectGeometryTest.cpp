// The CAD part kept with the project: an import is a change of the project,
// the saved project brings the part back on open as the user left it
// (hidden, renamed, recoloured, deleted and copied entities, two files in an
// assembly), in either archive form, from the files beside the project or
// where they were; a file that is gone or has changed is named on the
// project output, and a part that could not be brought back is not lost
// from the file by the next save.
#include "DocTestSupport.h"

#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "app/document/ProjectGeometry.h"
#include "geometry/core/CGroupArray.h"

#include <filesystem>
#include <functional>

using namespace doctest;

namespace {

namespace fs = std::filesystem;

const fs::path kKeptRodFile = fs::path(KESTROVA_TESTDATA) / "step/xr1-tu-rod.stp";
const fs::path kKeptBarFile = fs::path(KESTROVA_FIXTURES) / "document/bar.stl";
const fs::path kReplacingStepFile = fs::path(KESTROVA_TESTDATA) / "step/trj2_io1-ct-203.stp";

// The tree as the explorer shows it: one line per entity in pre-order, with
// what the user can change of it.
std::vector<std::string> GeometryTreeLines(const CGeo& entity, int depth = 0)
{
    std::vector<std::string> lines{std::string(static_cast<size_t>(depth), ' ') + std::to_string(entity.GetType()) +
                                   " " + entity.GetName() + (entity.IsVisible() ? "" : " hidden") + " colour " +
                                   std::to_string(entity.GetColor())};
    if (const auto* group = dynamic_cast<const CGroupArray*>(&entity))
        for (const CGeo* member : group->GetMembers())
            if (member)
                for (std::string& line : GeometryTreeLines(*member, depth + 1))
                    lines.push_back(std::move(line));
    return lines;
}

int SurfaceCountOf(const CKestrovaDoc& doc)
{
    return doc.GetGeometry() ? doc.GetGeometry()->Count(GT_SURFACE_FAMILY) : 0;
}

class ProjectGeometry : public ProjectTest {
protected:
    // The parts copied into the test's folder, where the test may move them.
    void SetUp() override
    {
        ProjectTest::SetUp();
        m_parts = m_dir / "parts";
        fs::create_directories(m_parts);
        fs::copy_file(kKeptRodFile, m_parts / "rod.stp");
        fs::copy_file(kKeptBarFile, m_parts / "bar.stl");
    }

    std::string Part(const char* name) const { return (m_parts / name).string(); }

    // A saved project holding the rod, closed again; its path.
    std::string SavedRodProject(const std::string& name)
    {
        CKestrovaDoc* doc = NewProject();
        EXPECT_NE(doc, nullptr);
        if (!doc || !doc->ImportCAD(Part("rod.stp"), 0, true))
            return {};
        const std::string path = PathOf(name);
        EXPECT_TRUE(m_manager.SaveDocument(*doc, path));
        m_manager.CloseDocument(*doc);
        return path;
    }

    fs::path m_parts;
};

TEST_F(ProjectGeometry, ThePartComesBackAsTheUserLeftItInEitherForm)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->IsModified());
    ASSERT_TRUE(doc->ImportCAD(Part("rod.stp"), 0, true));
    EXPECT_TRUE(doc->IsModified()) << "an import is a change of the project";
    ASSERT_TRUE(doc->ImportCAD(Part("bar.stl"), 0, false));
    CGroupArray& assembly = *doc->GetGeometry();
    ASSERT_EQ(assembly.GetSize(), 2);
    auto& rod = dynamic_cast<CGroupArray&>(*assembly.GetAt(0));
    std::vector<CGeo*> surfaces;
    rod.CollectInto([](const CGeo* e) { return e && e->IsSurface(); }, surfaces);
    ASSERT_EQ(surfaces.size(), 4u);
    // What the explorer and the geometry page do: hide, rename and recolour,
    // delete, and paste a copy into another group.
    surfaces[0]->SetVisible(0);
    surfaces[1]->SetName("flange");
    surfaces[1]->SetColor(0x00336699);
    int position = -1;
    CGroupArray* owner = FindOwnerGroup(surfaces[2], &rod, &position);
    ASSERT_NE(owner, nullptr);
    delete owner->RemoveAt(position);
    assembly.Add(surfaces[3]->Clone());
    const std::vector<std::string> before = GeometryTreeLines(assembly);

    for (const bool text : {true, false}) {
        doc->SetSaveAsText(text);
        ASSERT_TRUE(m_manager.SaveDocument(*doc, PathOf(text ? "text.kpf" : "binary.kpf")));
    }
    m_manager.CloseDocument(*doc);

    for (const bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "binary");
        const std::string path = PathOf(text ? "text.kpf" : "binary.kpf");
        OutputRecorder::Clear();
        CKestrovaDoc* reopened = Open(path);
        ASSERT_NE(reopened, nullptr);
        ASSERT_NE(reopened->GetGeometry(), nullptr) << "the part came back";
        EXPECT_EQ(GeometryTreeLines(*reopened->GetGeometry()), before);
        EXPECT_EQ(SurfaceCountOf(*reopened), 4);
        EXPECT_GT(reopened->GetGeometry()->CountActiveTriangles(), 0) << "meshed for the view and the derivation";
        EXPECT_FALSE(reopened->IsModified());
        EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "CAD geometry brought back from rod.stp."));
        EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "CAD geometry brought back from bar.stl."));
        // Saved again unchanged, the file describes the same part.
        const std::string again = PathOf(text ? "text-again.kpf" : "binary-again.kpf");
        ASSERT_TRUE(m_manager.SaveDocument(*reopened, again));
        m_manager.CloseDocument(*reopened);
        CKestrovaDoc* third = Open(again);
        ASSERT_NE(third, nullptr);
        ASSERT_NE(third->GetGeometry(), nullptr);
        EXPECT_EQ(GeometryTreeLines(*third->GetGeometry()), before);
        m_manager.CloseDocument(*third);
    }
}

TEST_F(ProjectGeometry, TheFilesAreFoundBesideAMovedProjectOrWhereTheyWere)
{
    const std::string path = SavedRodProject("rod.kpf");
    ASSERT_FALSE(path.empty());

    // The project alone elsewhere: the part where it was.
    const fs::path elsewhere = m_dir / "elsewhere";
    fs::create_directories(elsewhere);
    fs::copy_file(path, elsewhere / "rod.kpf");
    CKestrovaDoc* doc = Open((elsewhere / "rod.kpf").string());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(SurfaceCountOf(*doc), 4);
    m_manager.CloseDocument(*doc);

    // Project and parts moved together: the part beside the project.
    const fs::path moved = m_dir / "moved";
    fs::create_directories(moved);
    fs::rename(path, moved / "rod.kpf");
    fs::rename(m_parts, moved / "parts");
    doc = Open((moved / "rod.kpf").string());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(SurfaceCountOf(*doc), 4);
    ASSERT_EQ(doc->GetGeometrySources().size(), 1u);
    EXPECT_EQ(doc->GetGeometrySources()[0].path, (moved / "parts" / "rod.stp").string());
}

TEST_F(ProjectGeometry, AGoneFileIsNamedAndThePartStaysInTheFileUntilTheUserImportsAgain)
{
    const std::string path = SavedRodProject("rod.kpf");
    ASSERT_FALSE(path.empty());
    fs::rename(Part("rod.stp"), m_dir / "rod.away");

    OutputRecorder::Clear();
    CKestrovaDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr) << "the project opens without its part";
    EXPECT_EQ(doc->GetGeometry(), nullptr);
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "CAD file not found: " + Part("rod.stp")));
    EXPECT_FALSE(doc->IsModified());
    // Saved meanwhile (a curve edited, say), the file still names the part.
    const std::string kept = PathOf("kept.kpf");
    ASSERT_TRUE(m_manager.SaveDocument(*doc, kept));
    m_manager.CloseDocument(*doc);
    fs::rename(m_dir / "rod.away", Part("rod.stp"));
    doc = Open(kept);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(SurfaceCountOf(*doc), 4) << "the part is back once its file is";
    m_manager.CloseDocument(*doc);

    // A file that another part has replaced comes back as it is now.
    fs::copy_file(kReplacingStepFile, Part("rod.stp"), fs::copy_options::overwrite_existing);
    OutputRecorder::Clear();
    doc = Open(kept);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->GetGeometry(), nullptr);
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "CAD file " + Part("rod.stp") + " has changed"));
    CKestrovaDoc* other = NewProject();
    ASSERT_TRUE(other->ImportCAD(kReplacingStepFile.string(), 0, true));
    EXPECT_EQ(SurfaceCountOf(*doc), SurfaceCountOf(*other));
}

// Files of older versions have no geometry node; a project without geometry
// from a file writes none, so older versions read its files as before.
TEST_F(ProjectGeometry, WithoutAnImportedFileTheProjectFileHasNoGeometryNode)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    doc->SetGeometry(std::make_unique<CGroupArray>("made, not imported"));
    const std::string path = PathOf("plain.kpf");
    ASSERT_TRUE(m_manager.SaveDocument(*doc, path));
    CArchiveNode root;
    CArchive2(path).Load(root);
    EXPECT_EQ(root.GetChild(kGeometryNodeName), nullptr);

    // Everything of the imported part deleted: no node either.
    ASSERT_TRUE(doc->ImportCAD(Part("rod.stp"), 0, true));
    doc->SetGeometry(nullptr);
    ASSERT_TRUE(m_manager.SaveDocument(*doc, path));
    CArchiveNode after;
    CArchive2(path).Load(after);
    EXPECT_EQ(after.GetChild(kGeometryNodeName), nullptr);
}

} // namespace
