// Memory a loaded tree takes against the size of its file: small nodes and
// values, and a refusal (kind 1) for files that would still grow out of
// proportion.
#include "ArchiveTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace archive_test;

namespace {

std::string U32Bytes(std::uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
}

std::string BinaryHeader()
{
    return U32Bytes(0x0020A1E4) + U32Bytes(0x00010000);
}

std::string TextFile(const std::string& body)
{
    return "# test\r\n# test\r\n{\r\n" + body + "\r\n}";
}

std::string Repeated(const std::string& item, std::size_t n)
{
    std::string s;
    s.reserve(item.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        s += item;
    return s;
}

} // namespace

// Empty nodes in node arrays are the densest thing either form can hold
// ("{}," in text, two counts in binary): each must stay a few words.
TEST(ArchiveMemory, NodesAndValuesAreSmall)
{
    EXPECT_LE(sizeof(CArchiveNode), 16u);
    EXPECT_LE(sizeof(CArchiveValue), 16u);
    CArchiveNode empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.m_children.begin(), empty.m_children.end());
    EXPECT_EQ(empty.GetChild("a"), nullptr);
}

TEST(ArchiveMemory, LargeNodeArraysOfEmptyNodesLoad)
{
    const std::size_t n = 300000;
    {
        const std::string text = TextFile("a = node_array(" + Repeated("{},", n) + ";)");
        CArchiveNode node;
        LoadBytes(text, node);
        ASSERT_NE(node.GetNodeArray("a"), nullptr);
        EXPECT_EQ(node.GetNodeArray("a")->size(), n);
    }
    {
        std::string bin = BinaryHeader() + U32Bytes(1) + U32Bytes(1) + "a" + U32Bytes(AVT_NODE_ARRAY) + U32Bytes(std::uint32_t(n));
        bin += Repeated(U32Bytes(0) + U32Bytes(0), n);
        bin += U32Bytes(0);
        CArchiveNode node;
        LoadBytes(bin, node);
        ASSERT_NE(node.GetNodeArray("a"), nullptr);
        EXPECT_EQ(node.GetNodeArray("a")->size(), n);
    }
}

// Short strings cost a heap object each: a file of little else would need
// far more than ten times its size, and is refused before it does.
TEST(ArchiveMemory, FilesThatWouldGrowOutOfProportionAreRefused)
{
    static std::vector<std::string> lines;
    lines.clear();
    SetArchiveDebugOutput([](std::string_view t) { lines.emplace_back(t); });
    EXPECT_EQ(LoadErrorKind(TextFile("s = array<string>(" + Repeated("a,", 200000) + ";)")), 1);
    const std::size_t n = 400000;
    std::string bin = BinaryHeader() + U32Bytes(1) + U32Bytes(1) + "s" + U32Bytes(AVT_ARRAY) + U32Bytes(std::uint32_t(n)) + U32Bytes(AVT_STRING);
    bin += Repeated(U32Bytes(0), n);
    bin += U32Bytes(0);
    EXPECT_EQ(LoadErrorKind(bin), 1);
    SetArchiveDebugOutput(nullptr);
    const std::vector<std::string> expected(2, "Archive needs more memory than ten times its size!\n");
    EXPECT_EQ(lines, expected);

    // The same kind of content in small amounts loads as before.
    CArchiveNode node;
    LoadBytes(TextFile("s = array<string>(" + Repeated("a,", 1000) + ";)"), node);
    ASSERT_NE(node.GetArray("s"), nullptr);
    EXPECT_EQ(node.GetArray("s")->size(), 1000u);
}
