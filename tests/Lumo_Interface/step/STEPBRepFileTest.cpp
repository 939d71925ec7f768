// A whole STEP file of a coloured box, written with the entities other
// systems use (vertices, line edges, edge loops, planes, a closed shell in a
// solid, a boundary model held in a related representation, units in the
// context), read through the STEP file reader.
#include "STEPHandlerTestSupport.h"

#include "Lumo_Interface/step/CSTEPFile.h"
#include "geometry/core/BorrowedGroup.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>

#include <unistd.h>

using namespace stephandlertest;

namespace {

// Numbers the instances of a file being written.
class CStepText {
public:
    int Add(const std::string& body)
    {
        m_text += fmt::format("#{}={};\n", ++m_last, body);
        return m_last;
    }
    std::string File() const
    {
        return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
               "FILE_NAME('box','',(''),(''),'','','');\nFILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\n" +
               m_text + "ENDSEC;\nEND-ISO-10303-21;\n";
    }

private:
    std::string m_text;
    int m_last = 0;
};

std::string Real(double v)
{
    return fmt::format("{:.6E}", v);
}

std::string Triple(const CVertex& p)
{
    return "(" + Real(p.x) + "," + Real(p.y) + "," + Real(p.z) + ")";
}

// The box [0,a] x [0,b] x [0,c] in file units; `unit` is the SI prefix of
// the length unit (".MILLI." or "$" for metres). Every face is styled
// with `rgb` before the shell refers to it.
std::string BoxFile(double a, double b, double c, const char* unit, const char* rgb)
{
    CStepText t;
    const int length = t.Add(fmt::format("(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT({},.METRE.))", unit));
    const int angle = t.Add("(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.))");
    const int solidAngle = t.Add("(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT())");
    const int uncertainty = t.Add(fmt::format("UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-07),#{},'','')", length));
    const int context = t.Add(fmt::format("(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#{}))"
                                          "GLOBAL_UNIT_ASSIGNED_CONTEXT((#{},#{},#{}))REPRESENTATION_CONTEXT('',''))",
                                          uncertainty, length, angle, solidAngle));
    const std::array<CVertex, 8> corner = {CVertex(0, 0, 0), CVertex(a, 0, 0), CVertex(a, b, 0), CVertex(0, b, 0),
                                           CVertex(0, 0, c), CVertex(a, 0, c), CVertex(a, b, c), CVertex(0, b, c)};
    std::array<int, 8> vertex{};
    for (std::size_t k = 0; k < 8; ++k)
        vertex[k] = t.Add(fmt::format("VERTEX_POINT('',#{})", t.Add("CARTESIAN_POINT(''," + Triple(corner[k]) + ")")));
    // Faces as corner loops counter-clockwise about the outward normal.
    struct SFace {
        std::array<int, 4> loop;
        CVektor normal;
        CVektor reference;
    };
    const SFace faces[] = {
        {{0, 3, 2, 1}, CVektor(0, 0, -1), CVektor(1, 0, 0)}, {{4, 5, 6, 7}, CVektor(0, 0, 1), CVektor(1, 0, 0)},
        {{0, 1, 5, 4}, CVektor(0, -1, 0), CVektor(1, 0, 0)}, {{3, 7, 6, 2}, CVektor(0, 1, 0), CVektor(1, 0, 0)},
        {{0, 4, 7, 3}, CVektor(-1, 0, 0), CVektor(0, 1, 0)}, {{1, 2, 6, 5}, CVektor(1, 0, 0), CVektor(0, 1, 0)},
    };
    std::map<std::pair<int, int>, int> edges; // (from, to) with from < to
    auto edge = [&](int from, int to) {
        const std::pair<int, int> key{std::min(from, to), std::max(from, to)};
        auto it = edges.find(key);
        if (it != edges.end())
            return it->second;
        const CVertex p = corner[static_cast<std::size_t>(key.first)];
        const CVektor d = corner[static_cast<std::size_t>(key.second)] - p;
        const int direction = t.Add("DIRECTION(''," + Triple(Normalized(d)) + ")");
        const int vector = t.Add(fmt::format("VECTOR('',#{},{})", direction, Real(Distance(p, corner[static_cast<std::size_t>(key.second)]))));
        const int line = t.Add(fmt::format("LINE('',#{},#{})", t.Add("CARTESIAN_POINT(''," + Triple(p) + ")"), vector));
        const int id = t.Add(fmt::format("EDGE_CURVE('',#{},#{},#{},.T.)", vertex[static_cast<std::size_t>(key.first)],
                                         vertex[static_cast<std::size_t>(key.second)], line));
        edges.emplace(key, id);
        return id;
    };
    std::vector<int> faceIds;
    const int colour = t.Add(rgb);
    const int fillColour = t.Add(fmt::format("FILL_AREA_STYLE_COLOUR('',#{})", colour));
    const int fill = t.Add(fmt::format("FILL_AREA_STYLE('',(#{}))", fillColour));
    const int fillArea = t.Add(fmt::format("SURFACE_STYLE_FILL_AREA(#{})", fill));
    const int side = t.Add(fmt::format("SURFACE_SIDE_STYLE('',(#{}))", fillArea));
    const int usage = t.Add(fmt::format("SURFACE_STYLE_USAGE(.BOTH.,#{})", side));
    const int assignment = t.Add(fmt::format("PRESENTATION_STYLE_ASSIGNMENT((#{}))", usage));
    for (const SFace& f : faces) {
        std::string oriented;
        for (std::size_t k = 0; k < 4; ++k) {
            const int from = f.loop[k], to = f.loop[(k + 1) % 4];
            oriented += fmt::format("{}#{}", k ? "," : "",
                                    t.Add(fmt::format("ORIENTED_EDGE('',*,*,#{},{})", edge(from, to),
                                                      from < to ? ".T." : ".F.")));
        }
        const int loop = t.Add("EDGE_LOOP('',(" + oriented + "))");
        const int bound = t.Add(fmt::format("FACE_OUTER_BOUND('',#{},.T.)", loop));
        const int origin = t.Add("CARTESIAN_POINT(''," + Triple(corner[static_cast<std::size_t>(f.loop[0])]) + ")");
        const int axis = t.Add("DIRECTION(''," + Triple(f.normal) + ")");
        const int reference = t.Add("DIRECTION(''," + Triple(f.reference) + ")");
        const int placement = t.Add(fmt::format("AXIS2_PLACEMENT_3D('',#{},#{},#{})", origin, axis, reference));
        const int plane = t.Add(fmt::format("PLANE('',#{})", placement));
        const int face = t.Add(fmt::format("ADVANCED_FACE('',(#{}),#{},.T.)", bound, plane));
        t.Add(fmt::format("STYLED_ITEM('',(#{}),#{})", assignment, face));
        faceIds.push_back(face);
    }
    std::string list;
    for (std::size_t k = 0; k < faceIds.size(); ++k)
        list += fmt::format("{}#{}", k ? "," : "", faceIds[k]);
    const int shell = t.Add("CLOSED_SHELL('',(" + list + "))");
    const int solid = t.Add(fmt::format("MANIFOLD_SOLID_BREP('Body',#{})", shell));
    const int brep = t.Add(fmt::format("ADVANCED_BREP_SHAPE_REPRESENTATION('',(#{}),#{})", solid, context));
    const int origin = t.Add("CARTESIAN_POINT('',(0.,0.,0.))");
    const int frame = t.Add(fmt::format("AXIS2_PLACEMENT_3D('',#{},$,$)", origin));
    const int shape = t.Add(fmt::format("SHAPE_REPRESENTATION('',(#{}),#{})", frame, context));
    t.Add(fmt::format("SHAPE_REPRESENTATION_RELATIONSHIP('','',#{},#{})", shape, brep));
    const int appContext = t.Add("APPLICATION_CONTEXT('')");
    const int productContext = t.Add(fmt::format("PRODUCT_CONTEXT('',#{},'')", appContext));
    const int product = t.Add(fmt::format("PRODUCT('B-1','Box','',(#{}))", productContext));
    const int formation = t.Add(fmt::format("PRODUCT_DEFINITION_FORMATION('','',#{})", product));
    const int definitionContext = t.Add(fmt::format("PRODUCT_DEFINITION_CONTEXT('',#{},'')", appContext));
    const int definition = t.Add(fmt::format("PRODUCT_DEFINITION('','',#{},#{})", formation, definitionContext));
    const int definitionShape = t.Add(fmt::format("PRODUCT_DEFINITION_SHAPE('','',#{})", definition));
    t.Add(fmt::format("SHAPE_DEFINITION_REPRESENTATION(#{},#{})", definitionShape, shape));
    return t.File();
}

// A prism of height 30 over a closed conic of semi-axes a and b placed at
// (1,2,3) with its axis tilted in the xz plane; the side face is the conic
// swept by a SURFACE_OF_LINEAR_EXTRUSION, or a CYLINDRICAL_SURFACE when a
// equals b and `cylinder` holds. The seam is a line edge used both ways.
std::string PrismFile(double a, double b, bool cylinder)
{
    CStepText t;
    const CVektor axis(0.6, 0.0, 0.8), reference(0.8, 0.0, -0.6);
    const CVertex origin(1.0, 2.0, 3.0), top = origin + 30.0 * axis;
    const int axisId = t.Add("DIRECTION(''," + Triple(axis) + ")");
    const int referenceId = t.Add("DIRECTION(''," + Triple(reference) + ")");
    auto placement = [&](const CVertex& p) {
        return t.Add(fmt::format("AXIS2_PLACEMENT_3D('',#{},#{},#{})", t.Add("CARTESIAN_POINT(''," + Triple(p) + ")"),
                                 axisId, referenceId));
    };
    auto conic = [&](int at) {
        return t.Add(a == b ? fmt::format("CIRCLE('',#{},{})", at, Real(a))
                            : fmt::format("ELLIPSE('',#{},{},{})", at, Real(a), Real(b)));
    };
    auto vertex = [&](const CVertex& p) {
        return t.Add(fmt::format("VERTEX_POINT('',#{})", t.Add("CARTESIAN_POINT(''," + Triple(p) + ")")));
    };
    auto face = [&](const std::string& edges, int surface, const char* sense) {
        const int loop = t.Add("EDGE_LOOP('',(" + edges + "))");
        return t.Add(fmt::format("ADVANCED_FACE('',(#{}),#{},{})", t.Add(fmt::format("FACE_OUTER_BOUND('',#{},.T.)", loop)),
                                 surface, sense));
    };
    const int bottomPlacement = placement(origin), topPlacement = placement(top);
    const int bottomCurve = conic(bottomPlacement), topCurve = conic(topPlacement);
    const int v0 = vertex(origin + a * reference), v1 = vertex(top + a * reference);
    const int bottomEdge = t.Add(fmt::format("EDGE_CURVE('',#{},#{},#{},.T.)", v0, v0, bottomCurve));
    const int topEdge = t.Add(fmt::format("EDGE_CURVE('',#{},#{},#{},.T.)", v1, v1, topCurve));
    const int seamLine = t.Add(fmt::format("LINE('',#{},#{})", t.Add("CARTESIAN_POINT(''," + Triple(origin + a * reference) + ")"),
                                           t.Add(fmt::format("VECTOR('',#{},1.)", axisId))));
    const int seam = t.Add(fmt::format("EDGE_CURVE('',#{},#{},#{},.T.)", v0, v1, seamLine));
    auto oriented = [&](int edge, bool forward) {
        return fmt::format("#{}", t.Add(fmt::format("ORIENTED_EDGE('',*,*,#{},{})", edge, forward ? ".T." : ".F.")));
    };
    const int bottom = face(oriented(bottomEdge, false), t.Add(fmt::format("PLANE('',#{})", bottomPlacement)), ".F.");
    const int topFace = face(oriented(topEdge, true), t.Add(fmt::format("PLANE('',#{})", topPlacement)), ".T.");
    const int sideSurface =
        cylinder ? t.Add(fmt::format("CYLINDRICAL_SURFACE('',#{},{})", bottomPlacement, Real(a)))
                 : t.Add(fmt::format("SURFACE_OF_LINEAR_EXTRUSION('',#{},#{})", bottomCurve,
                                     t.Add(fmt::format("VECTOR('',#{},30.)", axisId))));
    const int side = face(oriented(bottomEdge, true) + "," + oriented(seam, true) + "," + oriented(topEdge, false) +
                              "," + oriented(seam, false),
                          sideSurface, ".T.");
    const int shell = t.Add(fmt::format("CLOSED_SHELL('',(#{},#{},#{}))", bottom, topFace, side));
    const int solid = t.Add(fmt::format("MANIFOLD_SOLID_BREP('Prism',#{})", shell));
    const int context = t.Add("(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((#" +
                              std::to_string(t.Add("(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.))")) +
                              "))REPRESENTATION_CONTEXT('',''))");
    const int brep = t.Add(fmt::format("ADVANCED_BREP_SHAPE_REPRESENTATION('',(#{}),#{})", solid, context));
    const int appContext = t.Add("APPLICATION_CONTEXT('')");
    const int product = t.Add(fmt::format("PRODUCT('P','Prism','',(#{}))", t.Add(fmt::format("PRODUCT_CONTEXT('',#{},'')", appContext))));
    const int definition =
        t.Add(fmt::format("PRODUCT_DEFINITION('','',#{},#{})", t.Add(fmt::format("PRODUCT_DEFINITION_FORMATION('','',#{})", product)),
                          t.Add(fmt::format("PRODUCT_DEFINITION_CONTEXT('',#{},'')", appContext))));
    t.Add(fmt::format("SHAPE_DEFINITION_REPRESENTATION(#{},#{})",
                      t.Add(fmt::format("PRODUCT_DEFINITION_SHAPE('','',#{})", definition)), brep));
    return t.File();
}

std::unique_ptr<CGroupArray> Read(const std::string& text)
{
    std::string path = (std::filesystem::temp_directory_path() / "kestrova_box_XXXXXX").string();
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        return nullptr;
    ::close(fd);
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    CGeo* out = nullptr;
    CSTEPFile file(path);
    try {
        file.Read(&out);
    } catch (...) {
        std::filesystem::remove(path);
        throw;
    }
    std::filesystem::remove(path);
    return std::unique_ptr<CGroupArray>(dynamic_cast<CGroupArray*>(out));
}

} // namespace

