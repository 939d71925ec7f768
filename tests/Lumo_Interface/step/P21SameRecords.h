#pragma once
// The other ways through a text and the comparison of parsed records down
// to every value's place in the file, for the tests and the fuzz entry that
// read a text in one pass and check the other ways against it. Free of the
// test framework, so that the fuzz entry can use it too.

#include "Lumo_Interface/step/CP21Parser.h"
#include "Lumo_Interface/step/CP21Scanner.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/SP21Record.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace p21test {

// Same kind, payload and place at every depth.
inline bool SamePlaced(const SP21Value& a, const SP21Value& b)
{
    if (a.kind != b.kind || a.line != b.line || a.column != b.column || !a.SameContent(b))
        return false;
    if (a.kind == P21ValueKind::List || a.kind == P21ValueKind::Complex) {
        for (std::size_t i = 0; i < a.Elements().size(); ++i)
            if (!SamePlaced(a.Elements()[i], b.Elements()[i]))
                return false;
    } else if (a.kind == P21ValueKind::Typed) {
        for (std::size_t i = 0; i < a.Typed().parameters.size(); ++i)
            if (!SamePlaced(a.Typed().parameters[i], b.Typed().parameters[i]))
                return false;
    }
    return true;
}

inline bool SameRecords(const std::vector<SP21Record>& a, const std::vector<SP21Record>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const SP21Record& x = a[i];
        const SP21Record& y = b[i];
        if (x.kind != y.kind || x.number != y.number || !SamePlaced(x.value, y.value))
            return false;
    }
    return true;
}

// The ways the reader can take besides the one pass: the two passes (the
// instances split off, their bodies read on several threads), and the one
// pass with every body read through the tokens.
enum class P21OtherWay { TwoPasses, ThroughTokens };

// Reads `text` the given way into `sections` (the scanner naming the text
// `scannerName`, the parser `path`): the error's message, or nothing.
inline std::optional<std::string> ReadOtherWay(P21OtherWay way, std::string_view text,
                                               const std::string& scannerName, const std::string& path,
                                               int threads, SP21Sections& sections)
{
    CP21Scanner scanner;
    scanner.StartMemory(text, scannerName);
    CP21Parser parser(scanner, path);
    try {
        if (way == P21OtherWay::ThroughTokens) {
            parser.ReadBodiesThroughTokens(true);
            parser.Parse(sections);
        } else {
            parser.Split(sections);
            parser.Decode(sections, threads);
        }
    } catch (const CSTEPException& e) {
        return e.GetMessage();
    }
    return std::nullopt;
}

} // namespace p21test
