// The EDX writer: the text it puts out (numbers, points, names, colours,
// lines), the file it leaves, and geometry written and read back.
#include "Lumo_Interface/edx/CEdxFile.h"
#include "Lumo_Interface/front/CADFileMessages.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CKnots.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/COrder.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

// Geometry trees are rendered to EDX text, which is either compared character by character or read
// back into a tree and compared by sampled points, names, colours and loop areas. Render sets the
// digits and the integer tolerance, on which the exact strings depend. ReadBack also checks the
// reader's log, so a round trip fails on a message even if the geometry is right. The builders
// return raw pointers that a group has to take over. Tests that need a real file use the fixture's
// folder.
std::string Render(const CGeo& geometry, int digits = 10, double tolerance = 1e-8)
{
    CEdxFile file("out.edx");
    file.precisionDigits = digits;
    file.integerTolerance = tolerance;
    std::string text;
    EXPECT_TRUE(file.Render(&geometry, text));
    return text;
}

// The scope has to stand while ReadText runs, so that the reader's messages land in the local log.
// Without entries a message fails the test; with entries the caller gets them instead. The root
// returned stands for the file, so the group that was written is its first member, and it may be
// null, which callers assert against.
std::unique_ptr<CGroupArray> ReadBack(const std::string& text, std::vector<CADFileMessage>* entries = nullptr)
{
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    CGroupArray* root = nullptr;
    CEdxFile("back.edx").ReadText(text, &root);
    if (entries)
        *entries = log.Entries();
    else
        EXPECT_TRUE(log.Empty()) << text;
    return std::unique_ptr<CGroupArray>(root);
}

// Cuts at CR LF, so a lone LF would stay inside a line. "a\r\nb\r\n" moves start from 0 to 3 to 6,
// the size of the text; anything after the last CR LF leaves start short and fails.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

// A group named G around one entity (owned by the group).
std::unique_ptr<CGroupArray> GroupOf(CGeo* entity)
{
    auto group = std::make_unique<CGroupArray>("G");
    group->Add(entity);
    return group;
}

// Corner (0, 0) is not set and relies on a default vertex being the origin. The caller owns the
// surface until a group takes it.
CBezSurf* UnitSquare(std::uint32_t color)
{
    CMatrix2D<CVertex> net(2, 2);
    net(1, 0) = CVertex(1, 0, 0);
    net(0, 1) = CVertex(0, 1, 0);
    net(1, 1) = CVertex(1, 1, 0);
    auto* s = new CBezSurf(net, COrder(1, 1), COrder(1, 1), nullptr, "Square");
    s->SetColor(color);
    return s;
}

// A cubic x quadratic net of two patch columns over [0, 20] x [0, 10] with
// a curved z, trimmed to an inner rectangle with a square hole.
CBezSurf* TrimmedDome()
{
    COrder ordersU;
    // Neighbouring patches share a column of points, so degrees 3 and 1 need 3 + 1 + 1 = 5
    // columns, and one patch of degree 2 in v needs 3 rows.
    ordersU.orders = {3, 1};
    const COrder ordersV(1, 2);
    CMatrix2D<CVertex> net(5, 3);
    const double xs[5] = {0, 4, 8, 12, 20};
    for (std::uint32_t r = 0; r < 3; ++r)
        for (std::uint32_t c = 0; c < 5; ++c)
            net(c, r) = CVertex(xs[c], 5.0 * r, (c == 1 || c == 2) && r == 1 ? 6.0 : 0.5 * c);
    // The loops lie in the parameter plane, where u runs to 2 over the two patches and v to 1. The
    // outer loop runs counter-clockwise and the hole clockwise, so their signed areas have
    // opposite signs. Each repeats its first point at the end to close.
    CVertexMatrix loops;
    loops.Add(CVertexArray());
    for (const CVertex& p : {CVertex(0.2, 0.1, 0), CVertex(1.8, 0.1, 0), CVertex(1.8, 0.9, 0), CVertex(0.2, 0.9, 0),
                             CVertex(0.2, 0.1, 0)})
        loops[0].Add(p);
    loops.Add(CVertexArray());
    for (const CVertex& p : {CVertex(0.5, 0.4, 0), CVertex(0.5, 0.6, 0), CVertex(0.7, 0.6, 0), CVertex(0.7, 0.4, 0),
                             CVertex(0.5, 0.4, 0)})
        loops[1].Add(p);
    auto* s = new CBezSurf(net, ordersU, ordersV, &loops, "Dome");
    s->SetColor(0x0000FF);
    return s;
}