TEST(STEPBRepFile, ColouredBoxImportsAsAClosedSolidInMillimetres)
{
    struct SCase {
        const char* unit;
        double scale; // file units per millimetre
    } cases[] = {{".MILLI.", 1.0}, {"$", 0.001}};
    for (const SCase& c : cases) {
        std::unique_ptr<CGroupArray> part =
            Read(BoxFile(10 * c.scale, 20 * c.scale, 30 * c.scale, c.unit, "COLOUR_RGB('',1.,0.5,0.)"));
        ASSERT_TRUE(part) << c.unit;
        EXPECT_EQ(part->GetName(), "Box");
        std::unique_ptr<CGroupArray> faces(part->CollectByClass(KS_RUNTIME_CLASS(CSurface)));
        ASSERT_TRUE(faces);
        EXPECT_EQ(faces->GetSize(), 6);
        for (const CGeo* face : faces->GetMembers())
            EXPECT_EQ(face->GetColor(), 0x00007FFFu);
        faces->DetachMembers();
        const SMergedMesh mesh = MergeMesh(*part, CTridesign(0.01, 1000.0, 0.5, 1, TridesignFullMask));
        EXPECT_EQ(mesh.openEdges, 0) << c.unit;
        EXPECT_NEAR(mesh.volume, 6000.0, 1e-6) << c.unit;
        EXPECT_NEAR(mesh.box.xmax, 10.0, 1e-9) << c.unit;
        EXPECT_NEAR(mesh.box.ymax, 20.0, 1e-9) << c.unit;
        EXPECT_NEAR(mesh.box.zmax, 30.0, 1e-9) << c.unit;
    }
}

