// Solids in IGES files: a manifold solid B-rep object over its shell,
// faces, loops, edge list and vertex lists, read back by our reader.
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/iges/CIGSFile.h"
#include "Lumo_Interface/stl/CSTLFile.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMSBO.h"
#include "geometry/core/CTridesign.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"
#include "tests/Lumo_Interface/front/MeshedSurfaceArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Adds a face trimmed by the parameter rectangle [u0, u1] x [v0, v1] to the
// solid: its loop runs counter-clockwise in (u, v), each side one edge use
// of an edge curve shared with the neighbouring face.
class CSolidBuilder {
public:
    void AddFace(CSurface* surface, double u0, double u1, double v0, double v1)
    {
        const int face = solid->faces.GetSize();
        solid->faces.Add(surface);
        const CVertex uv[5] = {{u0, v0, 0}, {u1, v0, 0}, {u1, v1, 0}, {u0, v1, 0}, {u0, v0, 0}};
        CVertexArray loop;
        for (const CVertex& p : uv)
            loop.Add(p);
        ASSERT_TRUE(surface->SetOuterTrimLoop(&loop));
        for (int k = 0; k < 4; ++k) {
            const CVertex a = surface->PointAt(uv[k].x, uv[k].y), b = surface->PointAt(uv[k + 1].x, uv[k + 1].y);
            const auto [member, forward] = Edge(a, b);
            // The parameter curve runs along its edge curve.
            CVertexArray piece;
            piece.Add(forward ? uv[k] : uv[k + 1]);
            piece.Add(forward ? uv[k + 1] : uv[k]);
            solid->parameterPolylines.Add(std::move(piece));
            solid->edgeUses.push_back({face, 0, CMSBO::kUseInLoop | (forward ? CMSBO::kUseForward : 0u),
                                       solid->parameterPolylines.GetSize() - 1, member});
        }
    }

    std::unique_ptr<CMSBO> solid = std::make_unique<CMSBO>();

private:
    // The curve number of the edge between the points, made on first use, and
    // whether it runs from a to b.
    std::pair<int, bool> Edge(const CVertex& a, const CVertex& b)
    {
        for (std::size_t i = 0; i < m_ends.size(); ++i) {
            if (Distance(m_ends[i].first, a) < 1e-9 && Distance(m_ends[i].second, b) < 1e-9)
                return {static_cast<int>(i) + 1, true};
            if (Distance(m_ends[i].first, b) < 1e-9 && Distance(m_ends[i].second, a) < 1e-9)
                return {static_cast<int>(i) + 1, false};
        }
        m_ends.emplace_back(a, b);
        solid->edgesAndVertices.Add(new CEdge(a, b));
        return {static_cast<int>(m_ends.size()), true};
    }

    std::vector<std::pair<CVertex, CVertex>> m_ends;
};

// The box [0, 10] x [0, 20] x [0, 30]: the sides x = 0 and x = 10 are
// planes, the top a larger patch trimmed to the box, the rest bilinear
// patches; the eight corners are vertex members too.
std::unique_ptr<CMSBO> SolidBox()
{
    CSolidBuilder b;
    auto patch = [](CVertex p00, CVertex p10, CVertex p01) {
        return new CNurbsSurf(p00, p10, p01, p10 + (p01 - p00), "side");
    };
    b.AddFace(new CPlaneSurf(CVertex(0, 0, 0), CVektor(0, 0, 30), CVektor(0, 20, 0), "x0"), 0, 1, 0, 1);
    b.AddFace(new CPlaneSurf(CVertex(10, 0, 0), CVektor(0, 20, 0), CVektor(0, 0, 30), "x1"), 0, 1, 0, 1);
    b.AddFace(patch(CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(0, 0, 30)), 0, 1, 0, 1);
    b.AddFace(patch(CVertex(0, 20, 0), CVertex(0, 20, 30), CVertex(10, 20, 0)), 0, 1, 0, 1);
    b.AddFace(patch(CVertex(0, 0, 0), CVertex(0, 20, 0), CVertex(10, 0, 0)), 0, 1, 0, 1);
    // Top: the patch [-10, 30] x [-20, 40] at z = 30, the box's square in its middle.
    b.AddFace(patch(CVertex(-10, -20, 30), CVertex(30, -20, 30), CVertex(-10, 40, 30)), 0.25, 0.5, 1.0 / 3.0, 2.0 / 3.0);
    for (const CVertex& corner : {CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(0, 20, 0), CVertex(10, 20, 0),
                                  CVertex(0, 0, 30), CVertex(10, 0, 30), CVertex(0, 20, 30), CVertex(10, 20, 30)})
        b.solid->edgesAndVertices.Add(new CGeoVertex(corner));
    return std::move(b.solid);
}

