// The products of a plan made from a real part leave through the 3D export
// in every format and every mode of the export profile, and come back
// through our own readers as what the plan holds: one closed solid per
// product body, of the plan's volume at the profile's state, where the plan
// places it. The STEP files are also read entity by entity: faces in closed
// shells, loops of edges that every two faces share.
#include "DocTestSupport.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "Lumo_Basic/profiles/SMassDisProfile.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/FaceGroupMeshes.h"
#include "tests/Lumo_Interface/step/STEPWrittenFile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace doctest;

namespace {

namespace fs = std::filesystem;

const std::string kRodFile = std::string(KESTROVA_TESTDATA) + "/step/xr1-tu-rod.stp";

class ExportProfileScope {
public:
    ExportProfileScope() : m_saved(Get3DExportProfiles().GetCurrent()) {}
    ~ExportProfileScope() { Get3DExportProfiles().GetCurrent() = m_saved; }
    lumo::S3DExportProfile* operator->() { return &Get3DExportProfiles().GetCurrent(); }

private:
    lumo::S3DExportProfile m_saved;
};

// One export mode of the profile.
struct SMode {
    const char* name;
    int64_t elements; // 2 products cold, 3 warm, 5 finished part cold, 6 warm
    bool newFile;
    int symmetry;
};

// What the plan says one exported body must be.
struct SExpected {
    double volume = 0.0;
    BoundingBox box;
};

struct SMeasured {
    int faces = 0;
    std::vector<SWeldedMeshMeasures> solids;
};

SMeasured ReadBack(const std::string& path)
{
    SMeasured result;
    CADFileMessages log;
    CGeo* raw = nullptr;
    EXPECT_TRUE(ImportCADFile(path, 0, raw, log)) << path;
    std::unique_ptr<CGeo> part(raw);
    std::vector<SFaceGroupMeshes> groups;
    if (auto* mesh = dynamic_cast<CTrirep*>(part.get())) {
        groups.push_back({nullptr, 0, {mesh}});
    } else if (auto* group = dynamic_cast<CGroupArray*>(part.get())) {
        const STridesignValues values;
        const CTridesign design(0.01, values.trisize, values.tanangle, values.submin, TridesignFullMask);
        groups = TessellateFaceGroups(*group, design);
    }
    for (const SFaceGroupMeshes& g : groups)
        result.faces += g.faces;
    const SFaceGroupsMeasures measured = MeasureFaceGroups(groups);
    result.solids = measured.groups;
    return result;
}

class ProductExportRoundTrip : public ProjectTest {
protected:
    // The rod's plan of three passes, its products built.
    CKestrovaDoc* PlanFromTheRod() { return RealPartsPlan(kRodFile, 3); }

    // The bodies the export writes for output index i, with the volume the
    // plan gives each and the box the export places it in.
    std::vector<SExpected> Expected(CKestrovaDoc& doc, const SMode& mode, int index, int& surfaces)
    {
        std::vector<SExpected> out;
        const std::unique_ptr<CGroupArray> output(doc.Get3DOutput(index));
        CCPOwnerGuard lock(&doc);
        CKaliberplan& plan = *doc.GetPlan();
        const int n = plan.lastProduct;
        const double x = plan.rawMaterial->values.expansion;
        const double k = plan.rawMaterial->values.cooling;
        const double share = mode.symmetry == 15 ? 1.0 : mode.symmetry == 3 ? 0.5 : 0.25;
        const bool finished = mode.elements >= 5;
        const bool cold = mode.elements == 2 || mode.elements == 5;
        std::vector<int> products;
        if (finished && index == 0)
            products.push_back(n);
        else if (!finished && mode.newFile && index <= n)
            products.push_back(index);
        else if (!finished && !mode.newFile && index == 0)
            for (int i = 0; i <= n; ++i)
                products.push_back(i);
        surfaces = 0;
        if (!output || output->GetSize() != static_cast<int>(products.size()))
            return out;
        for (std::size_t m = 0; m < products.size(); ++m) {
            const int i = products[m];
            const CWalzprodukt* product = plan.GetProduct(i);
            double volume = 0.0;
            for (int q = 0; q < product->GetCount(); ++q)
                volume += product->GetAt(q)->GetParameters().volume;
            const double s = !cold ? 1.0 : finished ? 1.0 / (1.0 + x - k) : 1.0 / (1.0 + x - i * k / n);
            SExpected e;
            e.volume = volume * share * s * s * s;
            const CGeo* body = output->GetAt(static_cast<int>(m));
            e.box = body->GetBoundingBox();
            surfaces += body->Count(GT_SURFACE_FAMILY);
            out.push_back(e);
        }
        return out;
    }
};

} // namespace

