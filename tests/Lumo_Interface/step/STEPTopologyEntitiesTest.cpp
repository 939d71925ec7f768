// Faces, shells and solids on stand-in loops and surfaces: the faces of a
// box become a closed body, the outer loop is chosen as the handlers say,
// and a face that cannot be built costs only that face.
#include "STEPHandlerTestSupport.h"

#include "Lumo_Interface/step/CSTEPException.h"
#include "tests/Lumo_Interface/front/MeshedSurfaceArea.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>

using namespace stephandlertest;

namespace {

const CTridesign kDesign(0.01, 1000.0, 0.5, 1, TridesignFullMask);

// The axis-aligned box [0,a] x [0,b] x [0,c] as six planar faces with
// outward normals, in a closed shell (#100) and a solid (#101) named Body;
// instances #110.. hold the faces. `replace` swaps one face's text.
std::string BoxData(double a, double b, double c, int replaced = -1, const std::string& replacement = {})
{
    struct SFace {
        const char* corners;
        const char* normal;
        const char* point;
    };
    const std::string A = fmt::format("{:.1f}", a), B = fmt::format("{:.1f}", b), C = fmt::format("{:.1f}", c);
    auto P = [&](const std::string& x, const std::string& y, const std::string& z) {
        return "(" + x + "," + y + "," + z + ")";
    };
    const std::string o = "0.";
    const std::vector<std::pair<std::string, std::string>> faces = {
        {P(o, o, o) + "," + P(o, B, o) + "," + P(A, B, o) + "," + P(A, o, o), "(0.,0.,-1.)"},
        {P(o, o, C) + "," + P(A, o, C) + "," + P(A, B, C) + "," + P(o, B, C), "(0.,0.,1.)"},
        {P(o, o, o) + "," + P(A, o, o) + "," + P(A, o, C) + "," + P(o, o, C), "(0.,-1.,0.)"},
        {P(o, B, o) + "," + P(o, B, C) + "," + P(A, B, C) + "," + P(A, B, o), "(0.,1.,0.)"},
        {P(o, o, o) + "," + P(o, o, C) + "," + P(o, B, C) + "," + P(o, B, o), "(-1.,0.,0.)"},
        {P(A, o, o) + "," + P(A, B, o) + "," + P(A, B, C) + "," + P(A, o, C), "(1.,0.,0.)"},
    };
    std::string data = "#100=CLOSED_SHELL('',(#110,#111,#112,#113,#114,#115));#101=MANIFOLD_SOLID_BREP('Body',#100);";
    for (std::size_t k = 0; k < faces.size(); ++k) {
        const std::string face = fmt::format("#{}", 110 + k);
        const std::string loop = fmt::format("#{}", 120 + k);
        const std::string plane = fmt::format("#{}", 130 + k);
        if (static_cast<int>(k) == replaced)
            data += face + "=" + replacement + ";";
        else
            data += face + "=ADVANCED_FACE(''," + "(" + loop + ")," + plane + ",.T.);";
        data += loop + "=T_LOOP(.T.,(" + faces[k].first + "));";
        const std::string corner = faces[k].first.substr(0, faces[k].first.find(')') + 1);
        data += plane + "=T_PLANE(" + corner + "," + faces[k].second + ");";
    }
    return data;
}

std::unique_ptr<CGroupArray> ImportTopology(const std::string& data)
{
    const CHandlers handlers;
    const SSTEPProduct model = Link(ProductAround("ADVANCED_BREP_SHAPE_REPRESENTATION", "(#101)") + data, handlers)
                                   ->Generate();
    auto group = std::make_unique<CGroupArray>();
    if (model.geometry)
        group->Swap(*model.geometry);
    return group;
}

int Surfaces(const CGroupArray& g)
{
    return g.Count(KS_RUNTIME_CLASS(CSurface));
}

// Normal of the first kept triangle of the face's mesh.
CVektor MeshNormal(CGeo& face)
{
    face.GenTrirep(kDesign);
    CTrirep* mesh = face.GetTrirep();
    if (!mesh)
        return {};
    mesh->EvaluateVertices();
    for (const CTripel& t : mesh->triangles)
        if (t.kept) {
            const CVertex& a = mesh->vertices[static_cast<std::size_t>(t.vertexIndex[0])];
            const CVertex& b = mesh->vertices[static_cast<std::size_t>(t.vertexIndex[1])];
            const CVertex& c = mesh->vertices[static_cast<std::size_t>(t.vertexIndex[2])];
            return Normalized(Cross(b - a, c - a));
        }
    return {};
}

// Box of the kept triangles of the face's mesh.
BoundingBox MeshBox(CGeo& face)
{
    BoundingBox box;
    face.GenTrirep(kDesign);
    CTrirep* mesh = face.GetTrirep();
    if (!mesh)
        return box;
    mesh->EvaluateVertices();
    for (const CTripel& t : mesh->triangles)
        if (t.kept)
            for (int v : t.vertexIndex)
                box.Grow(mesh->vertices[static_cast<std::size_t>(v)]);
    return box;
}

} // namespace

