// STEP export: the records of written files, read back with our own parser.
#include "P21TestSupport.h"

#include "Lumo_Interface/front/CADExport.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/step/CSTEPFile.h"

#include "Lumo_Basic/util/FileType.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>

#include <stdlib.h>

using namespace p21test;

namespace {

namespace fs = std::filesystem;

CNurbsSurf MakeSurface(int order, int spans, const std::function<CVertex(int, int)>& point,
                       const std::function<double(int, int)>& weight = nullptr)
{
    CNurbsSurf s;
    s.orderU = s.orderV = static_cast<std::uint16_t>(order);
    s.nu = s.nv = spans;
    s.knotsU.order = s.knotsV.order = static_cast<std::uint8_t>(order);
    s.knotsU.spans = s.knotsV.spans = spans;
    s.knotsU.count = s.knotsV.count = 2 * order + spans - 1;
    s.rational = static_cast<bool>(weight);
    s.ResizeNet();
    for (int j = 0; j < s.GetNetRows(); ++j)
        for (int i = 0; i < s.GetNetColumns(); ++i) {
            s.controlPoints(i, j) = point(i, j);
            if (weight)
                s.weights(i, j) = weight(i, j);
        }
    if (weight)
        s.UpdateRationalFlag();
    return s;
}

// A curved bicubic surface over 30 x 30 with non-round coordinates.
CVertex Wavy(int i, int j)
{
    return CVertex(10.0 * i + 0.1 * j * j, 10.0 * j - 0.05 * i * j, 0.3 * ((i * 7 + j * 3) % 5) - 0.2 * i * j + 1.0 / 3.0);
}

// One record of a written file, by number.
class CWrittenFile {
public:
    explicit CWrittenFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        m_text = text.str();
        m_sections = ParseText(m_text, path);
        for (const SP21Record& r : m_sections.data)
            m_byNumber[r.number] = &r;
    }

    const std::string& Text() const { return m_text; }
    const SP21Sections& Sections() const { return m_sections; }

    const SP21Value& Body(std::uint64_t n) const { return m_byNumber.at(n)->value; }
    // The keyword of a simple instance, "()" for a complex one.
    std::string Keyword(std::uint64_t n) const
    {
        const SP21Value& v = Body(n);
        return v.kind == P21ValueKind::Typed ? v.Typed().name : std::string("()");
    }
    SP21Values Params(std::uint64_t n) const { return Body(n).Typed().parameters; }
    std::vector<std::string> Keywords() const
    {
        std::vector<std::string> out;
        for (const SP21Record& r : m_sections.data)
            out.push_back(Keyword(r.number));
        return out;
    }
    // Numbers of the simple instances with the keyword, in file order.
    std::vector<std::uint64_t> Find(const std::string& keyword) const
    {
        std::vector<std::uint64_t> out;
        for (const SP21Record& r : m_sections.data)
            if (Keyword(r.number) == keyword)
                out.push_back(r.number);
        return out;
    }
    CVertex Point(std::uint64_t n) const
    {
        EXPECT_EQ(Keyword(n), "CARTESIAN_POINT");
        const auto& xyz = Params(n).at(1).Elements();
        return CVertex(xyz.at(0).Real(), xyz.at(1).Real(), xyz.at(2).Real());
    }

    // Every reference names an instance written before the one that holds it.
    void ExpectReferencesBackwards() const
    {
        std::uint64_t expected = 1;
        for (const SP21Record& r : m_sections.data) {
            EXPECT_EQ(r.number, expected++) << "numbers ascend without gaps";
            ExpectReferencesBelow(r.value, r.number);
        }
    }

private:
    void ExpectReferencesBelow(const SP21Value& v, std::uint64_t limit) const
    {
        switch (v.kind) {
        case P21ValueKind::Reference:
            EXPECT_GT(v.Reference(), 0u);
            EXPECT_LT(v.Reference(), limit);
            break;
        case P21ValueKind::List:
        case P21ValueKind::Complex:
            for (const SP21Value& e : v.Elements())
                ExpectReferencesBelow(e, limit);
            break;
        case P21ValueKind::Typed:
            for (const SP21Value& e : v.Typed().parameters)
                ExpectReferencesBelow(e, limit);
            break;
        default:
            break;
        }
    }

