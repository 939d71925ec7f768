// STEP export: the records of written files, read back with our own parser.
#include "P21TestSupport.h"
#include "STEPWrittenFile.h"
#include "tests/Lumo_Interface/front/ClosedBodies.h"

#include "Lumo_Interface/front/CADExport.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "Lumo_Interface/step/CSTEPFile.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/util/FileType.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/core/CTridesign.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/FaceGroupMeshes.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>

#include <stdlib.h>

using namespace p21test;

namespace {

namespace fs = std::filesystem;

// Builds a surface of equal order and span count in both directions and fills its net from
// callbacks over (column, row). The net has spans + order - 1 points each way, so order 4 with one
// span gives 4 x 4 and order 3 with two spans also gives 4 x 4. Without a weight callback the
// surface is non-rational.
CNurbsSurf MakeSurface(int order, int spans, const std::function<CVertex(int, int)>& point,
                       const std::function<double(int, int)>& weight = nullptr)
{
    CNurbsSurf s;
    s.orderU = s.orderV = static_cast<std::uint16_t>(order);
    s.nu = s.nv = spans;
    s.knotsU.order = s.knotsV.order = static_cast<std::uint8_t>(order);
    s.knotsU.spans = s.knotsV.spans = spans;
    // Points plus order: (spans + order - 1) + order. Order 4 with one span needs 8 knots, which
    // the export shows as multiplicities 4, 4; order 3 with two spans needs 7, shown as 3, 1, 3.
    s.knotsU.count = s.knotsV.count = 2 * order + spans - 1;
    // An empty std::function converts to false, so the nullptr default selects the polynomial
    // case.
    s.rational = static_cast<bool>(weight);
    s.ResizeNet();
    // The net size is read only after ResizeNet, which in turn relies on the orders, spans and
    // rational flag set above.
    for (int j = 0; j < s.GetNetRows(); ++j)
        for (int i = 0; i < s.GetNetColumns(); ++i) {
            s.controlPoints(i, j) = point(i, j);
            if (weight)
                s.weights(i, j) = weight(i, j);
        }
    // Runs last because the flag has to be judged from weights that are already in place.
    if (weight)
        s.UpdateRationalFlag();
    return s;
}

// A curved bicubic surface over 30 x 30 with non-round coordinates.
CVertex Wavy(int i, int j)
{
    // The 1/3 in each z has no finite decimal form, so the exact comparisons in the tests fail if
    // the writer drops digits. Point (1, 0) is (10, 0, 0.6 + 1/3), since 7 % 5 = 2; point (3, 3)
    // is (30.9, 29.55, -1.8 + 1/3).
    return CVertex(10.0 * i + 0.1 * j * j, 10.0 * j - 0.05 * i * j, 0.3 * ((i * 7 + j * 3) % 5) - 0.2 * i * j + 1.0 / 3.0);
}

// Gives each test a fresh temporary directory and removes it with its contents afterwards, so
// tests cannot see each other's files even when they use the same name.
class STEPWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "stepwriteXXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why the pattern is a non-const
        // string passed through data(). A failure here keeps the test body from running.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Exports the group through the front end; the log must stay empty.
    std::string Export(const CGroupArray& group, const std::string& name = "part.stp")
    {
        const std::string path = (m_dir / name).string();
        CADFileMessages log;
        ExportCADFile(&group, path, CADFileType_STP, log);
        // EXPECT rather than ASSERT, because an ASSERT can only return from a void function. After
        // a logged message the test carries on with the path and usually fails again when reading
        // the file.
        EXPECT_TRUE(log.Empty());
        return path;
    }

    // Set only once the directory exists. A test may count the entries in it, so nothing else
    // should be put there by the fixture.
    fs::path m_dir;
};

// Turns literals into std::string so that EXPECT_EQ compares text, not pointers; the call's
// parentheses also keep the commas of the list from splitting the macro's arguments.
std::vector<std::string> Strings(std::initializer_list<const char*> texts)
{
    return std::vector<std::string>(texts.begin(), texts.end());
}

// Collects the keywords of a complex instance's parts in the order they stand in the file, so
// comparing with a fixed list checks the order of the parts as well as their presence.
std::vector<std::string> Names(const SP21Value& complex)
{
    std::vector<std::string> out;
    for (const SP21Value& part : complex.Elements())
        out.push_back(part.Typed().name);
    return out;
}

} // namespace

