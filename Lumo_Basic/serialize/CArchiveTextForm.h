#pragma once
// The text form of the tree archive: two comment lines, then the root node as
// nested "name = type(value)" lines. Written with CR LF line ends; the reader
// is a free-form character parser that accepts LF, CR LF and CR.

#include "Lumo_Basic/serialize/ArchiveFormCommon.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

class CArchiveNode;
class CArchiveValue;

class CArchiveTextWriter {
public:
    explicit CArchiveTextWriter(CArchiveOutput& out) : m_out(out) {}

    // Header lines stamped with now (UTC), then the root node; no final line end.
    void Write(const CArchiveNode& root, std::time_t now);

    // The text of a double as the file holds it ("%.13G", always with a point).
    static void FormatDouble(double v, std::string& out);
    // "%Y/%m/%d %I:%M %p" of the time in local time; false when it has no local
    // time or lies before 1970 or after 9999 (none would load again).
    static bool FormatTime(std::int64_t t, std::string& out);

private:
    void WriteNode(const CArchiveNode& node, int indent, int depth);
    void WriteName(std::string_view name);
    void WriteQuoted(std::string_view text);
    void WriteTypeName(const CArchiveValue& v, int depth);
    void WriteValueText(const CArchiveValue& v, int indent, int depth);
    void Indent(int n);
    void NewLine() { m_out.Put("\r\n"); }

    CArchiveOutput& m_out;
    std::string m_scratch;
};

class CArchiveTextReader {
public:
    CArchiveTextReader(const char* data, std::size_t size);

    // Reads the root node into root (merging into what root holds); text after
    // its closing brace is ignored. Throws CArchive2Exception kind 1 on any damage.
    void Read(CArchiveNode& root);

private:
    int Get();
    void Unget(int c);
    int Peek()
    {
        const int c = Get();
        Unget(c);
        return c;
    }
    void Skip();
    void ReadNodeBody(CArchiveNode& node, int depth);
    std::string ReadName(bool typeName);
    void ReadQuoted(std::string& out);
    void ReadValue(CArchiveValue& v, std::string_view typeName, int depth);
    std::string CollectNumber(bool integer);
    double ReadDouble();
    bool ReadDoubleInPlace(double& d);
    std::uint64_t ReadDigits();
    [[noreturn]] void Fail(int line);

    const char* m_p;
    const char* m_end;
    int m_pushback = -1;     // the character put back, -1 when none
    std::uint64_t m_taken = 0; // characters consumed so far; shows a read made progress
    CArchiveMemoryBudget m_budget;
};