struct SWritten {
    bool ok = false;
    std::string text;
    int physical = 0, logical = 0, use = 0, hierarchy = 0;
};

SWritten WriteSolid(const CGeo& geometry)
{
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    CIGSFile out("solid.igs");
    EXPECT_TRUE(out.Open());
    EXPECT_TRUE(out.WriteStartSection());
    EXPECT_TRUE(out.WriteGlobalSection());
    out.SetSection(CIGSFile::SECTION_PARAMETER);
    SWritten w;
    w.ok = out.WriteEntity(&geometry);
    EXPECT_TRUE(out.WriteTerminateSection());
    w.text = out.GetFileText();
    w.physical = out.physicalDependency;
    w.logical = out.logicalDependency;
    w.use = out.useFlag;
    w.hierarchy = out.hierarchy;
    return w;
}

// The faces read back and the form of the shell entry.
struct SReadBack {
    int faces = 0;
    int shellForm = -1;
};

SReadBack ReadBack(const std::string& text)
{
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    CIGSFile in("solid.igs");
    CGroupArray* group = nullptr;
    in.ReadText(text, &group);
    const std::unique_ptr<CGroupArray> back(group);
    SReadBack r;
    if (back)
        r.faces = back->Count(KS_RUNTIME_CLASS(CSurface));
    for (const SIgesDirEntry& e : in.Directory())
        if (e.type == 514)
            r.shellForm = e.form;
    return r;
}

double MeshedFaceArea(CSurface& surface)
{
    return importtest::MeshedSurfaceArea(surface, CTridesign(0.01, 1000.0, std::numbers::pi / 12.0, 1, UseSektol | UseTanangle));
}

} // namespace

