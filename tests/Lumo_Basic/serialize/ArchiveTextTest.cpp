/*
 * Pins the text form of the archive from both sides: the characters the writer produces and the
 * grammar the reader accepts or refuses. Writer tests build a tree, call SaveToString and look at
 * the result; reader tests feed literal text through LoadBytes and check the node or the exception
 * kind. Round trips join the two through ExpectSameTree. The text holds local times, so expected
 * times are built with LocalTime and follow the time zone of the machine.
 */
#include "ArchiveTestUtil.h"

#include "Lumo_Basic/serialize/CArchiveTextForm.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <regex>
#include <string>

using namespace archive_test;

namespace {

// Takes the calendar numbers as written and shifts them to what std::tm counts from: 2024 becomes
// 124 and January becomes 0. Seconds stay 0, which suits a text form that stores whole minutes.
std::int64_t LocalTime(int y, int mo, int d, int h, int mi)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    // A negative value lets mktime find out whether daylight saving time applies on that date; 0
    // would put summer times off by an hour in zones that have it.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The file as the Windows text mode would hold it: every LF as CR LF.
std::string Crlf(const std::string& s)
{
    std::string r;
    for (char c : s) {
        // The input must hold bare LF only: "a\nb" becomes "a\r\nb", but a CR LF already present
        // would turn into CR CR LF.
        if (c == '\n')
            r += '\r';
        r += c;
    }
    return r;
}

// An exception from the load is not caught here, so it fails the calling test.
CArchiveNode LoadText(const std::string& text)
{
    CArchiveNode node;
    LoadBytes(text, node);
    return node;
}

} // namespace

TEST(ArchiveText, ExactTextOfASmallFile)
{
    CArchiveNode root;
    root.SetInt("count", 3);
    CArchiveNode a1, a2;
    a1.SetInt("a", 1);
    a2.SetInt("a", 2);
    root.SetValue("items", CArchiveValue::NodeArray({a1, a2}));
    root.SetValue("list", CArchiveValue::Array({CArchiveValue::Int(1), CArchiveValue::Int(2), CArchiveValue::Int(3)}));
    // 13:05 on the 24-hour clock, expected below as 01:05 PM.
    root.SetTime("stamp", LocalTime(2024, 1, 31, 13, 5));
    root.AddChild("view").SetDouble("scale", 0.5);

    const std::string text = CArchive2::SaveToString(root, CArchive2::modeText);
    const std::string header = "# TALMO Archive Text File\r\n# Time of creation: ";
    ASSERT_EQ(text.substr(0, header.size()), header);
    const std::size_t lineEnd = text.find("\r\n", header.size());
    ASSERT_NE(lineEnd, std::string::npos);
    // The second header line holds the time of the save and differs from run to run, so only its
    // shape is matched. Everything after it is compared exactly.
    EXPECT_TRUE(std::regex_match(text.substr(header.size(), lineEnd - header.size()),
                                 std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d GMT)")));
    // The 2 skips the CR LF of the header line. The expected text has no line end after the last
    // brace, and its arrays close with a semicolon before the parenthesis.
    EXPECT_EQ(text.substr(lineEnd + 2), Crlf("{\n"
                                             "  count = int(3)\n"
                                             "  items = node_array({\n"
                                             "    a = int(1)\n"
                                             "  },{\n"
                                             "    a = int(2)\n"
                                             "  };)\n"
                                             "  list = array<int>(1, 2, 3;)\n"
                                             "  stamp = time(2024/01/31 01:05 PM)\n"
                                             "  view = {\n"
                                             "    scale = double(0.5)\n"
                                             "  }\n"
                                             "}"));
}

TEST(ArchiveText, ValueTexts)
{
    // Each value is paired with the line it must be written as. Doubles get at most 13 significant
    // digits and dwords always eight hex digits. Raw bytes are Base64: the first three of "Many"
    // give TWFu, the single one left gives eQ==. Every array level closes with its own semicolon,
    // hence "1, 2;, 3;;" for two inner arrays in an outer one. An empty array has no element to
    // take a type from and is written as unset.
    const struct {
        CArchiveValue value;
        const char* line;
    } cases[] = {
        {CArchiveValue::Double(0.1), "v = double(0.1)"},
        {CArchiveValue::Double(1e-5), "v = double(1E-05)"},
        {CArchiveValue::Double(1234567.5), "v = double(1234567.5)"},
        {CArchiveValue::Double(1.0 / 3.0), "v = double(0.3333333333333)"},
        {CArchiveValue::Double(1e300), "v = double(1E+300)"},
        {CArchiveValue::Int(-2147483647 - 1), "v = int(-2147483648)"},
        {CArchiveValue::Dword(0xFFFFFFFFu), "v = dword(0xFFFFFFFF)"},
        {CArchiveValue::Dword(10), "v = dword(0x0000000A)"},
        {CArchiveValue::Bool(false), "v = bool(false)"},
        {CArchiveValue("a\"b\\c"), R"(v = string("a\"b\\c"))"},
        {CArchiveValue::Raw({'M', 'a', 'n', 'y'}), "v = raw(TWFueQ==)"},
        {CArchiveValue::Array(), "v = array<unset>(;)"},
        {CArchiveValue::Array({CArchiveValue::Array({CArchiveValue::Int(1), CArchiveValue::Int(2)}),
                               CArchiveValue::Array({CArchiveValue::Int(3)})}),
         "v = array<array<int>>(1, 2;, 3;;)"},
        {CArchiveValue::NodeArray(), "v = node_array(;)"},
        {CArchiveValue(), "v = unset()"},
        {CArchiveValue::Time(LocalTime(2024, 1, 31, 0, 30)), "v = time(2024/01/31 12:30 AM)"},
        {CArchiveValue::Time(LocalTime(2024, 1, 31, 12, 30)), "v = time(2024/01/31 12:30 PM)"},
    };
    for (const auto& c : cases) {
        CArchiveNode root;
        root.SetValue("v", c.value);
        const std::string text = CArchive2::SaveToString(root, CArchive2::modeText);
        // The braces are part of the searched text, so the line must be the whole content of the
        // root and not just the start of a longer one.
        EXPECT_NE(text.find(std::string("{\r\n  ") + c.line + "\r\n}"), std::string::npos) << c.line << "\n" << text;
    }
}

