// Fuzz entry point of the STEP file scanner and parser, the text output and
// the evaluator: whatever parses must be written and parse again, a second
// round of writing must give the same text as the first, and the evaluator
// must end every parsed file with a model or a STEP error. Read in two passes
// (the instances split off, their bodies read on two threads) every input
// must give the records of the one pass, or its error at the same place, and
// so must the one pass with every body read through the tokens (the usual
// bodies are otherwise read straight from the bytes).
#include "Lumo_Interface/step/CP21Parser.h"
#include "Lumo_Interface/step/CP21Scanner.h"
#include "Lumo_Interface/step/CP21Writer.h"
#include "Lumo_Interface/step/CSTEPEvaluator.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "tests/Lumo_Interface/step/P21SameRecords.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool Parse(std::string_view text, SP21Sections& sections)
{
    CP21Scanner scanner;
    scanner.StartMemory(text, "fuzz.stp");
    CP21Parser parser(scanner, "fuzz.stp");
    try {
        parser.Parse(sections);
        return true;
    } catch (const CSTEPException&) {
        return false;
    }
}

// The two passes against the one, and the one pass with every body read
// through the tokens: the same records or the same error.
void CheckOtherWays(std::string_view text, const SP21Sections* onePass, const std::string& onePassError)
{
    for (const auto way : {p21test::P21OtherWay::TwoPasses, p21test::P21OtherWay::ThroughTokens}) {
        SP21Sections sections;
        if (const auto error = p21test::ReadOtherWay(way, text, "fuzz.stp", "fuzz.stp", 2, sections)) {
            if (onePass || *error != onePassError)
                std::abort();
            continue;
        }
        if (!onePass || !p21test::SameRecords(sections.header, onePass->header) ||
            !p21test::SameRecords(sections.data, onePass->data))
            std::abort();
    }
}

void WriteSection(CP21Writer& w, const char* name, const std::vector<SP21Record>& records)
{
    w.Emit(name);
    w.Emit(";\r\n");
    for (const SP21Record& r : records) {
        if (r.kind == SP21Record::HeaderEntity) {
            w.WriteValue(r.value);
        } else {
            w.WriteInstanceName(r.number);
            w.Emit("=");
            w.WriteValue(r.value);
        }
        w.Emit(";\r\n");
    }
    w.Emit("ENDSEC;\r\n");
}

std::string Write(const SP21Sections& s)
{
    std::string text = "ISO-10303-21;\r\n";
    CP21Writer w(text);
    WriteSection(w, "HEADER", s.header);
    WriteSection(w, "DATA", s.data);
    w.Emit("END-ISO-10303-21;\r\n");
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    SP21Sections first;
    {
        CP21Scanner scanner;
        scanner.StartMemory(input, "fuzz.stp");
        CP21Parser parser(scanner, "fuzz.stp");
        try {
            parser.Parse(first);
        } catch (const CSTEPException& e) {
            CheckOtherWays(input, nullptr, e.GetMessage());
            return 0;
        }
    }
    CheckOtherWays(input, &first, {});
    {
        SP21Sections copy = first;
        CSTEPEvaluator evaluator;
        try {
            for (const SP21Record& r : copy.header)
                if (r.kind == SP21Record::HeaderEntity && r.Keyword() == "FILE_NAME")
                    evaluator.CheckFileName(r.Parameters());
            evaluator.BuildTable(copy.data);
            evaluator.Generate();
        } catch (const CSTEPException&) {
        }
    }
    const std::string text1 = Write(first);
    SP21Sections second;
    if (!Parse(text1, second))
        std::abort();
    if (second.header.size() != first.header.size() || second.data.size() != first.data.size())
        std::abort();
    // Strings are valid UTF-8 from here on, so the text is now stable.
    const std::string text2 = Write(second);
    SP21Sections third;
    if (!Parse(text2, third) || Write(third) != text2)
        std::abort();
    return 0;
}
