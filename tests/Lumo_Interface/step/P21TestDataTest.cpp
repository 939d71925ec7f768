// Every STEP file of the shared test data parses, with as many data
// instances as a plain count of "#n =" at line starts gives.
#include "Lumo_Interface/step/CP21Parser.h"
#include "Lumo_Interface/step/CP21Scanner.h"
#include "tests/Lumo_Interface/step/P21SameRecords.h"

#include "Lumo_Basic/log/Progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Counts a line when, after leading blanks, it has '#', at least one digit, optional blanks and
// '='. So "#12 = PLANE(" counts, while a continuation such as "#12,#13);" stops at the comma and
// does not. Two instances on one line count once, so the test data has to start each instance on a
// line of its own.
std::size_t CountInstanceLines(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::size_t count = 0;
    while (std::getline(in, line)) {
        std::size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] != '#')
            continue;
        std::size_t j = i + 1;
        while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j])))
            ++j;
        // No digit followed the '#', so this is not an instance name.
        if (j == i + 1)
            continue;
        j = line.find_first_not_of(" \t", j);
        if (j != std::string::npos && line[j] == '=')
            ++count;
    }
    return count;
}

// Lists the regular files directly in the folder, without descending into subfolders. The iterator
// gives them in an unspecified order; sorting keeps the order of the checks the same on every
// machine.
std::vector<fs::path> StepFiles()
{
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(KESTROVA_TESTDATA) / "step"))
        if (e.is_regular_file())
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Restores the progress callbacks a test installed.
struct SProgressCapture {
    std::vector<std::pair<int, int>> values;
    std::vector<std::pair<int, std::string>> texts;
    ProgressValueCallback oldValue;
    ProgressTextCallback oldText;
    SProgressCapture()
    {
        // The callbacks hold `this`, so the capture must stay where it was built: a copy or move
        // would leave them writing into the old object.
        oldValue = SetProgressValueCallback([this](ProgressMsg c, int v) {
            values.emplace_back(c, v);
            return true;
        });
        oldText = SetProgressTextCallback([this](ProgressMsg c, const std::string& t) {
            texts.emplace_back(c, t);
            return true;
        });
    }
    ~SProgressCapture()
    {
        // Runs before the two vectors are destroyed, so no installed callback is left pointing at
        // them.
        SetProgressValueCallback(oldValue);
        SetProgressTextCallback(oldText);
    }
};

} // namespace

TEST(P21TestData, EveryFileParsesWithItsInstanceCount)
{
    const auto files = StepFiles();
    // With an empty folder the loop below would check nothing and still pass.
    ASSERT_FALSE(files.empty());
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        CP21Scanner scanner;
        scanner.Start(f, path.filename().string());
        CP21Parser parser(scanner, path.string());
        SP21Sections sections;
        // A throw is recorded as a failure instead of leaving the test, so the file is still
        // closed and the remaining files are still read.
        EXPECT_NO_THROW(parser.Parse(sections));
        std::fclose(f);
        // The count opens the file anew by its path, independent of the scanner and of the handle
        // just closed.
        EXPECT_EQ(sections.data.size(), CountInstanceLines(path));
        for (const SP21Record& r : sections.data)
            EXPECT_EQ(r.kind, SP21Record::Instance);
        std::vector<std::string> keywords;
        for (const SP21Record& r : sections.header)
            keywords.push_back(r.Keyword());
        EXPECT_NE(std::find(keywords.begin(), keywords.end(), "FILE_SCHEMA"), keywords.end());
    }
}

// Read from the file in blocks, the bodies that lie whole in a block are
// read straight from its bytes, those across two through the tokens: the
// records, every value and its place, are those the tokens alone give.
TEST(P21TestData, BodiesReadFromTheBlocksAsThroughTheTokens)
{
    for (const fs::path& path : StepFiles()) {
        SCOPED_TRACE(path.filename().string());
        SP21Sections read[2];
        // Each way gets its own handle, scanner and parser, so both start at the first byte. Index
        // 0 takes the read straight from the blocks, index 1 the one through the tokens.
        for (const bool tokensOnly : {false, true}) {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            CP21Scanner scanner;
            scanner.Start(f, path.filename().string());
            CP21Parser parser(scanner, path.string());
            parser.ReadBodiesThroughTokens(tokensOnly);
            EXPECT_NO_THROW(parser.Parse(read[tokensOnly ? 1 : 0]));
            std::fclose(f);
        }
        EXPECT_TRUE(p21test::SameRecords(read[0].header, read[1].header));
        EXPECT_TRUE(p21test::SameRecords(read[0].data, read[1].data));
    }
}

TEST(P21TestData, ProgressFollowsTheBlocksRead)
{
    const fs::path path = fs::path(KESTROVA_TESTDATA) / "step" / "trj6_k1-al-214.stp";
    const auto length = static_cast<int>(fs::file_size(path));
    // The file has to be longer than one block, or there would be no growth between blocks to
    // observe.
    ASSERT_GT(length, static_cast<int>(CP21Scanner::BufferSize));
    // Installed before the scanner starts, so that the first message, checked below as the front
    // of the list, cannot be missed.
    SProgressCapture capture;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    CP21Scanner scanner;
    scanner.Start(f, "trj6_k1-al-214.stp");
    CP21Parser parser(scanner, path.string());
    SP21Sections sections;
    parser.Parse(sections);
    std::fclose(f);

    ASSERT_FALSE(capture.values.empty());
    // The first value announces the phase together with the file's length, the range that the
    // later positions run through; the last position must equal it.
    EXPECT_EQ(capture.values.front(), std::make_pair(int(PROGRESS_PHASE_LOADCAD), length));
    EXPECT_EQ(capture.values.back(), std::make_pair(int(PROGRESS_POS), length));
    // The loop starts at 1 to pass over the phase message, whose value is already the full length.
    // With `last` at 0, the first position must itself be above zero.
    int last = 0;
    for (std::size_t i = 1; i < capture.values.size(); ++i) {
        EXPECT_EQ(capture.values[i].first, PROGRESS_POS);
        EXPECT_GT(capture.values[i].second, last); // once per block, growing
        last = capture.values[i].second;
    }
    ASSERT_FALSE(capture.texts.empty());
    EXPECT_EQ(capture.texts.front(), std::make_pair(int(PROGRESS_DESCRIPTION),
                                                    std::string("(1/3) Parsing STEP file: trj6_k1-al-214.stp.")));
    // Only the wording of the last text is compared, not its message kind; a file of 300000 bytes
    // would end with "300000/300000 bytes".
    EXPECT_EQ(capture.texts.back().second, std::to_string(length) + "/" + std::to_string(length) + " bytes");
}