TEST(ArchiveText, NamesAreQuotedWhenNotBare)
{
    CArchiveNode root;
    root.SetInt("plain_Name9", 1);
    root.SetInt("", 2);
    root.SetInt("two words", 3);
    root.SetInt("back\\slash\"quote", 4);
    const std::string text = CArchive2::SaveToString(root, CArchive2::modeText);
    // Letters, digits and the underscore need no quotes. The empty name is written as nothing at
    // all, which leaves the two blanks of the indent and the one before the equals sign.
    for (const char* line : {"  plain_Name9 = int(1)", "   = int(2)", R"(  "two words" = int(3))",
                             R"(  "back\\slash\"quote" = int(4))"})
        EXPECT_NE(text.find(std::string(line) + "\r\n"), std::string::npos) << line;
    ExpectSameTree(root, LoadText(text));
}

TEST(ArchiveText, LineEndsAreCrLfInTheFileAndLfInStrings)
{
    CArchiveNode root;
    // LF, CR LF and a lone CR in one string: all three must come back unchanged, although the file
    // itself may hold no LF without a CR before it.
    root.SetString("s", "one\ntwo\r\nthree\rfour");
    const std::string text = CArchive2::SaveToString(root, CArchive2::modeText);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
    }
    EXPECT_EQ(text.back(), '}');
    ExpectSameTree(root, LoadText(text));

    // Files with LF or CR line ends read alike, comments included.
    const std::string lf = "# TALMO Archive Text File\n# Time of creation: x\n{\n  s = string(\"a\nb\")\n  c = {\n  }\n}";
    std::string cr = lf;
    // Leaves no LF in the text. A reader that ended comments at LF alone would take this whole
    // file for one comment.
    for (char& c : cr)
        if (c == '\n')
            c = '\r';
    EXPECT_EQ(LoadText(lf).GetString("s"), "a\nb");
    const CArchiveNode fromCr = LoadText(cr);
    // The swap above also changed the line break inside the string, and the reader hands it over
    // as it stands.
    EXPECT_EQ(fromCr.GetString("s"), "a\rb");
    EXPECT_NE(fromCr.GetChild("c"), nullptr);
}

TEST(ArchiveText, RoundTripOfEveryType)
{
    const CArchiveNode tree = MakeFullTree();
    const std::string text = CArchive2::SaveToString(tree, CArchive2::modeText);
    ExpectSameTree(tree, LoadText(text));
    // And again: the text written from what was read is the same (but for the stamp line).
    const std::string again = CArchive2::SaveToString(LoadText(text), CArchive2::modeText);
    EXPECT_EQ(again.substr(again.find('{')), text.substr(text.find('{')));
}

