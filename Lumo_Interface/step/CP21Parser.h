#pragma once
// Parses the tokens of a STEP file into the records of its header and
// data sections. The bodies of the data section's instances in the usual
// forms are read straight from the bytes (CP21BodyReader), the others, and
// every error, through the tokens.
//
// The input is hostile: nesting deeper than MaxDepth is refused (no
// unbounded recursion), and nothing is sized by a number read from the file.

#include "Lumo_Interface/step/CP21BodyReader.h"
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

    // Parses the whole file in one pass; throws CSTEPException at the first
    // error. The records share one pool that holds their values.
    void Parse(SP21Sections& sections);

    // The same in two passes, for reading the bodies on several threads.
    // Split reads the header and, for a file in memory (StartMemory), only
    // splits the data sections into their instances (number and the bytes
    // of the body), leaving the bodies for Decode; a file read in blocks,
    // and a file with anything the split does not take, is read whole here.
    // Split and Decode together give the records Parse gives, or throw the
    // error Parse throws. The split alone runs at a multiple of Parse's
    // speed; both together on one thread take a little longer than Parse
    // (which splits each instance off in its block as well).
    void Split(SP21Sections& sections);
    // Reads the bodies Split left and appends their records to the data
    // section in file order, on up to `threads` threads (0: as many as
    // OpenMP offers). Where any body fails, the file is read again from the
    // start the way of the tokens alone, which throws the first error of
    // the file, with the place that names it, as Parse does. The records
    // of a run of bodies share a pool of the thread that read them.
    void Decode(SP21Sections& sections, int threads);

    // Instances split off and not yet decoded.
    std::size_t PendingRecords() const { return m_spans.size(); }

    // Reads every body through the tokens, as the parser did before it read
    // the usual ones straight from the bytes: the reading those are checked
    // against (tests, fuzzing). The records are the same either way.
    void ReadBodiesThroughTokens(bool tokensOnly) { m_tokensOnly = tokensOnly; }

private:
    // Reads the file from the start; with split, the data sections'
    // instances are split off while nothing else has been. False when the
    // split met something it does not take after it took instances: the
    // file must then be read again without splitting.
    bool ParseFile(SP21Sections& sections, bool split);
    // Passes over a UTF-8 byte order mark at the start of the file.
    void SkipByteOrderMark();
    bool ParseSection(std::vector<SP21Record>& records, bool data);
    // Instances split off until something else comes; false when that is not
    // the end of the section.
    bool SplitSection();
    // Reads the whole file again without splitting (throws its first error).
    void ReadAgain(SP21Sections& sections);
    // Decode on one thread: the bodies in file order, appended to the data
    // section (reserved for them).
    void DecodeInOrder(SP21Sections& sections);
    // Reads one split body into the record; false when the body does not end
    // at the span's end.
    bool DecodeSpan(const char* bytes, const SP21RecordSpan& span, SP21Record& record);
    // The next instance of a data section read straight from the block when
    // it lies there whole and has the usual forms; false (nothing consumed)
    // otherwise.
    bool ReadSplitRecord(std::vector<SP21Record>& records);
    void ParseEntity(SP21Record& record);
    // Reads one value into a value that is still as default-constructed.
    void ParseValueInto(SP21Value& value, bool topLevel, int depth);
    // The typed value of the name just read into value, with the parameter
    // list that follows when withParameters (read at depth).
    void ParseTypedInto(SP21Value& value, const std::string& name, bool withParameters, int depth);
    // The elements, in the scratch list of the depth; the caller places
    // them in the pool and clears it.
    std::vector<SP21Value>& ParseList(bool commas, int depth);

    void Expect(P21TokenKind kind);
    [[noreturn]] void Fail(int sourceLine, const SP21Token& at, const std::string& detail) const;

    CP21Scanner& m_scanner;
    std::string m_path;
    CP21PoolRef m_pool;
    // Elements of the list being read at each depth, reused so that a list
    // is placed in the pool once at its final size.
    std::vector<std::vector<SP21Value>> m_scratch;
    // Instances split off by the first pass, and the bytes they lie in.
    std::vector<SP21RecordSpan> m_spans;
    const char* m_bytes = nullptr;
    bool m_splitting = false;
    // Reads the usual bodies straight from the bytes.
    CP21BodyReader m_bodyReader;
    bool m_tokensOnly = false;
};
