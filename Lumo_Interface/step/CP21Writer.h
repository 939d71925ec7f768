#pragma once
// Writes STEP file values as text, piece by piece, breaking lines before
// column 80. Pieces are never split: a piece longer than a line stands on a
// line of its own.

#include "Lumo_Interface/step/SP21Value.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CP21Writer {
public:
    static constexpr int LineWidth = 80;

    // Writes into an open file (borrowed) or appends to a text.
    explicit CP21Writer(std::FILE* file);
    explicit CP21Writer(std::string& text);

    // One piece: a line break (CR LF) first when it would pass column 80; a
    // piece ending in a line feed resets the column.
    void Emit(std::string_view text);

    // Throws CSTEPException for a real that has no text form (infinite, NaN).
    void WriteValue(const SP21Value& value);
    void WriteList(std::span<const SP21Value> values, bool commas);
    void WriteList(const std::vector<SP21Value>& values, bool commas) { WriteList(std::span(values), commas); }
    void WriteTyped(std::string_view name, std::span<const SP21Value> parameters);
    void WriteTyped(std::string_view name, const std::vector<SP21Value>& parameters)
    {
        WriteTyped(name, std::span(parameters));
    }
    void WriteInstanceName(std::uint64_t number);

    int GetColumn() const { return m_column; }

private:
    void Put(std::string_view text);

    std::FILE* m_file = nullptr;
    std::string* m_text = nullptr;
    int m_column = 0;
    std::string m_piece; // reused for formatted pieces
};