TEST(ArchiveText, NonFiniteDoublesLoadAgain)
{
    CArchiveNode root;
    // HUGE_VAL is infinity for IEEE doubles. The NaN below can go through ExpectSameTree because
    // that compares NaN with isnan.
    root.SetDouble("inf", HUGE_VAL);
    root.SetDouble("minf", -HUGE_VAL);
    root.SetDouble("nan", std::nan(""));
    const std::string text = CArchive2::SaveToString(root, CArchive2::modeText);
    EXPECT_NE(text.find("inf = double(INF)"), std::string::npos);
    ExpectSameTree(root, LoadText(text));
}

TEST(ArchiveText, ReaderGrammar)
{
    // Each text must load without an exception, including shapes the writer does not produce, such
    // as array<int>(1 2 3) with neither commas nor a closing semicolon.
    const struct {
        const char* text;
        std::function<void(const CArchiveNode&)> check;
    } cases[] = {
        {"{ a = array<int>(1 2 3) }",
         [](const CArchiveNode& n) {
             ASSERT_NE(n.GetArray("a"), nullptr);
             ASSERT_EQ(n.GetArray("a")->size(), 3u);
             EXPECT_EQ((*n.GetArray("a"))[2].GetInt(), 3);
         }},
        {"{ a = array<unset>(;) }", [](const CArchiveNode& n) { EXPECT_TRUE(n.GetArray("a")->empty()); }},
        {"# head\n{ # c1\n a # c2\n = # c3\n array<int>(# c4\n 1, # c5\n 2 # c6\n ;) # c7\n"
         " n = node_array( # c8\n { x = int(1) } # c9\n , {} ;) }",
         [](const CArchiveNode& n) {
             // Comments may stand between any two tokens, even right after an opening parenthesis
             // or before a comma; none of them may add or swallow an element.
             EXPECT_EQ(n.GetArray("a")->size(), 2u);
             EXPECT_EQ(n.GetNodeArray("n")->size(), 2u);
         }},
        {"{ n = node_array({a=int(1)}{a=int(2)}}) }",
         [](const CArchiveNode& n) { EXPECT_EQ(n.GetNodeArray("n")->size(), 2u); }},
        {"{ i = int(2147483648) j = int(-2147483649) k = int(0x10) l = int(010) m = int(12abc) o = int(0x) }",
         [](const CArchiveNode& n) {
             // One past either end of the int range is clamped to that end and does not fail the
             // load.
             EXPECT_EQ(n.GetInt("i", 0), 2147483647);
             EXPECT_EQ(n.GetInt("j", 0), -2147483647 - 1);
             // The prefix decides the base: 0x10 is hexadecimal 16, and the leading zero makes 010
             // octal 8.
             EXPECT_EQ(n.GetInt("k", 0), 16);
             EXPECT_EQ(n.GetInt("l", 0), 8);
             // Digits are read up to the first character that does not fit. That leaves 12 of
             // 12abc and a plain 0 of 0x; the default 1 on the next line proves that a 0 was
             // really stored.
             EXPECT_EQ(n.GetInt("m", 0), 12);
             EXPECT_EQ(n.GetInt("o", 1), 0);
         }},
        {"{ a = dword(0xFFFFFFFF) b = dword(0x1FFFFFFFF) c = dword(-1) d = dword(4294967295) }",
         [](const CArchiveNode& n) {
             EXPECT_EQ(n.GetDword("a", 0), 0xFFFFFFFFu);
             // 0x1FFFFFFFF needs 33 bits. Clamping it and keeping its low 32 bits give the same
             // result, so this case does not tell the two apart.
             EXPECT_EQ(n.GetDword("b", 0), 0xFFFFFFFFu);
             EXPECT_EQ(n.GetDword("c", 0), 0xFFFFFFFFu);
             EXPECT_EQ(n.GetDword("d", 0), 0xFFFFFFFFu);
         }},
        {"{ a = double(+1.5e3) b = double(-.25) c = double(1e999) d = double(5.) }",
         [](const CArchiveNode& n) {
             EXPECT_EQ(n.GetDouble("a", 0), 1500.0);
             EXPECT_EQ(n.GetDouble("b", 0), -0.25);
             // Beyond the range of a double, so it becomes infinity and is no error.
             EXPECT_EQ(n.GetDouble("c", 0), HUGE_VAL);
             EXPECT_EQ(n.GetDouble("d", 0), 5.0);
         }},
        {"{ a = bool(true) b = bool(yes) c = bool(TRUE) d = bool(\"true\") }",
         [](const CArchiveNode& n) {
             // Only the exact lower-case word, quoted or not, gives true; other words are stored
             // as false. Each default is the opposite of the expected answer, so a missing entry
             // would fail too.
             EXPECT_TRUE(n.GetBool("a", false));
             EXPECT_FALSE(n.GetBool("b", true));
             EXPECT_FALSE(n.GetBool("c", true));
             EXPECT_TRUE(n.GetBool("d", false));
         }},
        {"{ s = string(\"a\\nb\\q\") t = string(bare_word) u = string(\"x\ny\") }",
         [](const CArchiveNode& n) {
             // \n is an escape for a line break, while the unknown escape \q just loses its
             // backslash.
             EXPECT_EQ(n.GetString("s"), "a\nbq");
             EXPECT_EQ(n.GetString("t"), "bare_word");
             EXPECT_EQ(n.GetString("u"), "x\ny");
         }},
        {"{ c = { a = int(1) } c = { b = int(2) } v = int(1) v = string(\"later\") }",
         [](const CArchiveNode& n) {
             // A child name that appears twice is merged into one node, but a repeated value
             // replaces the earlier one, even with another type.
             EXPECT_EQ(n.GetChild("c")->GetInt("a", 0), 1);
             EXPECT_EQ(n.GetChild("c")->GetInt("b", 0), 2);
             EXPECT_EQ(n.GetString("v"), "later");
         }},
        {"{ a = int(1) } trailing { garbage",
         [](const CArchiveNode& n) { EXPECT_EQ(n.GetInt("a", 0), 1); }},
        {"{ u = unset() w = whatever() v = vertex(1.5 -2 3e1) x = vertex(1) }",
         [](const CArchiveNode& n) {
             // Kinds that the reader cannot store still leave an entry under their name, of type
             // unset, and the load goes on.
             for (const char* name : {"u", "w", "v", "x"}) {
                 ASSERT_NE(n.GetValue(name), nullptr) << name;
                 EXPECT_EQ(n.GetValue(name)->GetType(), AVT_UNSET) << name;
             }
         }},
        {"{ t1 = time(2024/01/31 12:30 PM) t2 = time(2024-1-31T00:030xAM) t3 = time(2024/01/31 11:59 XX) }",
         [](const CArchiveNode& n) {
             EXPECT_EQ(n.GetTime("t1", 0), LocalTime(2024, 1, 31, 12, 30));
             // Separators are loose, and the minutes 030 are decimal 30, not octal 24. Hour 00
             // with AM is midnight.
             EXPECT_EQ(n.GetTime("t2", 0), LocalTime(2024, 1, 31, 0, 30));
             // Neither AM nor PM: the hour is taken as it stands.
             EXPECT_EQ(n.GetTime("t3", 0), LocalTime(2024, 1, 31, 11, 59));
         }},
        {"{ r = raw( TW Fu\r\neQ== ) e = raw() p = raw(TWE) }",
         [](const CArchiveNode& n) {
             // Blanks and line ends inside the Base64 text are skipped.
             EXPECT_EQ(*n.GetValue("r")->GetRaw(), CByteArray({'M', 'a', 'n', 'y'}));
             EXPECT_TRUE(n.GetValue("e")->GetRaw()->empty());
             // The final padding may be missing: TWE reads like TWE=.
             EXPECT_EQ(*n.GetValue("p")->GetRaw(), CByteArray({'M', 'a'}));
         }},
        {"{ \"\" = int(1) = int(2) }", [](const CArchiveNode& n) { EXPECT_EQ(n.GetInt("", 0), 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CArchiveNode node;
        try {
            LoadBytes(c.text, node);
        } catch (const CArchive2Exception& e) {
            // Reported and skipped, so that one refused text does not hide the results of the
            // later ones.
            ADD_FAILURE() << "kind " << e.GetKind();
            continue;
        }
        c.check(node);
    }
}

TEST(ArchiveText, BrokenGrammarIsKind1)
{
    // Texts that end too early, miss a sign of the grammar or hold a value that cannot be read.
    // int(x) has no digit to start with, unlike int(12abc), which loads as 12. The single
    // character in raw(Q) carries 6 bits, less than a byte, and QQ==QQ== goes on after its
    // padding. Most of the time cases put one of year, month, hour or minute out of range.
    const char* cases[] = {
        "    ",
        "x{}",
        "{",
        "{ a = int(1)",
        "{ a int(1) }",
        "{ a = int 1 }",
        "{ a = int(1 }",
        "{ a = int() }",
        "{ a = int(x) }",
        "{ a = int(-) }",
        "{ a = double(abc) }",
        "{ a = double(e5) }",
        "{ a = string(\"abc) }",
        "{ a = string(\"abc\\",
        "{ \"a = int(1) }",
        "{ a = ",
        "{ a = int",
        "{ a = time(1969/12/31 11:00 PM) }",
        "{ a = time(10000/01/01 11:00 PM) }",
        "{ a = time(2024/13/01 11:00 PM) }",
        "{ a = time(2024/01/01 24:00 AM) }",
        "{ a = time(2024/01/01 11:60 PM) }",
        "{ a = time(2024/01/01 PM) }",
        "{ a = raw(Q) }",
        "{ a = raw(QQ==QQ==) }",
        "{ a = raw(QQ",
        "{ a = array<foo>(1 2;) }",
        "{ a = array<int>(1, 2",
        "{ a = node_array(x) }",
        "{ a = node_array({}",
        "{ a = vertex() }",
        "{ a = int(1)\0 }",
    };
    for (const char* c : cases)
        EXPECT_EQ(LoadErrorKind(c), 1) << c;
    // A zero byte ends the text like the end of the file.
    EXPECT_EQ(LoadErrorKind(std::string("{ a = int(1) \0 }", 16)), 1);
}

TEST(ArchiveText, NestingLimit)
{
    // Builds n children nested in each other below the root, with one more closing brace than
    // children: chain(1) is "{c={}}".
    auto chain = [](int n) {
        std::string s = "{";
        for (int i = 0; i < n; ++i)
            s += "c={";
        return s + std::string(std::size_t(n) + 1, '}');
    };
    // The root does not count towards the limit: kArchiveMaxDepth levels below it load, one more
    // is refused.
    EXPECT_EQ(LoadErrorKind(chain(kArchiveMaxDepth)), 0);
    EXPECT_EQ(LoadErrorKind(chain(kArchiveMaxDepth + 1)), 1);
    EXPECT_EQ(LoadErrorKind(chain(100000)), 1);

    // The depth of an element type needs a bound as well, as the type alone can nest without any
    // value being read.
    std::string type;
    for (int i = 0; i < 100000; ++i)
        type += "array<";
    EXPECT_EQ(LoadErrorKind("{ a = " + type + "int" + std::string(100000, '>') + "(1) }"), 1);

    // Nesting through node arrays, left unclosed on purpose. The text is broken either way; what
    // counts is that the load ends with an exception and does not run out of stack.
    std::string nodeArrays = "{";
    for (int i = 0; i < 100000; ++i)
        nodeArrays += "a=node_array({";
    EXPECT_EQ(LoadErrorKind(nodeArrays), 1);
}

TEST(ArchiveText, MixedArraysAreRefused)
{
    // The text names one element type for the whole array, as in array<int>, and so has no way to
    // write an int next to a string.
    CArchiveNode root;
    root.SetValue("m", CArchiveValue::Array({CArchiveValue::Int(1), CArchiveValue("two")}));
    try {
        CArchive2::SaveToString(root, CArchive2::modeText);
        ADD_FAILURE() << "saved an array that cannot load again";
    } catch (const CArchive2Exception& e) {
        EXPECT_EQ(e.GetKind(), 1);
    }
}

TEST(ArchiveText, ArrayElementsThatWriteNoTextAreRefused)
{
    // An element that writes no text reads back as no element, or as a
    // broken array: the text form must refuse such a tree (as the binary
    // form refuses unset values) rather than save a file it cannot load.
    struct Case {
        const char* what;
        CArchiveValue value;
        // False only means that the binary form is not checked for this case.
        bool binaryRefuses;
    };
    const Case cases[] = {
        {"unset element", CArchiveValue::Array({CArchiveValue()}), true},
        {"array of an unset element",
         CArchiveValue::Array({CArchiveValue::Array({CArchiveValue()}), CArchiveValue::Array({CArchiveValue()})}), true},
        {"empty raw element between others",
         CArchiveValue::Array({CArchiveValue::Raw({1, 2}), CArchiveValue::Raw(), CArchiveValue::Raw({3})}), false},
    };
    for (const Case& c : cases) {
        CArchiveNode root;
        root.SetValue("v", c.value);
        EXPECT_THROW(CArchive2::SaveToString(root, CArchive2::modeText), CArchive2Exception) << c.what;
        if (c.binaryRefuses) {
            EXPECT_THROW(CArchive2::SaveToString(root, CArchive2::modeBinary), CArchive2Exception) << c.what;
        }
    }

    // The legacy "vertex" kind loads as unset values.
    CArchiveNode legacy;
    // The text is cut off, so the load is expected to throw. What it read up to then stays in the
    // tree, and the save below depends on that.
    try {
        LoadBytes("{=array<array<vertex>>(5)", legacy);
    } catch (const CArchive2Exception&) {
    }
    EXPECT_THROW(CArchive2::SaveToString(legacy, CArchive2::modeText), CArchive2Exception);
}
