/*
 * Compares two archive trees by walking them in step, value against value and child against child,
 * and passes the path along so that a failure names the place. A round trip saves MakeFullTree,
 * reads it back and hands both trees to ExpectSameTree. Tests that expect a refusal use
 * LoadErrorKind, which turns the exception into a number, and TempDirTest is the fixture for those
 * that need real files.
 */
#pragma once
// Shared helpers of the archive tests: a tree with every value type, a deep
// comparison and loading from bytes.

#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace archive_test {

// Declared ahead because the two comparisons call each other: trees hold values, and a node array
// value holds trees.
inline void ExpectSameValue(const CArchiveValue& a, const CArchiveValue& b, const std::string& where);

inline void ExpectSameTree(const CArchiveNode& a, const CArchiveNode& b, const std::string& where = "/")
{
    // Equal sizes must be settled first, since the loops below test only the iterator of a for the
    // end. An ASSERT leaves just the current call, so after a mismatch in one child its siblings
    // are still compared.
    ASSERT_EQ(a.m_values.size(), b.m_values.size()) << where;
    ASSERT_EQ(a.m_children.size(), b.m_children.size()) << where;
    for (auto ia = a.m_values.begin(), ib = b.m_values.begin(); ia != a.m_values.end(); ++ia, ++ib) {
        ASSERT_EQ(ia->first, ib->first) << where;
        ExpectSameValue(ia->second, ib->second, where + ia->first);
    }
    for (auto ia = a.m_children.begin(), ib = b.m_children.begin(); ia != a.m_children.end(); ++ia, ++ib) {
        ASSERT_EQ(ia->first, ib->first) << where;
        ExpectSameTree(ia->second, ib->second, where + ia->first + "/");
    }
}

inline void ExpectSameValue(const CArchiveValue& a, const CArchiveValue& b, const std::string& where)
{
    // Has to leave on different types: the switch looks at a alone, and the pointers of both sides
    // are then dereferenced for that type.
    ASSERT_EQ(a.GetType(), b.GetType()) << where;
    switch (a.GetType()) {
    case AVT_INT:
        EXPECT_EQ(a.GetInt(), b.GetInt()) << where;
        break;
    case AVT_DOUBLE:
        // NaN is unequal even to itself, so EXPECT_EQ would fail for a NaN that came back
        // correctly.
        if (std::isnan(a.GetDouble()))
            EXPECT_TRUE(std::isnan(b.GetDouble())) << where;
        else
            EXPECT_EQ(a.GetDouble(), b.GetDouble()) << where;
        break;
    case AVT_BOOL:
        EXPECT_EQ(a.GetBool(), b.GetBool()) << where;
        break;
    case AVT_STRING:
        EXPECT_EQ(*a.GetString(), *b.GetString()) << where;
        break;
    case AVT_DWORD:
        EXPECT_EQ(a.GetDword(), b.GetDword()) << where;
        break;
    case AVT_TIME:
        EXPECT_EQ(a.GetTime(), b.GetTime()) << where;
        break;
    case AVT_RAW:
        EXPECT_EQ(*a.GetRaw(), *b.GetRaw()) << where;
        break;
    case AVT_ARRAY: {
        const auto& x = *a.GetArray();
        const auto& y = *b.GetArray();
        ASSERT_EQ(x.size(), y.size()) << where;
        for (std::size_t i = 0; i < x.size(); ++i)
            ExpectSameValue(x[i], y[i], where + "[" + std::to_string(i) + "]");
        break;
    }
    case AVT_NODE_ARRAY: {
        const auto& x = *a.GetNodeArray();
        const auto& y = *b.GetNodeArray();
        ASSERT_EQ(x.size(), y.size()) << where;
        for (std::size_t i = 0; i < x.size(); ++i)
            ExpectSameTree(x[i], y[i], where + "[" + std::to_string(i) + "]/");
        break;
    }
    // Types without a case, such as AVT_UNSET, count as equal once the types match.
    default:
        break;
    }
}