TEST(STEPTopologyEntities, BoxFacesBecomeAClosedNamedSolid)
{
    std::unique_ptr<CGroupArray> model = ImportTopology(BoxData(10, 20, 30));
    ASSERT_EQ(model->GetSize(), 1);
    CGeo* solid = model->GetAt(0);
    EXPECT_EQ(solid->GetName(), "Body");
    EXPECT_EQ(Surfaces(*model), 6);
    const SMergedMesh merged = MergeMesh(*model, kDesign);
    EXPECT_EQ(merged.openEdges, 0);
    EXPECT_NEAR(std::abs(merged.volume), 6000.0, 1e-6 * 6000.0);
    EXPECT_NEAR(merged.box.xmax - merged.box.xmin, 10.0, 1e-9);
    EXPECT_NEAR(merged.box.zmax - merged.box.zmin, 30.0, 1e-9);
}

TEST(STEPTopologyEntities, FaceThatCannotBeBuiltCostsOnlyThatFace)
{
    // Each replaced face fails in its own way; the shell keeps the other five
    // and the read goes on (bounds that are absent or no list, a degenerate
    // only bound, a face geometry of the wrong kind or absent, an outer bound
    // without extent, which no hole replaces).
    const char* broken[] = {
        "ADVANCED_FACE('',$,#130,.T.)",
        "ADVANCED_FACE('',#120,#130,.T.)",
        "ADVANCED_FACE('',(#140),#130,.T.)",
        "ADVANCED_FACE('',(#120),#141,.T.)",
        "ADVANCED_FACE('',(#120),$,.T.)",
        "ADVANCED_FACE('',(#120),#130)",
        "ADVANCED_FACE('',(#142),#130,.T.)",
        "ADVANCED_FACE('',(#143),#130,.T.)",
        "ADVANCED_FACE('',(#144,#142),#130,.T.)",
    };
    for (const char* face : broken) {
        std::unique_ptr<CGroupArray> model =
            ImportTopology(BoxData(10, 20, 30, 0, face) + "#140=T_LOOP(.F.,((1.,1.,0.),(1.,1.,0.),(1.,1.,0.)));"
                                                  "#141=T_PLACEMENT();"
                                                  "#142=T_LOOP(.T.,((1.,1.,0.),(1.,1.,0.),(1.,1.,0.)));"
                                                  "#143=T_LOOP(.T.,());"
                                                  "#144=T_LOOP(.F.,((1.,1.,0.),(2.,1.,0.),(2.,2.,0.)));");
        EXPECT_EQ(Surfaces(*model), 5) << face;
    }
}

TEST(STEPTopologyEntities, OuterLoopIsTheFlaggedBoundElseTheLargest)
{
    // Squares on z = 0: #51 10 wide at the origin, #52 and #53 4 wide at
    // x = 20 and x = 40, #54 a 1-wide hole inside #51.
    const std::string loops = "#51=T_LOOP(.F.,((0.,0.,0.),(10.,0.,0.),(10.,10.,0.),(0.,10.,0.)));"
                              "#52=T_LOOP(.F.,((20.,0.,0.),(24.,0.,0.),(24.,4.,0.),(20.,4.,0.)));"
                              "#53=T_LOOP(.F.,((40.,0.,0.),(44.,0.,0.),(44.,4.,0.),(40.,4.,0.)));"
                              "#54=T_LOOP(.F.,((4.,4.,0.),(5.,4.,0.),(5.,5.,0.),(4.,5.,0.)));"
                              "#55=T_LOOP(.T.,((20.,0.,0.),(24.,0.,0.),(24.,4.,0.),(20.,4.,0.)));"
                              "#56=T_LOOP(.T.,((40.,0.,0.),(44.,0.,0.),(44.,4.,0.),(40.,4.,0.)));"
                              "#59=T_PLANE((0.,0.,0.),(0.,0.,1.));";
    struct SCase {
        const char* bounds;
        double xmin, xmax;
    } cases[] = {
        {"(#54,#51)", 0.0, 10.0},   // the largest, wherever it stands
        {"(#53,#52)", 40.0, 44.0},  // of two equal ones the first
        {"(#51,#55)", 20.0, 24.0},  // the flagged one, though smaller
    };
    for (const SCase& c : cases) {
        std::unique_ptr<CGroupArray> model = ImportTopology(std::string("#101=CLOSED_SHELL('',(#60));#60=ADVANCED_FACE('',") +
                                                    c.bounds + ",#59,.T.);" + loops);
        ASSERT_EQ(Surfaces(*model), 1) << c.bounds;
        std::unique_ptr<CGroupArray> faces(model->CollectByClass(KS_RUNTIME_CLASS(CSurface)));
        const BoundingBox box = MeshBox(*faces->GetAt(0));
        faces->DetachMembers();
        EXPECT_NEAR(box.xmin, c.xmin, 1e-6) << c.bounds;
        EXPECT_NEAR(box.xmax, c.xmax, 1e-6) << c.bounds;
    }
    // Two flagged bounds both go to the outer loop, none is chosen by size;
    // the trimming keeps one region of it.
    std::unique_ptr<CGroupArray> model = ImportTopology("#101=CLOSED_SHELL('',(#60));#60=ADVANCED_FACE('',(#51,#55,#56),#59,.T.);" + loops);
    ASSERT_EQ(Surfaces(*model), 1);
    std::unique_ptr<CGroupArray> faces(model->CollectByClass(KS_RUNTIME_CLASS(CSurface)));
    const BoundingBox box = MeshBox(*faces->GetAt(0));
    faces->DetachMembers();
    EXPECT_GE(box.xmin, 20.0 - 1e-6);
    EXPECT_NEAR(box.xmax - box.xmin, 4.0, 1e-6);
}

