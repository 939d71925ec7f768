// Groups of surfaces that close into bodies, exported with the profile's
// solid switch: one IGES solid (186) per body whose shell's faces share
// their edges, read back entity by entity and through our reader.
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Interface/front/CADExport.h"
#include "tests/Lumo_Interface/front/ClosedBodies.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

// The entities of an IGES file: type, form and parameters by directory
// pointer (the sequence number of the entry's first line).
class CIgesEntities {
public:
    // Parameters stay text until Int() converts one. Index 0 is the first value after the type
    // number, so indices here are one lower than a count that includes the type.
    struct SEntity {
        int type = 0;
        int form = 0;
        std::vector<std::string> parameters; // after the type number
    };

    // Works in two passes: the first collects directory fields and joins each entity's parameter
    // lines, the second splits the joined text. Splitting has to wait because one entity's
    // parameters can run over several lines.
    explicit CIgesEntities(const std::string& path)
    {
        std::ifstream in(path);
        std::map<int, std::string> data;
        for (std::string line; std::getline(in, line);) {
            // The fixed columns below reach up to column 80, and substr would throw on a line
            // shorter than its start position.
            if (line.size() < 80)
                continue;
            const char section = line[72];
            const int sequence = std::atoi(line.substr(73, 7).c_str());
            if (section == 'D' && sequence % 2 == 1) {
                m_entities[sequence].type = std::atoi(line.substr(0, 8).c_str());
            } else if (section == 'D') {
                m_entities[sequence - 1].form = std::atoi(line.substr(32, 8).c_str());
            } else if (section == 'P') {
                // Columns 65 to 72 of a parameter line name the directory entry it belongs to;
                // only the 64 columns before them are data.
                data[std::atoi(line.substr(64, 8).c_str())] += line.substr(0, 64);
            }
        }
        for (auto& [pointer, text] : data) {
            std::vector<std::string> fields;
            std::string field;
            for (char c : text) {
                if (c == ',' || c == ';') {
                    fields.push_back(field);
                    field.clear();
                    // Whatever follows the record's end is padding or remarks and must not become
                    // another field.
                    if (c == ';')
                        break;
                } else if (c != ' ') {
                    field += c;
                }
            }
            // Drops the leading type number. The check matters because erasing from an empty
            // vector is undefined.
            if (!fields.empty())
                fields.erase(fields.begin());
            m_entities[pointer].parameters = fields;
        }
    }

    const SEntity& At(int pointer) const { return m_entities.at(pointer); }
    // A missing entity or parameter throws out of at(), so a malformed file ends the test instead
    // of reading as 0.
    int Int(int pointer, std::size_t index) const { return std::atoi(At(pointer).parameters.at(index).c_str()); }
    // The map is ordered, so the pointers come out ascending, in the order of the directory.
    std::vector<int> OfType(int type) const
    {
        std::vector<int> out;
        for (const auto& [pointer, e] : m_entities)
            if (e.type == type)
                out.push_back(pointer);
        return out;
    }

private:
    std::map<int, SEntity> m_entities;
};

// The shell of a solid read entity by entity: its faces, loops that do not
// close, and edges not used once in each direction (the face's
// orientation in the shell taken into account).
struct SIgesShell {
    int faces = 0;
    int openLoops = 0;
    int freeEdges = 0;
    int edges = 0;
};

// Follows the pointers from solid to shell, faces, loops and edge list, counting each edge's uses
// over the whole shell. Type mismatches are reported without stopping the walk.
SIgesShell ReadShell(const CIgesEntities& file, int solid)
{
    SIgesShell s;
    const int shell = file.Int(solid, 0);
    EXPECT_EQ(file.At(shell).type, 514);
    EXPECT_EQ(file.At(shell).form, 1) << "a closed shell";
    // Keyed by the index alone, which presumes that the faces of a shell draw on one common edge
    // list.
    std::map<int, std::pair<int, int>> uses; // edge index -> (forward, backward)
    const int faces = file.Int(shell, 0);
    for (int f = 0; f < faces; ++f) {
        // After the face count come pairs of face pointer and orientation flag: face 0 uses
        // parameters 1 and 2, face 1 uses 3 and 4.
        const int face = file.Int(shell, 1 + 2 * static_cast<std::size_t>(f));
        const bool agrees = file.Int(shell, 2 + 2 * static_cast<std::size_t>(f)) == 1;
        EXPECT_EQ(file.At(face).type, 510);
        ++s.faces;
        const int loops = file.Int(face, 1);
        for (int l = 0; l < loops; ++l) {
            const int loop = file.Int(face, 3 + static_cast<std::size_t>(l));
            EXPECT_EQ(file.At(loop).type, 508);
            const int count = file.Int(loop, 0);
            std::vector<std::pair<int, int>> steps;
            std::size_t at = 1;
            for (int k = 0; k < count; ++k) {
                const int edgeList = file.Int(loop, at + 1);
                const int index = file.Int(loop, at + 2);
                // The loop chains as written (about the surface's normal);
                // the shell turns the face when its flag is 0.
                const bool along = file.Int(loop, at + 3) == 1;
                // A face turned by the shell swaps the direction of its edges: along with flag 0
                // counts as backward, against with flag 0 as forward.
                const bool forward = along == agrees;
                const int curves = file.Int(loop, at + 4);
                // An edge use has five fixed values, then two for each parameter curve, so the
                // next one starts 5 units on without curves and 7 on with one.
                at += 5 + 2 * static_cast<std::size_t>(curves);
                EXPECT_EQ(file.At(edgeList).type, 504);
                // Edge indices count from 1 and each edge takes five values after the list's
                // count. Edge 2 gives e = 5, with its start vertex index at 8 and its end at 10.
                const std::size_t e = 5 * static_cast<std::size_t>(index - 1);
                const int start = file.Int(edgeList, e + 3), end = file.Int(edgeList, e + 5);
                steps.emplace_back(along ? start : end, along ? end : start);
                auto& c = uses[index];
                (forward ? c.first : c.second)++;
            }
            // The modulo compares the last edge's end with the first edge's start, so a loop of
            // one closed edge passes too. The break counts a broken loop once.
            for (std::size_t i = 0; i < steps.size(); ++i)
                if (steps[i].second != steps[(i + 1) % steps.size()].first) {
                    ++s.openLoops;
                    break;
                }
        }
    }
    s.edges = static_cast<int>(uses.size());
    // In a closed, consistently oriented shell two uses of an edge run opposite ways. A seam used
    // twice by one face passes as well if its directions differ.
    for (const auto& [edge, c] : uses)
        if (c.first != 1 || c.second != 1)
            ++s.freeEdges;
    return s;
}

class IgesBodyExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "igesbodyXXXXXX").string();
        // mkdtemp writes the unique name into the buffer it is given, so the pattern must be a
        // modifiable string and is read back afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_saved = Get3DExportProfiles().GetCurrent();
    }
    void TearDown() override
    {
        // The tests change the shared current profile, which would otherwise carry over into later
        // tests.
        Get3DExportProfiles().GetCurrent() = m_saved;
        fs::remove_all(m_dir);
    }

    fs::path m_dir;
    lumo::S3DExportProfile m_saved;
};

} // namespace

TEST_F(IgesBodyExport, EveryClosedGroupIsASolidWhoseFacesShareTheirEdges)
{
    CGroupArray group("products");
    auto* box = new CGroupArray("box");
    closedbodies::AddBox(*box, CVektor(5, -7, 3));
    auto* tube = new CGroupArray("tube");
    const double r = 12.5, h = 40.0;
    closedbodies::AddCappedTube(*tube, r, h);
    tube->Translate(CVektor(0, 0, 100));
    group.Add(box);
    group.Add(tube);

    Get3DExportProfiles().GetCurrent().exportSolid = 1;
    const std::string path = (m_dir / "bodies.igs").string();
    CADFileMessages log;
    ExportCADFile(&group, path, CADFileType_IGES, log);
    ASSERT_LT(log.FirstFatalIndex(), 0);

    const CIgesEntities file(path);
    const std::vector<int> solids = file.OfType(186);
    ASSERT_EQ(solids.size(), 2u);
    // Box first, then tube, matching the order in which they join the group.
    const int faces[2] = {6, 3};
    for (std::size_t i = 0; i < solids.size(); ++i) {
        SCOPED_TRACE(i);
        const SIgesShell shell = ReadShell(file, solids[i]);
        EXPECT_EQ(shell.faces, faces[i]);
        EXPECT_EQ(shell.openLoops, 0);
        EXPECT_EQ(shell.freeEdges, 0);
        EXPECT_GT(shell.edges, 0);
    }
    EXPECT_TRUE(file.OfType(144).empty()) << "no loose trimmed surfaces besides the solids";

    const closedbodies::SReadBack back = closedbodies::ReadBack(path);
    EXPECT_EQ(back.faces, 9);
    EXPECT_TRUE(back.closed);
    // 6000 for the box plus about 19635 for the tube gives about 25635, so the tolerance is about
    // 128. Moving the bodies does not change it.
    const double volume = 20.0 * 30.0 * 10.0 + std::numbers::pi * r * r * h;
    EXPECT_NEAR(back.volume, volume, 0.005 * volume);
}

TEST_F(IgesBodyExport, WithoutTheSolidSwitchOrWhenOpenTheSurfacesStayAsTheyAre)
{
    CGroupArray group("products");
    auto* box = new CGroupArray("box");
    closedbodies::AddBox(*box, CVektor(0, 0, 0));
    auto* open = new CGroupArray("open");
    closedbodies::AddBox(*open, CVektor(100, 0, 0));
    // Removing one face leaves five and opens the box. The delete comes first because pop_back
    // discards the pointer.
    delete open->GetMembers().back();
    open->GetMembers().pop_back();
    group.Add(box);
    group.Add(open);
    for (const int solid : {0, 1}) {
        SCOPED_TRACE(solid);
        Get3DExportProfiles().GetCurrent().exportSolid = static_cast<uint8_t>(solid);
        const std::string path = (m_dir / "surfaces.igs").string();
        CADFileMessages log;
        ExportCADFile(&group, path, CADFileType_IGES, log);
        ASSERT_LT(log.FirstFatalIndex(), 0);
        const CIgesEntities file(path);
        // Only the complete box can become a solid; the open one yields none even with the switch
        // on.
        EXPECT_EQ(file.OfType(186).size(), solid ? 1u : 0u);
        // Six faces and five, whichever way the switch stands: no face may be lost or written
        // twice.
        EXPECT_EQ(closedbodies::ReadBack(path).faces, 11);
    }
}