TEST_F(STEPWriterTest, OneUntrimmedSurfaceGivesTheFixedFrame)
{
    CGroupArray group("part");
    group.Add(new CNurbsSurf(MakeSurface(4, 1, Wavy)));
    const CWrittenFile file(Export(group));

    // Position in this list plus one is the instance number, as numbering starts at 1 without
    // gaps. The frame is #1 to #12, the 16 control points are #13 to #28 and the surface is #29;
    // the literal numbers in this and later tests rest on that. "()" marks a complex instance:
    // three units and the representation context.
    std::vector<std::string> expected = Strings({"APPLICATION_CONTEXT", "APPLICATION_PROTOCOL_DEFINITION", "()", "()",
                                                 "()", "UNCERTAINTY_MEASURE_WITH_UNIT", "()", "PRODUCT_CONTEXT",
                                                 "PRODUCT", "PRODUCT_DEFINITION_FORMATION",
                                                 "PRODUCT_DEFINITION_CONTEXT", "PRODUCT_DEFINITION"});
    expected.insert(expected.end(), 16, "CARTESIAN_POINT");
    expected.emplace_back("B_SPLINE_SURFACE_WITH_KNOTS");
    const std::vector<std::string> keywords = file.Keywords();
    // Guards the iterator arithmetic below: begin() + 29 and end() - 5 would leave the vector if
    // the file were shorter.
    ASSERT_GT(keywords.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(keywords.begin(), keywords.begin() + 29), expected);
    // A lone surface bounds no solid: its face stands in an open shell of a
    // surface model.
    EXPECT_EQ(std::vector<std::string>(keywords.end() - 5, keywords.end()),
              Strings({"OPEN_SHELL", "SHELL_BASED_SURFACE_MODEL", "PRODUCT_DEFINITION_SHAPE",
                       "MANIFOLD_SURFACE_SHAPE_REPRESENTATION", "SHAPE_DEFINITION_REPRESENTATION"}));
    file.ExpectReferencesBackwards();

    // Control points column by column, coordinates exactly as in the kernel.
    const CNurbsSurf surface = MakeSurface(4, 1, Wavy);
    // The second index runs fastest, so point (i, j) is record 13 + 4 * i + j: (0, 1) is #14 and
    // (1, 0) is #17. Equality is exact, which needs both writer and parser to preserve the
    // doubles.
    EXPECT_EQ(file.Point(13), surface.controlPoints(0, 0));
    EXPECT_EQ(file.Point(14), surface.controlPoints(0, 1));
    EXPECT_EQ(file.Point(17), surface.controlPoints(1, 0));
    // Positions in the simple record: 0 name, 1 and 2 degrees, 3 the lists of points, 8 the U
    // multiplicities, 10 the U knots. Degree is order - 1, hence 3, and the multiplicities 4 + 4
    // add up to the 8 knots that MakeSurface asks for.
    const auto& b = file.Params(29);
    // The surface was given no name, and "Face" is what its record carries then.
    EXPECT_TRUE(b[0].SameContent(Str("Face")));
    EXPECT_TRUE(b[1].SameContent(Int(3)));
    EXPECT_TRUE(b[2].SameContent(Int(3)));
    EXPECT_TRUE(b[3].Elements()[1].Elements()[0].SameContent(Ref(17)));
    EXPECT_TRUE(b[8].SameContent(List({Int(4), Int(4)})));
    EXPECT_TRUE(b[10].SameContent(List({Real(0.0), Real(1.0)})));

    // The untrimmed surface is a face bounded by its four sides.
    const std::vector<std::uint64_t> faces = file.Find("ADVANCED_FACE");
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_TRUE(file.Params(faces[0])[2].SameContent(Ref(29)));
    const std::uint64_t shell = file.Find("OPEN_SHELL").at(0);
    EXPECT_TRUE(file.Params(shell)[1].SameContent(List({Ref(faces[0])})));
    const SShellStructure structure = ReadShell(file, shell);
    EXPECT_EQ(structure.faces, 1);
    EXPECT_EQ(structure.openLoops, 0);
    EXPECT_EQ(structure.edges, 4);
    // With a single face each side is used in one direction only, and ReadShell counts an edge as
    // free unless it is used once each way. Four free edges are therefore right here, while a
    // solid must have none.
    EXPECT_EQ(structure.freeEdges, 4);
    // Four, not eight: neighbouring sides refer to the same corner vertex.
    EXPECT_EQ(file.Find("VERTEX_POINT").size(), 4u);
    const std::uint64_t model = file.Find("SHELL_BASED_SURFACE_MODEL").at(0);
    EXPECT_TRUE(file.Params(model)[1].SameContent(List({Ref(shell)})));
    const std::uint64_t representation = file.Find("MANIFOLD_SURFACE_SHAPE_REPRESENTATION").at(0);
    EXPECT_TRUE(file.Params(representation)[1].SameContent(List({Ref(model)})));
    EXPECT_TRUE(file.Params(representation)[2].SameContent(Ref(7)));

    // The units, the context and the header, as every file has them.
    EXPECT_EQ(Names(file.Body(3)), Strings({"LENGTH_UNIT", "NAMED_UNIT", "SI_UNIT"}));
    EXPECT_TRUE(file.Body(3).Elements()[2].Typed().parameters[0].SameContent(Enum("MILLI")));
    EXPECT_EQ(Names(file.Body(7)), Strings({"GEOMETRIC_REPRESENTATION_CONTEXT", "GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT",
                                            "GLOBAL_UNIT_ASSIGNED_CONTEXT", "REPRESENTATION_CONTEXT"}));
    // Searches the raw text, so it also fixes how 0.005 is printed. The searched part is 58
    // characters long and has to stand on one line, because a line break inside it would hide the
    // match. #3 is the length unit.
    EXPECT_NE(file.Text().find("#6=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.005),#3,"), std::string::npos);
    const auto& header = file.Sections().header;
    ASSERT_EQ(header.size(), 3u);
    EXPECT_EQ(header[0].Keyword(), "FILE_DESCRIPTION");
    EXPECT_TRUE(header[0].Parameters()[1].SameContent(Str("2;1")));
    EXPECT_EQ(header[1].Keyword(), "FILE_NAME");
    EXPECT_TRUE(header[1].Parameters()[4].SameContent(Str("TALMO STEP processor 4.5.1")));
    EXPECT_TRUE(header[2].Parameters()[0].SameContent(List({Str("AUTOMOTIVE_DESIGN { 1 0 10303 214 2 1 1 }")})));

    // Lines end with CR LF and never pass column 80.
    std::size_t start = 0;
    // The length is measured without the CR LF itself, and start then moves two characters on to
    // the next line.
    for (std::size_t end; (end = file.Text().find("\r\n", start)) != std::string::npos; start = end + 2)
        EXPECT_LE(end - start, 80u);
    // Holds only if the last line is terminated too: start stops just behind the final CR LF, and
    // any text after that would leave it short of the size.
    EXPECT_EQ(start, file.Text().size());
}

