/*
 * Runs CSTEPFile on real files and checks what a caller gets back: the geometry and its name, or a
 * CSTEPException with its text and place. The fixture makes a temporary folder and registers the
 * geometry handlers before a test body runs; tests then put a DATA section on disk with Write and
 * load it with Read. Two tests change settings that outlast them, the OpenMP thread count and the
 * progress callback, and put the old ones back at their end.
 */
#include "STEPTestHandlers.h"

#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/CSTEPFile.h"

#include "Lumo_Basic/log/Progress.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <omp.h>
#include <unistd.h>

using namespace steptest;

namespace {

namespace fs = std::filesystem;

// A private folder for the test's files, removed at the end.
class STEPFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "stepfileXXXXXX").string();
        // mkdtemp replaces the six X characters in place, so pattern must be writable and holds
        // the real folder name only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        AddGeometryHandlers(m_registry);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& data)
    {
        const fs::path path = m_dir / name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary) << "ISO-10303-21;\nHEADER;\nFILE_NAME('a','',(''),(''),'','','');\n"
                                                  "ENDSEC;\nDATA;\n"
                                              << data << "\nENDSEC;\nEND-ISO-10303-21;\n";
        return path.string();
    }

    // The caller owns the result. out starts as null, so null comes back when the reader sets
    // nothing.
    CGeo* Read(const std::string& path)
    {
        CSTEPFile file(path);
        file.SetRegistry(&m_registry.registry);
        CGeo* out = nullptr;
        file.Read(&out);
        return out;
    }

    fs::path m_dir;
    CTestRegistry m_registry;
};

} // namespace

TEST_F(STEPFileTest, MissingFileHasNoPosition)
{
    const std::string path = (m_dir / "none.stp").string();
    try {
        Read(path);
        FAIL();
    } catch (const CSTEPException& e) {
        EXPECT_EQ(e.GetMessage(), "Error reading STEP file " + path +
                                      " at line 4294967295 in column 4294967295: Could not open file for reading..");
        EXPECT_STREQ(e.GetSourceFile(), "step");
    }
}

TEST_F(STEPFileTest, ResultIsNamedAfterTheProductOrTheFile)
{
    // The trimmed name wins, then the trimmed id, then the file's own name: a name of blank and
    // tab gives way to "the id", and two blank fields give "named.stp".
    const struct {
        const char* id;
        const char* name;
        const char* expected;
    } cases[] = {
        {"id", "  Lever 7 ", "Lever 7"},
        {" the id ", " \t", "the id"},
        {"  ", "", "named.stp"},
    };
    for (const auto& c : cases) {
        const std::string path = Write("named.stp", fmt::format("#1=PRODUCT_DEFINITION('{}','{}',#2);#2=GROUP((#3,#4));"
                                                                "#3=PT(1.,2.,3.);#4=PT(4.,5.,6.);",
                                                                c.id, c.name));
        std::unique_ptr<CGeo> result(Read(path));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetName(), c.expected);
        auto* group = dynamic_cast<CGroupArray*>(result.get());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetSize(), 2);
    }
}

TEST_F(STEPFileTest, ModelWithoutGeometryLeavesTheResultAlone)
{
    const std::string path = Write("empty.stp", "#1=PRODUCT_DEFINITION('a','b');");
    EXPECT_EQ(Read(path), nullptr);
}