// One patch column whose two patches differ in their u degree.
CBezSurf* MixedColumn()
{
    CMatrix2D<CPatch> patches(1, 2);
    patches(0, 0).net = CMatrix2D<CVertex>(2, 2);
    patches(0, 0).net(1, 0) = CVertex(1, 0, 0);
    patches(0, 0).net(0, 1) = CVertex(0, 1, 0);
    patches(0, 0).net(1, 1) = CVertex(1, 1, 0);
    // The patches meet along y = 1. The extra point (0.5, 1, 0) lies midway between the ends, so
    // the quadratic edge runs exactly like the linear one below it and no gap opens.
    patches(0, 1).net = CMatrix2D<CVertex>(3, 2);
    patches(0, 1).net(0, 0) = CVertex(0, 1, 0);
    patches(0, 1).net(1, 0) = CVertex(0.5, 1, 0);
    patches(0, 1).net(2, 0) = CVertex(1, 1, 0);
    patches(0, 1).net(0, 1) = CVertex(0, 2, 0);
    patches(0, 1).net(1, 1) = CVertex(0.5, 2, 1);
    patches(0, 1).net(2, 1) = CVertex(1, 2, 0);
    auto* s = new CBezSurf(patches, CKnots(), CKnots(), "Mixed");
    // The surface is built with default knots, so both directions get theirs here before it is
    // evaluated.
    s->ResetKnotsU();
    s->ResetKnotsV();
    return s;
}

// Compares points at equal fractions of each one's own parameter range, so the ranges may differ
// but the speed along them must match. Surfaces are sampled at 9 x 9 points and curves at 33. With
// surfaces set, both arguments must be a CSurface, or the reference cast throws.
double MaxDistance(const CGeo& a, const CGeo& b, bool surfaces)
{
    double worst = 0.0;
    if (surfaces) {
        const auto& sa = dynamic_cast<const CSurface&>(a);
        const auto& sb = dynamic_cast<const CSurface&>(b);
        const BoundingRect ra = sa.GetParamRange(), rb = sb.GetParamRange();
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j) {
                const CVertex pa = sa.PointAt(ra.xmin + (ra.xmax - ra.xmin) * i / 8, ra.ymin + (ra.ymax - ra.ymin) * j / 8);
                const CVertex pb = sb.PointAt(rb.xmin + (rb.xmax - rb.xmin) * i / 8, rb.ymin + (rb.ymax - rb.ymin) * j / 8);
                worst = std::max(worst, std::hypot(pa.x - pb.x, pa.y - pb.y, pa.z - pb.z));
            }
        return worst;
    }
    const double a0 = a.GetStartParam(), a1 = a.GetEndParam(), b0 = b.GetStartParam(), b1 = b.GetEndParam();
    for (int i = 0; i <= 32; ++i) {
        const CVertex pa = a.PointAt(a0 + (a1 - a0) * i / 32), pb = b.PointAt(b0 + (b1 - b0) * i / 32);
        worst = std::max(worst, std::hypot(pa.x - pb.x, pa.y - pb.y, pa.z - pb.z));
    }
    return worst;
}

// Sums signed areas in parameter units, so a hole running against the outer loop is subtracted. A
// surface without loops gives 0.
double LoopArea(const CSurface& s)
{
    double area = 0.0;
    for (int i = 0; s.trimLoops && i < s.trimLoops->GetSize(); ++i)
        area += (*s.trimLoops)[i].SignedAreaXY();
    return area;
}

// Each test has a folder of its own, so it can count the entries to see what a write left behind.
class EdxFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "edxwriteXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

} // namespace