TEST_F(STEPWriterTest, RationalSurfaceIsOneComplexInstanceWithExactWeights)
{
    CGroupArray group("part");
    // The 1e-13 * i term moves weights in their thirteenth decimal, so output with fewer digits
    // fails the exact comparison below. For example weight(0, 1) is 1.1, as 5 % 4 = 1, and
    // weight(1, 1) is 1 + 1e-13, as 8 % 4 = 0.
    auto weight = [](int i, int j) { return 1.0 + 0.1 * ((i * 3 + j * 5) % 4) + 1e-13 * i; };
    group.Add(new CNurbsSurf(MakeSurface(3, 2, Wavy, weight)));
    const CWrittenFile file(Export(group));
    // 4 x 4 points, then the surface.
    const SP21Value& body = file.Body(29);
    ASSERT_EQ(body.kind, P21ValueKind::Complex);
    EXPECT_EQ(Names(body), Strings({"BOUNDED_SURFACE", "B_SPLINE_SURFACE", "B_SPLINE_SURFACE_WITH_KNOTS",
                                    "GEOMETRIC_REPRESENTATION_ITEM", "RATIONAL_B_SPLINE_SURFACE",
                                    "REPRESENTATION_ITEM", "SURFACE"}));
    const auto& parts = body.Elements();
    // Each part of a complex instance holds only its own attributes, so the multiplicities are at
    // 0 and the knots at 2 here, not at 8 and 10 as in the simple record. 3 + 1 + 3 gives the 7
    // knots of order 3 with two spans.
    EXPECT_TRUE(parts[2].Typed().parameters[0].SameContent(List({Int(3), Int(1), Int(3)})));
    EXPECT_TRUE(parts[2].Typed().parameters[2].SameContent(List({Real(0), Real(1), Real(2)})));
    // Nested like the control points, one inner list for each i with j running inside it.
    const auto& weights = parts[4].Typed().parameters[0].Elements();
    ASSERT_EQ(weights.size(), 4u);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(weights[i].Elements()[j].Real(), weight(i, j));
    // The name belongs to the REPRESENTATION_ITEM part, as the surface parts have no name
    // attribute of their own in this form.
    EXPECT_TRUE(parts[5].Typed().parameters[0].SameContent(Str("Face")));
}

