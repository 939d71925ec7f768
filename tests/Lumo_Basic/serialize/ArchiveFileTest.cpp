/*
 * Saves and loads archives through real files, checking what stays on disk and which exception
 * kind a failure gives. The tests work in the fresh folder m_dir of their fixture, so counting its
 * entries reveals anything a save leaves behind. KindOf turns a throwing call into a number that
 * can be compared: here 2 goes with a path that cannot be opened as a file, 1 with bad content or
 * a tree that cannot be stored, 0 with success.
 */
#include "ArchiveTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

using namespace archive_test;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// Catches CArchive2Exception alone; an exception of another type passes through and fails the
// test.
int KindOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CArchive2Exception& e) {
        return e.GetKind();
    }
    return 0;
}

} // namespace

using ArchiveFile = TempDirTest;

TEST_F(ArchiveFile, RoundTripOfBothForms)
{
    const CArchiveNode tree = MakeFullTree();
    for (int mode : {CArchive2::modeBinary, CArchive2::modeText}) {
        // The count of two files at the end needs exactly one of the modes to be zero, or both
        // passes would write the same file.
        const fs::path p = m_dir / (mode ? "t.dat" : "b.dat");
        CArchive2(p).Save(tree, mode);
        CArchiveNode back;
        CArchive2 ar(p);
        ar.Load(back);
        ExpectSameTree(tree, back, mode ? "text/" : "binary/");
        if (mode == CArchive2::modeBinary) {
            EXPECT_EQ(ar.GetVersion(), kArchiveVersion);
        }
    }
    // Only the two files: no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
}

TEST_F(ArchiveFile, FailedSaveKeepsTheOldFile)
{
    const fs::path p = m_dir / "project.dat";
    WriteFile(p, "old contents");
    ::chmod(p.c_str(), 0640);

    CArchiveNode bad = MakeFullTree();
    bad.AddChild("zzz").SetValue("unset", CArchiveValue()); // written last, after most of the tree
    EXPECT_EQ(KindOf([&] { CArchive2(p).Save(bad, CArchive2::modeBinary); }), 1);
    EXPECT_EQ(ReadFile(p), "old contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);

    // A good save replaces it and keeps its permissions.
    CArchive2(p).Save(MakeFullTree(), CArchive2::modeText);
    EXPECT_NE(ReadFile(p), "old contents");
    // Mode 0640 from the chmod above: a file newly created under the common umask 022 would show
    // 0644 instead.
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ArchiveFile, OpenFailuresAreKind2)
{
    CArchiveNode n;
    n.SetInt("a", 1);
    EXPECT_EQ(KindOf([&] { CArchive2(m_dir / "missing" / "x.dat").Save(n, CArchive2::modeText); }), 2);
    // A save must not create missing parent folders on its way to failing.
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
    EXPECT_EQ(KindOf([&] { CArchive2(m_dir).Save(n, CArchive2::modeBinary); }), 2); // a folder
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 0);

    CArchiveNode into;
    EXPECT_EQ(KindOf([&] { CArchive2(m_dir / "missing.dat").Load(into); }), 2);
    EXPECT_EQ(KindOf([&] { CArchive2(m_dir).Load(into); }), 2);
    // This device opens without error but never ends, so a load that simply read to the end would
    // not return.
    EXPECT_EQ(KindOf([&] { CArchive2("/dev/zero").Load(into); }), 2);
}

TEST_F(ArchiveFile, ShortFilesAreKind1)
{
    // The last entry is the first three bytes of a binary header. "{ }" has three bytes and fails,
    // while the same text with a line end has four and loads below.
    for (const char* bytes : {"", "{", "{}", "{ }", "\xE4\xA1\x20"}) {
        const fs::path p = m_dir / "short.dat";
        WriteFile(p, bytes);
        CArchiveNode into;
        EXPECT_EQ(KindOf([&] { CArchive2(p).Load(into); }), 1) << '"' << bytes << '"';
    }
    WriteFile(m_dir / "ok.dat", "{ }\n");
    CArchiveNode into;
    EXPECT_EQ(KindOf([&] { CArchive2(m_dir / "ok.dat").Load(into); }), 0);
}

TEST_F(ArchiveFile, FailedLoadKeepsWhatWasRead)
{
    const fs::path p = m_dir / "broken.dat";
    // Reading stops at d, whose int has no digits: a and b are already in the tree by then, e is
    // never reached.
    WriteFile(p, "{ a = int(1) b = { c = int(2) } d = int(x) e = int(3) }");
    CArchiveNode into;
    EXPECT_EQ(KindOf([&] { CArchive2(p).Load(into); }), 1);
    EXPECT_EQ(into.GetInt("a", 0), 1);
    EXPECT_EQ(into.GetChild("b")->GetInt("c", 0), 2);
    EXPECT_EQ(into.GetValue("e"), nullptr);
}
