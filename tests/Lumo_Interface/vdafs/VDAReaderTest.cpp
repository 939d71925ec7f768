// Lines, values and statements of the VDA-FS reader, and what it does with
// input it cannot take.
#include "VDATestFiles.h"

#include "Lumo_Interface/vdafs/CVDAFile.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/curves/CCpoly.h"

#include <gtest/gtest.h>

using namespace vdatest;

namespace {

// Phase one of a file, items kept for inspection.
struct SParsed {
    // The text goes through a real file, so opening and splitting into lines are part of what is
    // tested. Conversion to geometry is left out; the tests look at the stored items.
    explicit SParsed(const std::string& content)
    {
        const auto path = folder.File("part.vda");
        WriteWholeFile(path, content);
        // The scope ends with the constructor, so the log holds the messages of opening and
        // reading and nothing that comes later.
        CScopedCADFileMessages scope(log);
        file = std::make_unique<CVDAFile>(path.string());
        // The result is ignored on purpose of the failing cases: they check which items were
        // stored before the read stopped.
        file->ReadStatements();
    }
    // Repeated codes are kept, and the tests compare the whole list, so one message too many fails
    // a case just like a missing one.
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const CADFileMessage& m : log.Entries())
            codes.push_back(m.code);
        return codes;
    }
    // These are the numbers the reader reports with its messages, which for numbered files are the
    // sequence numbers in the lines, 20 for example, and not a count of lines. Without a usable
    // number it is -1.
    std::vector<int> Lines() const
    {
        std::vector<int> lines;
        for (const CADFileMessage& m : log.Entries())
            lines.push_back(m.line);
        return lines;
    }
    // A missing item, or one that is no point, gives a place far from the expected values, so the
    // distance check fails without a null pointer being followed.
    CVertex Point(const std::string& name) const
    {
        auto* item = dynamic_cast<CVDA_POINT*>(file->FindItem(name));
        return item ? item->point : CVertex(-999.0, -999.0, -999.0);
    }

    TempFolder folder;
    CADFileMessages log;
    // The file object owns what FindItem returns, so it is kept for as long as the tests use those
    // pointers.
    std::unique_ptr<CVDAFile> file;
};

const std::vector<int> kNone;
const std::vector<int> kOne17{17};
const std::vector<int> kTwo17{17, 17};

} // namespace

