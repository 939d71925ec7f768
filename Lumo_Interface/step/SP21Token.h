#pragma once
// One token of a STEP file.

#include <cstdint>
#include <string>

enum class P21TokenKind : int {
    Keyword = 0,      // letters, digits, "-", "_"; upper-cased
    InstanceName = 1, // "#n"
    Comment = 2,      // never delivered
    String = 3,
    Real = 4,
    Integer = 5,
    Enumeration = 6,  // text between the dots, case kept
    OpenParen = 7,
    CloseParen = 8,
    Semicolon = 9,
    Dollar = 10,
    Comma = 11,
    Equals = 12,
    Asterisk = 13,
    EndOfFile = 14,   // end of the file or a zero byte
};

// The name of a kind as error texts show it ("Semicolon").
const char* P21TokenKindName(P21TokenKind kind);

struct SP21Token {
    P21TokenKind kind = P21TokenKind::EndOfFile;
    std::string text;          // Keyword, String, Enumeration
    std::uint64_t number = 0;  // InstanceName
    double real = 0.0;         // Real
    int integer = 0;           // Integer
    std::uint64_t line = 0;    // first character; 0 for EndOfFile
    std::uint64_t column = 0;
};
