/*
 * Compares small text and id helpers with fixed expectations: finding a free name, mapping an
 * extension to a file type, splitting paths, writing a string as a flat UTF-16 record and drawing
 * ids. The table tests loop over literal cases and add the input to the failure message, so a
 * failing row names itself. The record test first asks for the size and then passes buffers built
 * from it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Basic/util/FlatString.h"
#include "Lumo_Basic/util/IdCounter.h"
#include "Lumo_Basic/util/UniqueName.h"

TEST(MakeUniqueName, FreeNameStaysAndNumbersCountUp)
{
    std::set<std::string> taken = {"A", "A (1)", "B"};
    int calls = 0;
    auto isTaken = [&](const std::string& n) {
        ++calls;
        return taken.count(n) > 0;
    };
    EXPECT_EQ(MakeUniqueName("C", isTaken), "C");
    EXPECT_EQ(calls, 1);
    // "A" and "A (1)" are both taken, so the number counts up to 2. "B" has no numbered sibling
    // and gets 1.
    EXPECT_EQ(MakeUniqueName("A", isTaken), "A (2)");
    EXPECT_EQ(MakeUniqueName("B", isTaken), "B (1)");
    // The name is data, not a format.
    EXPECT_EQ(MakeUniqueName("%s%d", [](const std::string& n) { return n == "%s%d"; }), "%s%d (1)");
}

TEST(FileTypeFromExtension, Table)
{
    struct Case {
        const char* ext;
        CADFileType type;
    };
    // Letter case is ignored, but the whole extension must match without its dot: "ste", "steps"
    // and ".step" all give None.
    const Case cases[] = {
        {"step", CADFileType_STEP}, {"STEP", CADFileType_STEP}, {"StEp", CADFileType_STEP},
        {"stp", CADFileType_STP},   {"txt", CADFileType_None},  {"", CADFileType_None},
        {"edx", CADFileType_EDX},   {"IGS", CADFileType_IGES},  {"vda", CADFileType_VDAFS},
        {"stl", CADFileType_STL},   {"bnp", CADFileType_Brinmar}, {"xls", CADFileType_Spreadsheet},
        {"csv", CADFileType_CSV},   {".step", CADFileType_None}, {"ste", CADFileType_None},
        {"steps", CADFileType_None}, {"iges", CADFileType_IGES}, {"IGES", CADFileType_IGES},
        {"ige", CADFileType_None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileTypeFromExtension(c.ext), c.type) << c.ext;
}

TEST(GetFileExtension, Table)
{
    struct Case {
        const char* path;
        const char* ext;
    };
    // The extension is the text after the last dot of the whole path, even if a separator follows
    // that dot: "/home/u.v/part" gives "v/part".
    const Case cases[] = {
        {"/home/u/part.step", "step"}, {"/home/u/part", ""},  {"/home/u.v/part", "v/part"},
        {"C:\\a.b\\part", "b\\part"},  {"part.tar.gz", "gz"}, {"part.", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFileExtension(c.path), c.ext) << c.path;
}

TEST(GetFileNameFromPath, BothSeparators)
{
    EXPECT_EQ(GetFileNameFromPath("C:\\data\\part.igs"), "part.igs");
    EXPECT_EQ(GetFileNameFromPath("/data/sub\\part.igs"), "part.igs");
    EXPECT_EQ(GetFileNameFromPath("part.igs"), "part.igs");
    EXPECT_EQ(GetFileNameFromPath("/data/"), "");
}

TEST(WriteFlatString, RecordAndTooSmallBuffer)
{
    const std::string text = "A\xC3\xA4\xF0\x9F\x98\x80";   // A, a-umlaut, one astral character
    const uint64_t size = WriteFlatString(text, 0, nullptr);
    EXPECT_EQ(size, 16u + 2u * 4u);   // the astral character takes two UTF-16 units

    // One byte short: the needed size is still returned and the buffer stays untouched, so a
    // caller can retry with a larger one.
    std::vector<unsigned char> small(size - 1, 0xAB);
    EXPECT_EQ(WriteFlatString(text, small.size(), small.data()), size);
    for (unsigned char b : small)
        EXPECT_EQ(b, 0xAB);

    std::vector<unsigned char> buf(size + 4, 0xAB);
    EXPECT_EQ(WriteFlatString(text, buf.size(), buf.data()), size);
    // The record starts with 4, the number of UTF-16 units, and the units follow its 16 header
    // bytes low byte first. U+1F600 becomes the pair D83D DE00, stored as 3D D8 00 DE.
    const unsigned char expected[] = {4, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                      0x41, 0, 0xE4, 0, 0x3D, 0xD8, 0x00, 0xDE};
    EXPECT_EQ(std::memcmp(buf.data(), expected, sizeof expected), 0);
    EXPECT_EQ(buf[size], 0xAB);   // nothing beyond the record

    // Malformed UTF-8 still gives a record of replacement characters.
    EXPECT_EQ(WriteFlatString("\xFF\xC3", 0, nullptr), 16u + 4u);
}

TEST(DrawGlobalId, IncreasingAndUnique)
{
    const int32_t a = DrawGlobalId();
    const int32_t b = DrawGlobalId();
    // Only a lower bound, because other code in the process may have drawn ids before. The next
    // line needs both draws to follow each other directly.
    EXPECT_GE(a, 5);
    EXPECT_EQ(b, a + 1);
}
