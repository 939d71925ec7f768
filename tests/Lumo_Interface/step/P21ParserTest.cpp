#include "P21TestSupport.h"

#include "Lumo_Interface/step/CP21Pool.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/P21Numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <variant>

using namespace p21test;

TEST(P21Parser, ValuesOfEveryKind)
{
    // Parameter text of X(...) -> the parameters expected.
    const struct {
        const char* text;
        std::vector<SP21Value> expected;
    } cases[] = {
        {"1,-7,+3,0", {Int(1), Int(-7), Int(3), Int(0)}},
        {"2147483647,-2147483648", {Int(2147483647), Int(-2147483648)}},
        {"1.5,-2.25,1.,-.5,0.", {Real(1.5), Real(-2.25), Real(1.0), Real(-0.5), Real(0.0)}},
        {"1.E3,2.5e-2,-1.25E+02", {Real(1000.0), Real(0.025), Real(-125.0)}},
        {"1E3", {Int(1000)}},
        {"0.1234567890123456789", {Real(0.1234567890123456789)}},
        {"'text','','it''s','a''''b'", {Str("text"), Str(""), Str("it's"), Str("a''b")}},
        {"'\\X2\\00E400FC\\X0\\x','\\X\\E9','\\S\\i','a\\\\b'", {Str("\xC3\xA4\xC3\xBCx"), Str("\xC3\xA9"), Str("\xC3\xA9"), Str("a\\b")}},
        {"'\\X2\\D83DDE00\\X0\\','\\X4\\0001F600\\X0\\'", {Str("\xF0\x9F\x98\x80"), Str("\xF0\x9F\x98\x80")}},
        {"'C:\\temp\\x'", {Str("C:\\temp\\x")}},
        {".T.,.UNSPECIFIED.,.mixedCase.", {Enum("T"), Enum("UNSPECIFIED"), Enum("mixedCase")}},
        {"#12,#0,$,*", {Ref(12), Ref(0), SP21Value::MakeUnset(), SP21Value::MakeDerived()}},
        {"(1,2),(),((#1,#2),(#3))", {List({Int(1), Int(2)}), List({}), List({List({Ref(1), Ref(2)}), List({Ref(3)})})}},
        {"LENGTH_MEASURE(2.5),plane_angle_measure(1.)", {Typed("LENGTH_MEASURE", {Real(2.5)}), Typed("PLANE_ANGLE_MEASURE", {Real(1.0)})}},
        {"(POSITIVE_LENGTH_MEASURE(1.),$)", {List({Typed("POSITIVE_LENGTH_MEASURE", {Real(1.0)}), SP21Value::MakeUnset()})}},
        {"NO_PARAMETERS", {Typed("NO_PARAMETERS", {})}},
        {"/* c */ 1 /* multi\nline ** */, /**/ 2", {Int(1), Int(2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SP21Value body = ParseBody(std::string("X(") + c.text + ")");
        ASSERT_EQ(body.kind, P21ValueKind::Typed);
        EXPECT_EQ(body.Typed().name, "X");
        const SP21Value expected = Typed("X", c.expected);
        EXPECT_TRUE(body.SameContent(expected));
    }
}

// The scanner reads the usual numbers in one pass of its own; every real it
// reads must be the correctly rounded double, as the general conversion
// gives it, bit for bit.
TEST(P21Parser, RealsReadInOnePassAreTheGeneralConversions)
{
    std::vector<std::string> texts = {"0.", "-0.", "-.5", "+.5", "5.", "00.5", "1.E22", "1.E23", "1.E-22", "1.E-23",
                                      "9007199254740992.", "9007199254740993.", "9007199254740991.5",
                                      "0.1234567890123456789", "123456789012345678.9", "1.5E-0005", "1.5e+0022",
                                      "4.9406564584124654E-324", "1.7976931348623157E308", "2.2250738585072014E-308",
                                      "0.000000000000000000000000001", "-12.7118930000000", "8.020284707521"};
    std::mt19937_64 random(72);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    char buffer[64];
    for (int i = 0; i < 3000; ++i) {
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        const char* formats[] = {"%.15G", "%.16G", "%.17G", "%.6f", "%.12E"};
        std::snprintf(buffer, sizeof buffer, formats[i % 5], value);
        std::string text = buffer;
        if (text.find_first_of(".") == std::string::npos) {
            const std::size_t e = text.find('E');
            text.insert(e == std::string::npos ? text.size() : e, ".");
        }
        texts.push_back(text);
    }
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : ",") + text;
    const SP21Value body = ParseBody("X(" + joined + ")");
    ASSERT_EQ(body.Typed().parameters.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        double expected = 0.0;
        const std::string& text = texts[i];
        const char* begin = text.data() + (text[0] == '+' ? 1 : 0); // the file's plus sign
        const auto res = std::from_chars(begin, text.data() + text.size(), expected);
        ASSERT_EQ(res.ptr, text.data() + text.size()) << text;
        if (res.ec == std::errc::result_out_of_range)
            expected = text[0] == '-' ? -0.0 : 0.0;
        const double read = body.Typed().parameters[i].Real();
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text;
    }
}

namespace {

// What std::from_chars makes of the number text (the file's plus sign is not
// its own), bit for bit.
void ExpectGeneralConversion(const std::string& text, const char* stop, const SP21Number& number)
{
    const char* const begin = text.data() + (text[0] == '+' ? 1 : 0);
    if (number.real) {
        double expected = 0.0;
        const auto res = std::from_chars(begin, stop, expected);
        ASSERT_EQ(res.ec, std::errc()) << text;
        ASSERT_EQ(res.ptr, stop) << text;
        ASSERT_EQ(std::memcmp(&expected, &number.value, sizeof expected), 0) << text;
    } else {
        int expected = 0;
        const auto res = std::from_chars(begin, stop, expected);
        ASSERT_EQ(res.ec, std::errc()) << text;
        ASSERT_EQ(res.ptr, stop) << text;
        ASSERT_EQ(expected, number.integer) << text;
    }
}

} // namespace

// The usual numbers of a file are read a word of digits at a time; whatever
// that takes must be what the general conversion makes of the same bytes,
// and where it takes a number the digit-by-digit reading does, both agree.
// Random digit strings of every length around the words' edges, with and
// without exponents, and shortest round trips of random doubles.
TEST(P21Numbers, WordsReadTheGeneralConversions)
{
    std::mt19937_64 random(80);
    std::uniform_int_distribution<int> digitCount(0, 20);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> exponentDigits(0, 4);
    std::uniform_int_distribution<int> form(0, 7);
    std::uniform_int_distribution<std::uint64_t> bits;
    const char* const tails[] = {",", ")", ";", ",#5)", "));\n"};
    std::string text;
    int taken = 0;
    for (int i = 0; i < 2000000; ++i) {
        text.clear();
        const int f = form(random);
        if (f < 2) {
            // A double as a shortest round trip writes it, with a point.
            double value = 0.0;
            const std::uint64_t b = bits(random);
            std::memcpy(&value, &b, sizeof value);
            if (!std::isfinite(value))
                continue;
            char buffer[64];
            const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, f ? std::chars_format::scientific
                                                                                    : std::chars_format::general);
            text.assign(buffer, res.ptr);
            const std::size_t e = text.find('e');
            if (text.find('.') == std::string::npos)
                text.insert(e == std::string::npos ? text.size() : e, ".");
        } else {
            if (f == 2)
                text += '-';
            else if (f == 3)
                text += '+';
            const int whole = digitCount(random) % 10;
            for (int k = 0; k < whole; ++k)
                text += static_cast<char>('0' + digit(random));
            if (f != 4) {
                text += '.';
                const int fraction = digitCount(random);
                for (int k = 0; k < fraction; ++k)
                    text += static_cast<char>('0' + digit(random));
                if (f >= 6) {
                    text += f == 6 ? "E-" : "e";
                    const int e = exponentDigits(random);
                    for (int k = 0; k < e; ++k)
                        text += static_cast<char>('0' + digit(random));
                }
            }
        }
        const std::size_t length = text.size();
        text += tails[static_cast<std::size_t>(i) % std::size(tails)];
        const char* const begin = text.data();
        const char* const limit = begin + text.size();
        SP21Number byWords;
        const char* const stop = ReadP21NumberByWords(begin, limit, byWords);
        if (!stop)
            continue;
        ++taken;
        ASSERT_EQ(stop, begin + length) << text;
        ASSERT_NO_FATAL_FAILURE(ExpectGeneralConversion(text, stop, byWords));
        SP21Number byDigits;
        if (ReadP21NumberByDigits(begin, limit, byDigits)) {
            ASSERT_EQ(byDigits.real, byWords.real) << text;
            ASSERT_EQ(std::memcmp(&byDigits.value, &byWords.value, sizeof byWords.value), 0) << text;
            ASSERT_EQ(byDigits.integer, byWords.integer) << text;
        }
    }
    EXPECT_GT(taken, 0);
}

// The forms a file writes most are read a word at a time (not left to the
// digit-by-digit reading), also where the bytes end right after the number.
TEST(P21Numbers, UsualFormsAreReadByWords)
{
    const struct {
        const char* text;
        bool real;
        double value;
        int integer;
    } cases[] = {
        {"-115.10758494327116", true, -115.10758494327116, 0},
        {"0.", true, 0.0, 0},
        {"-.5", true, -0.5, 0},
        {"1234567.123456789012", true, 1234567.123456789012, 0},
        {"12.5E-3", true, 12.5E-3, 0},
        {"2.e+2", true, 200.0, 0},
        {"7", false, 0.0, 7},
        {"-1234567", false, 0.0, -1234567},
        {"+007", false, 0.0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (const char* tail : {";", "));\n#12=CARTESIAN_POINT('',(0.,0.,0.));"}) {
            const std::string text = std::string(c.text) + tail;
            SP21Number number;
            const char* const stop = ReadP21NumberByWords(text.data(), text.data() + text.size(), number);
            ASSERT_EQ(stop, text.data() + std::strlen(c.text));
            EXPECT_EQ(number.real, c.real);
            if (c.real)
                EXPECT_EQ(number.value, c.value);
            else
                EXPECT_EQ(number.integer, c.integer);
        }
    }
    // Beyond a word's digits before the point, or nineteen in all, the
    // digit-by-digit reading takes it.
    for (const char* text : {"12345678.5;", "1.12345678901234567890;", "123456789;", "1.5E12345;"}) {
        SP21Number number;
        EXPECT_EQ(ReadP21NumberByWords(text, text + std::strlen(text), number), nullptr) << text;
    }
}

// Parsed values lie in their parse's pool: records keep it alive wherever
// they are moved, and a copy owns its values (it outlives the pool and is
// changed on its own, as the link pass changes the table's values).
TEST(P21Parser, RecordsKeepTheirPoolAndCopiesOwnTheirValues)
{
    std::vector<SP21Record> data;
    {
        SP21Sections s = ParseText("ISO-10303-21;DATA;#1=X('a',(1,#2),Y(.E.),());#2=Z();ENDSEC;");
        data = std::move(s.data);
    }
    const SP21Value expected = Typed("X", {Str("a"), List({Int(1), Ref(2)}), Typed("Y", {Enum("E")}), List({})});
    ASSERT_EQ(data.size(), 2u);
    EXPECT_TRUE(data[0].value.SameContent(expected));

    SP21Value copy = data[0].value;
    copy.Typed().parameters[1].Elements()[1].SetReference(0);
    copy.Typed().parameters[1].Elements()[0].contextInstance = 5;
    EXPECT_EQ(data[0].value.Typed().parameters.at(1).Elements()[1].Reference(), 2u);
    EXPECT_EQ(data[0].value.Typed().parameters.at(1).Elements()[0].contextInstance, 0u);
    SP21Value moved = std::move(data[0].value);
    data.clear();
    EXPECT_EQ(copy.Typed().parameters.at(0).Text(), "a");
    EXPECT_EQ(copy.Typed().parameters.at(2).Typed().name, "Y");
    EXPECT_FALSE(copy.SameContent(expected));
    SP21Value copyOfCopy = copy;
    copy = SP21Value();
    EXPECT_EQ(copyOfCopy.Typed().parameters.at(1).Elements()[1].Reference(), 0u);
    EXPECT_THROW((void)copyOfCopy.Typed().parameters.at(4), std::out_of_range);
    EXPECT_THROW((void)copyOfCopy.Text(), std::bad_variant_access);
    // A value that owns a list and becomes a reference frees the list.
    copyOfCopy.Typed().parameters[1].SetReference(9);
    EXPECT_EQ(copyOfCopy.Typed().parameters.at(1).Reference(), 9u);
    EXPECT_THROW((void)copyOfCopy.Typed().parameters.at(1).Elements(), std::bad_variant_access);
    (void)moved;
}

TEST(P21Parser, InstancesAndPositions)
{
    const SP21Sections s = ParseText("ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('X'));\nENDSEC;\nDATA;\n"
                                     "#12 = CARTESIAN_POINT('',(1.,2.,3.));\n"
                                     "  #7=(NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.));\nENDSEC;\nEND-ISO-10303-21;\n");
    ASSERT_EQ(s.header.size(), 1u);
    EXPECT_EQ(s.header[0].kind, SP21Record::HeaderEntity);
    EXPECT_EQ(s.header[0].Keyword(), "FILE_SCHEMA");
    EXPECT_TRUE(s.header[0].Parameters().at(0).SameContent(List({Str("X")})));

    ASSERT_EQ(s.data.size(), 2u);
    EXPECT_EQ(s.data[0].kind, SP21Record::Instance);
    EXPECT_EQ(s.data[0].number, 12u);
    const SP21Value& point = s.data[0].value;
    EXPECT_TRUE(point.SameContent(Typed("CARTESIAN_POINT", {Str(""), List({Real(1), Real(2), Real(3)})})));
    EXPECT_EQ(point.line, 6u);
    EXPECT_EQ(point.column, 7u);
    const SP21Value& coords = point.Typed().parameters[1];
    EXPECT_EQ(coords.column, 26u);
    EXPECT_EQ(coords.Elements()[2].column, 33u);

    EXPECT_EQ(s.data[1].number, 7u);
    EXPECT_TRUE(s.data[1].value.SameContent(
        Complex({Typed("NAMED_UNIT", {SP21Value::MakeDerived()}), Typed("SI_UNIT", {Enum("MILLI"), Enum("METRE")})})));
}

// A large file's records and values go into memory taken in large blocks
// and mapped ahead of the writes: they must read as those of a small file,
// every value and its place.
TEST(P21Parser, LargeFileReadsAsSmallOnes)
{
    constexpr int kPoints = 45000;
    const auto line = [](int n) {
        return "#" + std::to_string(n) + "=CARTESIAN_POINT('',(" + std::to_string(n) + ".5,-" + std::to_string(n % 977) +
               ".25,1.E" + std::to_string(n % 20) + "));";
    };
    std::string text = "ISO-10303-21;\nDATA;\n";
    for (int n = 1; n <= kPoints; ++n)
        text += line(n) + "\n";
    text += "ENDSEC;\nEND-ISO-10303-21;\n";
    const SP21Sections s = ParseText(text);
    ASSERT_EQ(s.data.size(), static_cast<std::size_t>(kPoints));
    ASSERT_GT(s.data.back().pool->BytesHeld(), std::size_t{4} << 20) << "the pool reached its large blocks";
    for (int n = 1; n <= kPoints; ++n) {
        const SP21Record& record = s.data[static_cast<std::size_t>(n - 1)];
        ASSERT_EQ(record.number, static_cast<std::uint64_t>(n));
        const SP21Value expected = Typed("CARTESIAN_POINT", {Str(""), List({Real(n + 0.5), Real(-(n % 977) - 0.25),
                                                                           Real(std::pow(10.0, n % 20))})});
        ASSERT_TRUE(record.value.SameContent(expected)) << "#" << n;
        ASSERT_EQ(record.value.line, static_cast<std::uint32_t>(n + 2)) << "#" << n;
        const SP21Value& z = record.value.Typed().parameters[1].Elements()[2];
        ASSERT_EQ(z.line, static_cast<std::uint32_t>(n + 2)) << "#" << n;
        ASSERT_EQ(z.column, line(n).rfind("1.E") + 1) << "#" << n;
    }
}

// Read in two passes (the instances split off, then their bodies read on
// several threads in runs), a large file gives what one pass gives, and an
// error anywhere the one pass's error at its place (ParseText compares the
// two). A record that the split takes otherwise than the tokens do (a
// semicolon, an apostrophe or a slash in an enumeration) or does not take at
// all sends the file back to the tokens, which must read it as before.
TEST(P21Parser, TwoPassesReadAsOne)
{
    constexpr int kRecords = 20000;
    constexpr int kOdd = 15001;
    const auto file = [](const std::string& odd, const std::string& tail) {
        std::string text = "ISO-10303-21;\nHEADER;\nFILE_NAME('a;b','c''d');\nENDSEC;\nDATA;\n";
        for (int n = 1; n <= kRecords; ++n) {
            const std::string name = "#" + std::to_string(n);
            if (n == kOdd && !odd.empty())
                text += odd + "\n";
            else if (n % 4 == 0)
                text += name + "=CARTESIAN_POINT('p;'';',(" + std::to_string(n) + ".5,\n  -2.25,1.E3));\n";
            else if (n % 4 == 1)
                text += name + " = /* ; ' */ X(#" + std::to_string(n - 1) + ",\n.T.,$,*) /* end */;";
            else if (n % 4 == 2)
                text += name + "=(A(1)B('x\ny', 'it''s'));\r\n";
            else
                text += "  " + name + "\t=Y(1.5E-3,-7,'',());\n";
        }
        return text + "ENDSEC;\n" + tail;
    };
    const struct {
        const char* odd;
        const char* tail;
        const char* error; // null: read
    } cases[] = {
        {"", "END-ISO-10303-21;\n", nullptr},
        {"", "DATA;#1=Z;ENDSEC;", nullptr},
        {"#15001=E(.A;B.);", "", nullptr},
        {"#15001=E(.A'B.);", "", nullptr},
        {"#15001=E(.A/B.);", "", nullptr},
        {"KW(1);", "", nullptr},
        {"#15001=E(1,,2);", "", "Expected pointer, string, number or named constant"},
        {"#15001=E(1 2);", "FOO;", "Expected token of type Comma."},
        {"#15001=E(1);", "FOO;", "Unexpected keyword."},
        {"#15001=E('open", "", "Expected token of type Comma."},
        {"#15001=E(1) /* open", "", "Expected token of type Semicolon."}, // closed in the next record
        {"#15001=E(1);#15002=E(1) x;", "", "Expected token of type Semicolon."},
        {"#15001=E(1);!", "", "Unexpected char."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.odd) + " | " + c.tail);
        try {
            const SP21Sections s = ParseText(file(c.odd, c.tail), "big.stp", 4);
            EXPECT_EQ(c.error, nullptr) << "accepted";
            EXPECT_GE(s.data.size(), static_cast<std::size_t>(kRecords));
        } catch (const CSTEPException& e) {
            ASSERT_NE(c.error, nullptr) << e.GetMessage();
            EXPECT_EQ(e.GetDetail(), c.error);
        }
    }

    // The plain file is split whole before a body is read.
    const std::string text = file("", "");
    CP21Scanner scanner;
    scanner.StartMemory(text, "big.stp");
    CP21Parser parser(scanner, "big.stp");
    SP21Sections s;
    parser.Split(s);
    EXPECT_EQ(s.header.size(), 1u);
    EXPECT_TRUE(s.data.empty());
    EXPECT_EQ(parser.PendingRecords(), static_cast<std::size_t>(kRecords));
    parser.Decode(s, 3);
    EXPECT_EQ(parser.PendingRecords(), 0u);
    ASSERT_EQ(s.data.size(), static_cast<std::size_t>(kRecords));
    EXPECT_EQ(s.data.back().number, static_cast<std::uint64_t>(kRecords));
}

// The usual bodies are read straight from the bytes, the others through the
// tokens: every form, its place on the line (after blanks, tabs, line
// breaks) and every error must come out as the tokens give them (ParseText
// reads each file both ways and compares).
TEST(P21Parser, BodiesReadStraightFromTheBytesAsThroughTheTokens)
{
    const char* const bodies[] = {
        // Values of every kind, blanks and line breaks between them.
        "CARTESIAN_POINT('',(1.,-2.5,+3.25E+2))",
        "X ( #1 ,\t#22,\r\n  #333 ,$,* , .T. ,.UNSPECIFIED., 'a b' ,'' )",
        "\n  X(\n1,\n-2147483648,2147483647,007,-0,+5)",
        "X((1,(2,(3,()))),(),((#4)))",
        "(A()B(1)\n C((2),'x') D)",
        "X",
        "X(A, B(), C(1))",
        "#5",
        "X(1,)",
        // Numbers at the edges of the one-pass conversion.
        "X(0.1,0.30000000000000004,1.7976931348623157E308,4.9E-324,2.2250738585072014E-308)",
        "X(123456789012345678.5,1234567890123456789012.,0.000000000000000000000001)",
        "X(1.,-0.,.5E1,1.E-400,1E3,-1E3,12345678901)",
        "X(-123.456789012345678e-12,9007199254740993.,9007199254740992.5)",
        // Reals beyond the one-pass reading: the general conversion, below
        // and beyond a double's range, signs and runs that are no number.
        "X(6.619847403426E-017,-1.2345678901234567890123E-5,+4.5E-40,0.1234567890123456789012)",
        "X(1.E-400,-1.E-400)",
        "X(1.E400)",
        "X(+-1.5E-30)",
        "X(1.5E-30-2)",
        "X(1.5E,.E5)",
        // References at and past nine digits.
        "X(#0,#123456789,#1234567890,#+5)",
        // Texts the tokens change: escapes, doubled apostrophes, wrapped
        // strings, lower case, comments.
        "X('it''s')",
        "X('\\X\\E4')",
        "X('a\nb')",
        "X('c\r\nd','e\\\\f')",
        "x(.t.,abc(1))",
        "X(.A\nB.)",
        "X(1/* c */,2) /* end */",
        "/* first */X(1)",
        // Errors.
        "X(1,,2)",
        "X(1 2)",
        "X(#)",
        "X(#-5)",
        "X(1.2.3)",
        "X(1)2",
        "X(!)",
        "(A(1),B(2))",
        "X((1)",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        // Three records, the body on a line of its own, after others on it
        // and after a line that ends in the middle of a record.
        const std::string text = std::string("ISO-10303-21;\nDATA;\n#1=") + body + ";\n#2=Y(1);  #3=" + body +
                                 ";\n#4=Z(\n2);#5=" + body + ";\nENDSEC;\nEND-ISO-10303-21;\n";
        try {
            const SP21Sections s = ParseText(text);
            EXPECT_EQ(s.data.size(), 5u);
        } catch (const CSTEPException&) {
            // The same error both ways: ParseText compared them.
        }
    }
    // Nesting at the bound, typed values and lists.
    for (int depth = CP21Parser::MaxDepth - 2; depth <= CP21Parser::MaxDepth + 1; ++depth) {
        SCOPED_TRACE(depth);
        std::string typed;
        for (int i = 0; i < depth; ++i)
            typed += "A(";
        for (const std::string& body : {"X(" + std::string(depth, '(') + "1" + std::string(depth, ')') + ")",
                                        typed + "1" + std::string(depth, ')')}) {
            try {
                ParseText("ISO-10303-21;DATA;#1=" + body + ";ENDSEC;");
            } catch (const CSTEPException& e) {
                EXPECT_EQ(e.GetDetail(), "Nesting too deep.");
            }
        }
    }
}

TEST(P21Parser, FileStructure)
{
    // Only a header; no closing statement; lower case; sections repeated and
    // in any order; a record kind in the other section; duplicate numbers
    // kept; a UTF-8 byte order mark before the keyword.
    const struct {
        const char* text;
        std::size_t header;
        std::size_t data;
    } cases[] = {
        {"ISO-10303-21;HEADER;FILE_NAME('a');ENDSEC;END-ISO-10303-21;", 1, 0},
        {"ISO-10303-21;DATA;#1=A();ENDSEC;", 0, 1},
        {"iso-10303-21;header;endsec;data;#1=a;endsec;", 0, 1},
        {"ISO-10303-21;DATA;#1=A;ENDSEC;HEADER;H;ENDSEC;DATA;#1=B;#2=C;ENDSEC;", 1, 3},
        {"ISO-10303-21;HEADER;#5=A;ENDSEC;DATA;KW(1);ENDSEC;", 1, 1},
        {"ISO-10303-21;", 0, 0},
        {"\xEF\xBB\xBFISO-10303-21;HEADER;FILE_NAME('a');ENDSEC;DATA;#1=A();ENDSEC;", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SP21Sections s = ParseText(c.text);
        EXPECT_EQ(s.header.size(), c.header);
        EXPECT_EQ(s.data.size(), c.data);
    }
}

TEST(P21Parser, ErrorsCarryTheirPlace)
{
    const struct {
        const char* text;
        const char* detail;
        std::uint64_t line;
        std::uint64_t column;
    } cases[] = {
        {"ISO-10303-21;\nDA!A;", "Unexpected char.", 2, 3},
        {"ISO-10303-21;\nDATA;\n#1=X(1 2);", "Expected token of type Comma.", 3, 8},
        {"ISO-10303-21;\nDATA;\n#1=X('a''b' 'c');", "Expected token of type Comma.", 3, 13},
        {"ISO-10303-21;DATA;#1=X(/ 1);", "Expected *.", 1, 25},
        {"ISO-10303-21;DATA;#=X;", "Unexpected char, expected integer.", 1, 19},
        {"ISO-10303-21;DATA;#+=X;", "Invalid integer sequence.", 1, 20},
        {"ISO-10303-21;DATA;#-5=X;", "Invalid integer sequence.", 1, 21},
        {"ISO-10303-21;DATA;#2147483648=X;", "Invalid integer sequence.", 1, 29},
        {"ISO-10303-21;DATA;#1=X(2147483648);", "Invalid integer sequence.", 1, 33},
        {"ISO-10303-21;DATA;#1=X(-2147483649);", "Invalid integer sequence.", 1, 34},
        {"ISO-10303-21;DATA;#1=X(1E10);", "Invalid integer sequence.", 1, 27},
        {"ISO-10303-21;DATA;#1=X(1.0E999);", "Invalid double sequence.", 1, 30},
        {"ISO-10303-21;DATA;#1=X(1.2.3);", "Invalid double sequence.", 1, 28},
        {"ISO-10303-21;DATA;#1=X(-);", "Invalid double sequence.", 1, 24},
        {"ISO-10303-21;DATA;#1=X('abc", "Unexpected end of file.", 1, 27},
        {"ISO-10303-21;DATA;#1=X(.T", "Unexpected end of file.", 1, 25},
        {"ISO-10303-21;DATA;#1=X(1 /* open *", "Unexpected end of file.", 1, 34},
        {"ISO-10303-21;DATA;#1=X(1);", "Unexpected end of file.", 0, 0},
        {"ISO-10303-21;DATA;#1=X(1", "Expected token of type Comma.", 0, 0},
        {"HEADER;", "Expected keyword ISO-10303-21.", 1, 1},
        {"\xEF\xBB\xBF\xEFISO-10303-21;", "Unexpected char.", 1, 4},
        {"ISO-10303-21;FOO;", "Unexpected keyword.", 1, 14},
        {"ISO-10303-21;DATA;=X;", "Expected keyword or pointer.", 1, 19},
        {"ISO-10303-21;DATA;#1=X(,);", "Expected pointer, string, number or named constant", 1, 24},
        {"ISO-10303-21;DATA;#1=(A(1),B(2));", "Expected pointer, string, number or named constant", 1, 27},
        {"ISO-10303-21;DATA;#1=X(1);;", "Expected keyword or pointer.", 1, 27},
        {"ISO-10303-21 DATA;", "Expected token of type Semicolon.", 1, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseText(c.text, "dir/part.stp");
            ADD_FAILURE() << "accepted";
        } catch (const CSTEPException& e) {
            EXPECT_EQ(e.GetDetail(), c.detail);
            EXPECT_EQ(e.GetInputLine(), c.line);
            EXPECT_EQ(e.GetInputColumn(), c.column);
            EXPECT_STREQ(e.GetSourceFile(), "step_p21");
        }
    }
}

TEST(P21Parser, ScannerAndParserNameTheFileTheirOwnWay)
{
    // The scanner knows the file's name, the parser the path it was given.
    try {
        ParseText("ISO-10303-21;!", "dir/part.stp");
        FAIL();
    } catch (const CSTEPException& e) {
        EXPECT_EQ(e.GetFileName(), "mem.stp");
    }
    try {
        ParseText("ISO-10303-21;DATA;X", "dir/part.stp");
        FAIL();
    } catch (const CSTEPException& e) {
        EXPECT_EQ(e.GetFileName(), "dir/part.stp");
        EXPECT_EQ(e.GetDetail(), "Expected token of type Semicolon.");
    }
}

TEST(P21Parser, NestingIsBounded)
{
    const int deep = CP21Parser::MaxDepth + 50;
    std::string text = "ISO-10303-21;DATA;#1=X(" + std::string(deep, '(') + std::string(deep, ')') + ");ENDSEC;";
    try {
        ParseText(text);
        FAIL() << "accepted";
    } catch (const CSTEPException& e) {
        EXPECT_EQ(e.GetDetail(), "Nesting too deep.");
    }
    // Typed values nest as deeply as lists do.
    std::string typed = "ISO-10303-21;DATA;#1=";
    for (int i = 0; i < deep; ++i)
        typed += "A(";
    typed += std::string(deep, ')') + ";ENDSEC;";
    EXPECT_THROW(ParseText(typed), CSTEPException);

    // Well within the bound is fine.
    const int ok = CP21Parser::MaxDepth - 2;
    const SP21Value v = ParseBody("X(" + std::string(ok, '(') + "1" + std::string(ok, ')') + ")");
    EXPECT_EQ(v.kind, P21ValueKind::Typed);
}

TEST(P21Parser, ZeroByteEndsTheFile)
{
    const std::string text("ISO-10303-21;DATA;#1=X;ENDSEC;\0garbage!", 39);
    const SP21Sections s = ParseText(text);
    EXPECT_EQ(s.data.size(), 1u);
}