// Columns 73 to 80 number a line of 80 columns or more; the numbers must
// rise. Shorter lines carry no number; a line of more than 179 characters
// goes on as the next line.
TEST(VDAReaderLines, SequenceNumbersAndLineLengths)
{
    const std::string p1 = "P1 = POINT / 1., 2., 3.";
    const std::string p2 = "P2 = POINT / 4., 5., 6.";
    const std::string p3 = "P3 = POINT / 7., 8., 9.";
    // Cutting or filling the text to 72 columns puts an eight-character field exactly into columns
    // 73 to 80, and the line is 80 columns long.
    auto padded = [](std::string text, const std::string& field) {
        text.resize(72, ' ');
        return text + field + "\n";
    };
    std::string dataTo80 = "P1 = POINT / 1., 2.,";
    // With 74 columns before it, "3.0000" fills columns 75 to 80. The third value thus stands
    // where a sequence number could be, and must still count as data.
    dataTo80.resize(74, ' ');
    dataTo80 += "3.0000\n";
    // Some cases turn on exact lengths. A numbered line has 80 columns and 99 filler characters
    // make 179, so the next statement starts at character 180, where the new line begins. The 23
    // characters of P2 with 57 blanks give 80, which puts "12" in columns 81 and 82 and leaves the
    // number columns blank.
    const struct {
        const char* what;
        std::string content;
        std::vector<int> codes;
        std::vector<int> lines;
        int pointsRead;
    } cases[] = {
        {"rising numbers", NumberedFile({p1, p2, p3}), kNone, {}, 3},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + NumberedFile({p1, p2, p3}), kNone, {}, 3},
        // The byte stays a column: the first line has 81, its number ends in column 80.
        {"a first byte like a mark's", "\xEF" + NumberedFile({p1, p2, p3}), kNone, {}, 3},
        {"equal numbers stop at the second",
         NumberedLine(p1, 10) + "\n" + NumberedLine(p2, 20) + "\n" + NumberedLine(p3, 20) + "\n",
         kOne17,
         {20},
         2},
        {"letters before the digits", padded(p1, "ABC00010") + padded(p2, "ABC00020"), kNone, {}, 2},
        {"blank column 80", padded(p1, "      1 "), kOne17, {-1}, 0},
        {"number 0", padded(p1, "00000000"), kOne17, {-1}, 0},
        {"free-format lines", p1 + "\n" + p2 + "\r\n" + p3 + "\r", kNone, {}, 3},
        {"data up to column 80", dataTo80, kNone, {}, 1},
        {"82 columns, blank number columns: data throughout",
         p1 + "\n" + p2 + std::string(57, ' ') + "12\n" + p3 + "\n",
         kNone,
         {},
         3},
        {"more than 179 characters go on as the next line",
         NumberedLine(p1, 10) + std::string(99, '#') + NumberedLine(p2, 20) + std::string(20, '#') + "\n" +
             NumberedLine(p3, 30) + "\n",
         kNone,
         {},
         3},
        {"a continuation without a number of its own",
         NumberedLine(p1, 10) + std::string(99, '#') + p2 + "\n" + NumberedLine(p3, 20) + "\n",
         kNone,
         {},
         3},
        {"trailing blanks beyond column 80", p1 + std::string(100, ' ') + "\n", kNone, {}, 1},
    };
    for (const auto& c : cases) {
        SParsed parsed(c.content);
        EXPECT_EQ(parsed.Codes(), c.codes) << c.what;
        // An empty list here means that the line numbers are not compared, not that none are
        // expected.
        EXPECT_TRUE(c.lines.empty() || parsed.Lines() == c.lines) << c.what;
        int read = 0;
        // Counting the stored points shows how far the reader got: with equal numbers P1 and P2
        // are there, and the third line stops it.
        for (const char* name : {"P1", "P2", "P3"})
            read += parsed.file->FindItem(name) ? 1 : 0;
        EXPECT_EQ(read, c.pointsRead) << c.what;
    }
}

// Columns after 80 carry nothing: a file whose lines run to column 120 (or
// past 179, the rest a comment line of its own) reads like its 80-column twin.
TEST(VDAReaderLines, LongLinesReadLikeTheirEightyColumnTwins)
{
    const std::vector<std::string> statements = {
        "C1 = CURVE / 1, 0., 1.,", "2, 1., 2., 3.,", "$$ a remark", "4., 5., 6.",
        "C2 = CURVE / 1, 0., 1., 2, 5., 1., 7., 0., 9., 0.", "G1 = GROUP / 2, C1, C2", "E1 = END"};
    const std::string twin = NumberedFile(statements);
    // Puts the same tail behind each line of the twin. NumberedFile ends its last line with a line
    // feed, so searching for line ends covers the whole text.
    auto extended = [&](const std::string& tail) {
        std::string content;
        std::size_t begin = 0;
        for (std::size_t end = twin.find('\n'); end != std::string::npos; end = twin.find('\n', begin)) {
            content += twin.substr(begin, end - begin) + tail + "\n";
            begin = end + 1;
        }
        return content;
    };
    // Reduces a result to the end points of its curves. A result that is not exactly one group
    // gives an empty list, which then differs from the reference and needs no check of its own.
    auto summary = [](const SReadResult& r) {
        std::vector<CVertex> ends;
        const CGroupArray* g = r.group && r.group->GetSize() == 1 ? dynamic_cast<CGroupArray*>(r.group->GetAt(0)) : nullptr;
        for (int i = 0; g && i < g->GetSize(); ++i)
            for (const CVertex& p : {g->GetAt(i)->GetStartPoint(), g->GetAt(i)->GetEndPoint()})
                ends.push_back(p);
        return ends;
    };
    const SReadResult reference = ReadVDAText(twin);
    ASSERT_EQ(reference.Codes(), kNone);
    const std::vector<CVertex> expected = summary(reference);
    ASSERT_EQ(expected.size(), 4u);
    // The reference is checked against a known value first; otherwise two equally wrong reads
    // would agree. The third point is the start of C2, whose constant coefficients are 5, 7 and 9.
    EXPECT_EQ(expected[2], CVertex(5.0, 7.0, 9.0));

    // In the second case 80 columns and 99 stars reach character 179, so "$$" opens the following
    // line and makes it a comment. Such comments then fall inside the statement C1, which runs
    // over several lines, and must not break it.
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"120 columns", extended("  remarks past column 80 carry nothing")},
        {"200 columns", extended(std::string(99, '*') + "$$ the rest of a long line: a comment")},
        {"120 columns, CR LF", [&] {
             std::string crlf = extended(std::string(40, '='));
             // After the insertion the line feed sits at at + 1, so the search goes on from at +
             // 2. Starting any earlier would find the same line feed again and not end.
             for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2))
                 crlf.insert(at, "\r");
             return crlf;
         }()},
    };
    for (const auto& c : cases) {
        const SReadResult read = ReadVDAText(c.content);
        EXPECT_EQ(read.Codes(), kNone) << c.what;
        EXPECT_EQ(summary(read), expected) << c.what;
    }
}