TEST_F(STEPWriterTest, TrimmedFaceWithAHoleHasAnOuterAndAnInnerLoopOfChainedEdges)
{
    CNurbsSurf surface = MakeSurface(4, 2, Wavy);
    surface.SetName("Face 7");
    // With two spans the parameters run from 0 to 2. The second rectangle lies strictly inside the
    // first and straddles the inner knot at 1.
    const BoundingRect rects[2] = {BoundingRect(0.2, 1.8, 0.3, 1.7), BoundingRect(0.8, 1.2, 0.8, 1.2)};
    const CVertexArray outer(rects[0]);
    const CVertexArray hole(rects[1]);
    ASSERT_TRUE(surface.SetOuterTrimLoop(&outer));
    ASSERT_TRUE(surface.AddTrimLoop(&hole));
    CGroupArray group("part");
    // A copy goes into the group; the local surface stays available for computing the expected
    // points with PointAt.
    group.Add(new CNurbsSurf(surface));
    const CWrittenFile file(Export(group));
    file.ExpectReferencesBackwards();

    const std::vector<std::uint64_t> faces = file.Find("ADVANCED_FACE");
    ASSERT_EQ(faces.size(), 1u);
    const auto& face = file.Params(faces[0]);
    EXPECT_TRUE(face[0].SameContent(Str("Face 7")));
    EXPECT_EQ(file.Keyword(face[2].Reference()), "B_SPLINE_SURFACE_WITH_KNOTS");
    const auto& bounds = face[1].Elements();
    ASSERT_EQ(bounds.size(), 2u);
    // The order matters further down, where bounds[i] is compared with rects[i]: the outer bound
    // comes first, then the hole.
    EXPECT_EQ(file.Keyword(bounds[0].Reference()), "FACE_OUTER_BOUND");
    EXPECT_EQ(file.Keyword(bounds[1].Reference()), "FACE_BOUND");
    const SShellStructure structure = ReadShell(file, file.Find("OPEN_SHELL").at(0));
    EXPECT_EQ(structure.openLoops, 0) << "every loop closes through shared vertices";
    // A lower limit only: two loops of four sides need at least eight edges, but a side may be
    // written as several.
    EXPECT_GE(structure.edges, 8);

    // Every vertex of a loop lies on the image of its trim rectangle, the
    // corners among them.
    for (int i = 0; i < 2; ++i) {
        const BoundingRect& r = rects[i];
        std::vector<CVertex> border;
        // A side 1.6 long in parameter is sampled in steps of 0.004. The distance to the nearest
        // sample is never smaller than the distance to the border itself, so a pass is conclusive,
        // but the tolerance of 0.05 must also cover the gaps between samples. Fewer steps could
        // make correct vertices fail.
        constexpr int kSteps = 400;
        for (int k = 0; k <= kSteps; ++k) {
            const double f = double(k) / kSteps;
            for (const CVertex& uv : {CVertex(r.xmin + f * (r.xmax - r.xmin), r.ymin, 0), CVertex(r.xmin + f * (r.xmax - r.xmin), r.ymax, 0),
                                      CVertex(r.xmin, r.ymin + f * (r.ymax - r.ymin), 0), CVertex(r.xmax, r.ymin + f * (r.ymax - r.ymin), 0)})
                border.push_back(surface.PointAt(uv.x, uv.y));
        }
        // The chain of references is bound, loop, oriented edge, edge curve, vertex, point.
        // Attribute 1 of a bound is its loop, attribute 3 of an oriented edge is the edge, and
        // attributes 1 and 3 of an edge are its start vertex and its curve.
        const std::uint64_t loop = file.Params(bounds[i].Reference())[1].Reference();
        ASSERT_EQ(file.Keyword(loop), "EDGE_LOOP");
        std::vector<CVertex> vertices;
        for (const SP21Value& oriented : file.Params(loop)[1].Elements()) {
            const auto& edge = file.Params(file.Params(oriented.Reference())[3].Reference());
            ASSERT_EQ(file.Keyword(edge[3].Reference()), "B_SPLINE_CURVE_WITH_KNOTS");
            // Takes the edge's own start vertex and ignores the orientation flag of the oriented
            // edge. Each vertex of the loop is collected once as long as the edges all run the
            // same way round it.
            vertices.push_back(file.Point(file.Params(edge[1].Reference())[1].Reference()));
        }
        ASSERT_GE(vertices.size(), 4u);
        for (const CVertex& v : vertices) {
            double nearest = 1e300;
            for (const CVertex& p : border)
                nearest = std::min(nearest, Distance(p, v));
            EXPECT_LT(nearest, 0.05);
        }
        // Two opposite corners stand for the four. The check goes from corner to vertex, the
        // reverse of the one above, and can be much tighter because no sampling is involved.
        for (const CVertex& uv : {CVertex(r.xmin, r.ymin, 0), CVertex(r.xmax, r.ymax, 0)}) {
            double nearest = 1e300;
            for (const CVertex& v : vertices)
                nearest = std::min(nearest, Distance(surface.PointAt(uv.x, uv.y), v));
            EXPECT_LT(nearest, 1e-3) << "a corner is a vertex";
        }
    }
}