    std::string m_text;
    SP21Sections m_sections;
    std::map<std::uint64_t, const SP21Record*> m_byNumber;
};

class STEPWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "stepwriteXXXXXX").string();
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
        EXPECT_TRUE(log.Empty());
        return path;
    }

    fs::path m_dir;
};

std::vector<std::string> Strings(std::initializer_list<const char*> texts)
{
    return std::vector<std::string>(texts.begin(), texts.end());
}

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

    std::vector<std::string> expected = Strings({"APPLICATION_CONTEXT", "APPLICATION_PROTOCOL_DEFINITION", "()", "()",
                                                 "()", "UNCERTAINTY_MEASURE_WITH_UNIT", "()", "PRODUCT_CONTEXT",
                                                 "PRODUCT", "PRODUCT_DEFINITION_FORMATION",
                                                 "PRODUCT_DEFINITION_CONTEXT", "PRODUCT_DEFINITION"});
    expected.insert(expected.end(), 16, "CARTESIAN_POINT");
    for (const char* k : {"B_SPLINE_SURFACE_WITH_KNOTS", "CLOSED_SHELL", "MANIFOLD_SOLID_BREP",
                          "PRODUCT_DEFINITION_SHAPE", "ADVANCED_BREP_SHAPE_REPRESENTATION",
                          "SHAPE_DEFINITION_REPRESENTATION"})
        expected.emplace_back(k);
    EXPECT_EQ(file.Keywords(), expected);
    file.ExpectReferencesBackwards();

    // Control points column by column, coordinates exactly as in the kernel.
    const CNurbsSurf surface = MakeSurface(4, 1, Wavy);
    EXPECT_EQ(file.Point(13), surface.controlPoints(0, 0));
    EXPECT_EQ(file.Point(14), surface.controlPoints(0, 1));
    EXPECT_EQ(file.Point(17), surface.controlPoints(1, 0));
    const auto& b = file.Params(29);
    EXPECT_TRUE(b[0].SameContent(Str("Face")));
    EXPECT_TRUE(b[1].SameContent(Int(3)));
    EXPECT_TRUE(b[2].SameContent(Int(3)));
    EXPECT_TRUE(b[3].Elements()[1].Elements()[0].SameContent(Ref(17)));
    EXPECT_TRUE(b[8].SameContent(List({Int(4), Int(4)})));
    EXPECT_TRUE(b[10].SameContent(List({Real(0.0), Real(1.0)})));
    EXPECT_TRUE(file.Params(30)[1].SameContent(List({Ref(29)})));
    EXPECT_TRUE(file.Params(33)[1].SameContent(List({Ref(31)})));
    EXPECT_TRUE(file.Params(33)[2].SameContent(Ref(7)));

    // The units, the context and the header, as every file has them.
    EXPECT_EQ(Names(file.Body(3)), Strings({"LENGTH_UNIT", "NAMED_UNIT", "SI_UNIT"}));
    EXPECT_TRUE(file.Body(3).Elements()[2].Typed().parameters[0].SameContent(Enum("MILLI")));
    EXPECT_EQ(Names(file.Body(7)), Strings({"GEOMETRIC_REPRESENTATION_CONTEXT", "GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT",
                                            "GLOBAL_UNIT_ASSIGNED_CONTEXT", "REPRESENTATION_CONTEXT"}));
    EXPECT_NE(file.Text().find("#6=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.005),#3,"), std::string::npos);
    const auto& header = file.Sections().header;
    ASSERT_EQ(header.size(), 3u);
    EXPECT_EQ(header[0].keyword, "FILE_DESCRIPTION");
    EXPECT_TRUE(header[0].parameters[1].SameContent(Str("2;1")));
    EXPECT_EQ(header[1].keyword, "FILE_NAME");
    EXPECT_TRUE(header[1].parameters[4].SameContent(Str("TALMO STEP processor 4.5.1")));
    EXPECT_TRUE(header[2].parameters[0].SameContent(List({Str("AUTOMOTIVE_DESIGN { 1 0 10303 214 2 1 1 }")})));

    // Lines end with CR LF and never pass column 80.
    std::size_t start = 0;
    for (std::size_t end; (end = file.Text().find("\r\n", start)) != std::string::npos; start = end + 2)
        EXPECT_LE(end - start, 80u);
    EXPECT_EQ(start, file.Text().size());
}