TEST(EdxWriter, PointsLeaveOutTrailingZerosAndNumbersSnapToIntegers)
{
    auto group = GroupOf(new CEdge(CVertex(5, 0, 0), CVertex(0, 0, 2.5)));
    group->Add(new CEdge(CVertex(0, 0, 0), CVertex(-1e-9, 3, 0)));
    // Only values next to a non-zero integer snap to it.
    EXPECT_EQ(Render(*group), "{0:\"G\",{0:UT1024,{0:.(5),.(0,0,2.5)},{1}}{0:UT1024,{0:.(),.(-1E-09,3)},{1}}}\r\n");

    // The default form ("%G") where the profile asks for no precision.
    auto small = GroupOf(new CEdge(CVertex(0.1, 2.00000000001, -7.25e-7), CVertex(1234567.8, 0, 0)));
    // 2.00000000001 is 1e-11 from 2 and snaps to it, while 1234567.8 is cut to the six significant
    // digits of "%G".
    EXPECT_EQ(Render(*small, 0, 1e-8), "{0:\"G\",{0:UT1024,{0:.(0.1,2,-7.25E-07),.(1.23457E+06)},{1}}}\r\n");
    // With three digits and the wider tolerance the small z disappears, so the point ends after
    // its y.
    EXPECT_EQ(Render(*small, 3, 1e-3), "{0:\"G\",{0:UT1024,{0:.(0.1,2),.(1.23E+06)},{1}}}\r\n");
}

TEST(EdxWriter, ColourIndexFromTheNearestTableEntry)
{
    // Colours hold red in the lowest byte and blue in the third: 0x00F000 is (0, 240, 0). Each
    // field is the expected tail of the surface's text.
    struct SCase {
        std::uint32_t color;
        const char* field;
    } cases[] = {
        {0x0000FF, ",8:{1:4:2}}"},     // pure red
        {0x00F000, ",8:{1:4:4}}"},     // near green
        {0xFFFFFF, "\"Square\",3:}}"}, // white is entry 0: no field
        {0x01000018, "\"Square\",3:}}"}, // a colour-setup entry: no field
    };
    for (const SCase& c : cases) {
        const std::string text = Render(*GroupOf(UnitSquare(c.color)));
        const std::string ending = std::string(c.field) + "}\r\n";
        // Guards the subtraction below, which would wrap around on a text shorter than the ending.
        ASSERT_GE(text.size(), ending.size());
        EXPECT_EQ(text.substr(text.size() - ending.size()), ending) << std::hex << c.color;
    }
    EXPECT_EQ(CEdxFile::NearestColorIndex(0x94FF00), 12); // (0, 255, 148)
}

TEST(EdxWriter, SkippedKindsKeepTheGroupStructure)
{
    // A circle is not written, nor is an empty group or a hidden entity.
    auto group = GroupOf(new CCircle(CVertex(0, 0, 0), 5.0));
    group->Add(new CGroupArray("empty"));
    auto* hidden = new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0));
    hidden->SetVisible(0);
    group->Add(hidden);
    // The outermost group is written even with nothing in it, unlike the empty group inside it.
    // The comma after its name stays, and the reader must accept it.
    EXPECT_EQ(Render(*group), "{0:\"G\",}\r\n");
    const auto back = ReadBack(Render(*group));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetSize(), 1);
    EXPECT_EQ(back->GetAt(0)->GetName(), "G");
}