TEST_F(STEPWriterTest, PlanesBecomePlaneRecords)
{
    // A bounded plane surface: PLANE, its placement with a reference direction, one outer bound.
    CPlaneSurf plane(CVertex(0, 0, 5), CVektor(20, 0, 0), CVektor(0, 20, 0), "cap");
    auto square = std::make_unique<CCnurb>();
    // The border starts as the lower side and grows by one segment at a time. Each new piece
    // begins at the current end point, so no gaps arise, and the last target is the starting point
    // (2, 2, 5), which closes the square.
    std::unique_ptr<CCnurb> border(CCnurb::FromTwoPoints(CVertex(2, 2, 5), CVertex(18, 2, 5)));
    for (const CVertex& p : {CVertex(18, 18, 5), CVertex(2, 18, 5), CVertex(2, 2, 5)}) {
        const std::unique_ptr<CCnurb> piece(CCnurb::FromTwoPoints(border->GetEndPoint(), p));
        ASSERT_TRUE(border->Append(*piece));
    }
    plane.AddBoundaryCurve(border.get(), true);
    // Has to come after AddBoundaryCurve, since the trim is derived from the boundary curves
    // present at this point.
    plane.BuildTrimFromBoundary();
    // A flat bilinear NURBS patch is written as a plane as well.
    CNurbsSurf flat = MakeSurface(2, 1, [](int i, int j) { return CVertex(i * 3.0, j * 4.0, 7.0); });
    CGroupArray group("part");
    group.Add(new CPlaneSurf(plane));
    group.Add(new CNurbsSurf(flat));
    const CWrittenFile file(Export(group));
    file.ExpectReferencesBackwards();

    EXPECT_TRUE(file.Find("B_SPLINE_SURFACE_WITH_KNOTS").empty());
    const std::vector<std::uint64_t> planes = file.Find("PLANE");
    ASSERT_EQ(planes.size(), 2u);
    const auto& placement = file.Params(file.Params(planes[0])[1].Reference());
    // A placement holds the location at 1, the axis at 2 and the reference direction at 3. The
    // planes are found in the order in which the surfaces were added, so planes[0] is the cap.
    EXPECT_EQ(file.Point(placement[1].Reference()), plane.GetMidPoint());
    // The normal is the cross product of the two spans, (20, 0, 0) x (0, 20, 0) = (0, 0, 400),
    // written at unit length. The reference direction is the first span, also at unit length.
    EXPECT_TRUE(file.Params(placement[2].Reference())[1].SameContent(List({Real(0), Real(0), Real(1)})));
    EXPECT_TRUE(file.Params(placement[3].Reference())[1].SameContent(List({Real(1), Real(0), Real(0)})));
    const std::vector<std::uint64_t> faces = file.Find("ADVANCED_FACE");
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_TRUE(file.Params(faces[0])[0].SameContent(Str("cap")));
    EXPECT_EQ(file.Params(faces[0])[1].Elements().size(), 1u);
    // The untrimmed flat patch is a face on its plane as well, bounded by
    // its four sides; neither face is a bare surface in a shell.
    EXPECT_TRUE(file.Params(faces[1])[2].SameContent(Ref(planes[1])));
    // Faces are summed over the open shells, so the test holds whether the two surfaces share one
    // shell or have one each.
    std::size_t members = 0;
    for (const std::uint64_t shell : file.Find("OPEN_SHELL")) {
        const SShellStructure structure = ReadShell(file, shell);
        EXPECT_EQ(structure.notFaces, 0);
        EXPECT_EQ(structure.openLoops, 0);
        members += static_cast<std::size_t>(structure.faces);
    }
    EXPECT_EQ(members, 2u);
}

