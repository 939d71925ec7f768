/*
 * Checks the tree in memory, without files or text: how CArchiveNode finds, replaces and sorts
 * named entries, and how CArchiveValue copies, shares and frees what it holds. The node tests set
 * values and read them back through typed getters, with defaults that differ from the stored value
 * so that the two cannot be mixed up. The value tests compare the pointers that getters return:
 * another pointer means a deep copy, the same one a shared array.
 */
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ArchiveNode, GettersAnswerTheDefaultForMissingOrOtherTypes)
{
    CArchiveNode n;
    n.SetInt("i", 7);
    n.SetDouble("d", 2.5);
    n.SetString("s", "text");
    n.SetBool("b", true);
    n.SetDword("w", 0xFFFFFFFFu);
    n.SetTime("t", 1700000000);

    EXPECT_EQ(n.GetInt("i", -1), 7);
    EXPECT_EQ(n.GetDouble("d", -1), 2.5);
    EXPECT_EQ(n.GetString("s", "def"), "text");
    EXPECT_TRUE(n.GetBool("b", false));
    EXPECT_EQ(n.GetDword("w", 0), 0xFFFFFFFFu);
    EXPECT_EQ(n.GetTime("t", 0), 1700000000);

    // No conversion between types: an int where a double is expected is missing.
    EXPECT_EQ(n.GetDouble("i", -1.0), -1.0);
    EXPECT_EQ(n.GetInt("d", -3), -3);
    // A conversion of 0xFFFFFFFF to int would give -1, so the default -3 shows that none took
    // place.
    EXPECT_EQ(n.GetInt("w", -3), -3);
    EXPECT_EQ(n.GetDword("i", 9u), 9u);
    EXPECT_EQ(n.GetString("i", "def"), "def");
    EXPECT_FALSE(n.GetBool("s", false));
    EXPECT_EQ(n.GetTime("i", 5), 5);
    EXPECT_EQ(n.GetInt("missing", 11), 11);

    // Getters never add an entry.
    EXPECT_EQ(n.m_values.size(), 6u);
    EXPECT_TRUE(n.m_children.empty());
}

TEST(ArchiveNode, ValueAndChildOfOneNameAreKeptApart)
{
    CArchiveNode n;
    n.SetInt("x", 1);
    EXPECT_EQ(n.GetChild("x"), nullptr);
    n.AddChild("x").SetInt("y", 2);
    EXPECT_EQ(n.GetInt("x", 0), 1);
    ASSERT_NE(n.GetChild("x"), nullptr);
    EXPECT_EQ(n.GetChild("x")->GetInt("y", 0), 2);
    // AddChild of an existing name answers that child.
    EXPECT_EQ(&n.AddChild("x"), n.GetChild("x"));
    // Setting a value under a used name replaces it whatever its type was, so the count stays at
    // one.
    n.SetString("x", "replaced");
    EXPECT_EQ(n.m_values.size(), 1u);
    EXPECT_EQ(n.GetString("x"), "replaced");
}

TEST(ArchiveNode, NamesSortByteWise)
{
    CArchiveNode n;
    for (const char* name : {"b", "", "ab", "a", "\xC3\xA4", "B", "_", "a\x7F"})
        n.SetInt(name, 0);
    std::vector<std::string> order;
    for (const auto& [name, v] : n.m_values)
        order.push_back(name);
    // Bytes compare as unsigned: 0xC3 comes last, while as a signed char it would sort before the
    // letters. In the same way "ab" precedes "a\x7F" because 0x62 is less than 0x7F.
    const std::vector<std::string> expected = {"", "B", "_", "a", "ab", "a\x7F", "b", "\xC3\xA4"};
    EXPECT_EQ(order, expected);
}

TEST(ArchiveValue, CopiesFollowOwnership)
{
    // Strings are always copied deeply.
    CArchiveValue s("abc");
    CArchiveValue s2 = s;
    ASSERT_NE(s2.GetString(), nullptr);
    EXPECT_NE(s2.GetString(), s.GetString());
    EXPECT_EQ(*s2.GetString(), "abc");

    // Owning arrays, raw bytes and node arrays are copied deeply.
    CArchiveNode child;
    child.SetInt("k", 3);
    CArchiveValue arr = CArchiveValue::Array({CArchiveValue::Int(1), CArchiveValue("x")});
    CArchiveValue raw = CArchiveValue::Raw({1, 2, 3});
    CArchiveValue nodes = CArchiveValue::NodeArray({child});
    for (const CArchiveValue* v : {&arr, &raw, &nodes}) {
        CArchiveValue c = *v;
        EXPECT_TRUE(c.IsOwner());
        EXPECT_EQ(c.GetType(), v->GetType());
    }
    CArchiveValue arr2 = arr;
    EXPECT_NE(arr2.GetArray(), arr.GetArray());
    EXPECT_EQ(*(*arr2.GetArray())[1].GetString(), "x");
    CArchiveValue nodes2 = nodes;
    EXPECT_EQ((*nodes2.GetNodeArray())[0].GetInt("k", 0), 3);

    // A non-owning array is shared by its copies; clearing one frees nothing.
    CArchiveValueArray storage = {CArchiveValue::Int(4)};
    // The value keeps the address of storage, which must therefore outlive it and its copies. Here
    // it is declared first and so destroyed last.
    CArchiveValue ref = CArchiveValue::ArrayRef(&storage);
    CArchiveValue ref2 = ref;
    EXPECT_EQ(ref2.GetArray(), &storage);
    ref.Clear();
    EXPECT_EQ(ref.GetType(), AVT_UNSET);
    ref2.Clear();
    ASSERT_EQ(storage.size(), 1u);
    EXPECT_EQ(storage[0].GetInt(), 4);
}

TEST(ArchiveValue, AssigningAnElementOfItsOwnArrayIsSafe)
{
    CArchiveValue v = CArchiveValue::Array({CArchiveValue("inner"), CArchiveValue::Int(1)});
    // The right side lives inside the array that the assignment discards, so it has to be copied
    // before the old content is freed.
    v = (*v.GetArray())[0];
    ASSERT_NE(v.GetString(), nullptr);
    EXPECT_EQ(*v.GetString(), "inner");

    CArchiveValue w = CArchiveValue::Array({CArchiveValue::Array({CArchiveValue::Int(9)})});
    // The same hazard with a move: the inner array must be taken out before the outer one that
    // holds it goes away.
    w = std::move((*w.GetArray())[0]);
    ASSERT_NE(w.GetArray(), nullptr);
    EXPECT_EQ((*w.GetArray())[0].GetInt(), 9);
}