TEST(EdxWriter, LinesStayWithinEightyCharactersAndLongNamesComeBack)
{
    // The name is closed at the end of a line and reopened on the next;
    // quotes and line ends in it would break the file and are replaced;
    // more than 255 characters are cut.
    std::string name = "Outer \"quoted\"\nname";
    // The loop ends at 204 characters: too long for one line, so the name has to be split, yet
    // under 255, so it is not cut.
    while (name.size() < 200)
        name += " part";
    auto inner = std::make_unique<CGroupArray>(name);
    inner->Add(new CEdge(CVertex(1.23456789, 2.3456789, 3.456789), CVertex(4.5678912, 5.678912, 6.78912)));
    inner->Add(UnitSquare(0x0000FF));
    auto outer = std::make_unique<CGroupArray>(std::string(400, 'x'));
    outer->Add(inner.release());
    const std::string text = Render(*outer);
    const std::vector<std::string> lines = Lines(text);
    // The two names alone put 255 + 204 = 459 characters into the text, which at 80 to a line
    // takes at least six lines.
    EXPECT_GT(lines.size(), 5u);
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 80u) << line;

    const auto back = ReadBack(text);
    ASSERT_TRUE(back);
    const auto* readOuter = dynamic_cast<CGroupArray*>(back->GetAt(0));
    ASSERT_TRUE(readOuter);
    EXPECT_EQ(readOuter->GetName(), std::string(255, 'x'));
    const auto* readInner = dynamic_cast<CGroupArray*>(readOuter->GetAt(0));
    ASSERT_TRUE(readInner);
    // Replacement is one character for one, so the length stays: quotes turn into apostrophes and
    // the line end into a space.
    std::string expected = name;
    for (char& c : expected)
        c = c == '"' ? '\'' : c == '\n' ? ' ' : c;
    EXPECT_EQ(readInner->GetName(), expected);
    EXPECT_EQ(readInner->GetSize(), 2);
}

