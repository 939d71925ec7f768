/*
 * Exercises the text form of a curve, one "x;y" pair per line, in both directions. Strings go
 * through Read to the stream overload of ReadCurvePointsFromTextFile, while the path overload and
 * ExportCurveToTextFile work on real files inside a directory that the fixture creates before a
 * test and removes after it. FileText fetches the raw bytes, so line ends can be compared exactly.
 * The outcome has two independent parts, the returned points and the problem text, and a reading
 * that stops early can deliver both.
 */
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/CurveTextFile.h"
#include "MassDisTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using massdis_test::ColdViewScope;
using massdis_test::MakeCurve;

namespace {

std::unique_ptr<CPoint2DArray> Read(const std::string& text, std::string* problem = nullptr)
{
    std::istringstream in(text);
    return ReadCurvePointsFromTextFile(in, problem);
}

// Binary mode matters on Windows, where a text stream would turn "\r\n" into "\n" and hide the
// line ends that the export test compares.
std::string FileText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CurveTextFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The running test's name is part of the path, so tests of this fixture do not share files
        // even when they run in parallel processes.
        m_dir = std::filesystem::temp_directory_path() /
                ("kestrova_mas_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted earlier run may have left; remove_all accepts a path that does
        // not exist.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
};

} // namespace

TEST_F(CurveTextFile, ReaderCases)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<CPoint2D> expected; // empty: no curve
        // Whether a problem text is expected. It does not follow from the points: "0;1" alone
        // gives no curve and no report, while a bad third line gives two points and a report.
        bool reported;
    };
    // Two rules meet in these rows. Reading stops at the first line that does not parse and keeps
    // the points before it, unless fewer than two remain. Clean-up then drops middle points that
    // add nothing, but spares the ends: 0.005 goes when 10 follows, yet 0.001 stays as the last of
    // two points. The line of 303 characters must be read whole, the one of 70002 must be refused.
    const Case cases[] = {
        {"two lines", "0;100\r\n10;100\r\n", {{0, 100}, {10, 100}}, false},
        {"LF and CR line ends", "0;1\n1;2\r2;4", {{0, 1}, {1, 2}, {2, 4}}, false},
        {"blanks before numbers, trailing text", "  1.5;\t-2e1\n3;4;rest\n", {{1.5, -20}, {3, 4}}, false},
        {"header line: no curve", "x;area\n0;1\n1;2\n", {}, true},
        {"blank before the semicolon ends the reading", "0;1\n1;2\n2 ;3\n", {{0, 1}, {1, 2}}, true},
        {"decimal comma is no point", "0;1\n1;2\n2,5;3\n", {{0, 1}, {1, 2}}, true},
        {"trailing blank lines are no problem", "0;1\n1;2\n\n \n", {{0, 1}, {1, 2}}, false},
        {"a blank line before more data stops the reading", "0;1\n1;2\n\n2;3\n", {{0, 1}, {1, 2}}, true},
        {"one point is no curve", "0;1\n", {}, false},
        {"lines of one point clean up to one point: no curve", "0;6\r0;6\n0;6", {}, false},
        {"empty file", "", {}, false},
        {"two close points both stay", "0;1\n0.001;1\n", {{0, 1}, {0.001, 1}}, false},
        {"a middle point close to the first is dropped", "0;0\n0.005;0\n10;5\n", {{0, 0}, {10, 5}}, false},
        {"collinear middle points are dropped", "0;0\n5;5\n10;10\n", {{0, 0}, {10, 10}}, false},
        {"points going back in x keep the file order", "10;1\n0;5\n20;2\n", {{10, 1}, {0, 5}, {20, 2}}, false},
        {"sign and hexadecimal as %lf reads them", "+1;0x10\n-2;-0x1p1\n", {{1, 16}, {-2, -2}}, false},
        {"a long line is one line, not pieces", "0;1\n" + std::string(300, ' ') + "1;2\n2;9\n", {{0, 1}, {1, 2}, {2, 9}},
         false},
        {"an endless line is refused", "0;1\n1;2\n" + std::string(70000, '1') + ";5\n", {{0, 1}, {1, 2}}, true},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a report from one case cannot count for the next.
        std::string problem;
        const std::unique_ptr<CPoint2DArray> points = Read(c.text, &problem);
        // A null result becomes an empty vector, which lets "no curve" be compared like any other
        // expected list.
        const std::vector<CPoint2D> got = points ? points->Points() : std::vector<CPoint2D>();
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(!problem.empty(), c.reported) << c.what << ": " << problem;
    }
}