TEST(VDAReaderValues, SeparatorsAndNumberForms)
{
    // Commas and blanks both separate, and two commas in a row leave no empty value between them.
    // Once the three coordinates are there, the rest of the statement is ignored. An exponent may
    // be written with D. A number ends where it stops making sense: 1.5.3 gives 1.5 and 4E gives
    // 4.
    const struct {
        std::string statement;
        CVertex expected;
    } cases[] = {
        {"P1 = POINT / 1.5, 2., 3.5", {1.5, 2.0, 3.5}},
        {"P1 = POINT / 1.5 2. 3.5", {1.5, 2.0, 3.5}},
        {"P1=POINT/1.5,2.,3.5", {1.5, 2.0, 3.5}},
        {"  P1   =   POINT/ 1.5 ,, 2. ,3.5, 99., junk after the last value", {1.5, 2.0, 3.5}},
        {"P1 = POINT / 1.5D+02, 1.5d+02, 1.5E+02", {150.0, 150.0, 150.0}},
        {"P1 = POINT / +.5, -2, 1.e1", {0.5, -2.0, 10.0}},
        {"P1 = POINT / 7, 1.5.3, 4E", {7.0, 1.5, 4.0}},
    };
    for (const auto& c : cases) {
        SParsed parsed(c.statement + "\n");
        EXPECT_EQ(parsed.Codes(), kNone) << c.statement;
        EXPECT_LT(Distance(parsed.Point("P1"), c.expected), 1e-12) << c.statement;
    }
}

// A statement goes on to the next line only after a comma; comment lines
// inside it are skipped.
TEST(VDAReaderValues, ContinuationLines)
{
    const std::string head = "C1 = CURVE / 1, 0., 1.,";
    // An empty list of lines selects the free-format text that the loop puts together, with the
    // same values but without sequence numbers.
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::vector<int> codes;
    } cases[] = {
        {"three lines ending in commas", {head, "2, 1., 2., 3.,", "4., 5., 6."}, kNone},
        {"a comment inside", {head, "$$ a remark", "2, 1., 2., 3.,", "$$ another", "4., 5., 6."}, kNone},
        {"free-format lines", {}, kNone},
        {"comma missing", {head, "2, 1., 2., 3.", "4., 5., 6."}, kTwo17},
        {"file ends inside", {head, "2, 1., 2., 3.,"}, kOne17},
    };
    for (const auto& c : cases) {
        const std::string content =
            c.lines.empty() ? head + "\n  2, 1., 2., 3.,\n 4., 5., 6.\n" : NumberedFile(c.lines);
        SParsed parsed(content);
        EXPECT_EQ(parsed.Codes(), c.codes) << c.what;
        auto* curve = dynamic_cast<CVDA_CURVE*>(parsed.file->FindItem("C1"));
        // The curve must exist exactly when no message is expected, so a statement that broke off
        // may not leave half a curve behind.
        ASSERT_EQ(curve != nullptr, c.codes.empty()) << c.what;
        if (!curve)
            continue;
        // The coefficients are grouped by coordinate: x = 1 + 2t, y = 3 + 4t, z = 5 + 6t. That
        // gives (1, 3, 5) at t = 0 and (3, 7, 11) at t = 1.
        EXPECT_LT(Distance(curve->curve->PointAt(0.0), CVertex(1.0, 3.0, 5.0)), 1e-12);
        EXPECT_LT(Distance(curve->curve->PointAt(1.0), CVertex(3.0, 7.0, 11.0)), 1e-12);
    }
}