TEST(EdxWriter, CurvesAndSurfacesComeBackWithTheirGeometry)
{
    // part owns all that is added below, so the raw pointers curves and surfaces stay valid for
    // the comparisons at the end.
    auto part = std::make_unique<CGroupArray>("Part");
    auto* curves = new CGroupArray("Curves");
    COrder orders;
    // Three segments of degree 3, 1 and 2 that share their end points need 3 + 1 + 2 + 1 = 7
    // points.
    orders.orders = {3, 1, 2};
    const std::vector<CVertex> points = {{0, 0, 0},   {1, 2, 0.5},  {2, -1, 1}, {3, 0, 1.5},
                                         {4, 0, 1.5}, {5, 1.25, 2}, {6, 0, 0}};
    curves->Add(CCseg::FromPointsAndOrders(points, orders));
    curves->Add(new CEdge(CVertex(-1, -2, -3), CVertex(0.125, 1e-3, 7)));
    curves->Add(CCnurb::FromCircle(CCircle(CVertex(1, 2, 0), 10.0)));
    part->Add(curves);
    auto* surfaces = new CGroupArray("Surfaces");
    surfaces->Add(TrimmedDome());
    surfaces->Add(MixedColumn());
    {
        std::unique_ptr<CBezSurf> dome(TrimmedDome());
        dome->ResetTrim();
        auto* nurbs = new CNurbsSurf(*dome);
        nurbs->SetName("Nurbs");
        surfaces->Add(nurbs);
    }
    auto* mesh = new CTrirep("Mesh");
    mesh->AddFacet(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVektor(0, 0, 1));
    mesh->AddFacet(CVertex(1, 0, 0), CVertex(1, 1, 1), CVertex(0, 1, 0), CVektor(0, 0, 1));
    mesh->SetColor(0x00FF00);
    surfaces->Add(mesh);
    part->Add(surfaces);

    // 17 significant digits bring a double back exactly, and the tiny tolerance keeps snapping
    // from moving values. The bounds of 1e-12 below rest on both.
    const auto back = ReadBack(Render(*part, 17, 1e-15));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetSize(), 1);
    const auto* readPart = dynamic_cast<CGroupArray*>(back->GetAt(0));
    ASSERT_TRUE(readPart);
    EXPECT_EQ(readPart->GetName(), "Part");
    ASSERT_EQ(readPart->GetSize(), 2);
    const auto* readCurves = dynamic_cast<CGroupArray*>(readPart->GetAt(0));
    const auto* readSurfaces = dynamic_cast<CGroupArray*>(readPart->GetAt(1));
    ASSERT_TRUE(readCurves && readSurfaces);
    EXPECT_EQ(readCurves->GetName(), "Curves");
    EXPECT_EQ(readSurfaces->GetName(), "Surfaces");

    // Curves: the chain and the edge exactly, the rational circle within
    // the conversion tolerance.
    ASSERT_EQ(readCurves->GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(readCurves->GetAt(i)->IsCseg()) << i;
    EXPECT_LT(MaxDistance(*readCurves->GetAt(0), *curves->GetAt(0), false), 1e-12);
    EXPECT_EQ(dynamic_cast<CCseg*>(readCurves->GetAt(0))->order.orders, orders.orders);
    EXPECT_LT(MaxDistance(*readCurves->GetAt(1), *curves->GetAt(1), false), 1e-12);
    const CGeo& circle = *readCurves->GetAt(2);
    EXPECT_TRUE(circle.IsClosed(1e-9));
    // The distance to the centre is measured instead of using MaxDistance, since the converted
    // curve need not run at the speed of the rational one.
    for (int i = 0; i <= 50; ++i) {
        const CVertex p = circle.PointAt(circle.GetStartParam() + (circle.GetEndParam() - circle.GetStartParam()) * i / 50);
        EXPECT_NEAR(std::hypot(p.x - 1, p.y - 2), 10.0, 0.001);
    }

    // Surfaces: the same points, loops and colour; the mesh as one
    // triangle surface per facet in its colour.
    ASSERT_EQ(readSurfaces->GetSize(), 5);
    const auto* dome = dynamic_cast<CBezSurf*>(readSurfaces->GetAt(0));
    ASSERT_TRUE(dome);
    EXPECT_LT(MaxDistance(*dome, *surfaces->GetAt(0), true), 1e-12);
    EXPECT_EQ(dome->GetColor(), 0x0000FFu);
    // rfind from position 0 tests for a prefix, so the name may carry a suffix.
    EXPECT_EQ(dome->GetName().rfind("Dome", 0), 0u);
    ASSERT_TRUE(dome->trimLoops);
    EXPECT_EQ(dome->trimLoops->GetSize(), 2);
    EXPECT_EQ(dome->ClassifyTrimLoops(), TRIM_TRIMMED);
    // 1.28 - 0.04 = 1.24. This also shows that the loops kept their opposite directions, as two
    // alike would add up to 1.32.
    EXPECT_NEAR(LoopArea(*dome), 1.6 * 0.8 - 0.2 * 0.2, 1e-12);

    const auto* mixed = dynamic_cast<CBezSurf*>(readSurfaces->GetAt(1));
    ASSERT_TRUE(mixed);
    EXPECT_LT(MaxDistance(*mixed, *surfaces->GetAt(1), true), 1e-12);
    EXPECT_EQ(mixed->ClassifyTrimLoops(), TRIM_FULL_RECT);

    const auto* nurbs = dynamic_cast<CBezSurf*>(readSurfaces->GetAt(2));
    ASSERT_TRUE(nurbs);
    EXPECT_LT(MaxDistance(*nurbs, *surfaces->GetAt(2), true), 1e-9);

    for (int i = 3; i < 5; ++i) {
        const auto* triangle = dynamic_cast<CBezSurf*>(readSurfaces->GetAt(i));
        ASSERT_TRUE(triangle) << i;
        EXPECT_EQ(triangle->GetName().rfind("Tri", 0), 0u);
        EXPECT_EQ(triangle->GetColor(), 0x00FF00u);
        // Half of the unit parameter square. The absolute value leaves the direction of the loop
        // open.
        EXPECT_NEAR(std::abs(LoopArea(*triangle)), 0.5, 1e-9);
    }
    // Surface 4 is the second facet, whose third vertex (0, 1, 0) must lie at the parameters (0,
    // 1).
    const CVertex corner = dynamic_cast<CBezSurf*>(readSurfaces->GetAt(4))->PointAt(0, 1);
    EXPECT_NEAR(std::hypot(corner.x - 0, corner.y - 1, corner.z - 0), 0.0, 1e-12);
}

