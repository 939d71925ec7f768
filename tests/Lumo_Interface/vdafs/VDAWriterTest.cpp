// The VDA-FS writer: number format, line layout, statements per entity, and
// geometry that reads back as it was written.
#include "VDATestFiles.h"

#include "Lumo_Interface/vdafs/CVDAFile.h"
#include "Lumo_Interface/front/CADImport.h"
#include "Lumo_Interface/vdafs/VDAFSFormat.h"

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/util/FileType.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/COrder.h"
#include "geometry/surfaces/CBezSurf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vdatest;

namespace {

// Splits at CR LF only. A bare line feed stays inside its line, where the length check of the
// layout test would notice it. A final CR LF adds no empty line: "A", CR LF, "B", CR LF gives two
// lines.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Columns 1 to 72 without their trailing blanks. The search starts at index 71, so the sequence
// number is never looked at. For a blank line it finds nothing, and npos + 1 wraps to 0, which
// gives an empty string.
std::string Data(const std::string& line)
{
    return line.substr(0, line.find_last_not_of(' ', 71) + 1);
}

// Writes the geometry with full precision; the file's lines.
struct SWritten {
    // The whole write happens here, after the members below have their initial values. The tests
    // then look only at the stored lines, the result flag and the log.
    explicit SWritten(const CGeo* geometry, int digits = 16)
    {
        CScopedCADFileMessages scope(log);
        CVDAFile file(path.string());
        file.SetExportPrecision(digits, true);
        ok = file.Write(geometry);
        lines = SplitLines(ReadWholeFile(path));
    }
    // The data of the statement lines after the header.
    std::vector<std::string> Statements() const
    {
        std::vector<std::string> out;
        // Index 21 is the first line after the header: the TALMO line itself and the 20 lines it
        // announces take 0 to 20.
        for (std::size_t i = 21; i < lines.size(); ++i)
            out.push_back(Data(lines[i]));
        return out;
    }
    // Heads of the statements ("SUR1", "FAC1", ...), in order.
    std::vector<std::string> Heads() const
    {
        std::vector<std::string> out;
        // Continuation lines hold only values and no " = ", so a statement counts once however
        // many lines it fills. The SET and TALMO lines frame every file and are left out.
        for (const std::string& s : Statements())
            if (s.find(" = ") != std::string::npos && s.rfind("SET", 0) != 0 && s.rfind("TALMO", 0) != 0)
                out.push_back(s.substr(0, s.find(' ')));
        return out;
    }
    // Messages go to the same log as those of the write, so one check for an empty log after this
    // call covers both directions. The caller owns the group.
    std::unique_ptr<CGroupArray> ReadBack()
    {
        CScopedCADFileMessages scope(log);
        CGroupArray* group = nullptr;
        CVDAFile(path.string()).Read(&group);
        return std::unique_ptr<CGroupArray>(group);
    }

    // The folder must be declared before the path, whose initializer calls it; members are
    // initialized in order of declaration.
    TempFolder folder;
    std::filesystem::path path = folder.File("out.vda");
    CADFileMessages log;
    bool ok = false;
    std::vector<std::string> lines;
};

// A 2 x 2 patch surface of mixed degrees over uniform knots, gently curved.
CBezSurf* WavySurface()
{
    COrder ordersU;
    ordersU.orders = {3, 2};
    COrder ordersV;
    ordersV.orders = {2, 1};
    // Neighbouring patches share their border points, so the degrees add up plus one: 3 + 2 + 1 =
    // 6 columns and 2 + 1 + 1 = 4 rows. Both parameters run from 0 to 2, with the patch border at
    // 1.
    CMatrix2D<CVertex> net(6, 4);
    for (std::uint32_t j = 0; j < 4; ++j)
        for (std::uint32_t i = 0; i < 6; ++i)
            net(i, j) = CVertex(10.0 * i, 12.0 * j + 0.5 * i, std::sin(0.7 * i) * std::cos(0.9 * j) * 5.0);
    return new CBezSurf(net, ordersU, ordersV, nullptr, "wavy");
}

// Repeats the first corner at the end, so three corners give four points and the closing edge is a
// segment like the others.
CVertexArray Polygon(std::initializer_list<CVertex> corners)
{
    CVertexArray loop(corners);
    loop.Add(loop.First());
    return loop;
}

// The smallest distance from the point to a segment of the polygon. Clamping t keeps the foot of
// the perpendicular between the segment's ends. The polygon must not repeat a point in succession,
// because the squared length of each segment is a divisor.
double DistanceToPolygon(const CVertex& p, const CVertexArray& polygon)
{
    double best = 1e300;
    for (int i = 1; i < polygon.GetSize(); ++i) {
        const CVektor ab = polygon[i] - polygon[i - 1];
        const double t = std::clamp(Dot(p - polygon[i - 1], ab) / Dot(ab, ab), 0.0, 1.0);
        best = std::min(best, Distance(p, polygon[i - 1] + t * ab));
    }
    return best;
}

} // namespace