TEST(STEPTopologyEntities, FaceOnASplineSurfaceWithShortParametersKeepsItsArea)
{
    // The quarter cylinder of radius 10 about z, from z 0 to 5, with knots
    // in small units (u over 0.0002, v over 0.0005), and a face on it between
    // the angles 0.2 and 1.2 and the heights 1 and 4: area 10 x 1 x 3.
    std::string loop = "#50=T_LOOP(.T.,(";
    const double corners[4][2] = {{0.2, 1.0}, {1.2, 1.0}, {1.2, 4.0}, {0.2, 4.0}};
    for (int k = 0; k < 4; ++k)
        loop += fmt::format("{}({:.12f},{:.12f},{:.1f})", k ? "," : "", 10 * std::cos(corners[k][0]),
                            10 * std::sin(corners[k][0]), corners[k][1]);
    loop += "));";
    const std::string surface =
        "#31=CARTESIAN_POINT('',(10.,0.,0.));#32=CARTESIAN_POINT('',(10.,10.,0.));"
        "#33=CARTESIAN_POINT('',(0.,10.,0.));#34=CARTESIAN_POINT('',(10.,0.,5.));"
        "#35=CARTESIAN_POINT('',(10.,10.,5.));#36=CARTESIAN_POINT('',(0.,10.,5.));"
        "#40=(BOUNDED_SURFACE()B_SPLINE_SURFACE(2,1,((#31,#34),(#32,#35),(#33,#36)),.UNSPECIFIED.,.F.,.F.,.F.)"
        "B_SPLINE_SURFACE_WITH_KNOTS((3,3),(2,2),(0.,0.0002),(0.,0.0005),.UNSPECIFIED.)"
        "GEOMETRIC_REPRESENTATION_ITEM()RATIONAL_B_SPLINE_SURFACE(((1.,1.),(0.70710678118654752,"
        "0.70710678118654752),(1.,1.)))REPRESENTATION_ITEM('')SURFACE());";
    std::unique_ptr<CGroupArray> model =
        ImportTopology("#101=CLOSED_SHELL('',(#60));#60=ADVANCED_FACE('',(#50),#40,.T.);" + loop + surface);
    ASSERT_EQ(Surfaces(*model), 1);
    std::unique_ptr<CGroupArray> faces(model->CollectByClass(KS_RUNTIME_CLASS(CSurface)));
    auto* face = dynamic_cast<CSurface*>(faces->GetAt(0));
    ASSERT_NE(face, nullptr);
    const double area = importtest::MeshedSurfaceArea(*face, kDesign);
    faces->DetachMembers();
    EXPECT_NEAR(area, 30.0, 0.3);
}

