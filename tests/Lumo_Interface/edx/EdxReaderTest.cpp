// The EDX reader on hand-written texts: one per kind of element, and a
// table of broken inputs that must end in log entries with their lines,
// never in a crash, a hang or a runaway allocation.
#include "Lumo_Interface/edx/CEdxFile.h"
#include "Lumo_Interface/front/CADFileMessages.h"

#include "Lumo_Basic/log/Progress.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/strings/UILanguage.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

// What one parse leaves behind. The log is held as plain entries, so it can be read after the
// collecting CADFileMessages object is gone. The root may be null, so each test asserts it, or
// goes through Only, before relying on it.
struct SRead {
    std::unique_ptr<CGroupArray> root;
    std::vector<CADFileMessage> log;
};

// Parses text without touching the disk. The made-up path only supplies names: its last part
// becomes the root group's name and the whole path appears as the file of each log entry. The
// result of ReadText is dropped on purpose, because the tests judge the tree and the log instead.
SRead Read(const std::string& text)
{
    CADFileMessages log;
    // Declared after the log, so it is destroyed first and messages are never routed to a dead
    // collector.
    CScopedCADFileMessages scope(log);
    CEdxFile file("/some/folder/part.edx");
    CGroupArray* root = nullptr;
    file.ReadText(text, &root);
    // The raw pointer set by ReadText gets its owner here, and the entries are taken while the
    // local log still exists.
    return {std::unique_ptr<CGroupArray>(root), log.Entries()};
}

// The single member of a group, cast to the expected kind.
template <class T>
T* Only(const CGroupArray& group)
{
    // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function returning
    // void. A wrong count or a wrong type therefore gives null, which callers must check before
    // using the pointer. The pointer is borrowed from the tree, so the SRead has to outlive it.
    EXPECT_EQ(group.GetSize(), 1);
    return group.GetSize() == 1 ? dynamic_cast<T*>(group.GetAt(0)) : nullptr;
}

// The tolerance is absolute and far below the coordinates used here, so it forgives rounding in
// the evaluation but no real offset.
void ExpectPoint(const CVertex& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

// Searching backwards from position 0 can only match at the very start, so the rest of the text is
// not scanned.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

} // namespace

// The comma after the name announces a member that never comes; the group must still be accepted,
// without a log entry.
TEST(EdxReader, EmptyNamedGroupBecomesAMemberOfTheFileGroup)
{
    const SRead r = Read("{0:\"Empty\",}");
    ASSERT_TRUE(r.root);
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(r.root->GetName(), "part.edx");
    const auto* group = Only<CGroupArray>(*r.root);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetName(), "Empty");
    EXPECT_TRUE(group->IsEmpty());
}

// The middle point also begins with an apostrophe instead of a dot and must count as a point all
// the same. Two segments of degree 1 share their joint, so they need 1 + 1 + 1 = 3 points.
TEST(EdxReader, PointsTakeMissingComponentsAsZeroAndDAsExponent)
{
    const SRead r = Read("{0:\"G\",{0:UT1024,{0:.(1.5),'(),.(1.5D2,+2,-3e-1)},{1,1}}}");
    ASSERT_TRUE(r.root);
    EXPECT_TRUE(r.log.empty());
    const auto* group = Only<CGroupArray>(*r.root);
    ASSERT_TRUE(group);
    const auto* curve = Only<CCseg>(*group);
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->controlPoints.elements.size(), 3u);
    ExpectPoint(curve->controlPoints.elements[0], 1.5, 0, 0);
    ExpectPoint(curve->controlPoints.elements[1], 0, 0, 0);
    ExpectPoint(curve->controlPoints.elements[2], 150, 2, -0.3);
    EXPECT_EQ(curve->order.orders, (std::vector<std::uint8_t>{1, 1}));
    // The text has no colour field, so this is the colour a curve gets by default.
    EXPECT_EQ(curve->GetColor(), 0xFFFFu);
}

