#pragma once
// Small builders shared by the STEP file tests.

#include "Lumo_Interface/step/CP21Parser.h"
#include "Lumo_Interface/step/CP21Scanner.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/SP21Record.h"
#include "tests/Lumo_Interface/step/P21SameRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace p21test {

// Reads the text in one pass (Parse) and, to check that they agree, in two
// (Split, then Decode on `threads` threads) and in one pass with every body
// read through the tokens: the same records, or the same error at the same
// place. The one pass's records or error.
inline SP21Sections ParseText(std::string_view text, const std::string& path = "mem.stp", int threads = 2)
{
    struct SOtherRead {
        P21OtherWay way;
        const char* label;
        SP21Sections sections;
        std::optional<std::string> error;
    };
    SOtherRead others[] = {{P21OtherWay::TwoPasses, "read in two passes", {}, {}},
                           {P21OtherWay::ThroughTokens, "read through the tokens", {}, {}}};
    for (SOtherRead& other : others)
        other.error = ReadOtherWay(other.way, text, "mem.stp", path, threads, other.sections);
    CP21Scanner scanner;
    scanner.StartMemory(text, "mem.stp");
    CP21Parser parser(scanner, path);
    SP21Sections sections;
    try {
        parser.Parse(sections);
    } catch (const CSTEPException& e) {
        for (const SOtherRead& other : others) {
            EXPECT_TRUE(other.error.has_value()) << other.label;
            if (other.error) {
                EXPECT_EQ(*other.error, e.GetMessage()) << other.label;
            }
        }
        throw;
    }
    for (const SOtherRead& other : others) {
        EXPECT_FALSE(other.error.has_value()) << other.label << ": " << other.error.value_or("");
        EXPECT_TRUE(SameRecords(other.sections.header, sections.header)) << other.label;
        EXPECT_TRUE(SameRecords(other.sections.data, sections.data)) << other.label;
    }
    return sections;
}

// The body of instance #1 written as `body`.
inline SP21Value ParseBody(const std::string& body)
{
    SP21Sections s = ParseText("ISO-10303-21;DATA;#1=" + body + ";ENDSEC;");
    return s.data.at(0).value;
}

inline SP21Value Ref(std::uint64_t n) { return SP21Value(n); }
inline SP21Value Int(int i) { return SP21Value(i); }
inline SP21Value Real(double d) { return SP21Value(d); }
inline SP21Value Str(std::string s) { return SP21Value::MakeString(std::move(s)); }
inline SP21Value Enum(std::string s) { return SP21Value::MakeEnumeration(std::move(s)); }
inline SP21Value List(std::vector<SP21Value> v) { return SP21Value(std::move(v)); }
inline SP21Value Typed(std::string name, std::vector<SP21Value> v) { return SP21Value(std::move(name), std::move(v)); }
inline SP21Value Complex(std::vector<SP21Value> v) { return SP21Value::MakeComplex(std::move(v)); }

} // namespace p21test