// Whole minutes: the text form does not store seconds.
inline std::int64_t SomeTime()
{
    return 1706706300; // 2024-01-31 13:05:00 UTC
}

// Every storable type, awkward names and nesting, as the project files use them.
inline CArchiveNode MakeFullTree()
{
    CArchiveNode root;
    root.SetInt("int", -123456);
    root.SetInt("intMin", INT32_MIN);
    root.SetDouble("double", 0.1);
    root.SetDouble("tiny", 1e-300);
    root.SetDouble("big", -1.5e308); // the text form keeps 13 digits
    // Exactly 13 significant digits, so the text form loses nothing. A value like 1.0 / 3.0 is
    // written as 0.3333333333333 and would not compare equal after loading.
    root.SetDouble("third", 3.333333333333e-7);
    root.SetBool("yes", true);
    root.SetBool("no", false);
    // Line break, quotes, backslash and a two-byte UTF-8 character in one string, so that escaping
    // is exercised in both directions.
    root.SetString("text", "Zeile 1\nZeile \"2\" mit \\ und \xC3\xA4");
    root.SetString("", "empty name");
    root.SetString("with blank", "");
    root.SetDword("dword", 0xFFFFFFFFu);
    root.SetTime("time", SomeTime());
    root.SetValue("raw", CArchiveValue::Raw({0, 1, 2, 0xFE, 0xFF}));
    root.SetValue("raw1", CArchiveValue::Raw({0x41}));
    // Under a name of its own an empty raw value can be stored; as an array element the text form
    // refuses it.
    root.SetValue("rawEmpty", CArchiveValue::Raw());
    root.SetValue("ints", CArchiveValue::Array({CArchiveValue::Int(1), CArchiveValue::Int(-2), CArchiveValue::Int(3)}));
    root.SetValue("empty", CArchiveValue::Array());
    root.SetValue("strings", CArchiveValue::Array({CArchiveValue("a b"), CArchiveValue("")}));
    root.SetValue("nested", CArchiveValue::Array({CArchiveValue::Array({CArchiveValue::Double(1.5)}),
                                                  CArchiveValue::Array({CArchiveValue::Double(-2.25),
                                                                        CArchiveValue::Double(1e22)})}));
    CArchiveNode item;
    item.SetInt("a", 1);
    item.AddChild("sub").SetString("s", "x");
    CArchiveNode item2;
    item2.SetValue("list", CArchiveValue::Array({CArchiveValue::Bool(true), CArchiveValue::Bool(false)}));
    // The last element is an empty node, which must still count as an element after loading.
    root.SetValue("items", CArchiveValue::NodeArray({item, item2, CArchiveNode()}));
    root.SetValue("noItems", CArchiveValue::NodeArray());
    // A value and a child of one name; names that are prefixes and high bytes.
    root.AddChild("int").SetInt("inner", 7);
    root.AddChild("view").SetDouble("scale", 0.5);
    root.AddChild("view2");
    root.AddChild("\xC3\xA4 \"q\" \\").SetString("k", "v");
    root.AddChild("");
    // One minute later, the smallest step that the text form can tell apart.
    root.AddChild("a").AddChild("b").AddChild("c").SetTime("when", SomeTime() + 60);
    return root;
}

inline void LoadBytes(const std::string& bytes, CArchiveNode& node)
{
    // The bytes are passed with their length, so zero bytes inside them reach the reader.
    CArchive2 ar("unused");
    ar.LoadFromMemory(bytes.data(), bytes.size(), node);
}

// The kind of the CArchive2Exception that loading the bytes throws, or 0.
inline int LoadErrorKind(const std::string& bytes)
{
    CArchiveNode node;
    try {
        LoadBytes(bytes, node);
    } catch (const CArchive2Exception& e) {
        return e.GetKind();
    }
    return 0;
}

// A fresh private folder for files, removed at the end of the test.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so it needs a writable buffer, and tmpl holds the
        // real name afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "archive-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        // Reached only when the folder exists: a failed ASSERT leaves SetUp first, so TearDown
        // never sees the unexpanded template.
        m_dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
};

} // namespace archive_test
