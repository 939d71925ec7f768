/*
 * Checks the text that the writer makes of values, first against exact strings and then by parsing
 * it back. A CP21Writer appends to the string it was built on, and the tests read that string
 * directly. Texts that are read back go through ParseText, so each is also read in two passes and
 * through the tokens, and the values are compared by content, not by place.
 */
#include "P21TestSupport.h"

#include "Lumo_Interface/step/CP21Writer.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/P21Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using namespace p21test;

namespace {

// Every call has its own writer and string, so no case depends on the line position another one
// left.
std::string Written(const SP21Value& v)
{
    std::string text;
    CP21Writer w(text);
    w.WriteValue(v);
    return text;
}

} // namespace

TEST(P21Writer, ValueForms)
{
    // Reals keep a decimal point and take the shorter notation: 100000 becomes "1.E+05", one
    // character less than "100000.", while 1234567 stays written out. In strings, apostrophes and
    // backslashes are doubled and other characters outside the basic alphabet are escaped, as C3
    // A4 becomes 00E4.
    const struct {
        SP21Value value;
        const char* text;
    } cases[] = {
        {SP21Value::MakeUnset(), "$"},
        {SP21Value::MakeDerived(), "*"},
        {Ref(42), "#42"},
        {Int(-17), "-17"},
        {Real(0.0), "0."},
        {Real(-0.0), "-0."},
        {Real(1.0), "1."},
        {Real(100000.0), "1.E+05"},
        {Real(1234567.0), "1234567."},
        {Real(0.00001), "1.E-05"},
        {Real(-2.5), "-2.5"},
        {Real(0.1), "0.1"},
        {Real(1e22), "1.E+22"},
        {Real(0.30000000000000004), "0.30000000000000004"},
        {Str("it's C:\\x"), "'it''s C:\\\\x'"},
        {Str("\xC3\xA4 ok"), "'\\X2\\00E4\\X0\\ ok'"},
        {Str("tab\there"), "'tab\\X\\09here'"},
        {Enum("T"), ".T."},
        {List({}), "()"},
        {List({Int(1), Ref(2)}), "(1,#2)"},
        {Complex({Typed("A", {}), Typed("B", {Int(1)})}), "(A()B(1))"},
        {Typed("NAME", {}), "NAME()"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Written(c.value), c.text);
    }
}

TEST(P21Writer, RealsRoundTripExactly)
{
    // Includes the ends of the double range, the smallest subnormal and values that need up to 17
    // digits, where a shortened or rounded text would read back as a neighbouring number.
    const double values[] = {0.1, 1.0 / 3.0, -123456.789012345678, 6.02214076e23, 4.9e-324,
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                             1e-5, 12345678901234567.0, -0.0};
    for (double v : values) {
        std::string text;
        ASSERT_TRUE(FormatP21Real(v, text));
        // A bare number is not an instance body, so it is wrapped as the one parameter of a typed
        // record and taken out again.
        const SP21Value back = ParseBody("X(" + text + ")").Typed().parameters.at(0);
        ASSERT_EQ(back.kind, P21ValueKind::Real) << text;
        EXPECT_TRUE(back.SameContent(Real(v))) << text;
    }
    // Values that are not finite have no text: the formatter returns false and leaves the string
    // as it was, and the writer turns that into an exception.
    std::string text = "kept";
    EXPECT_FALSE(FormatP21Real(std::nan(""), text));
    EXPECT_FALSE(FormatP21Real(-INFINITY, text));
    EXPECT_EQ(text, "kept");
    EXPECT_THROW(Written(Real(INFINITY)), CSTEPException);
}