// Side faces swept from a conic close the solid whatever the conic's kernel
// form: an ellipse is a chain of Bezier segments, a circle a NURBS curve.
TEST(STEPBRepFile, SweptConicsCloseTheirPrism)
{
    constexpr double kPi = 3.14159265358979323846;
    struct SCase {
        double a, b;
        bool cylinder;
    } cases[] = {{20.0, 10.0, false}, {10.0, 10.0, false}, {10.0, 10.0, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(fmt::format("a {} b {} cylinder {}", c.a, c.b, c.cylinder));
        std::unique_ptr<CGroupArray> part = Read(PrismFile(c.a, c.b, c.cylinder));
        ASSERT_TRUE(part);
        const SMergedMesh mesh = MergeMesh(*part, CTridesign(0.01, 1000.0, 0.5, 1, TridesignFullMask), 1e-3, 0.02);
        EXPECT_EQ(mesh.surfaces, 3);
        EXPECT_EQ(mesh.openEdges, 0);
        EXPECT_NEAR(mesh.volume, kPi * c.a * c.b * 30.0, 0.005 * kPi * c.a * c.b * 30.0);
        EXPECT_NEAR(mesh.box.zmax, 3.0 + 0.8 * 30.0 + 0.6 * c.a, 1e-3);
    }
}

// Edges whose curves pass their vertices only within the file's tolerance
// (the top edges of this box run on straight B-splines 0.02 above them):
// every face still keeps to its loop. A loop left open by the gaps made each
// face stand untrimmed, 1 mm past the part on both axes of a plane.
TEST(STEPBRepFile, FacesKeepToLoopsWhoseCurvesMissTheirVertices)
{
    CGeo* raw = nullptr;
    CSTEPFile file(std::string(KESTROVA_FIXTURES) + "/step/box_loose_edges.stp");
    file.Read(&raw);
    std::unique_ptr<CGroupArray> part(dynamic_cast<CGroupArray*>(raw));
    ASSERT_TRUE(part);
    const SMergedMesh mesh = MergeMesh(*part, CTridesign(0.01, 1000.0, 0.5, 1, TridesignFullMask));
    EXPECT_EQ(mesh.surfaces, 6);
    EXPECT_EQ(mesh.openEdges, 0);
    EXPECT_NEAR(mesh.volume, 6000.0, 1e-6);
    const double limits[2][3] = {{mesh.box.xmin, mesh.box.ymin, mesh.box.zmin}, {mesh.box.xmax, mesh.box.ymax, mesh.box.zmax}};
    const double expected[2][3] = {{0, 0, 0}, {10, 20, 30}};
    for (int side = 0; side < 2; ++side)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(limits[side][axis], expected[side][axis], 1e-9) << side << " " << axis;
}

// A ball of two faces on one sphere, each bounded by one loop of two
// meridians from pole to pole: a lune and the rest of the ball. Either loop
// bounds a lune on both sides; the loop's direction says which is the face
// (both took the narrower one, and the ball was open). The meridians lie at
// 0 and pi/2 (one on the sphere's seam) or at 2 and 5 rad (the wider lune
// across the seam).
TEST(STEPBRepFile, LunesFromPoleToPoleKeepTheSideTheirLoopsRunAbout)
{
    for (const char* name : {"ball_two_lunes.stp", "ball_two_lunes_turned.stp"}) {
        CGeo* raw = nullptr;
        CSTEPFile file(std::string(KESTROVA_FIXTURES) + "/step/" + name);
        file.Read(&raw);
        std::unique_ptr<CGroupArray> part(dynamic_cast<CGroupArray*>(raw));
        ASSERT_TRUE(part) << name;
        const SMergedMesh mesh = MergeMesh(*part, CTridesign(0.01, 1000.0, 0.5, 1, TridesignFullMask));
        EXPECT_EQ(mesh.surfaces, 2) << name;
        EXPECT_EQ(mesh.openEdges, 0) << name;
        const double ball = 4.0 / 3.0 * std::numbers::pi * 1000.0;
        EXPECT_NEAR(std::fabs(mesh.volume), ball, 0.005 * ball) << name;
    }
}

// A sphere face whose loop (two half circles of three times the radius) lies
// far off the sphere: the face is read, left untrimmed at once, instead of
// being cut by the wandering projection of its loop (which took minutes on
// a fuzzed file).
TEST(STEPBRepFile, AFaceWhoseLoopLiesOffItsSurfaceStaysUntrimmed)
{
    CGeo* raw = nullptr;
    CSTEPFile file(std::string(KESTROVA_FIXTURES) + "/step/sphere_loop_off_surface.stp");
    file.Read(&raw);
    std::unique_ptr<CGeo> part(raw);
    ASSERT_TRUE(part);
    const BorrowedGroup faces{part->CollectByClass(KS_RUNTIME_CLASS(CSurface))};
    ASSERT_TRUE(faces);
    ASSERT_EQ(faces->GetSize(), 1);
    const auto* face = dynamic_cast<const CSurface*>((*faces)[0]);
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->trimLoops);
}