TEST_F(STEPFileTest, ErrorsNameTheFileAndThePlace)
{
    // Generation errors carry the path and the offending value's place;
    // scanner errors the file name; link and header errors no name.
    const std::string generation = Write("gen.stp", "#1=PRODUCT_DEFINITION('a',\n 5);");
    try {
        Read(generation);
        FAIL();
    } catch (const CSTEPException& e) {
        EXPECT_EQ(e.GetMessage(), "Error reading STEP file " + generation + " at line 7 in column 2: Unexpected value..");
        EXPECT_STREQ(e.GetSourceFile(), "step");
    }
    const std::string lexical = Write("lex.stp", "#1=PT(1.,2.,&);");
    try {
        Read(lexical);
        FAIL();
    } catch (const CSTEPException& e) {
        EXPECT_EQ(e.GetFileName(), "lex.stp");
        EXPECT_EQ(e.GetInputLine(), 6u);
    }
    // A header entity out of form is passed over; this file then fails
    // for want of a root, an evaluator error without a name.
    const std::string header = (m_dir / "head.stp").string();
    std::ofstream(header) << "ISO-10303-21;HEADER;FILE_SCHEMA($);ENDSEC;";
    try {
        Read(header);
        FAIL();
    } catch (const CSTEPException& e) {
        EXPECT_EQ(e.GetDetail(), "Could not find STEP root pointer.");
    }
}

// A large file is read in two passes on several threads (split, then the
// bodies side by side), a small one or any file on one thread in one pass:
// the same model, and an error in a late body named at the same place.
TEST_F(STEPFileTest, LargeFileReadsAsOnOneThread)
{
    constexpr int kPoints = 60000; // well over a megabyte
    std::string points = "#1=PRODUCT_DEFINITION('big','',#2);\n#2=GROUP((";
    // Numbers 1 and 2 are taken, so the points run from #3 to #60002 and #70000 stays free for the
    // bad record.
    for (int n = 3; n < kPoints + 3; ++n)
        points += fmt::format("{}#{}", n == 3 ? "" : ",", n);
    points += "));\n";
    // Where the number divides by 7, a comment holds a semicolon and an apostrophe, which must
    // neither end the record nor open a string.
    for (int n = 3; n < kPoints + 3; ++n)
        points += fmt::format("#{}=PT({}.5,-2.25,{}0.);\n", n, n, n % 7 == 0 ? "/* a;'b */" : "");
    const std::string good = Write("big.stp", points);
    const std::string bad = Write("bad.stp", points + "#70000=PT(1.,2.,\n  (1,,2));");
    ASSERT_GT(fs::file_size(good), std::uintmax_t{1} << 20);
    const int threads = omp_get_max_threads();
    for (const int n : {1, 4}) {
        SCOPED_TRACE(n);
        omp_set_num_threads(n);
        std::unique_ptr<CGeo> result(Read(good));
        ASSERT_NE(result, nullptr);
        auto* group = dynamic_cast<CGroupArray*>(result.get());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetSize(), kPoints);
        EXPECT_EQ(result->GetName(), "big");
        try {
            Read(bad);
            ADD_FAILURE() << "accepted";
        } catch (const CSTEPException& e) {
            EXPECT_EQ(e.GetDetail(), "Expected pointer, string, number or named constant");
            EXPECT_EQ(e.GetInputLine(), static_cast<std::uint64_t>(kPoints + 9));
            EXPECT_EQ(e.GetInputColumn(), 6u);
        }
    }
    omp_set_num_threads(threads);
}

TEST_F(STEPFileTest, ProgressDisplayClosesOnEveryWayOut)
{
    int ends = 0;
    // The callback holds a reference to the local ends, so the old one must be back before this
    // test returns.
    auto old = SetProgressValueCallback([&](ProgressMsg code, int) {
        ends += code == PROGRESS_END;
        return true;
    });
    const std::string good = Write("good.stp", "#1=PRODUCT_DEFINITION('a','b',#2);#2=GROUP((#3));#3=PT(0.,0.,0.);");
    delete Read(good);
    EXPECT_EQ(ends, 1);
    EXPECT_THROW(Read(Write("bad.stp", "#1=PT(")), CSTEPException);
    EXPECT_EQ(ends, 2);
    // This text parses and fails only in generation, on the 5, while bad.stp above already fails
    // in parsing.
    EXPECT_THROW(Read(Write("gen.stp", "#1=PRODUCT_DEFINITION('a',5);")), CSTEPException);
    EXPECT_EQ(ends, 3);
    SetProgressValueCallback(old);
}
