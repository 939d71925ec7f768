#pragma once
// Records of the header and data sections of a STEP file.

#include "Lumo_Interface/step/CP21PoolRef.h"
#include "Lumo_Interface/step/SP21Value.h"

#include <cstdint>
#include <string>
#include <vector>

struct SP21Record {
    enum Kind : int {
        Instance = 0,     // "#n = body;"
        HeaderEntity = 1, // "KEYWORD(parameters);"
    };

    int kind = Instance;
    // Instance: its number and its body (Typed, or Complex for a complex
    // instance). Header entity: a Typed value of its keyword and parameters.
    // A record is 40 bytes: a large file has millions. Parsed numbers are
    // below 2^31 (the scanner refuses larger ones), and a written file
    // counts its records from 1.
    std::uint32_t number = 0;
    SP21Value value;
    // The pool the parsed value's elements lie in (null for built records):
    // a record keeps it alive wherever it is moved.
    CP21PoolRef pool;

    // A header entity's keyword and parameters.
    const std::string& Keyword() const { return value.Typed().name; }
    SP21Values Parameters() const { return value.Typed().parameters; }
};

// An instance record that the parser's first pass has split off without
// reading its body yet: where the body lies in the file's bytes and where the
// scanner stands just before it (as it counts lines and columns). A large
// file has millions, written once and read once: 24 bytes each (the split
// leaves a record whose length, line or column would not fit to the tokens).
struct SP21RecordSpan {
    std::uint64_t begin = 0;  // first byte after "="
    std::uint32_t length = 0; // to just past the closing ";"
    std::uint32_t number = 0; // at most nine digits
    std::uint32_t line = 0;
    std::uint32_t column = 0;

    std::uint64_t End() const { return begin + length; }
};

static_assert(sizeof(SP21Record) == 40, "a large file has millions of records: keep them at 40 bytes");

// The records of one file in file (or writing) order. Never sorted or merged:
// two records may carry the same instance number.
struct SP21Sections {
    std::vector<SP21Record> header;
    std::vector<SP21Record> data;
};
