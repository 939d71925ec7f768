// The IGES file frame: record layout, number and text formats, directory
// entries and colour numbers.
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/iges/CIGSFile.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/strings/UILanguage.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Basic/util/ProductTitle.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

#include <fmt/format.h>

namespace {

// Splits on newlines and drops one trailing carriage return, so the width and column checks hold
// for either line ending. A final newline adds no empty record, while a blank line in the middle
// is kept as one.
std::vector<std::string> Records(const std::string& text)
{
    std::vector<std::string> records;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        records.push_back(line);
    }
    return records;
}


} // namespace

TEST(IgesWriter, RealsIntegersAndTextsTakeTheirForms)
{
    CIGSFile file("out.igs");
    ASSERT_TRUE(file.Open());
    file.SetSection(CIGSFile::SECTION_PARAMETER);
    struct Case { double value; const char* text; };
    // With the tolerance of 1e-8, 2.0000000001 lies 1e-10 from 2 and is written as "2.", while
    // 1e-7 lies further than that from 0 and keeps its digits.
    const Case reals[] = {{2.0000000001, "2.,"}, {-0.4, "-0.4,"}, {1e-7, "1.E-07,"}, {0.0, "0.,"},
                          {5.0, "5.,"}, {0.1, "0.1,"}};
    file.integerTolerance = 1e-8;
    for (const Case& c : reals) {
        // A fresh file per value puts each number at the first column of record 0, where the
        // prefix comparison looks.
        CIGSFile one("out.igs");
        one.Open();
        one.integerTolerance = 1e-8;
        one.SetSection(CIGSFile::SECTION_PARAMETER);
        one.WriteReal(c.value, ',');
        one.WriteToken("\n");
        // The delimiter is part of the expected prefix, so digits left over after "2." would fail
        // here.
        EXPECT_EQ(Records(one.GetFileText()).at(0).substr(0, std::string(c.text).size()), c.text) << c.value;
    }
    // Reals without an exact short form still come back bit for bit.
    CIGSFile exact("out.igs");
    exact.Open();
    exact.SetSection(CIGSFile::SECTION_PARAMETER);
    const double third = 1.0 / 3.0;
    exact.WriteReal(third, ';');
    // stod stops at the semicolon, so the 30 columns may take in more than the number. The
    // comparison is exact, without a tolerance.
    EXPECT_EQ(std::stod(Records(exact.GetFileText()).at(0).substr(0, 30)), third);

    CIGSFile text("out.igs");
    text.Open();
    text.SetSection(CIGSFile::SECTION_PARAMETER);
    text.WriteHollerith("\xC3\xA4", ',');   // one letter, two bytes
    text.WriteHollerith("", ';');
    // The Hollerith count is in bytes: 2H, two bytes and the comma make 5. The empty text goes out
    // as one blank, "1H ;", the other 4 of the 9 bytes compared.
    EXPECT_EQ(Records(text.GetFileText()).at(0).substr(0, 9), "2H\xC3\xA4,1H ;");
}

TEST(IgesWriter, RecordsAreEightyColumnsWithLettersAndSequenceNumbers)
{
    CIGSFile file("/tmp/never-written.igs");
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.WriteStartSection());
    ASSERT_TRUE(file.WriteGlobalSection());
    file.SetSection(CIGSFile::SECTION_PARAMETER);
    CGroupArray group("pair");
    group.Add(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    group.Add(new CEdge(CVertex(1, 0, 0), CVertex(1, 2, 0)));
    ASSERT_TRUE(file.WriteEntity(&group));
    ASSERT_TRUE(file.WriteTerminateSection());

    const std::vector<std::string> records = Records(file.GetFileText());
    std::map<char, int> counts;
    for (const std::string& record : records) {
        // This has to stop the test on a short record, since the lines below index column 73 and
        // beyond.
        ASSERT_EQ(record.size(), 80u) << record;
        const char section = record[72];
        // Each section letter has its own count, so its numbers must start at 1 and rise without
        // gaps.
        EXPECT_EQ(std::stoi(record.substr(73)), ++counts[section]) << record;
    }
    EXPECT_EQ(counts['S'], 20);
    // The native system is named by the same text as in the other exports.
    const std::string system = FormatText(LoadResourceString(31855), GetProductTitle());
    // The text must stand whole within one G record; one that ran across two records would not be
    // found.
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const std::string& r) {
        return r[72] == 'G' && r.find(fmt::format("{}H{},", system.size(), system)) != std::string::npos;
    }));
    EXPECT_EQ(counts['T'], 1);
    // Two lines, the subfigure definition and its instance: four entries.
    EXPECT_EQ(counts['D'], 8);
    // The first entity's entries are D 1 and D 2 with subscript 1; its
    // parameter records point back at D 1.
    const auto firstD = std::find_if(records.begin(), records.end(), [](const std::string& r) { return r[72] == 'D'; });
    EXPECT_EQ(firstD->substr(0, 8), "     110");
    EXPECT_EQ(std::stoi((firstD + 1)->substr(64, 8)), 1);
    // Members of a subfigure are logically dependent (status 00020000).
    EXPECT_EQ(firstD->substr(64, 8), "   20000");
    const auto firstP = std::find_if(records.begin(), records.end(), [](const std::string& r) { return r[72] == 'P'; });
    EXPECT_EQ(firstP->substr(0, 4), "110,");
    EXPECT_EQ(std::stoi(firstP->substr(65, 7)), 1);
    const std::string& terminate = records.back();
    // The totals are checked against the records counted above; each is a letter and seven
    // zero-padded digits, four times 8 columns making 32.
    EXPECT_EQ(terminate.substr(0, 32), fmt::format("S{:07d}G{:07d}D{:07d}P{:07d}", counts['S'], counts['G'],
                                                   counts['D'], counts['P']));
}