// The digits are significant digits, and trailing zeros are dropped: 2.00004 is "2." with 4 digits
// but "2.00004" with 6. 1234.5678 with 3 digits needs an exponent, since its integer part has
// four. Zero digits does not mean full precision, as -0.4999999 becomes "-0.5".
TEST(VDAWriterNumbers, FormatOfOneValue)
{
    const struct {
        int digits;
        bool decimalPoint;
        double value;
        const char* text;
    } cases[] = {
        {0, true, 1.0, "1."},           {0, true, 2.5, "2.5"},
        {0, true, -3.0, "-3."},         {3, true, 1234.5678, "1.23E+03"},
        {0, true, 2.00000000001, "2."}, {0, false, 2.00000000001, "2"},
        {0, true, 1e10, "1.E+10"},      {0, false, 0.5, "0.5"},
        {16, true, 0.1, "0.1"},         {4, true, 2.00004, "2."},
        {6, true, 2.00004, "2.00004"},  {0, true, -0.4999999, "-0.5"},
    };
    for (const auto& c : cases) {
        CVDAFile file("unused.vda");
        file.SetExportPrecision(c.digits, c.decimalPoint);
        EXPECT_EQ(file.FormatReal(c.value), c.text) << c.value << " with " << c.digits << " digits";
    }
}