// Counts, orders and names come from outside: each is checked before it is
// used, and a failed statement stores nothing (the file's earlier items stay).
TEST(VDAReaderHostile, BadCountsOrdersAndNamesStopTheRead)
{
    // These two items come before each bad statement. They give it valid names to refer to, and
    // they must still be there after the failure.
    const std::string curve = "C1 = CURVE / 1, 0., 1., 2, 1., 2., 3., 4., 5., 6.\n";
    const std::string surf = "S1 = SURF / 1, 1, 0., 1., 0., 1., 1, 1, 0., 0., 0.\n";
    // A count is refused even if it fits an int, when the file is too short for it, as with 30000
    // segments. A group that names itself fares like one with an unknown member. The control bytes
    // need the explicit length 27, which covers the statement with its line feed.
    const struct {
        const char* what;
        std::string content;
        std::vector<int> codes;
    } cases[] = {
        {"huge segment count", "C2 = CURVE / 2000000000, 0., 1.\n", kTwo17},
        {"count beyond the file", "C2 = CURVE / 30000, 0., 1., 2.\n", kTwo17},
        {"no segments", "C2 = CURVE / 0, 0.\n", kTwo17},
        {"order 0", "C2 = CURVE / 1, 0., 1., 0, 1.\n", kTwo17},
        {"order 16", "C2 = CURVE / 1, 0., 1., 16, 1.\n", kTwo17},
        {"falling parameters", "C2 = CURVE / 2, 0., 1., 0.5, 1, 1., 2., 3.\n", kTwo17},
        {"real out of range", "C2 = POINT / 1E999, 0., 0.\n", kTwo17},
        {"patch grid too large", "S2 = SURF / 200, 200, 0.\n", kTwo17},
        {"patch order 17", "S2 = SURF / 1, 1, 0., 1., 0., 1., 17, 1\n", kTwo17},
        {"negative count", "Q1 = PSET / -1\n", kTwo17},
        {"integer overflow", "Q1 = PSET / 99999999999\n", kTwo17},
        {"unknown group member", "G1 = GROUP / 1, NOPE\n", kTwo17},
        {"group naming itself", "G1 = GROUP / 2, C1, G1\n", kTwo17},
        {"CONS on an unknown surface", "K1 = CONS / NOPE, C1, 0., 1., 1, 0., 1., 1, 0., 0.\n", kTwo17},
        {"CONS on an unknown curve", "K1 = CONS / S1, NOPE, 0., 1., 1, 0., 1., 1, 0., 0.\n", kOne17},
        {"CONS order 16", "K1 = CONS / S1, C1, 0., 1., 1, 0., 1., 16, 0.\n", kTwo17},
        {"unknown keyword", "X1 = WIBBLE / 1.\n", kOne17},
        {"keyword in lower case", "X1 = point / 1., 2., 3.\n", kOne17},
        {"no equals sign", "P9 POINT / 1., 2., 3.\n", kOne17},
        {"no slash", "P9 = POINT 1., 2., 3.\n", kTwo17},
        {"name too long", std::string(41, 'N') + " = POINT / 1., 2., 3.\n", kOne17},
        {"control bytes", std::string("P9 = POINT / 1.\x01\x02\xff, 2., 3.\n", 27), kTwo17},
        {"a letter where a number belongs", "P9 = POINT / 1., X, 3.\n", kTwo17},
    };
    for (const auto& c : cases) {
        SParsed parsed(curve + surf + c.content + "P8 = POINT / 1., 2., 3.\n");
        EXPECT_EQ(parsed.Codes(), c.codes) << c.what;
        EXPECT_TRUE(parsed.file->FindItem("C1") && parsed.file->FindItem("S1")) << c.what;
        // P8 is a valid statement after the bad one, so finding it would mean that the reader had
        // carried on.
        EXPECT_FALSE(parsed.file->FindItem("P8")) << c.what << ": reading goes on after an error";
    }
}