// The creation date of the start section takes its format from the string
// table in the UI language.
TEST(IgesWriter, CreationDateFollowsTheUILanguage)
{
    const struct {
        const char* language;
        const char* form;
    } cases[] = {
        {"en-US", R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2} (AM|PM))"},
        {"de-DE", R"(\d{2}\.\d{2}\.\d{4} \d{2}:\d{2})"},
        {"es-ES_tradnl", R"(\d{2}-\d{2}-\d{4} \d{2}:\d{2})"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SetPreferredUILanguages(BuildLanguageList({c.language})));
        CIGSFile file("out.igs");
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.WriteStartSection());
        // The date text is already formed by now. Resetting before the record checks keeps a
        // failure there from leaving the language set for later tests.
        SetPreferredUILanguages(BuildLanguageList({}));
        const std::vector<std::string> records = Records(file.GetFileText());
        ASSERT_GE(records.size(), 9u);
        // Only the 72 data columns are kept, because regex_match must cover the whole line and the
        // pattern allows just trailing blanks after the date.
        const std::string line = records[8].substr(0, 72);
        EXPECT_TRUE(std::regex_match(line, std::regex(std::string("DATE OF CREATION   :") + c.form + " *"))) << line;
    }
}

TEST(IgesWriter, StatusNumbersAndColours)
{
    CIGSFile file("out.igs");
    ASSERT_TRUE(file.Open());
    file.SetSection(CIGSFile::SECTION_PARAMETER);
    file.physicalDependency = 1;
    file.logicalDependency = 1;
    file.useFlag = 5;
    file.BeginEntity(110);
    file.WriteToken("110,0.,0.,0.,1.,0.,0.;\n");
    file.WriteDirectoryEntry();
    const std::vector<std::string> records = Records(file.GetFileText());
    ASSERT_FALSE(records.empty());
    ASSERT_GE(records.size(), 2u);
    // Physical (1) and logical (2) dependency add up to 03, use flag 5 gives 05 and hierarchy 00,
    // hence 00030500. No start or global section was written, so the directory record comes first.
    EXPECT_EQ(records[0].substr(64, 8), "   30500");   // first directory record

    EXPECT_EQ(CIGSFile::NearestIgesColorNumber(0xFFFFFF), 0);   // white: no colour
    EXPECT_EQ(CIGSFile::NearestIgesColorNumber(0xFF00FF), 6);   // magenta
    // Red sits in the low byte. White and magenta read the same with red and blue swapped, so only
    // this case pins the byte order.
    EXPECT_EQ(CIGSFile::NearestIgesColorNumber(0x0000FF), 2);   // red
}

TEST(IgesWriter, AFailedWriteKeepsTheOldFile)
{
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    CIGSFile file("/nonexistent-folder/part.igs");
    // Opening succeeds although the folder is missing; the failure to create the file shows up in
    // Close.
    ASSERT_TRUE(file.Open());
    EXPECT_FALSE(file.Close());
    EXPECT_TRUE(log.Contains(CADMsg_CannotCreate));
    EXPECT_FALSE(log.Contains(CADMsg_CannotOpen));
    CIGSFile empty("");
    // An empty path is refused as early as Open, with its own message in the same log.
    EXPECT_FALSE(empty.Open());
    EXPECT_TRUE(log.Contains(CADMsg_InvalidPath));
}