// Every line: 72 columns of upper-case data, the sequence number in 73 to 80
// rising by 10, CR LF.
TEST(VDAWriterLayout, EmptyGroupWritesHeaderSetAndEnd)
{
    CGroupArray group("empty");
    SWritten written(&group);
    ASSERT_TRUE(written.ok);
    // 21 header lines, the two SET lines and the end line.
    ASSERT_EQ(written.lines.size(), 24u);
    for (std::size_t i = 0; i < written.lines.size(); ++i) {
        const std::string& line = written.lines[i];
        ASSERT_EQ(line.size(), 80u) << i;
        EXPECT_EQ(std::stoi(line.substr(72)), int(10 * (i + 1)));
        // The group's name and the file's name are given in lower case, so a name copied unchanged
        // into the file would fail here.
        EXPECT_EQ(line.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << line;
    }
    EXPECT_EQ(Data(written.lines[0]), "TALMO = HEADER/20");
    EXPECT_EQ(Data(written.lines[1]), std::string(72, '*'));
    EXPECT_EQ(Data(written.lines[2]), "VDAFS VERSION      : 2.0");
    EXPECT_EQ(Data(written.lines[10]), "SENDE-FILENAME     : OUT.VDA");
    EXPECT_EQ(Data(written.lines[20]), std::string(72, '*'));
    EXPECT_EQ(written.Statements(),
              (std::vector<std::string>{"SET1 = BEGINSET", "SET1 = ENDSET", "TALMO = END"}));
    EXPECT_TRUE(written.log.Empty());
}

TEST(VDAWriterLayout, ValuesNeverStraddleLines)
{
    CGroupArray group;
    // None of these fractions ends in decimal notation, so every coordinate takes its full digits.
    // Six of them need more than 72 columns and force a continuation line.
    group.Add(
        new CEdge(CVertex(1.0 / 3.0, 2.0 / 3.0, 1.0 / 7.0), CVertex(-1.0 / 9.0, 5.0 / 11.0, 3.0 / 13.0)));
    SWritten written(&group);
    const std::vector<std::string> statements = written.Statements();
    ASSERT_GE(statements.size(), 3u);
    // A full line ends with the comma after its last value; the next goes on.
    EXPECT_EQ(statements[1].rfind("PS1 = PSET / 2,", 0), 0u);
    EXPECT_EQ(statements[1].back(), ',');
    // The line must also be filled, not broken early. The head has 15 characters and the first two
    // values with their commas 19 each, which makes 53.
    EXPECT_GT(statements[1].size(), 50u);
    std::unique_ptr<CGroupArray> back = written.ReadBack();
    ASSERT_TRUE(back);
    EXPECT_TRUE(written.log.Empty());
}

TEST(VDAWriterLayout, StatementsPerEntity)
{
    auto trimmed = [] {
        CBezSurf* surface = WavySurface();
        // The corners are surface parameters, not model coordinates. The triangle lies within 0 to
        // 2 and crosses the patch borders at 1.
        CVertexMatrix loops{Polygon({{0.2, 0.2, 0.0}, {1.8, 0.3, 0.0}, {1.5, 1.7, 0.0}})};
        surface->SetTrimLoops(&loops);
        return surface;
    };
    auto hidden = [] {
        auto* vertex = new CGeoVertex(CVertex(1.0, 1.0, 1.0));
        vertex->SetVisible(0);
        return vertex;
    };
    // Each kind of statement has its own counter, so PO3 can follow GR1. A statement comes after
    // those it refers to, which puts members before their group.
    const struct {
        const char* what;
        std::function<CGroupArray*()> build;
        std::vector<std::string> heads;
        std::string groupLine;
    } cases[] = {
        {"one vertex",
         [] {
             auto* g = new CGroupArray();
             g->Add(new CGeoVertex(CVertex(1.0, 2.5, -3.0)));
             return g;
         },
         {"PO1", "GR1"},
         "GR1 = GROUP / 1,PO1"},
        {"an untrimmed surface",
         [] {
             auto* g = new CGroupArray();
             g->Add(WavySurface());
             return g;
         },
         {"SUR1", "GR1"},
         "GR1 = GROUP / 1,SUR1"},
        {"a trimmed surface",
         [&] {
             // The group lists only the face. The surface, the curve and the curve on the surface
             // are written because the face needs them, not as members.
             auto* g = new CGroupArray();
             g->Add(trimmed());
             return g;
         },
         {"SUR1", "CUR1", "CON1", "FAC1", "GR1"},
         "GR1 = GROUP / 1,FAC1"},
        {"hidden entities",
         [&] {
             // The hidden vertex leaves no trace: no POINT statement, no name in the group and no
             // share in its member count.
             auto* g = new CGroupArray();
             g->Add(hidden());
             g->Add(new CEdge(CVertex(0.0, 0.0, 0.0), CVertex(1.0, 0.0, 0.0)));
             return g;
         },
         {"PS1", "GR1"},
         "GR1 = GROUP / 1,PS1"},
        {"a nested group",
         [] {
             // The inner group is complete before the outer one goes on, so it gets the lower
             // number. The outer group counts it as one member, not as its two vertices.
             auto* inner = new CGroupArray("inner");
             inner->Add(new CGeoVertex(CVertex(0.0, 0.0, 0.0)));
             inner->Add(new CGeoVertex(CVertex(1.0, 0.0, 0.0)));
             auto* g = new CGroupArray();
             g->Add(inner);
             g->Add(new CGeoVertex(CVertex(2.0, 0.0, 0.0)));
             return g;
         },
         {"PO1", "PO2", "GR1", "PO3", "GR2"},
         "GR2 = GROUP / 2,GR1,PO3"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CGroupArray> group(c.build());
        SWritten written(group.get());
        EXPECT_TRUE(written.ok) << c.what;
        EXPECT_EQ(written.Heads(), c.heads) << c.what;
        // The heads carry no values, so the group's count and member names are compared as a whole
        // line.
        const auto statements = written.Statements();
        EXPECT_NE(std::find(statements.begin(), statements.end(), c.groupLine), statements.end()) << c.what;
    }
    std::unique_ptr<CGroupArray> vertex(cases[0].build());
    // The temporary object and its folder are gone after this line; the statements are a copy of
    // their own. Index 0 is the line that opens the set.
    const auto statements = SWritten(vertex.get(), 0).Statements();
    EXPECT_EQ(statements[1], "PO1 = POINT / 1.,2.5,-3.");
}

// Written with full precision, curves, surfaces and faces read back as the
// same geometry.
TEST(VDAWriterRoundTrip, CurvesSurfacesAndFaces)
{
    // Three spans of degree 3 with shared end points need 3 * 3 + 1 = 10 points.
    CMatrix2D<CVertex> points(10, 1);
    for (std::uint32_t i = 0; i < 10; ++i)
        points(i, 0) = CVertex(3.0 * i, std::sin(double(i)) * 4.0, 0.1 * i * i);
    CKnots knots;
    knots.order = 0;
    knots.spans = 3;
    knots.count = 4;
    knots.uniform = false;
    // Spans of unequal length, 0.5, 1.5 and 1.25, show whether the file keeps the knots themselves
    // and not just their number.
    knots.values = {0.0, 0.5, 2.0, 3.25};
    CCseg* curve = CCseg::FromControlGridAndKnots(points, 3, 3, knots);
    ASSERT_TRUE(curve);
    CBezSurf* surface = WavySurface();
    CBezSurf* face = WavySurface();
    const CVertexArray outer = Polygon({{0.1, 0.1, 0.0}, {1.9, 0.2, 0.0}, {1.8, 1.9, 0.0}, {0.2, 1.7, 0.0}});
    // A hole within the outer loop. Its first edge runs through (1, 1), where the patch borders of
    // both directions meet, so it crosses two knot lines in one point.
    const CVertexArray inner = Polygon({{0.8, 0.8, 0.0}, {1.2, 1.2, 0.0}, {1.3, 0.7, 0.0}});
    CVertexMatrix loops{outer, inner};
    face->SetTrimLoops(&loops);
    face->SetName("face");

    CGroupArray group("round");
    group.Add(curve);
    group.Add(surface);
    group.Add(face);
    SWritten written(&group);
    ASSERT_TRUE(written.ok);
    std::unique_ptr<CGroupArray> back = written.ReadBack();
    ASSERT_TRUE(back);
    EXPECT_TRUE(written.log.Empty());
    // The reader's group stands for the file; the group that was written is its single member.
    ASSERT_EQ(back->GetSize(), 1);
    auto* members = dynamic_cast<CGroupArray*>(back->GetAt(0));
    ASSERT_TRUE(members && members->GetSize() == 3);

    const double size = 60.0; // extent of the geometry: relative 1e-9
    const CGeo* curveBack = members->GetAt(0);
    ASSERT_TRUE(curveBack->IsCseg());
    EXPECT_DOUBLE_EQ(curveBack->GetStartParam(), 0.0);
    EXPECT_DOUBLE_EQ(curveBack->GetEndParam(), 3.25);
    for (int i = 0; i <= 64; ++i) {
        const double t = 3.25 * i / 64.0;
        // Comparing at equal parameters checks the parametrization as well as the shape. The bound
        // is 1e-9 * 60 = 6e-8.
        EXPECT_LT(Distance(curveBack->PointAt(t), curve->PointAt(t)), 1e-9 * size) << t;
    }

    // Member 0 is the curve checked above, 1 the plain surface and 2 the trimmed face.
    for (int k = 1; k < 3; ++k) {
        auto* surfaceBack = dynamic_cast<CBezSurf*>(members->GetAt(k));
        ASSERT_TRUE(surfaceBack);
        const CBezSurf* original = k == 1 ? surface : face;
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j) {
                // Steps of 0.25 over 0 to 2, so i = 4 falls exactly on the border between the
                // patches.
                const double u = 2.0 * i / 8.0;
                const double v = 2.0 * j / 8.0;
                EXPECT_LT(Distance(surfaceBack->PointAt(u, v), original->PointAt(u, v)), 1e-9 * size);
            }
        if (k == 1) {
            // No loops at all and an empty set of loops both count as untrimmed.
            EXPECT_FALSE(surfaceBack->trimLoops && surfaceBack->trimLoops->GetSize() > 0);
            continue;
        }
        // The name "face" does not come back; the surface is named after its FAC statement.
        EXPECT_EQ(surfaceBack->GetName(), "FAC1");
        ASSERT_TRUE(surfaceBack->trimLoops);
        ASSERT_EQ(surfaceBack->trimLoops->GetSize(), 2);
        // Loops are split where they cross the knot lines; every point lies on
        // the original polygon and every original corner is kept.
        for (int l = 0; l < 2; ++l) {
            const CVertexArray& original = l == 0 ? outer : inner;
            const CVertexArray& read = (*surfaceBack->trimLoops)[l];
            // Both directions are needed. This loop alone would accept a polygon with a corner
            // missing, the next one alone would accept stray points between the corners.
            for (const CVertex& p : read)
                EXPECT_LT(DistanceToPolygon(p, original), 1e-9);
            for (const CVertex& corner : original) {
                double nearest = 1e300;
                for (const CVertex& p : read)
                    nearest = std::min(nearest, Distance(p, corner));
                EXPECT_LT(nearest, 1e-9);
            }
        }
    }
}

// The target is replaced only by a complete file: a failed write leaves the
// old file and no temporary beside it.
TEST(VDAWriterFiles, FailedWritesLeaveTheTargetAlone)
{
    TempFolder folder;
    const auto target = folder.File("keep.vda");
    WriteWholeFile(target, "old content");
    CADFileMessages log;
    CScopedCADFileMessages scope(log);

    CGroupArray group;
    // A member that can be written comes first, so the write does not fail on its very first
    // entity.
    group.Add(new CGeoVertex(CVertex(0.0, 0.0, 0.0)));
    group.Add(new CSurface()); // a surface kind without a record: the write fails
    CVDAFile file(target.string());
    EXPECT_FALSE(file.Write(&group));
    EXPECT_EQ(ReadWholeFile(target), "old content");
    // Counts the entries of the folder; one means that only the target is there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("")), {}), 1);
    EXPECT_TRUE(log.Empty());

    // This group cannot be written anywhere, so the false results alone would not show that the
    // path was at fault. The logged codes do, because the failure above logged nothing.
    CVDAFile nowhere(folder.File("missing/folder/x.vda").string());
    EXPECT_FALSE(nowhere.Write(&group));
    CVDAFile unnamed("");
    EXPECT_FALSE(unnamed.Write(&group));
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].code, 2);
    EXPECT_EQ(entries[0].line, 0);
    EXPECT_EQ(entries[1].code, 1);
    EXPECT_EQ(entries[1].line, -1);
}