// Degrees 3 and 1 take 3 + 1 + 1 = 5 points: the cubic uses the first four and the line starts at
// the cubic's last point, (3,0).
TEST(EdxReader, CurvesOfMixedDegreesAcrossLines)
{
    // A cubic and a line; line ends and blanks between the tokens mean nothing.
    const SRead r = Read("{0:UT1024,{0:.(0,0,0),.(1,2),\r\n .(2,-1),.(3,0),\n.(4,0)},\r{3,1}}");
    ASSERT_TRUE(r.root);
    EXPECT_TRUE(r.log.empty());
    const auto* curve = Only<CCseg>(*r.root);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->order.orders, (std::vector<std::uint8_t>{3, 1}));
    ExpectPoint(curve->GetStartPoint(), 0, 0, 0);
    ExpectPoint(curve->GetEndPoint(), 4, 0, 0);
    // Uniform knots: the second segment is the second parameter unit.
    const double t0 = curve->GetStartParam(), t1 = curve->GetEndParam();
    // Three quarters of the range is the middle of the line from (3,0) to (4,0), hence x = 3.5.
    ExpectPoint(curve->PointAt(t0 + 0.75 * (t1 - t0)), 3.5, 0, 0);
    // One quarter is the middle of the cubic, where the inner points weigh 3/8 each: y = 0.375 * 2
    // - 0.375 * 1 = 0.375.
    ExpectPoint(curve->PointAt(t0 + 0.25 * (t1 - t0)), 1.5, 0.375, 0);
}

// Degree 19 is a marker, not a polynomial degree: its segment takes three points after the shared
// start, namely the centre, the radius carrier and the end. With the line before it that makes 1 +
// 3 + 1 = 5 points.
TEST(EdxReader, DegreeNineteenMakesACircularArcWithTheRadiusSignFromZ)
{
    // A line into a quarter arc about the origin: start (10,0), end (0,10);
    // the third arc point's z is the negated signed radius.
    for (const double sign : {1.0, -1.0}) {
        // For sign 1 the z written is -10, which means a radius of +10 and a counter-clockwise
        // arc.
        const std::string text = "{0:UT1024,{0:.(20),.(10),.(),.(0,0," + std::to_string(-10.0 * sign) +
                                 "),.(0,10)},{1,19}}";
        const SRead r = Read(text);
        ASSERT_TRUE(r.root);
        EXPECT_TRUE(r.log.empty());
        const auto* curve = Only<CCseg>(*r.root);
        ASSERT_TRUE(curve);
        ExpectPoint(curve->GetStartPoint(), 20, 0, 0);
        ExpectPoint(curve->GetEndPoint(), 0, 10, 0);
        // Counter-clockwise (positive radius) passes the first quadrant,
        // clockwise the other three; every arc point is 10 from the centre.
        double maxDistance = 0.0;
        bool firstQuadrant = true;
        const double t0 = curve->GetStartParam(), t1 = curve->GetEndParam();
        for (int i = 0; i <= 40; ++i) {
            const CVertex p = curve->PointAt(t0 + (t1 - t0) * i / 40.0);
            // Leaves out the samples on the straight piece, whose x runs from 20 down to 10, and
            // those below the x axis. What remains is measured against the radius of 10.
            if (p.x < 10.0 - 1e-9 && p.y > -1e-9) {
                maxDistance = std::max(maxDistance, std::abs(std::hypot(p.x, p.y) - 10.0));
            }
            // The straight piece lies on the x axis and passes this test, so only the arc can
            // clear the flag. The small margin keeps rounding at the axes from doing so.
            if (p.x < -1e-6 || p.y < -1e-6)
                firstQuadrant = false;
        }
        // A deviation of 0.01 is a thousandth of the radius, which leaves room for an arc that is
        // only approximated.
        EXPECT_LT(maxDistance, 0.01) << sign;
        EXPECT_EQ(firstQuadrant, sign > 0) << sign;
    }
}

