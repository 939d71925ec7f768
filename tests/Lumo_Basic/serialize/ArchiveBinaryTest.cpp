/*
 * Pins down the binary archive form byte by byte and checks that the reader refuses damaged input
 * with kind 1. Small helpers put files together by hand, so the expected bytes do not come from
 * the writer under test. A node is laid out as a value count, its named values, a child count and
 * its named children, and the cases append these parts in that order. Further tests cover the
 * nesting limit, values the binary form cannot hold, and the messages sent to the debug output.
 */
#include "ArchiveTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace archive_test;

namespace {

// Takes ints so that bytes above 7F need no cast at each call. Zero bytes are kept, where a string
// built from a literal would end at the first one.
std::string Bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int c : b)
        s.push_back(char(c));
    return s;
}

// Low byte first: U32(1000) gives E8 03 00 00.
std::string U32(std::uint32_t v)
{
    return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

// The length stands in front and no zero byte follows: Str("xy") gives 02 00 00 00 78 79.
std::string Str(const std::string& s)
{
    return U32(std::uint32_t(s.size())) + s;
}

const std::string kHeader = Bytes({0xE4, 0xA1, 0x20, 0x00, 0x00, 0x00, 0x01, 0x00});

} // namespace

TEST(ArchiveBinary, ExactBytesOfASmallFile)
{
    CArchiveNode root;
    root.SetInt("a", 5);
    // Spelled out without U32 and Str, as a check independent of them. After the 8 header bytes
    // come the value count 1, the name length 1, 61 for "a", the type 1, the number 5 in eight
    // bytes and the child count 0, which makes 33 bytes.
    const std::string expected = Bytes({0xE4, 0xA1, 0x20, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
                                        0x00, 0x01, 0x00, 0x00, 0x00, 0x61, 0x01, 0x00, 0x00, 0x00, 0x05,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ(CArchive2::SaveToString(root, CArchive2::modeBinary), expected);
}

TEST(ArchiveBinary, PayloadLayouts)
{
    struct Case {
        const char* what;
        CArchiveValue value;
        std::string payload; // type code and payload
    };
    // An array gives its count and one element type, then the elements without type codes of their
    // own. So the int array holding 2 reads: type 5, count 1, element type 1, then 2 in eight
    // bytes. Eight-byte values have their low word first, as the double 1.0 shows.
    const Case cases[] = {
        {"int -1 sign-extended", CArchiveValue::Int(-1), U32(1) + std::string(8, '\xFF')},
        {"dword zero-extended", CArchiveValue::Dword(0xFFFFFFFFu), U32(6) + U32(0xFFFFFFFFu) + U32(0)},
        {"bool", CArchiveValue::Bool(true), U32(3) + Bytes({1})},
        {"string", CArchiveValue("xy"), U32(4) + Str("xy")},
        {"empty array", CArchiveValue::Array(), U32(5) + U32(0) + U32(0)},
        {"int array", CArchiveValue::Array({CArchiveValue::Int(2)}), U32(5) + U32(1) + U32(1) + U32(2) + U32(0)},
        {"raw", CArchiveValue::Raw({9, 8}), U32(7) + U32(2) + Bytes({9, 8})},
        {"node array", CArchiveValue::NodeArray({CArchiveNode()}), U32(9) + U32(1) + U32(0) + U32(0)},
        {"time", CArchiveValue::Time(-2), U32(10) + U32(0xFFFFFFFEu) + U32(0xFFFFFFFFu)},
        {"double", CArchiveValue::Double(1.0), U32(2) + U32(0) + U32(0x3FF00000u)},
    };
    for (const Case& c : cases) {
        CArchiveNode root;
        root.SetValue("v", c.value);
        const std::string bytes = CArchive2::SaveToString(root, CArchive2::modeBinary);
        // The words around the payload are the value count 1 and the child count 0.
        EXPECT_EQ(bytes, kHeader + U32(1) + Str("v") + c.payload + U32(0)) << c.what;
        CArchiveNode back;
        LoadBytes(bytes, back);
        ExpectSameTree(root, back, c.what);
        const std::uint32_t t = back.GetValue("v")->GetType();
        // These three types hold further data, and a loaded value has to own it.
        if (t == AVT_ARRAY || t == AVT_RAW || t == AVT_NODE_ARRAY) {
            EXPECT_TRUE(back.GetValue("v")->IsOwner()) << c.what;
        }
    }
}

TEST(ArchiveBinary, ReaderAcceptsWhatTheWriterNeverWrites)
{
    // Any version word; a bool byte other than 1; an int with garbage in the high half;
    // an empty array with a nonsense element type.
    const std::string file = Bytes({0xE4, 0xA1, 0x20, 0x00}) + U32(0x12345678) + U32(3) + Str("b") + U32(3) +
                             Bytes({0x7F}) + Str("e") + U32(5) + U32(0) + U32(0xDEAD) + Str("i") + U32(1) +
                             U32(7) + U32(0xABCD) + U32(0) + Bytes({'t', 'r', 'a', 'i', 'l'});
    // The word 0 before "trail" is the child count and ends the root node; bytes after it are
    // ignored.
    CArchiveNode node;
    CArchive2 ar("unused");
    ar.LoadFromMemory(file.data(), file.size(), node);
    // The version is handed on as it stands in the file, not checked against the one the writer
    // uses.
    EXPECT_EQ(ar.GetVersion(), 0x12345678u);
    EXPECT_TRUE(node.GetBool("b", false));
    // Just the low word counts: the 0xABCD above it is dropped and 7 remains.
    EXPECT_EQ(node.GetInt("i", 0), 7);
    ASSERT_NE(node.GetArray("e"), nullptr);
    EXPECT_TRUE(node.GetArray("e")->empty());
}

TEST(ArchiveBinary, RepeatedNamesMergeOnLoad)
{
    // Two children "c" (merged) and two values "v" (the later one wins).
    const std::string child1 = Str("c") + U32(1) + Str("x") + U32(1) + U32(1) + U32(0) + U32(0);
    const std::string child2 = Str("c") + U32(1) + Str("y") + U32(1) + U32(2) + U32(0) + U32(0);
    // The second "v" replaces the first although its type differs, a string after the int 10. The
    // children are not replaced: "c" ends up with x from the first and y from the second.
    const std::string file = kHeader + U32(2) + Str("v") + U32(1) + U32(10) + U32(0) + Str("v") + U32(4) +
                             Str("later") + U32(2) + child1 + child2;
    CArchiveNode node;
    LoadBytes(file, node);
    EXPECT_EQ(node.GetString("v"), "later");
    ASSERT_NE(node.GetChild("c"), nullptr);
    EXPECT_EQ(node.GetChild("c")->GetInt("x", 0), 1);
    EXPECT_EQ(node.GetChild("c")->GetInt("y", 0), 2);
}

TEST(ArchiveBinary, EveryTruncationFailsWithKind1)
{
    const std::string full = CArchive2::SaveToString(MakeFullTree(), CArchive2::modeBinary);
    // Starts at 0, so the empty file is covered too, and stops one byte short of the whole.
    for (std::size_t n = 0; n < full.size(); ++n)
        ASSERT_EQ(LoadErrorKind(full.substr(0, n)), 1) << "prefix of " << n << " bytes";
    // The whole file loads, so the failures above come from the cut and not from the tree.
    EXPECT_EQ(LoadErrorKind(full), 0);
}

TEST(ArchiveBinary, HostileCountsAndTypes)
{
    // The middle of the year 10000, wherever the clock is set: the text form
    // cannot write it, so a file that opened with it could not be saved as text.
    constexpr std::uint64_t kYear10000 = 253402300800ull + 180 * 86400;
    // Low word first, as the payload of a time is laid out.
    const std::string year10000 = U32(std::uint32_t(kYear10000)) + U32(std::uint32_t(kYear10000 >> 32));
    // Each body breaks one rule. In "array count beyond the data", 100 ints need 800 bytes and 99
    // * 8 = 792 follow, so the count is too high by a single element. The rows with type codes 8
    // and 11 carry spare zero words, so that they do not simply run out of data.
    const struct {
        const char* what;
        std::string body; // after the header
    } cases[] = {
        {"name length 0xFFFFFFFF", U32(1) + U32(0xFFFFFFFFu)},
        {"string length past the end", U32(1) + Str("s") + U32(4) + U32(1000) + "abc"},
        {"raw length 0xFFFFFFFF", U32(1) + Str("r") + U32(7) + U32(0xFFFFFFFFu)},
        {"array count 0xFFFFFFFF", U32(1) + Str("a") + U32(5) + U32(0xFFFFFFFFu) + U32(3) + U32(0)},
        {"array count beyond the data", U32(1) + Str("a") + U32(5) + U32(100) + U32(1) + std::string(99 * 8, '\0')},
        {"node array count 0xFFFFFFFF", U32(1) + Str("n") + U32(9) + U32(0xFFFFFFFFu) + U32(0) + U32(0)},
        {"value count 0xFFFFFFFF", U32(0xFFFFFFFFu) + U32(0)},
        {"type code 0", U32(1) + Str("v") + U32(0) + U32(0)},
        {"type code 8", U32(1) + Str("v") + U32(8) + U32(0) + U32(0) + U32(0)},
        {"type code 11", U32(1) + Str("v") + U32(11) + U32(0) + U32(0) + U32(0)},
        {"element type 8", U32(1) + Str("a") + U32(5) + U32(1) + U32(8) + U32(0) + U32(0) + U32(0)},
        {"element type 0 with elements", U32(1) + Str("a") + U32(5) + U32(1) + U32(0) + U32(0) + U32(0) + U32(0)},
        {"time in the year 10000", U32(1) + Str("t") + U32(10) + year10000 + U32(0)},
        {"largest time", U32(1) + Str("t") + U32(10) + U32(0xFFFFFFFFu) + U32(0x7FFFFFFFu) + U32(0)},
        {"time array with the year 10000", U32(1) + Str("a") + U32(5) + U32(2) + U32(10) + U32(0) + U32(0) + year10000 + U32(0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadErrorKind(kHeader + c.body), 1) << c.what;
}

TEST(ArchiveBinary, NestingLimit)
{
    // A chain of children n deep.
    auto chain = [](int n) {
        std::string s;
        // Each round writes a node with no values and one child named "c"; the two zeros after the
        // loop close the last child. The root is not counted in n, so chain(0) would be a root
        // alone.
        for (int i = 0; i < n; ++i)
            s += U32(0) + U32(1) + Str("c");
        s += U32(0) + U32(0);
        return kHeader + s;
    };
    // The limit itself still loads and one level more does not. The chain of 100000 must fail in
    // the same orderly way, where unbounded recursion could exhaust the stack.
    EXPECT_EQ(LoadErrorKind(chain(kArchiveMaxDepth)), 0);
    EXPECT_EQ(LoadErrorKind(chain(kArchiveMaxDepth + 1)), 1);
    EXPECT_EQ(LoadErrorKind(chain(100000)), 1);

    // Arrays of arrays, 100000 deep.
    std::string arrays = U32(1) + Str("a") + U32(5);
    // Each round adds an array of one element whose type is again array (5). The zeros appended
    // below are the innermost count and element type and the root's child count, so the file is
    // well formed and its depth is the only reason to refuse it.
    for (int i = 0; i < 100000; ++i)
        arrays += U32(1) + U32(5);
    EXPECT_EQ(LoadErrorKind(kHeader + arrays + U32(0) + U32(0) + U32(0)), 1);

    // The writer refuses what the reader would refuse.
    CArchiveNode root;
    CArchiveNode* n = &root;
    // The <= makes kArchiveMaxDepth + 1 children, one more than the reader takes. n moves down to
    // the new child each time, so they nest instead of standing side by side.
    for (int i = 0; i <= kArchiveMaxDepth; ++i)
        n = &n->AddChild("c");
    for (int mode : {CArchive2::modeBinary, CArchive2::modeText}) {
        try {
            CArchive2::SaveToString(root, mode);
            ADD_FAILURE() << "saved a tree too deep to load, mode " << mode;
        } catch (const CArchive2Exception& e) {
            EXPECT_EQ(e.GetKind(), 1);
        }
    }
}

TEST(ArchiveBinary, UnstorableValuesAreRefused)
{
    CArchiveNode unset;
    unset.SetValue("u", CArchiveValue());
    // One element type code serves the whole array, so an int beside a double has no binary form.
    CArchiveNode mixed;
    mixed.SetValue("m", CArchiveValue::Array({CArchiveValue::Int(1), CArchiveValue::Double(2)}));
    CArchiveNode unsetElement;
    unsetElement.SetValue("m", CArchiveValue::Array({CArchiveValue()}));
    for (const CArchiveNode* n : {&unset, &mixed, &unsetElement}) {
        try {
            CArchive2::SaveToString(*n, CArchive2::modeBinary);
            ADD_FAILURE() << "saved";
        } catch (const CArchive2Exception& e) {
            EXPECT_EQ(e.GetKind(), 1);
        }
    }
    // The text form stores an unset value.
    EXPECT_NE(CArchive2::SaveToString(unset, CArchive2::modeText).find("u = unset()"), std::string::npos);
}

TEST(ArchiveBinary, DebuggerOutputNamesTheFault)
{
    // Static, because the lambda below captures nothing and can reach it only that way; cleared
    // because it would keep its lines if the test ran again in the same process.
    static std::vector<std::string> lines;
    lines.clear();
    SetArchiveDebugOutput([](std::string_view t) { lines.emplace_back(t); });
    // The file promises one value and ends there, so reading its name runs out of data. The next
    // one is complete up to a type code the reader does not know.
    LoadErrorKind(kHeader + U32(1));
    LoadErrorKind(kHeader + U32(1) + Str("v") + U32(8));
    // Taken out again, so that later tests do not write into lines.
    SetArchiveDebugOutput(nullptr);
    const std::vector<std::string> expected = {"Unexpected end of stream while reading archive!\n",
                                               "Invalid data type in archive!"};
    // Compares number, order and exact text: one message for each failed load, the first with a
    // line break at its end and the second without.
    EXPECT_EQ(lines, expected);
}