TEST_F(CurveTextFile, ProblemsNameFileAndLine)
{
    const std::filesystem::path file = m_dir / "part.mas";
    std::ofstream(file, std::ios::binary) << "0;1\r\n1;2\r\n\r\noops\r\n";
    std::string problem;
    const std::unique_ptr<CPoint2DArray> points = ReadCurvePointsFromTextFile(file, &problem);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->GetSize(), 2);
    EXPECT_NE(problem.find("part.mas"), std::string::npos) << problem;
    EXPECT_NE(problem.find("line 3"), std::string::npos) << problem;

    problem.clear();
    EXPECT_EQ(ReadCurvePointsFromTextFile(m_dir / "missing.mas", &problem), nullptr);
    EXPECT_NE(problem.find("Could not open file"), std::string::npos) << problem;
}

TEST_F(CurveTextFile, ExportThenImportGivesThePointsBack)
{
    ColdViewScope warm(false);
    CMassenverteilung md;
    const std::filesystem::path file = m_dir / "curve.mas";

    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{0, 100}, {10, 100}}, 0));
    ASSERT_TRUE(ExportCurveToTextFile(md.GetCurve(0), file));
    EXPECT_EQ(FileText(file), "0;100\r\n10;100\r\n");

    // Values that six digits would round are written with the digits they need.
    const std::vector<CPoint2D> precise{
        {-12.345678901, 1234567.25}, {0.1, 1e-7}, {1e6, 3.0000001}, {2e6, 1e30}, {3e6, 5}};
    // The initial x equals the first x, so there is no shift between raw and displayed points and
    // the exact comparison below can hold.
    CMasListItem hidden = MakeCurve(&md, MCT_AXIAL, precise, -12.345678901);
    CMasListItemInfo h = hidden.GetHeader();
    h.showcurve = 0;
    hidden.SetHeader(h);
    // Writes over the file of the first export; the points read back show that nothing of the old
    // content remains.
    ASSERT_TRUE(ExportCurveToTextFile(hidden, file)) << "hidden curves are exported too";
    const std::unique_ptr<CPoint2DArray> back = ReadCurvePointsFromTextFile(file);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Points(), precise);

    // An imported curve takes its initial x from its first point, here -12.345678901, so it
    // appears where the file puts it.
    const CMasListItem imported = MakeImportedCurve(&md, "curve", *back);
    EXPECT_EQ(imported.GetType(), MCT_PLAIN);
    EXPECT_EQ(imported.GetName(), "curve");
    EXPECT_EQ(imported.GetHeader().color, 0x0000FFu);
    EXPECT_EQ(imported.GetHeader().initialX, -12.345678901);

    // One point is too few for a curve: the export must fail without leaving an empty file behind.
    CMasListItem empty = MakeCurve(&md, MCT_PLAIN, {{0, 1}}, 0);
    std::string problem;
    EXPECT_FALSE(ExportCurveToTextFile(empty, m_dir / "none.mas", &problem));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "none.mas"));
}

// Plain %g keeps six significant digits, so 1234567 would come out as 1.23457e+06; the formatter
// has to use more digits there, yet keep short forms such as 0.1.
TEST_F(CurveTextFile, NumbersAsPercentGWhenThatIsExact)
{
    EXPECT_EQ(FormatCurveNumber(100), "100");
    EXPECT_EQ(FormatCurveNumber(0.5), "0.5");
    EXPECT_EQ(FormatCurveNumber(1e-5), "1e-05");
    EXPECT_EQ(FormatCurveNumber(1234567), "1234567");
    EXPECT_EQ(FormatCurveNumber(0.1), "0.1");
    // These values need more than six digits, the last one all 17. EXPECT_EQ instead of a
    // tolerance demands that the text parses back to the identical double.
    for (double v : {1.0 / 3.0, 123456.789, -9.87654321e-200, 0.30000000000000004}) {
        const std::string text = FormatCurveNumber(v);
        EXPECT_EQ(std::stod(text), v) << text;
    }
}