// The net has two rows of three points: degrees {1,1} along a row give two patches in u, and {1}
// across the rows gives one in v. In the loop block a bare 0 ends one loop and starts the next.
// Loop points are parameter values, so the outer loop spans [0,2] x [0,1], not the 20 x 10 of the
// geometry.
TEST(EdxReader, SurfaceWithNetDegreesLoopsNameAndColour)
{
    // A 2 x 1 patch net of bilinear patches over [0,20] x [0,10], trimmed
    // to its rectangle with a square hole; colour index 2 is red.
    const std::string text = "{0:\"Part\",{0:UT1042,{0:{0:.(),.(10),.(20)},{0:.(0,10),.(10,10),.(20,10)}},"
                             "{1,1},{1},{{0:UT1034,.(),.(2),.(2,1),.(0,1),0,.(0.5,0.25),.(0.5,0.75),"
                             ".(0.75,0.75),.(0.75,0.25)},6:},{\"Face 1\",3:},8:{1:4:2}}}";
    const SRead r = Read(text);
    ASSERT_TRUE(r.root);
    EXPECT_TRUE(r.log.empty());
    const auto* group = Only<CGroupArray>(*r.root);
    ASSERT_TRUE(group);
    const auto* surface = Only<CBezSurf>(*group);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->nu, 2);
    EXPECT_EQ(surface->nv, 1);
    // Only the start of the name is checked, so text added after it does not fail the test.
    EXPECT_TRUE(StartsWith(surface->GetName(), "Face 1")) << surface->GetName();
    EXPECT_EQ(surface->GetColor(), 0x0000FFu);
    // u = 1.5 is the middle of the second patch, x from 10 to 20, and v = 0.5 is half of the
    // height 10.
    ExpectPoint(surface->PointAt(1.5, 0.5), 15, 5, 0);
    ASSERT_TRUE(surface->trimLoops);
    EXPECT_EQ(surface->trimLoops->GetSize(), 2);
    EXPECT_EQ(surface->ClassifyTrimLoops(), TRIM_FULL_RECT_HOLES);

    // Without a colour field and with an index above the table: none, and the last entry.
    const std::string plain = "{0:UT1042,{0:{0:.(),.(1)},{0:.(0,1),.(1,1)}},{1},{1},{{0:UT1034,.(),.(1),.(1,1),"
                              ".(0,1)},6:},{\"S\",3:}}";
    const SRead plainRead = Read(plain);
    const auto* uncoloured = Only<CBezSurf>(*plainRead.root);
    ASSERT_TRUE(uncoloured);
    // Compared with a default-constructed surface instead of a literal, so the test follows the
    // class if its default colour changes.
    EXPECT_EQ(uncoloured->GetColor(), CBezSurf().GetColor());
    std::string high = plain;
    // Inserts the colour field before the final brace, so it becomes the last field of the surface
    // block.
    high.insert(high.size() - 1, ",8:{1:4:99}");
    const SRead highRead = Read(high);
    const auto* lastEntry = Only<CBezSurf>(*highRead.root);
    ASSERT_TRUE(lastEntry);
    // Index 99 is clamped to the last table entry, 15.
    EXPECT_EQ(lastEntry->GetColor(), CEdxFile::ColorOfIndex(15));
}

TEST(EdxReader, AnonymousGroupsUnknownBlocksAndContinuedNames)
{
    const std::string curve = "{0:UT1024,{0:.(),.(1)},{1}}";
    // An unknown typed block (with nested braces) is passed over and its
    // group goes on; an anonymous group gets a name of its own.
    const SRead r = Read("{0:\"A\",{0:UT1099,{0:.(1),{2}},7}," + curve + "},{" + curve + "}");
    ASSERT_TRUE(r.root);
    EXPECT_TRUE(r.log.empty());
    ASSERT_EQ(r.root->GetSize(), 2);
    const auto* a = dynamic_cast<CGroupArray*>(r.root->GetAt(0));
    const auto* unnamed = dynamic_cast<CGroupArray*>(r.root->GetAt(1));
    ASSERT_TRUE(a && unnamed);
    EXPECT_EQ(a->GetName(), "A");
    // Just the curve: the skipped block leaves neither a member nor a log entry, although a nested
    // brace pair and a further value follow its first list.
    EXPECT_EQ(a->GetSize(), 1);
    EXPECT_EQ(unnamed->GetName(), "Unnamed group");
    EXPECT_EQ(unnamed->GetSize(), 1);

    // A name closed at a line end and reopened on the next line is one name;
    // bytes above 127 are characters of the ANSI code page.
    const SRead named = Read("{0:\"Gr\xE4\"\r\n\"\xDF" "e\",}");
    ASSERT_TRUE(named.root);
    const auto* group = Only<CGroupArray>(*named.root);
    ASSERT_TRUE(group);
    // The bytes E4 and DF arrive as the two-byte UTF-8 sequences C3 A4 and C3 9F. The literal is
    // split before the e because e is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(group->GetName(), "Gr\xC3\xA4\xC3\x9F" "e");
}