TEST(STEPTopologyEntities, SameSenseFalseTurnsTheFaceOver)
{
    const std::string face = "#50=T_LOOP(.T.,((0.,0.,0.),(10.,0.,0.),(10.,10.,0.),(0.,10.,0.)));"
                             "#59=T_PLANE((0.,0.,0.),(0.,0.,1.));";
    std::unique_ptr<CGroupArray> same = ImportTopology("#101=OPEN_SHELL('',(#60));#60=FACE_SURFACE('',(#50),#59,.T.);" + face);
    std::unique_ptr<CGroupArray> turned =
        ImportTopology("#101=OPEN_SHELL('',(#60));#60=FACE_SURFACE('',(#50),#59,.F.);" + face);
    ASSERT_EQ(Surfaces(*same), 1);
    ASSERT_EQ(Surfaces(*turned), 1);
    std::unique_ptr<CGroupArray> a(same->CollectByClass(KS_RUNTIME_CLASS(CSurface)));
    std::unique_ptr<CGroupArray> b(turned->CollectByClass(KS_RUNTIME_CLASS(CSurface)));
    const double dot = Dot(MeshNormal(*a->GetAt(0)), MeshNormal(*b->GetAt(0)));
    a->DetachMembers();
    b->DetachMembers();
    EXPECT_NEAR(dot, -1.0, 1e-9);
}

TEST(STEPTopologyEntities, SurfaceWithADomainOfItsOwnStandsWithoutBounds)
{
    // A bilinear surface without any usable bound is kept untrimmed; a plane
    // without one cannot be bounded and is left out.
    std::unique_ptr<CGroupArray> model = ImportTopology(
        "#101=SHELL_BASED_SURFACE_MODEL('',(#102));#102=OPEN_SHELL('',(#60,#61));"
        "#60=ADVANCED_FACE('Patch',(),#58,.T.);#61=ADVANCED_FACE('',(),#59,.T.);"
        "#58=T_BILINEAR((0.,0.,0.),(3.,0.,0.),(0.,2.,0.),(3.,2.,0.));#59=T_PLANE((0.,0.,0.),(0.,0.,1.));");
    ASSERT_EQ(Surfaces(*model), 1);
    std::unique_ptr<CGroupArray> faces(model->CollectByClass(KS_RUNTIME_CLASS(CSurface)));
    CGeo& patch = *faces->GetAt(0);
    faces->DetachMembers();
    EXPECT_EQ(patch.GetName(), "Patch");
    const BoundingBox box = MeshBox(patch);
    EXPECT_NEAR(box.xmax, 3.0, 1e-9);
    EXPECT_NEAR(box.ymax, 2.0, 1e-9);
}

TEST(STEPTopologyEntities, WrongKindsInShellsAndFacesEndTheRead)
{
    const std::string face = "#50=T_LOOP(.T.,((0.,0.,0.),(10.,0.,0.),(10.,10.,0.),(0.,10.,0.)));"
                             "#59=T_PLANE((0.,0.,0.),(0.,0.,1.));";
    const char* cases[] = {
        "#101=CLOSED_SHELL('',(#60,#61));#60=ADVANCED_FACE('',(#50),#59,.T.);#61=T_PLACEMENT();",
        "#101=CLOSED_SHELL('',#60);#60=ADVANCED_FACE('',(#50),#59,.T.);",
        "#101=CLOSED_SHELL('',(#60));#60=ADVANCED_FACE(7,(#50),#59,.T.);",
        "#101=CLOSED_SHELL('',(#60));#60=ADVANCED_FACE('',(#50),#59,1.5);",
    };
    for (const char* c : cases) {
        try {
            ImportTopology(c + face);
            ADD_FAILURE() << c << ": no error";
        } catch (const CSTEPException& e) {
            EXPECT_EQ(e.GetDetail(), "Unexpected value.") << c;
        }
    }
}

TEST(STEPTopologyEntities, GeometryListedOverAndOverEndsTheRead)
{
    // Face sets that list the one below them ten times over: every level
    // copies ten times the geometry of the last, so a few hundred bytes of
    // text ask for ten to the power of the levels copies of one point.
    const auto nested = [](int levels) {
        std::string data = "#20=T_POINT(1.,2.,3.);";
        for (int level = 1; level <= levels; ++level) {
            std::string members;
            for (int k = 0; k < 10; ++k)
                members += fmt::format("{}#{}", k ? "," : "", 20 + level - 1);
            data += fmt::format("#{}=CONNECTED_FACE_SET('',({}));", 20 + level, members);
        }
        return data + fmt::format("#101=SHELL_BASED_SURFACE_MODEL('',(#{}));", 20 + levels);
    };
    std::unique_ptr<CGroupArray> fine = ImportTopology(nested(2));
    EXPECT_EQ(fine->CountLeaves(), 100);
    try {
        ImportTopology(nested(6));
        ADD_FAILURE() << "a million copies were made";
    } catch (const CSTEPException& e) {
        EXPECT_EQ(e.GetDetail(), "Too many copies of shared geometry.");
        EXPECT_STREQ(e.GetSourceFile(), "step_evaluator");
    }
}
