/*
 * Checks ListFilesByExtension on a small tree built for each test: which names match, how far the
 * search goes and what a missing folder does.
 */
#include "Lumo_Basic/util/ListFilesByExtension.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ListFilesByExtensionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/listfilesXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        // b.PRJ differs in case alone, and f.prj/inner.txt creates a folder whose own name
        // matches, so both edge cases are in the tree.
        for (const char* name : {"a.prj", "b.PRJ", "c.txt", "sub/d.prj", "sub/deep/e.prj", "f.prj/inner.txt"}) {
            fs::create_directories((m_root / name).parent_path());
            if (!fs::exists(m_root / name))
                std::ofstream(m_root / name) << "x";
        }
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Makes paths relative, since the root's name changes with each run, and sorts them, since
    // directory iteration has no fixed order.
    std::vector<std::string> Names(bool recursive) const
    {
        std::vector<std::string> names;
        for (const fs::path& p : ListFilesByExtension(m_root, ".prj", recursive))
            names.push_back(fs::relative(p, m_root).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_root;
};

TEST_F(ListFilesByExtensionTest, ExactExtensionInTheFolderOrItsWholeTree)
{
    // Case counts; a folder named like a match is listed too.
    EXPECT_EQ(Names(false), (std::vector<std::string>{"a.prj", "f.prj"}));
    EXPECT_EQ(Names(true), (std::vector<std::string>{"a.prj", "f.prj", "sub/d.prj", "sub/deep/e.prj"}));
}

TEST_F(ListFilesByExtensionTest, AMissingFolderRaises)
{
    // A missing folder thus differs from an empty result, with or without recursion.
    EXPECT_THROW(ListFilesByExtension(m_root / "missing", ".prj", false), fs::filesystem_error);
    EXPECT_THROW(ListFilesByExtension(m_root / "missing", ".prj", true), fs::filesystem_error);
}

} // namespace