TEST(VDAReaderHostile, DeepAndSharedGroupsStayBounded)
{
    // Nesting deeper than the limit fails the statement that passes it.
    std::string deep = "C1 = CURVE / 1, 0., 1., 2, 1., 2., 3., 4., 5., 6.\nG0 = GROUP / 1, C1\n";
    // Each group holds the one before it, so the nesting grows by one level per statement and
    // passes the limit before G80.
    for (int i = 1; i <= 80; ++i)
        deep += "G" + std::to_string(i) + " = GROUP / 1, G" + std::to_string(i - 1) + "\n";
    const SReadResult nested = ReadVDAText(deep);
    EXPECT_EQ(nested.Codes(), kTwo17);
    ASSERT_TRUE(nested.group);
    // The groups accepted before the limit remain, nested in one another around C1, so there is a
    // single leaf.
    EXPECT_EQ(nested.group->CountLeaves(), 1);

    // Every level lists the one below twice: 2^60 copies if followed.
    std::string doubling = "C1 = CURVE / 1, 0., 1., 2, 1., 2., 3., 4., 5., 6.\nG0 = GROUP / 2, C1, C1\n";
    // Expanded, G0 has 2 leaves, G1 has 4 and G9 already 1024. Nesting depth alone does not show
    // this growth, so the amount of geometry has to be bounded as well; the result must stay below
    // 1000 leaves.
    for (int i = 1; i <= 60; ++i)
        doubling += "G" + std::to_string(i) + " = GROUP / 2, G" + std::to_string(i - 1) + ", G" +
                    std::to_string(i - 1) + "\n";
    const SReadResult shared = ReadVDAText(doubling);
    EXPECT_EQ(shared.Codes(), kOne17);
    ASSERT_TRUE(shared.group);
    EXPECT_LT(shared.group->CountLeaves(), 1000);
}

TEST(VDAReaderHostile, OpeningFails)
{
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    TempFolder folder;
    // A folder with the extension of a VDA file: the name looks right, but there is nothing in it
    // to read as a file.
    std::filesystem::create_directory(folder.File("folder.vda"));
    // The first pair is written out to fix the type of the list, and the braces after it convert
    // to that type. /dev/zero has no end, so the reader must refuse it before trying to read it
    // whole.
    for (const auto& [path, code] : {std::pair<std::string, int>{"", 1},
                                     {"/nonexistent/folder/part.vda", 2},
                                     {folder.File("folder.vda").string(), 2},
                                     {"/dev/zero", 2}}) {
        // Clearing in each round makes the check for exactly one message refer to the current
        // path.
        log.Clear();
        // The pointer starts with a value that is not null and not a group, and is not followed
        // here. It shows that Read sets the result to null on failure and does not merely leave it
        // as it was.
        CGroupArray* group = reinterpret_cast<CGroupArray*>(&log);
        CVDAFile(path).Read(&group);
        EXPECT_EQ(group, nullptr);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].code, code);
        // No line was read when opening fails, so the message carries -1.
        EXPECT_EQ(log.Entries()[0].line, -1);
    }
}