TEST_F(STEPWriterTest, OwnColoursGetTheStyleChainAndAPresentation)
{
    CGroupArray group("part");
    auto* coloured = new CNurbsSurf(MakeSurface(4, 1, Wavy));
    // Red is in the lowest byte: 0xFF gives red 1.0, 0x80 gives green 128 / 255, and the zero
    // above them gives blue 0.0, as checked on the colour record below.
    coloured->SetColor(0x000080FF);
    group.Add(coloured);
    group.Add(new CNurbsSurf(MakeSurface(4, 1, Wavy))); // no colour of its own
    const CWrittenFile file(Export(group));
    file.ExpectReferencesBackwards();

    // The coloured surface's face carries the style chain, right after it.
    const std::vector<std::uint64_t> faces = file.Find("ADVANCED_FACE");
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_TRUE(file.Params(faces[0])[2].SameContent(Ref(29)));
    const std::vector<std::string> keywords = file.Keywords();
    // Record #n is at index n - 1, so adding the face's number to begin() lands on the record
    // right after the face.
    const auto first = keywords.begin() + static_cast<std::ptrdiff_t>(faces[0]);
    const std::vector<std::string> chain(first, first + 8);
    EXPECT_EQ(chain, Strings({"COLOUR_RGB", "FILL_AREA_STYLE_COLOUR", "FILL_AREA_STYLE", "SURFACE_STYLE_FILL_AREA",
                              "SURFACE_SIDE_STYLE", "SURFACE_STYLE_USAGE", "PRESENTATION_STYLE_ASSIGNMENT",
                              "STYLED_ITEM"}));
    const std::uint64_t colour = faces[0] + 1;
    EXPECT_TRUE(file.Params(colour)[1].SameContent(Real(1.0)));
    EXPECT_TRUE(file.Params(colour)[2].SameContent(Real(128 / 255.0)));
    EXPECT_TRUE(file.Params(colour)[3].SameContent(Real(0.0)));
    const std::vector<std::uint64_t> styled = file.Find("STYLED_ITEM");
    // One item for two surfaces: the one without a colour gets no style at all, not a default one.
    ASSERT_EQ(styled.size(), 1u);
    EXPECT_TRUE(file.Params(styled[0])[2].SameContent(Ref(faces[0])));
    const std::vector<std::uint64_t> presentation = file.Find("MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION");
    ASSERT_EQ(presentation.size(), 1u);
    EXPECT_TRUE(file.Params(presentation[0])[1].SameContent(List({Ref(styled[0])})));
    // The presentation lists the styled items, so it can only follow them if references are to
    // point backwards; here it closes the whole data section.
    EXPECT_EQ(presentation[0], file.Sections().data.back().number);
}

TEST_F(STEPWriterTest, NamesAndPathsWithQuotesAndUmlautsSurvive)
{
    CGroupArray group("part");
    auto* surface = new CNurbsSurf(MakeSurface(4, 1, Wavy));
    // The literals are split because a hex escape swallows all hex digits that follow: in
    // "\xA4che" the c would join the escape, and in "\x9Fen" the e would. The apostrophes and the
    // backslash are there because both are special inside a P21 string.
    const std::string name = "Fl\xC3\xA4" "che 'au\xC3\x9F" "en' \\ 1";
    surface->SetName(name);
    group.Add(surface);
    const CWrittenFile file(Export(group, "it's m\xC3\xBC.stp"));
    // The parser returns the decoded string, so this covers encoding and decoding together.
    EXPECT_TRUE(file.Params(29)[0].SameContent(Str(name)));
    // The header carries the full path given to the export, not just the file name, and passes
    // through the same string encoding.
    EXPECT_TRUE(file.Sections().header[1].Parameters()[0].SameContent(Str((m_dir / "it's m\xC3\xBC.stp").string())));
    // The file itself holds only the basic alphabet.
    for (unsigned char c : file.Text())
        EXPECT_TRUE(c < 128) << int(c);
}

TEST_F(STEPWriterTest, FailedWritesKeepTheOldFileAndReportCode10)
{
    const std::string path = (m_dir / "old.stp").string();
    // The temporary stream is closed at the end of this statement, so the old contents are on disk
    // before the export starts.
    std::ofstream(path) << "old contents";
    CGroupArray group("part");
    auto broken = MakeSurface(4, 1, Wavy);
    // NaN cannot be expressed as a real number in the file, so a single bad coordinate must fail
    // the whole export. The failure arrives as a log entry, and the call itself returns normally.
    broken.controlPoints(1, 1).x = std::numeric_limits<double>::quiet_NaN();
    group.Add(new CNurbsSurf(broken));
    CADFileMessages log;
    ExportCADFile(&group, path, CADFileType_STEP, log);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].code, CADMsg_UnknownFileError);
    EXPECT_EQ(log.Entries()[0].file, path);
    std::ifstream in(path);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "old contents");
    // Only old.stp may be in the directory; a partly written file left beside the target would
    // make the count 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1) << "no temporary left";

    // A folder that does not exist: nothing is created.
    const std::string nowhere = (m_dir / "missing" / "part.stp").string();
    CGroupArray fine("part");
    fine.Add(new CNurbsSurf(MakeSurface(4, 1, Wavy)));
    ExportCADFile(&fine, nowhere, CADFileType_STP, log);
    // The same log served the export before, yet it must hold one entry, so entries must not pile
    // up over several calls.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].code, CADMsg_UnknownFileError);
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
}