TEST(IgesSolidExport, ABoxComesBackAsItsSixTrimmedFaces)
{
    const std::unique_ptr<CMSBO> box = SolidBox();
    const SWritten w = WriteSolid(*box);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.physical, 0);
    EXPECT_EQ(w.hierarchy, 0);

    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    CIGSFile in("solid.igs");
    CGroupArray* group = nullptr;
    in.ReadText(w.text, &group);
    const std::unique_ptr<CGroupArray> back(group);
    EXPECT_LT(log.FirstFatalIndex(), 0);
    ASSERT_TRUE(back);

    // The entities and their status: the solid stands alone, everything
    // below it is physically dependent; edge list and loop curves are
    // parametric, and the parts of the solid are deferred (hierarchy 1).
    std::map<int, int> count;
    for (const SIgesDirEntry& e : in.Directory()) {
        ++count[e.type];
        switch (e.type) {
        case 186:
            EXPECT_EQ(e.subordinate, 0);
            EXPECT_EQ(e.hierarchy, 1);
            break;
        case 514:
            EXPECT_EQ(e.form, 1);
            [[fallthrough]];
        case 510:
        case 508:
            EXPECT_EQ(e.subordinate, 1) << e.type;
            EXPECT_EQ(e.hierarchy, 1) << e.type;
            break;
        case 504:
            EXPECT_EQ(e.useFlag, 5);
            EXPECT_EQ(e.hierarchy, 1);
            break;
        case 106:
            EXPECT_EQ(e.useFlag, 5);
            EXPECT_EQ(e.form, 11);
            break;
        default: EXPECT_EQ(e.subordinate, 1) << e.type;
        }
    }
    EXPECT_EQ(count[186], 1);
    EXPECT_EQ(count[514], 1);
    EXPECT_EQ(count[510], 6);
    EXPECT_EQ(count[508], 6);
    EXPECT_EQ(count[106], 24);
    EXPECT_EQ(count[504], 1);
    EXPECT_EQ(count[110], 12) << "every shared edge once";
    EXPECT_EQ(count[502], 2) << "vertex members and curve ends";
    EXPECT_EQ(count[128], 6) << "plane faces become patches over their parameter square";

    std::unique_ptr<CGroupArray> faces(back->CollectByClass(KS_RUNTIME_CLASS(CSurface)));
    ASSERT_TRUE(faces);
    ASSERT_EQ(faces->GetSize(), 6);
    std::vector<double> areas;
    for (int i = 0; i < faces->GetSize(); ++i)
        areas.push_back(MeshedFaceArea(*static_cast<CSurface*>(faces->GetAt(i))));
    faces->DetachMembers();
    std::sort(areas.begin(), areas.end());
    const std::vector<double> expected = {200, 200, 300, 300, 600, 600};
    for (std::size_t i = 0; i < areas.size(); ++i)
        EXPECT_NEAR(areas[i], expected[i], 1e-6) << i;
    const BoundingBox bounds = back->GetBoundingBox();
    EXPECT_NEAR(bounds.xmax - bounds.xmin, 10.0, 1e-9);
    EXPECT_NEAR(bounds.zmax - bounds.zmin, 30.0, 1e-9);
}

TEST(IgesSolidExport, BrokenOrHiddenSolidsWriteNothingAndRestoreTheCounters)
{
    std::unique_ptr<CMSBO> hidden = SolidBox();
    hidden->SetVisible(0);
    EXPECT_FALSE(WriteSolid(*hidden).ok);

    std::unique_ptr<CMSBO> open = SolidBox();
    open->openShell = 1;
    const SWritten w = WriteSolid(*open);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(ReadBack(w.text).shellForm, 2);

    // An edge use naming a curve the solid does not have fails the solid; one
    // naming a vertex (a pole) refers to the vertex list and keeps its curve.
    std::unique_ptr<CMSBO> broken = SolidBox();
    broken->edgeUses[3].member = 40;
    const SWritten b = WriteSolid(*broken);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.physical, 0);
    EXPECT_EQ(b.logical, 0);
    EXPECT_EQ(b.use, 0);
    EXPECT_EQ(b.hierarchy, 0);
    EXPECT_EQ(b.text.find("186,"), std::string::npos);

    std::unique_ptr<CMSBO> pole = SolidBox();
    pole->edgeUses[3].member = -2;
    const SWritten p = WriteSolid(*pole);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(ReadBack(p.text).faces, 6);
}

TEST(IgesSolidExport, StlWritesTheMeshesOfTheSolidsFaces)
{
    const std::unique_ptr<CMSBO> box = SolidBox();
    std::size_t triangles = 0;
    for (int i = 0; i < box->faces.GetSize(); ++i) {
        auto* face = static_cast<CSurface*>(box->faces.GetAt(i));
        MeshedFaceArea(*face);
        // The trim drops triangles; only the kept ones are written.
        triangles += static_cast<std::size_t>(face->CountActiveTriangles());
    }
    EXPECT_GE(triangles, 12u);
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    CSTLFile stl("solid.stl");
    stl.mode = CSTLFile::ModeText;
    std::string text;
    ASSERT_TRUE(stl.Render(box.get(), text));
    std::size_t facets = 0;
    for (std::size_t at = text.find("facet normal"); at != std::string::npos; at = text.find("facet normal", at + 1))
        ++facets;
    EXPECT_EQ(facets, triangles);
}