// The entry points of the front end: export with the current 3D export
// profile's number format, import into a group.
TEST(VDAFormat, ExportWithTheProfileAndImportBack)
{
    lumo::S3DExportProfile& profile = Get3DExportProfiles().GetCurrent();
    // The profile is shared by the whole program, so it is changed through the reference and put
    // back from this copy. Nothing between the change and the restore may leave the test early,
    // hence no ASSERT there.
    const lumo::S3DExportProfile saved = profile;
    profile.precision = 3;
    profile.decimalPoint = true;
    TempFolder folder;
    const std::string path = folder.File("profile.vda").string();
    CADFileMessages log;
    CScopedCADFileMessages scope(log);

    CGroupArray group;
    group.Add(new CEdge(CVertex(0.0, 0.0, 0.0), CVertex(1234.5678, 0.0, 0.0)));
    EXPECT_TRUE(ExportVDAFSFile(&group, path));
    profile = saved;
    // 1234.5678 with the profile's 3 digits is 1.23E+03, and whole numbers keep their point.
    EXPECT_NE(ReadWholeFile(path).find("PS1 = PSET / 2,0.,0.,0.,1.23E+03,0.,0."), std::string::npos);

    CGeo* read = nullptr;
    ReadVDAFSForImport(path, &read);
    std::unique_ptr<CGeo> back(read);
    ASSERT_TRUE(back);
    EXPECT_TRUE(log.Empty());

    // Without geometry the export fails before a file appears. The log was empty up to here, so
    // its single entry belongs to this call.
    EXPECT_FALSE(ExportVDAFSFile(nullptr, folder.File("none.vda").string()));
    EXPECT_FALSE(std::filesystem::exists(folder.File("none.vda")));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].code, 14);
}

// The front end reads a ".vda" file by its extension, with no registration of
// the test's own.
TEST(VDAFormat, ImportsThroughTheFrontEndAlone)
{
    TempFolder folder;
    const std::string path = folder.File("part.vda").string();
    // One segment over 0 to 1 with two coefficients per coordinate: x = t, y = 2t, z = 0, a line
    // from the origin to (1, 2, 0).
    WriteWholeFile(path, NumberedFile({"C1 = CURVE / 1, 0., 1., 2, 0., 1., 0., 2., 0., 0.", "E1 = END"}));
    CADFileMessages log;
    CGeo* read = nullptr;
    // The log is handed over directly here, without a scope object as in the other tests.
    ASSERT_TRUE(ImportCADFile(path, 0, read, log));
    std::unique_ptr<CGeo> back(read);
    EXPECT_EQ(log.FirstFatalIndex(), -1);
    ASSERT_TRUE(back->IsGroup());
    // The curve is the only leaf; the end statement yields no geometry.
    EXPECT_EQ(back->CountLeaves(), 1);
    EXPECT_EQ(back->GetName(), "part.vda");
}