// A file in the numbered 80-column layout with every statement kind: a
// header block taken line by line (its "=" and "/" are text), a set around
// the geometry, transformations and lists that are read and dropped, a
// topology record, and lines after END that are never read.
TEST(VDAReaderStatements, EveryKeywordOfANumberedFile)
{
    // The header announces 3 lines, and the three after it are taken as text, although SENDER and
    // DATE look like statements. SET1 appears twice, as the start and the end of the set.
    const std::vector<std::string> lines = {
        "HDR      = HEADER / 3",
        "********************* HEADER BLOCK *************************",
        "SENDER = SOME SYSTEM / 2.0",
        "DATE   = 01.02.2026",
        "SET1     = BEGINSET",
        "P1       = POINT  / 1., 2., 3.",
        "Q1       = PSET   / 2, 0., 0., 0., 1., 1., 1.",
        "M1       = MDI    / 1, 0., 0., 0., 0., 0., 1.",
        "CI1      = CIRCLE / 0., 0., 0., 5., 1., 0., 0., 0., 1., 0., 0., 90.",
        "C1       = CURVE  / 1, 0., 1., 2, 0., 1., 0., 0., 0., 0.",
        "S1       = SURF   / 1, 1, 0., 1., 0., 1., 2, 2,",
        "  0., 1., 0., 0., 0., 0., 1., 0., 0., 0., 0., 0.",
        "K1       = CONS   / S1, C1, 0., 1., 1, 0., 1., 2, 0., 1., 0., 0.",
        "K2       = CONS   / S1, C1, 0., 1., 1, 0., 1., 2, 1., -1., 0., 1.",
        "F1       = FACE   / S1, 1, 2, K1, 0., 1., K2, 0., 1.",
        "T1       = TMAT   / 1., 0., 0., 0., 1., 0., 0., 0., 1., 0., 0., 0.",
        "L1       = TLIST  / T1, 2, F1, C1",
        "TP1      = TOP    / 1, F1, 1, K1, 0., 1., F1, 1, K2, 1., 0., 1",
        "GR1      = GROUP  / 2, F1, P1",
        "SET1     = ENDSET",
        "VDAFS    = END",
        "this line is never read",
    };
    SParsed parsed(NumberedFile(lines));
    EXPECT_EQ(parsed.Codes(), kNone);

    auto* header = dynamic_cast<CVDA_HEADER*>(parsed.file->FindItem("HDR"));
    ASSERT_TRUE(header);
    ASSERT_EQ(header->lines.size(), 3u);
    // Only the first 26 characters are compared, the length of the text itself; what the numbered
    // layout puts behind it is left out.
    EXPECT_EQ(header->lines[1].substr(0, 26), "SENDER = SOME SYSTEM / 2.0");

    for (const char* name : {"P1", "Q1", "M1", "CI1", "C1", "S1", "K1", "K2", "F1", "TP1", "GR1"})
        EXPECT_TRUE(parsed.file->FindItem(name)) << name;
    // These names belong to statements that are read without a message but leave no item to be
    // found.
    for (const char* dropped : {"SET1", "T1", "L1", "VDAFS"})
        EXPECT_FALSE(parsed.file->FindItem(dropped)) << dropped;

    auto* top = dynamic_cast<CVDA_TOP*>(parsed.file->FindItem("TP1"));
    ASSERT_TRUE(top);
    // The record describes two sides that meet, and lists a face for each. F1 is named twice and
    // is therefore counted twice.
    ASSERT_EQ(top->faces.size(), 2u);
    ASSERT_EQ(top->sides.size(), 2u);
    // The side refers to the stored CONS itself, not to a copy, so the pointers are equal. It runs
    // from 1 back to 0, which makes the start parameter s1 equal to 1.
    EXPECT_EQ(top->sides[1].front().cons, parsed.file->FindItem("K2"));
    EXPECT_EQ(top->sides[1].front().s1, 1.0);
    EXPECT_EQ(top->continuity, std::vector<int>{1});

    auto* face = dynamic_cast<CVDA_FACE*>(parsed.file->FindItem("F1"));
    ASSERT_TRUE(face);
    ASSERT_EQ(face->loops.size(), 1u);
    // One loop made of two pieces, K1 and K2: the first number after the surface counts the loops,
    // the next one the pieces in the loop.
    EXPECT_EQ(face->loops[0].size(), 2u);
    auto* mdi = dynamic_cast<CVDA_MDI*>(parsed.file->FindItem("M1"));
    ASSERT_TRUE(mdi);
    ASSERT_EQ(mdi->directions.size(), 1u);
    // The first three values of the MDI are the point and the next three the direction, so a shift
    // by one value would show here.
    EXPECT_EQ(mdi->directions[0], CVertex(0.0, 0.0, 1.0));
}