TEST_F(STEPWriterTest, GroupsWithoutSurfacesEndAfterTheProduct)
{
    CGroupArray group("part");
    group.Add(new CEdge(CVertex(0, 0, 0), CVertex(1, 1, 1)));
    group.Add(new CGroupArray("empty"));
    const CWrittenFile file(Export(group));
    // Just the fixed frame #1 to #12, with no shape records after it. Export has also checked that
    // the log is empty, so having nothing to write as a surface is not reported as an error.
    EXPECT_EQ(file.Sections().data.size(), 12u);
    EXPECT_EQ(file.Keywords().back(), "PRODUCT_DEFINITION");
}

using closedbodies::AddBox;
using closedbodies::AddCappedTube;
using closedbodies::ReadBack;
using closedbodies::SReadBack;

TEST_F(STEPWriterTest, SurfacesThatCloseABodyAreOneSolidOfFacesSharingTheirEdges)
{
    // One closed body: how to add its surfaces to a group, how many faces the solid must have, and
    // its exact volume.
    struct SCase {
        const char* name;
        std::function<void(CGroupArray&)> build;
        int faces;
        double volume;
    };
    // The tube's lambda captures these by reference, so they must outlive the loop that calls it.
    // Its volume is pi * 156.25 * 40, about 19635.
    const double r = 12.5, h = 40.0;
    const std::vector<SCase> cases = {
        {"box", [](CGroupArray& g) { AddBox(g, CVektor(5, -7, 3)); }, 6, 20.0 * 30.0 * 10.0},
        {"capped tube", [&](CGroupArray& g) { AddCappedTube(g, r, h); }, 3, std::numbers::pi * r * r * h},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGroupArray group("part");
        c.build(group);
        // The path is kept because the file is read twice: record by record through CWrittenFile
        // and again through ReadBack.
        const std::string path = Export(group);
        const CWrittenFile file(path);
        file.ExpectReferencesBackwards();

        const std::vector<std::uint64_t> solids = file.Find("MANIFOLD_SOLID_BREP");
        ASSERT_EQ(solids.size(), 1u);
        EXPECT_TRUE(file.Find("OPEN_SHELL").empty());
        const std::uint64_t shell = file.Params(solids[0])[1].Reference();
        ASSERT_EQ(file.Keyword(shell), "CLOSED_SHELL");
        const SShellStructure structure = ReadShell(file, shell);
        EXPECT_EQ(structure.faces, c.faces);
        EXPECT_EQ(structure.notFaces, 0);
        EXPECT_EQ(structure.openLoops, 0);
        // This is what makes the faces one body: neighbours must refer to the same edge record and
        // run along it in opposite directions. Two coincident but separate edges would each count
        // as free.
        EXPECT_EQ(structure.freeEdges, 0) << "every edge used once in each direction";
        const std::uint64_t representation = file.Find("ADVANCED_BREP_SHAPE_REPRESENTATION").at(0);
        EXPECT_TRUE(file.Params(representation)[1].SameContent(List({Ref(solids[0])})));

        const SReadBack back = ReadBack(path);
        EXPECT_EQ(back.faces, c.faces);
        EXPECT_TRUE(back.closed);
        // Half a percent of the exact volume: 30 for the box of 6000, about 98 for the tube.
        EXPECT_NEAR(back.volume, c.volume, 0.005 * c.volume);
    }
}

TEST_F(STEPWriterTest, FacesOfASolidFaceOutward)
{
    // Planes of the box: the face's normal (the plane's axis, turned by the
    // face's sense) points away from the box's centre.
    CGroupArray group("part");
    const CVektor offset(5, -7, 3);
    AddBox(group, offset);
    const CWrittenFile file(Export(group));
    // Half of the box's 20 x 30 x 10 plus the offset, giving (15, 8, 8).
    const CVertex centre = CVertex(10, 15, 5) + offset;
    const std::vector<std::uint64_t> faces = file.Find("ADVANCED_FACE");
    ASSERT_EQ(faces.size(), 6u);
    for (const std::uint64_t face : faces) {
        const auto& params = file.Params(face);
        const std::uint64_t plane = params[2].Reference();
        ASSERT_EQ(file.Keyword(plane), "PLANE");
        const auto& placement = file.Params(file.Params(plane)[1].Reference());
        const CVertex location = file.Point(placement[1].Reference());
        const auto& axis = file.Params(placement[2].Reference())[1].Elements();
        CVektor normal(axis[0].Real(), axis[1].Real(), axis[2].Real());
        if (params[3].Text() == "F")
            normal = -1.0 * normal;
        // The centre lies inside the box, so the product is the signed distance to the plane and
        // does not depend on where in the plane the location sits. For the top side it is (0, 0,
        // 1) against a height difference of 13 - 8 = 5; an inward normal would give -5.
        EXPECT_GT(Dot(normal, location - centre), 0.0) << "face #" << face;
    }
}