// The progress lines and the name of a group without one come from the string
// table, in the UI language, by their ids.
TEST(EdxReader, TextsFollowTheUILanguage)
{
    // Static, so the entries stay valid even if the table refers to them beyond this test.
    static const SStringEntry german[] = {
        {31017, "Lese Datei: %s"}, {31018, "Fläche gelesen: %d"}, {31854, "Unbenannte Gruppe"}};
    CStringTable::Instance().Register("de-DE", german);
    const struct {
        const char* language;
        const char* reading;
        const char* readSurface;
        const char* unnamed;
    } cases[] = {
        {"en-US", "Reading file: part.edx", "Read surface: 1", "Unnamed group"},
        {"de-DE", "Lese Datei: part.edx", "Fläche gelesen: 1", "Unbenannte Gruppe"},
    };
    const std::string surface = "{0:UT1042,{0:{0:.(),.(1)},{0:.(0,1),.(1,1)}},{1},{1},{{0:UT1034,.(),.(1),.(1,1),"
                                ".(0,1)},6:},{\"S\",3:}}";
    for (const auto& c : cases) {
        ASSERT_TRUE(SetPreferredUILanguages(BuildLanguageList({c.language})));
        std::vector<std::string> descriptions, lines;
        // The callback captures two vectors local to this pass of the loop. The old callback must
        // therefore be restored before they go, and no ASSERT may stand in between, since it would
        // return early and leave the dangling callback installed.
        const auto old = SetProgressTextCallback([&](ProgressMsg code, const std::string& text) {
            (code == PROGRESS_DESCRIPTION ? descriptions : lines).push_back(text);
            return true;
        });
        const SRead r = Read("{" + surface + "}," + std::string(200, ' ') + "{" + surface + "}");
        SetProgressTextCallback(old);
        // The language is reset before the checks for the same reason: a failing ASSERT must not
        // leave German set for later tests.
        SetPreferredUILanguages(BuildLanguageList({}));

        ASSERT_TRUE(r.root) << c.language;
        ASSERT_EQ(r.root->GetSize(), 2) << c.language;
        // Compares only the start of the name, so a suffix would be accepted.
        EXPECT_EQ(r.root->GetAt(0)->GetName().substr(0, std::string(c.unnamed).size()), c.unnamed) << c.language;
        ASSERT_FALSE(descriptions.empty()) << c.language;
        EXPECT_EQ(descriptions.front(), c.reading) << c.language;
        // The surface line may come anywhere among the other progress texts, while the reading
        // line has to be the first description.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.readSurface), lines.end()) << c.language;
    }
}