TEST_F(STEPWriterTest, RationalSurfaceIsOneComplexInstanceWithExactWeights)
{
    CGroupArray group("part");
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
    EXPECT_TRUE(parts[2].Typed().parameters[0].SameContent(List({Int(3), Int(1), Int(3)})));
    EXPECT_TRUE(parts[2].Typed().parameters[2].SameContent(List({Real(0), Real(1), Real(2)})));
    const auto& weights = parts[4].Typed().parameters[0].Elements();
    ASSERT_EQ(weights.size(), 4u);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(weights[i].Elements()[j].Real(), weight(i, j));
    EXPECT_TRUE(parts[5].Typed().parameters[0].SameContent(Str("Face")));
}

TEST_F(STEPWriterTest, TrimmedFaceWithAHoleHasTwoBoundsOfOneEdgeEach)
{
    CNurbsSurf surface = MakeSurface(4, 2, Wavy);
    surface.SetName("Face 7");
    const CVertexArray outer(BoundingRect(0.2, 1.8, 0.3, 1.7));
    const CVertexArray hole(BoundingRect(0.8, 1.2, 0.8, 1.2));
    ASSERT_TRUE(surface.SetOuterTrimLoop(&outer));
    ASSERT_TRUE(surface.AddTrimLoop(&hole));
    CGroupArray group("part");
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
    EXPECT_EQ(file.Keyword(bounds[0].Reference()), "FACE_OUTER_BOUND");
    EXPECT_EQ(file.Keyword(bounds[1].Reference()), "FACE_BOUND");
    EXPECT_TRUE(file.Params(file.Find("CLOSED_SHELL").at(0))[1].SameContent(List({Ref(faces[0])})));

    const CNurbsSurf& written = static_cast<const CNurbsSurf&>(*group.GetAt(0));
    ASSERT_EQ(written.trimLoops->GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        const std::uint64_t loop = file.Params(bounds[i].Reference())[1].Reference();
        ASSERT_EQ(file.Keyword(loop), "EDGE_LOOP");
        const auto& edges = file.Params(loop)[1].Elements();
        ASSERT_EQ(edges.size(), 1u);
        const auto& oriented = file.Params(edges[0].Reference());
        EXPECT_EQ(oriented[1].kind, P21ValueKind::Derived);
        const auto& edge = file.Params(oriented[3].Reference());
        const std::uint64_t curve = edge[3].Reference();
        ASSERT_EQ(file.Keyword(curve), "B_SPLINE_CURVE_WITH_KNOTS");
        EXPECT_TRUE(file.Params(curve)[0].SameContent(Str("Curve #" + std::to_string(curve))));
        EXPECT_TRUE(file.Params(curve)[4].SameContent(Enum("T"))); // a closed loop
        // Both vertices of the closed loop stand where its curve starts: at a
        // corner of the loop on the surface.
        const auto& controls = file.Params(curve)[2].Elements();
        const CVertex start = file.Point(controls.front().Reference());
        for (int end : {1, 2})
            EXPECT_LT(Distance(file.Point(file.Params(edge[end].Reference())[1].Reference()), start), 1e-12);
        double nearest = 1e300;
        for (const CVertex& uv : (*written.trimLoops)[i])
            nearest = std::min(nearest, Distance(written.PointAt(uv.x, uv.y), start));
        EXPECT_LT(nearest, 1e-9);
    }
}

TEST_F(STEPWriterTest, PlanesBecomePlaneRecords)
{
    // A bounded plane surface: PLANE, its placement with a reference direction, one outer bound.
    CPlaneSurf plane(CVertex(0, 0, 5), CVektor(20, 0, 0), CVektor(0, 20, 0), "cap");
    auto square = std::make_unique<CCnurb>();
    std::unique_ptr<CCnurb> border(CCnurb::FromTwoPoints(CVertex(2, 2, 5), CVertex(18, 2, 5)));
    for (const CVertex& p : {CVertex(18, 18, 5), CVertex(2, 18, 5), CVertex(2, 2, 5)}) {
        const std::unique_ptr<CCnurb> piece(CCnurb::FromTwoPoints(border->GetEndPoint(), p));
        ASSERT_TRUE(border->Append(*piece));
    }
    plane.AddBoundaryCurve(border.get(), true);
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
    EXPECT_EQ(file.Point(placement[1].Reference()), plane.GetMidPoint());
    EXPECT_TRUE(file.Params(placement[2].Reference())[1].SameContent(List({Real(0), Real(0), Real(1)})));
    EXPECT_TRUE(file.Params(placement[3].Reference())[1].SameContent(List({Real(1), Real(0), Real(0)})));
    const std::vector<std::uint64_t> faces = file.Find("ADVANCED_FACE");
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_TRUE(file.Params(faces[0])[0].SameContent(Str("cap")));
    EXPECT_EQ(file.Params(faces[0])[1].Elements().size(), 1u);
    // The untrimmed flat patch stands in the shell as its bare plane.
    EXPECT_TRUE(file.Params(file.Find("CLOSED_SHELL").at(0))[1].SameContent(List({Ref(faces[0]), Ref(planes[1])})));
}