TEST_F(ProductExportRoundTrip, EveryModeAndFormatGivesThePlansSolidsBack)
{
    ExportProfileScope profile;
    CKestrovaDoc* doc = PlanFromTheRod();
    ASSERT_NE(doc, nullptr);
    const std::vector<SMode> modes = {
        {"products warm, one file", 3, false, 15},
        {"products cold, a file per pass", 2, true, 15},
        {"finished part warm, one quadrant", 6, false, 8},
        {"finished part cold, two quadrants", 5, false, 3},
    };
    for (const SMode& mode : modes) {
        profile->elements = mode.elements;
        profile->newFile = mode.newFile;
        profile->symmetry = mode.symmetry;
        profile->exportSolid = 1;
        profile->stlSektol = 0.01;
        for (const char* extension : {"stp", "igs", "stl"}) {
            SCOPED_TRACE(std::string(mode.name) + ", " + extension);
            const std::string path = PathOf(std::string("products.") + extension);
            ASSERT_TRUE(doc->Export3D(path, 0));
            for (int index = 0; index < 10; ++index) {
                int surfaces = 0;
                const std::vector<SExpected> expected = Expected(*doc, mode, index, surfaces);
                if (expected.empty()) {
                    if (index == 0 && mode.newFile)
                        continue;
                    break;
                }
                const std::string file = doc->MakeExportFileName(path, index);
                SCOPED_TRACE(file);
                ASSERT_TRUE(fs::exists(file));
                const SMeasured back = ReadBack(file);
                if (std::string(extension) == "stl") {
                    // One welded mesh of all bodies: every edge held by two
                    // triangles, a closed piece per body.
                    ASSERT_EQ(back.solids.size(), 1u);
                    EXPECT_EQ(back.solids[0].openEdges, 0);
                    EXPECT_EQ(back.solids[0].closedPieces, static_cast<int>(expected.size()));
                    double total = 0.0;
                    for (const SExpected& e : expected)
                        total += e.volume;
                    EXPECT_NEAR(back.solids[0].volume, total, 0.005 * total);
                    continue;
                }
                EXPECT_EQ(back.faces, surfaces);
                ASSERT_EQ(back.solids.size(), expected.size());
                for (std::size_t b = 0; b < expected.size(); ++b) {
                    SCOPED_TRACE("body " + std::to_string(b));
                    EXPECT_EQ(back.solids[b].openEdges, 0);
                    EXPECT_TRUE(back.solids[b].oriented);
                    EXPECT_NEAR(back.solids[b].volume, expected[b].volume, 0.005 * expected[b].volume);
                    // Where the plan puts it: the box of the body as exported
                    // (a box of control points, a little larger than the
                    // body's own where it curves).
                    const BoundingBox& want = expected[b].box;
                    const BoundingBox& got = back.solids[b].box;
                    const double slack = 0.5 + 0.03 * std::max({want.xmax - want.xmin, want.ymax - want.ymin,
                                                                want.zmax - want.zmin});
                    for (const auto& [a, c] : {std::pair{got.xmin, want.xmin}, {got.xmax, want.xmax}, {got.ymin, want.ymin},
                                               {got.ymax, want.ymax}, {got.zmin, want.zmin}, {got.zmax, want.zmax}})
                        EXPECT_NEAR(a, c, slack);
                }
                if (std::string(extension) != "stp")
                    continue;
                // Entity by entity: a solid per body, each a closed shell
                // of faces whose loops close and share every edge.
                const p21test::CWrittenFile written(file);
                const std::vector<std::uint64_t> solids = written.Find("MANIFOLD_SOLID_BREP");
                EXPECT_EQ(solids.size(), expected.size());
                EXPECT_TRUE(written.Find("OPEN_SHELL").empty());
                for (const std::uint64_t solid : solids) {
                    const std::uint64_t shell = written.Params(solid)[1].Reference();
                    ASSERT_EQ(written.Keyword(shell), "CLOSED_SHELL");
                    const p21test::SShellStructure s = p21test::ReadShell(written, shell);
                    EXPECT_EQ(s.notFaces, 0);
                    EXPECT_EQ(s.openLoops, 0);
                    EXPECT_EQ(s.freeEdges, 0);
                    EXPECT_GE(s.faces, 3);
                }
            }
        }
    }
}