TEST(EdxReader, BrokenInputIsLoggedWithItsLineAndTheRestIsRead)
{
    const std::string good = "{0:UT1024,{0:.(),.(1)},{1}}";
    // One broken text with its exact outcome. Good curves around the defect show where the reader
    // picks up again.
    struct SCase {
        const char* what;
        std::string text;
        std::vector<std::pair<int, int>> entries; // code, line (from 0)
        int curvesLeft;                           // good curves read around the broken element
    };
    // Builds a list of 100000 degrees for a curve of only two points, which must be refused with a
    // single entry.
    std::string manyDegrees = "{1";
    for (int i = 1; i < 100000; ++i)
        manyDegrees += ",1";
    manyDegrees += "}";
    // In this table code 16 goes with text that cannot be taken as an element, and code 12 with
    // readable elements whose degrees or arc radius do not work. So degree 16 gives 12, but 300,
    // which does not fit a byte, gives 16. A \r\n pair counts as one line end. The zero-byte case
    // passes its length, 28, because the string would otherwise stop at the embedded zero.
    const SCase cases[] = {
        {"bad number", good + "\n{0:UT1024,{0:.(1.2.3),.(1)},{1}}" + good, {{16, 1}}, 2},
        {"letters in a point", good + "\n\n{0:UT1024,{0:.(x),.(1)},{1}}" + good, {{16, 2}}, 2},
        {"number out of range", "{0:UT1024,{0:.(1e999),.(1)},{1}}" + good, {{16, 0}}, 1},
        {"overlong number", "{0:UT1024,{0:.(" + std::string(300, '1') + "),.(1)},{1}}" + good, {{16, 0}}, 1},
        {"four components", "{0:UT1024,{0:.(1,2,3,4),.(1)},{1}}" + good, {{16, 0}}, 1},
        {"empty point list", "{0:UT1024,{0:},{1}}" + good, {{16, 0}}, 1},
        {"points do not match degrees", good + "\r\n{0:UT1024,{0:.(),.(1)},{2}}" + good, {{12, 1}}, 2},
        {"degree zero", "{0:UT1024,{0:.(),.(1)},{0,1}}" + good, {{12, 0}}, 1},
        {"degree above the kernel's", "{0:UT1024,{0:.(),.(1)},{16}}" + good, {{12, 0}}, 1},
        {"degree beyond a byte", "{0:UT1024,{0:.(),.(1)},{300}}" + good, {{16, 0}}, 1},
        {"huge degree list", "{0:UT1024,{0:.(),.(1)}," + manyDegrees + "}" + good, {{12, 0}}, 1},
        {"arc of zero radius", "{0:UT1024,{0:.(1),.(),.(),.(0,1)},{19}}" + good, {{12, 0}}, 1},
        {"group name across a line", "{0:\"bro\nken\"," + good + "}" + good, {{16, 0}}, 1},
        {"net rows of different lengths",
         "{0:UT1042,{0:{0:.(),.(1)},\n{0:.(0,1)}},{1},{1},{{0:UT1034,.(),.(1),.(1,1)},6:},{\"S\",3:}}" + good,
         {{16, 1}}, 1},
        {"net smaller than its degrees",
         "{0:UT1042,{0:{0:.(),.(1)},{0:.(0,1),.(1,1)}},{1,1},{1},{{0:UT1034,.(),.(1),.(1,1)},6:},{\"S\",3:}}" +
             good,
         {{12, 0}}, 1},
        {"loop of one point",
         "{0:UT1042,{0:{0:.(),.(1)},{0:.(0,1),.(1,1)}},{1},{1},{{0:UT1034,.(),.(1),.(1,1),0,.(0.5)},6:},"
         "{\"S\",3:}}" +
             good,
         {{16, 0}}, 1},
        {"loop point with three components",
         "{0:UT1042,{0:{0:.(),.(1)},{0:.(0,1),.(1,1)}},{1},{1},{{0:UT1034,.(),.(1,0,0)},6:},{\"S\",3:}}" + good,
         {{16, 0}}, 1},
        {"truncated surface", good + "\n{0:UT1042,{0:{0:.(),.(1)},{0:.(0,", {{16, 1}}, 1},
        {"truncated group", "{0:\"A\"," + good + "\n{0:\"B\",\n" + good, {{16, 2}}, 2},
        {"deep nesting", std::string(100000, '{') + good, {{16, 0}}, 0},
        {"overlong number among the attributes",
         "{0:UT1042,{0:{0:.(),.(1)},{0:.(0,1),.(1,1)}},{1},{1},{{0:UT1034,.(),.(1),.(1,1)},6:},{\"S\",3:}," +
             std::string(150, '7') + "}" + good,
         {}, 1},
        {"stray closing braces", "}}}" + good + "}}", {}, 1},
        {"zero bytes", std::string("{0:UT1024,{0:.(),\0.(1)},{1}}", 28) + good, {}, 2},
    };
    for (const SCase& c : cases) {
        const SRead r = Read(c.text);
        // Even hopeless input, such as the deep nesting, must yield a root group.
        ASSERT_TRUE(r.root) << c.what;
        std::vector<std::pair<int, int>> entries;
        for (const CADFileMessage& m : r.log) {
            entries.emplace_back(m.code, m.line);
            EXPECT_EQ(m.file, "/some/folder/part.edx") << c.what;
        }
        // Compares the whole list, so a follow-up message for the same defect fails the case as
        // much as a missing one.
        EXPECT_EQ(entries, c.entries) << c.what;
        // The count reaches into nested groups: in the truncated group case one curve lies in A
        // and the other in B, which is opened inside A.
        EXPECT_EQ(r.root->Count(KS_RUNTIME_CLASS(CCseg)), c.curvesLeft) << c.what;
        for (const auto& e : entries)
            EXPECT_FALSE(CADFileMessages::IsFatalCode(e.first)) << c.what;
    }
}

// Covers an empty path, a missing file and a folder in place of a file. Each failing call must add
// exactly one entry, in call order, and leave the caller's pointer null.
TEST(EdxReader, FilesThatCannotBeReadAreLogged)
{
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    CGroupArray* root = nullptr;
    EXPECT_FALSE(CEdxFile("").ReadGeometry(&root));
    EXPECT_FALSE(CEdxFile("/nonexistent/folder/x.edx").ReadGeometry(&root));
    EXPECT_FALSE(CEdxFile(fs::temp_directory_path().string()).ReadGeometry(&root));
    EXPECT_EQ(root, nullptr);
    const std::vector<CADFileMessage> entries = log.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].code, CADMsg_InvalidPath);
    EXPECT_EQ(entries[1].code, CADMsg_CannotOpen);
    EXPECT_EQ(entries[2].code, CADMsg_CannotOpen);
}