TEST_F(STEPWriterTest, OwnColoursGetTheStyleChainAndAPresentation)
{
    CGroupArray group("part");
    auto* coloured = new CNurbsSurf(MakeSurface(4, 1, Wavy));
    coloured->SetColor(0x000080FF);
    group.Add(coloured);
    group.Add(new CNurbsSurf(MakeSurface(4, 1, Wavy))); // no colour of its own
    const CWrittenFile file(Export(group));
    file.ExpectReferencesBackwards();

    const std::vector<std::string> keywords = file.Keywords();
    const std::vector<std::string> chain(keywords.begin() + 29, keywords.begin() + 37);
    EXPECT_EQ(chain, Strings({"COLOUR_RGB", "FILL_AREA_STYLE_COLOUR", "FILL_AREA_STYLE", "SURFACE_STYLE_FILL_AREA",
                              "SURFACE_SIDE_STYLE", "SURFACE_STYLE_USAGE", "PRESENTATION_STYLE_ASSIGNMENT",
                              "STYLED_ITEM"}));
    EXPECT_TRUE(file.Params(30)[1].SameContent(Real(1.0)));
    EXPECT_TRUE(file.Params(30)[2].SameContent(Real(128 / 255.0)));
    EXPECT_TRUE(file.Params(30)[3].SameContent(Real(0.0)));
    EXPECT_TRUE(file.Params(37)[2].SameContent(Ref(29)));
    ASSERT_EQ(file.Find("STYLED_ITEM").size(), 1u);
    const std::vector<std::uint64_t> presentation = file.Find("MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION");
    ASSERT_EQ(presentation.size(), 1u);
    EXPECT_TRUE(file.Params(presentation[0])[1].SameContent(List({Ref(37)})));
    EXPECT_EQ(presentation[0], file.Sections().data.back().number);
}

TEST_F(STEPWriterTest, NamesAndPathsWithQuotesAndUmlautsSurvive)
{
    CGroupArray group("part");
    auto* surface = new CNurbsSurf(MakeSurface(4, 1, Wavy));
    const std::string name = "Fl\xC3\xA4" "che 'au\xC3\x9F" "en' \\ 1";
    surface->SetName(name);
    group.Add(surface);
    const CWrittenFile file(Export(group, "it's m\xC3\xBC.stp"));
    EXPECT_TRUE(file.Params(29)[0].SameContent(Str(name)));
    EXPECT_TRUE(file.Sections().header[1].parameters[0].SameContent(Str((m_dir / "it's m\xC3\xBC.stp").string())));
    // The file itself holds only the basic alphabet.
    for (unsigned char c : file.Text())
        EXPECT_TRUE(c < 128) << int(c);
}

TEST_F(STEPWriterTest, FailedWritesKeepTheOldFileAndReportCode10)
{
    const std::string path = (m_dir / "old.stp").string();
    std::ofstream(path) << "old contents";
    CGroupArray group("part");
    auto broken = MakeSurface(4, 1, Wavy);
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
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1) << "no temporary left";

    // A folder that does not exist: nothing is created.
    const std::string nowhere = (m_dir / "missing" / "part.stp").string();
    CGroupArray fine("part");
    fine.Add(new CNurbsSurf(MakeSurface(4, 1, Wavy)));
    ExportCADFile(&fine, nowhere, CADFileType_STP, log);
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
    EXPECT_EQ(file.Sections().data.size(), 12u);
    EXPECT_EQ(file.Keywords().back(), "PRODUCT_DEFINITION");
}