TEST_F(STEPWriterTest, EveryMemberGroupIsASolidOfItsOwn)
{
    CGroupArray group("products");
    auto* first = new CGroupArray("first");
    AddBox(*first, CVektor(0, 0, 0));
    auto* second = new CGroupArray("second");
    AddCappedTube(*second, 5.0, 20.0);
    // Moves the tube well clear of the box, whose longest side is 30, so the two bodies cannot
    // touch.
    second->Translate(CVektor(0, 0, 100));
    group.Add(first);
    group.Add(second);
    const std::string path = Export(group);
    const CWrittenFile file(path);
    const std::vector<std::uint64_t> solids = file.Find("MANIFOLD_SOLID_BREP");
    ASSERT_EQ(solids.size(), 2u);
    int faces = 0;
    for (const std::uint64_t solid : solids) {
        const SShellStructure structure = ReadShell(file, file.Params(solid)[1].Reference());
        EXPECT_EQ(structure.freeEdges, 0);
        faces += structure.faces;
    }
    // Six faces of the box and three of the capped tube. The sum leaves open which solid is
    // written first.
    EXPECT_EQ(faces, 9);
    const SReadBack back = ReadBack(path);
    EXPECT_EQ(back.faces, 9);
    EXPECT_TRUE(back.closed);
    // 6000 + 500 * pi is about 7570.8. The tolerance is taken from the box alone, 30, which is
    // some 0.4 percent of the total.
    EXPECT_NEAR(back.volume, 6000.0 + std::numbers::pi * 25.0 * 20.0, 0.005 * 6000.0);
}

TEST_F(STEPWriterTest, FilesOfBareSurfacesInAShellStillRead)
{
    // What earlier versions wrote for an untrimmed surface: the surface
    // itself in the closed shell, no face around it.
    const std::string text =
        "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('old.stp','',(''),(''),'','','');\n"
        "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 2 1 1 }'));\nENDSEC;\nDATA;\n"
        "#1=APPLICATION_CONTEXT(' ');\n"
        "#2=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
        "#3=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n"
        "#4=(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT());\n"
        "#5=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((#2,#3,#4))"
        "REPRESENTATION_CONTEXT(' ',' '));\n"
        "#6=PRODUCT_CONTEXT(' ',#1,' ');\n#7=PRODUCT(' ',' ',' ',(#6));\n"
        "#8=PRODUCT_DEFINITION_FORMATION(' ',' ',#7);\n#9=PRODUCT_DEFINITION_CONTEXT(' ',#1,' ');\n"
        "#10=PRODUCT_DEFINITION(' ',' ',#8,#9);\n"
        "#11=CARTESIAN_POINT('',(0.,0.,0.));\n#12=CARTESIAN_POINT('',(0.,10.,0.));\n"
        "#13=CARTESIAN_POINT('',(10.,0.,1.));\n#14=CARTESIAN_POINT('',(10.,10.,2.));\n"
        "#15=B_SPLINE_SURFACE_WITH_KNOTS('Face',1,1,((#11,#12),(#13,#14)),.UNSPECIFIED.,.F.,.F.,.F.,"
        "(2,2),(2,2),(0.,1.),(0.,1.),.UNSPECIFIED.);\n"
        "#16=CLOSED_SHELL('Closed Shell',(#15));\n#17=MANIFOLD_SOLID_BREP('',#16);\n"
        "#18=PRODUCT_DEFINITION_SHAPE(' ',' ',#10);\n"
        "#19=ADVANCED_BREP_SHAPE_REPRESENTATION(' ',(#17),#5);\n"
        "#20=SHAPE_DEFINITION_REPRESENTATION(#18,#19);\nENDSEC;\nEND-ISO-10303-21;\n";
    const std::string path = (m_dir / "old.stp").string();
    // Binary mode writes the line ends as they stand, so this file has a bare LF, unlike the CR LF
    // of the exporter, and the reader has to accept that too.
    std::ofstream(path, std::ios::binary) << text;
    const SReadBack back = ReadBack(path);
    // Only the face count is checked: the shell is called closed, but its one twisted patch over
    // four points encloses no volume.
    EXPECT_EQ(back.faces, 1);
}