TEST(EdxWriter, TreesAtAndBeyondTheReadersNestingLimitReadBackWhole)
{
    // The writer puts the tree into a group of its own, so every group lies
    // one level deeper in the file than in the tree; a tree read at the
    // nesting limit was written one level too deep and lost its curve. A
    // group the reader would refuse gives its members to the group around
    // it; shallower trees keep every group.
    const auto depthOf = [](const CGroupArray& root) {
        int depth = 0;
        for (const CGroupArray* g = &root; g->GetSize() > 0 && g->GetAt(0)->IsGroup();
             g = dynamic_cast<const CGroupArray*>(g->GetAt(0)))
            ++depth;
        return depth;
    };
    struct Case {
        int groups;  // below the root, one inside the other, the curve in the deepest
        int readBack;
    };
    // The reader keeps kMaxDepth - 1 levels; the written file adds one.
    const Case cases[] = {
        {CEdxFile::kMaxDepth - 3, CEdxFile::kMaxDepth - 2},
        {CEdxFile::kMaxDepth - 1, CEdxFile::kMaxDepth - 1},
        {CEdxFile::kMaxDepth + 40, CEdxFile::kMaxDepth - 1},
    };
    for (const Case& c : cases) {
        auto root = std::make_unique<CGroupArray>("root");
        CGroupArray* inner = root.get();
        for (int i = 0; i < c.groups; ++i) {
            auto* g = new CGroupArray("g");
            inner->Add(g);
            inner = g;
        }
        inner->Add(CCseg::FromLine(CVertex(0, 0, 0), CVertex(1, 2, 3)));
        const auto back = ReadBack(Render(*root));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->CountLeaves(), 1) << c.groups;
        EXPECT_EQ(depthOf(*back), c.readBack) << c.groups;
    }

    // The file that found it: anonymous groups to the limit around a curve.
    const std::string deep = std::string(CEdxFile::kMaxDepth, '{') + "UT1024{.(),.(1)}{1}";
    std::vector<CADFileMessage> entries;
    const auto read = ReadBack(deep, &entries);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->CountLeaves(), 1);
    // Without entries this time: once written again, the tree must read back with an empty log.
    const auto again = ReadBack(Render(*read));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->CountLeaves(), 1);
}

TEST_F(EdxFileTest, FilesAreReplacedOnlyWhenComplete)
{
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    const std::string path = PathOf("part.edx");
    {
        // The temporary stream closes at the end of the statement, so "old" is on disk before the
        // writer runs.
        std::ofstream(path) << "old";
    }
    // Nothing to write: the old file stays and the log says why.
    CGroupArray empty("empty");
    // A tree holding nothing but empty groups counts as empty, just as a null pointer does; each
    // call leaves one entry.
    empty.Add(new CGroupArray("inner"));
    EXPECT_FALSE(CEdxFile(path).WriteGeometry(&empty));
    EXPECT_FALSE(CEdxFile(path).WriteGeometry(nullptr));
    std::ifstream old(path);
    std::string content;
    old >> content;
    EXPECT_EQ(content, "old");
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].code, CADMsg_GeometryEmpty);

    log.Clear();
    auto group = GroupOf(UnitSquare(0x0000FF));
    EXPECT_TRUE(CEdxFile(path).WriteGeometry(group.get()));
    EXPECT_TRUE(log.Empty());
    std::ifstream in(path, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    // Opened in binary so that the CR LF ends compare as written. Render sets its own digits and
    // tolerance, but coordinates of 0 and 1 come out the same with the file's defaults.
    EXPECT_EQ(written.str(), Render(*group));
    // One entry in the folder: the write leaves nothing beside the finished file.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);

    CGroupArray* root = nullptr;
    EXPECT_TRUE(CEdxFile(path).ReadGeometry(&root));
    std::unique_ptr<CGroupArray> owned(root);
    ASSERT_TRUE(root);
    // The root is named after the file, without its folder.
    EXPECT_EQ(root->GetName(), "part.edx");
    EXPECT_EQ(root->CountLeaves(), 1);

    // A folder that does not exist: code 2, nothing made.
    EXPECT_FALSE(CEdxFile(PathOf("missing/part.edx")).WriteGeometry(group.get()));
    EXPECT_TRUE(log.Contains(CADMsg_CannotOpen));
    EXPECT_FALSE(fs::exists(PathOf("missing")));
}
