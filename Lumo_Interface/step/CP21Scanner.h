#pragma once
// Turns the bytes of a STEP file into tokens.
//
// The file is read in blocks of 64 KiB through one reused buffer (or taken
// from memory as one block) and reported as progress once per block. Tokens
// are scanned lazily, one ahead of the parser, so memory does not grow with
// the file. Every error is a CSTEPException at the scanner's position, the
// offending character already consumed.

#include "Lumo_Interface/step/SP21Token.h"

struct SP21RecordSpan;

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class CP21Scanner {
public:
    static constexpr std::size_t BufferSize = 65536;

    CP21Scanner();
    CP21Scanner(const CP21Scanner&) = delete;
    CP21Scanner& operator=(const CP21Scanner&) = delete;
    ~CP21Scanner();

    // Binds the scanner to an open file (borrowed) and resets it; reports the
    // parsing phase. fileName (without folder) names the file in errors and
    // in the progress text.
    void Start(std::FILE* file, std::string fileName);
    // The same over bytes in memory, which must outlive the scan.
    void StartMemory(std::string_view bytes, std::string fileName);

    // The bytes given to StartMemory once the scan has reached them (they
    // are one block); empty otherwise (a file read in blocks).
    std::string_view WholeInput() const
    {
        return !m_file && m_valid == m_whole.size() && m_data == m_whole.data() ? m_whole : std::string_view();
    }
    // Starts again at the first of the bytes given to StartMemory.
    void Rewind();
    // Reads the body of a split record: the bytes of span inside bytes (the
    // whole input), from the position the span names; the end of the span
    // reads as the end of the file. Reports no progress (bodies are read on
    // worker threads).
    void StartSpan(const char* bytes, const SP21RecordSpan& span);
    // The first pass over a file in memory, for up to room instances in a
    // row: while the next item is an instance "#n = ...;" of at most nine
    // digits, finds the semicolon that ends it (outside strings and
    // comments) without reading the body, fills the next span and moves past
    // it. Stops (consuming nothing of it) at anything else: the end of the
    // section, other forms, bytes the tokens would refuse. The count split
    // off.
    std::size_t SplitRecords(SP21RecordSpan* spans, std::size_t room);
    // The same for one instance over the block at hand, also of a file read
    // in blocks, for a body read at once: the span lies in BlockBytes() until
    // the scanner reads on. UndoSplit goes back to where the last split started.
    bool SplitRecordInBlock(SP21RecordSpan& span);
    const char* BlockBytes() const { return m_data; }
    void UndoSplit();
    // The read position within the block.
    std::uint64_t GetPosition() const { return m_position; }

    // The byte at the read position, refilling the buffer when it is used up;
    // 0 at the end of the file.
    int PeekChar()
    {
        if (m_position < m_valid)
            return static_cast<unsigned char>(m_data[m_position]);
        return Refill();
    }
    // Moves past the byte PeekChar returned (never past the end) and counts
    // lines and columns: the first character of a line has column 1.
    void ConsumeChar()
    {
        if (m_data[m_position++] == '\n') {
            ++m_line;
            m_column = 0;
        } else {
            ++m_column;
        }
    }

    // The current token, scanned when needed; EndOfFile stays current.
    const SP21Token& PeekToken()
    {
        if (!m_hasToken) {
            ScanToken(m_token);
            m_hasToken = true;
        }
        return m_token;
    }
    // The current token; moves on unless it is EndOfFile.
    SP21Token NextToken();
    // Moves past the current token (unless it is EndOfFile) without handing
    // it out: for tokens whose kind, number or value the caller has read.
    void SkipToken()
    {
        PeekToken();
        m_hasToken = m_token.kind == P21TokenKind::EndOfFile;
    }
    // Punctuation read without making a token: whether the next byte is c
    // (no token scanned ahead, the byte in the block), and moving past it.
    // False leaves the caller to the tokens, which also see blanks and
    // comments.
    bool NextCharIs(char c) const { return !m_hasToken && m_position < m_valid && m_data[m_position] == c; }
    bool SkipChar(char c)
    {
        if (!NextCharIs(c))
            return false;
        ++m_position;
        ++m_column;
        return true;
    }
    // The text of the current token, moved out, and moves past it.
    std::string TakeText()
    {
        PeekToken();
        m_hasToken = m_token.kind == P21TokenKind::EndOfFile;
        return std::move(m_token.text);
    }

    std::uint64_t GetLine() const { return m_line; }
    std::uint64_t GetColumn() const { return m_column; }
    const std::string& GetFileName() const { return m_fileName; }
    // Length of the file in bytes (0 when unknown).
    std::uint64_t GetLength() const { return m_length; }

private:
    void Reset(std::string fileName, std::uint64_t length);
    int Refill();
    void ReportBlock();

    void ScanToken(SP21Token& token);
    int SkipBlanks();
    void SkipComment();
    void ScanInstanceName(SP21Token& token);
    void ScanString(SP21Token& token);
    void ScanEnumeration(SP21Token& token);
    void ScanNumber(SP21Token& token, int first);
    void ConvertNumber(SP21Token& token, std::string_view run, bool dot, bool exponent);
    // The end of the run of bytes of the class that starts at the read
    // position, when the run ends inside the current block; 0 when it reaches
    // the block's end (the caller then reads byte by byte).
    std::uint64_t RunEndInBlock(unsigned char cls) const;
    void ScanKeyword(SP21Token& token, int first);

    [[noreturn]] void Fail(int sourceLine, const char* detail) const;

    std::FILE* m_file = nullptr;
    std::unique_ptr<char[]> m_buffer; // BufferSize bytes for file reads
    const char* m_data = nullptr;     // the buffer or the memory block
    std::string_view m_memory;        // memory block not yet handed out
    std::string_view m_whole;         // the bytes given to StartMemory
    std::uint64_t m_position = 0;
    std::uint64_t m_valid = 0;
    std::uint64_t m_total = 0;
    std::uint64_t m_length = 0;
    bool m_atEnd = false;
    int m_progressShift = 0; // progress values are byte counts shifted to fit an int

    SP21Token m_token;
    bool m_hasToken = false;

    std::uint64_t m_line = 1;
    std::uint64_t m_column = 0;
    std::string m_fileName;
    std::string m_run; // characters of the number being scanned
    // Where the last split record started.
    struct SPlace {
        std::uint64_t position = 0;
        std::uint64_t line = 1;
        std::uint64_t column = 0;
    } m_splitFrom;
};
