#pragma once
// Parses the tokens of a STEP file into the records of its header and
// data sections.
//
// The input is hostile: nesting deeper than MaxDepth is refused (no
// unbounded recursion), and nothing is sized by a number read from the file.

#include "Lumo_Interface/step/SP21Record.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

class CP21Scanner;
struct SP21Token;
enum class P21TokenKind : int;

class CP21Parser {
public:
    // Lists and typed values nested deeper than this are refused.
    static constexpr int MaxDepth = 200;

    // path names the file in errors (UTF-8).
    CP21Parser(CP21Scanner& scanner, std::string path);

    // Parses the whole file; throws CSTEPException at the first error. The
    // records share one pool that holds their values.
    void Parse(SP21Sections& sections);

private:
    void ParseSection(std::vector<SP21Record>& records);
    void ParseEntity(SP21Record& record);
    // Reads one value into a value that is still as default-constructed.
    void ParseValueInto(SP21Value& value, bool topLevel, int depth);
    // The elements, placed in the pool.
    std::span<SP21Value> ParseList(bool commas, int depth);
    void Expect(P21TokenKind kind);
    [[noreturn]] void Fail(int sourceLine, const SP21Token& at, const std::string& detail) const;

    CP21Scanner& m_scanner;
    std::string m_path;
    std::shared_ptr<CP21Pool> m_pool;
    // Elements of the list being read at each depth, reused so that a list
    // is placed in the pool once at its final size.
    std::vector<std::vector<SP21Value>> m_scratch;
};