TEST(P21Writer, BreaksLinesBetweenPieces)
{
    // Each reference takes 7 characters and a comma, about 480 in all, so the list has to break
    // over several lines of 80.
    std::vector<SP21Value> refs;
    for (int i = 0; i < 60; ++i)
        refs.push_back(Ref(100000 + i));
    std::string text;
    CP21Writer w(text);
    w.WriteInstanceName(1);
    w.Emit("=");
    w.WriteTyped("ADVANCED_FACE", {List(refs), Str(std::string(100, 'x'))});
    w.Emit(";\r\n");
    // The column counts from the last line end, which Emit finds inside the text it is given.
    EXPECT_EQ(w.GetColumn(), 0);

    std::istringstream lines(text);
    std::string line;
    bool longString = false;
    while (std::getline(lines, line)) {
        // Splitting at '\n' must leave a '\r' on each line; it is removed before measuring, so the
        // limit of 80 does not include the line end.
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        if (line.size() > 80) {
            // Only the piece too long for any line, alone on its line.
            EXPECT_EQ(line, "'" + std::string(100, 'x') + "'");
            longString = true;
        }
        // Breaks fall between pieces: never inside a reference.
        EXPECT_NE(line.back(), '#');
    }
    EXPECT_TRUE(longString);
    // Nothing but line breaks was added.
    std::string joined;
    for (char c : text)
        if (c != '\r' && c != '\n')
            joined += c;
    // Cuts off the leading "#1=" (3 characters) and the closing ";", hence 4 less in length:
    // "#1=X();" gives "X()".
    const SP21Value back = ParseBody(joined.substr(3, joined.size() - 4));
    EXPECT_TRUE(back.SameContent(Typed("ADVANCED_FACE", {List(refs), Str(std::string(100, 'x'))})));
}

TEST(P21Writer, WrittenRecordsParseBack)
{
    // Between them the bodies hold nested lists, an empty string, unset and derived values, a
    // complex instance, a typed value inside a list and text outside ASCII. The references need no
    // target, as only the parsed records are compared.
    const std::vector<SP21Value> bodies = {
        Typed("CARTESIAN_POINT", {Str("p'1"), List({Real(1.0 / 7.0), Real(-2e-300), Real(3.5e12)})}),
        Typed("B_SPLINE_CURVE_WITH_KNOTS",
              {Str(""), Int(3), List({Ref(1), Ref(2), Ref(3), Ref(4)}), Enum("UNSPECIFIED"), Enum("F"), Enum("F"),
               List({Int(4), Int(4)}), List({Real(0.0), Real(1.0)}), Enum("UNSPECIFIED")}),
        Complex({Typed("LENGTH_UNIT", {}), Typed("NAMED_UNIT", {SP21Value::MakeDerived()}),
                 Typed("SI_UNIT", {Enum("MILLI"), Enum("METRE")})}),
        Typed("PRODUCT", {Str("\xD0\x92\xD0\xB5\xD0\xBD\xD1\x82\xD0\xB8\xD0\xBB\xD1\x8C 3/4"), Str("a\\b"),
                          SP21Value::MakeUnset(), List({Typed("MEASURE", {Real(2.0)})})}),
    };
    std::string text = "ISO-10303-21;\r\nHEADER;\r\n";
    {
        // The writer continues a string that already has content, here ending in a line break.
        CP21Writer w(text);
        w.WriteTyped("FILE_SCHEMA", {List({Str("AUTOMOTIVE_DESIGN { 1 0 10303 214 2 1 1 }")})});
        w.Emit(";\r\n");
        w.Emit("ENDSEC;\r\n");
        w.Emit("DATA;\r\n");
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            w.WriteInstanceName(i + 1);
            w.Emit("=");
            w.WriteValue(bodies[i]);
            w.Emit(";\r\n");
        }
        w.Emit("ENDSEC;\r\n");
        w.Emit("END-ISO-10303-21;\r\n");
    }
    const SP21Sections s = ParseText(text);
    // FILE_SCHEMA is the only header record written, so exactly one must come back.
    ASSERT_EQ(s.header.size(), 1u);
    ASSERT_EQ(s.data.size(), bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // Numbers were given out from 1 in the order of `bodies`, so this also checks that the
        // records keep the file's order.
        EXPECT_EQ(s.data[i].number, i + 1);
        EXPECT_TRUE(s.data[i].value.SameContent(bodies[i])) << i;
    }
}
