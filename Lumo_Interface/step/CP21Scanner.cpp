/*
 * Reads a STEP file's bytes along two routes that share one block, read position and line and
 * column count. On the token route PeekToken calls ScanToken, which picks a scan function by the
 * first byte; bytes come through PeekChar, and Refill brings the next block when one is used up.
 * On the split route only the end of an instance is looked for, and its span can later be read as
 * tokens through StartSpan. Scan functions for names, numbers and keywords first try to read in
 * place, and go byte by byte when the run touches the block's end. Start, StartMemory or StartSpan
 * must come before any reading, and splitting needs that no token is scanned ahead.
 */
#include "Lumo_Interface/step/CP21Scanner.h"

#include "Lumo_Basic/log/Progress.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/P21Numbers.h"
#include "Lumo_Interface/step/P21Text.h"
#include "Lumo_Interface/step/SP21Record.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Decimal exponent of the leading digit of a number text ("0.01" -> -2,
// "250E3" -> 5); tells a conversion that came out of range by underflow from
// one that overflowed.
long long LeadingDecimalExponent(std::string_view run)
{
    const std::size_t e = run.find_first_of("Ee");
    const std::string_view mantissa = run.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view ex = run.substr(e + 1);
        bool negative = false;
        if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) {
            negative = ex[0] == '-';
            ex.remove_prefix(1);
        }
        for (char c : ex) {
            if (c < '0' || c > '9')
                break;
            // The cap keeps a very long exponent from overflowing; at that size only its sign
            // still matters to the caller.
            exponent = std::min(exponent * 10 + (c - '0'), 1000000000LL);
        }
        if (negative)
            exponent = -exponent;
    }
    long long intDigits = 0;
    long long leadingZeros = 0;
    bool seenDot = false;
    bool seenNonZero = false;
    for (char c : mantissa) {
        if (c == '.') {
            seenDot = true;
        } else if (c >= '0' && c <= '9') {
            if (!seenDot) {
                // Zeros before the first other digit do not count: "007" has one integer digit, so
                // its exponent is 0.
                if (c != '0' || seenNonZero) {
                    seenNonZero = true;
                    ++intDigits;
                }
            } else if (!seenNonZero) {
                if (c != '0')
                    seenNonZero = true;
                else
                    ++leadingZeros;
            }
        }
    }
    // "250E3" has three integer digits: 3 - 1 + 3 = 5. "0.01" has none and one zero after the dot,
    // so the line below gives -(1 + 1) + 0 = -2.
    if (intDigits > 0)
        return intDigits - 1 + exponent;
    return -(leadingZeros + 1) + exponent;
}

// Digits only, at most nine of them: the value, which fits an int; -1 for
// anything else (the caller then takes the general way).
inline int ShortDigits(const char* begin, const char* end)
{
    // Nine digits reach 999999999 at most, below the int limit of 2147483647, so the loop needs no
    // overflow check.
    if (begin == end || end - begin > 9)
        return -1;
    int value = 0;
    for (const char* p = begin; p != end; ++p) {
        // A byte below '0' wraps to a huge unsigned value, so the single comparison refuses bytes
        // on both sides of the digits.
        const unsigned d = static_cast<unsigned char>(*p) - '0';
        if (d > 9)
            return -1;
        value = value * 10 + static_cast<int>(d);
    }
    return value;
}

// Bytes the first pass stops at inside a record body: its end, strings,
// comments, lines (counted) and the zero byte (which ends the file).
constexpr std::array<bool, 256> MakeSplitStops()
{
    std::array<bool, 256> t{};
    t[';'] = t['\''] = t['/'] = t['\n'] = t[0] = true;
    return t;
}

// The vector loop in NextSplitStop names the same five bytes by hand. A stop added to one must be
// added to the other, or it would be found only in some parts of a block.
constexpr std::array<bool, 256> kSplitStops = MakeSplitStops();

// The first stop at or after q, or n.
inline std::uint64_t NextSplitStop(const char* d, std::uint64_t n, std::uint64_t q)
{
#ifdef __SSE2__
    // Sixteen bytes at a time: most of a body is numbers and names.
    const __m128i semicolon = _mm_set1_epi8(';');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    // The difference is unsigned, so q must not be past n. A load happens only when sixteen bytes
    // remain, which keeps it inside the block.
    while (n - q >= 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + q));
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(b, semicolon), _mm_cmpeq_epi8(b, apostrophe)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, slash), _mm_cmpeq_epi8(b, newline)), _mm_cmpeq_epi8(b, zero)));
        // Bit i of the mask stands for byte q + i, so the lowest set bit is the first stop: a mask
        // of binary 11000 gives q + 3.
        if (const int mask = _mm_movemask_epi8(hit))
            return q + static_cast<std::uint64_t>(std::countr_zero(static_cast<unsigned>(mask)));
        q += 16;
    }
#endif
    // The last fewer than sixteen bytes, or the whole range without SSE2.
    while (q < n && !kSplitStops[static_cast<unsigned char>(d[q])])
        ++q;
    return q;
}

// Moves past the comment that starts at q ("/*" ... "*/"), counting its
// lines; false where the tokens would refuse it.
inline bool SkipSplitComment(const char* d, std::uint64_t n, std::uint64_t& q, std::uint64_t& line,
                             std::uint64_t& lineStart)
{
    if (n - q < 2 || d[q + 1] != '*')
        return false;
    for (q += 2; q < n; ++q) {
        // PeekChar gives 0 for the end of the file, so the tokens would see an unfinished comment
        // here as well.
        if (d[q] == 0)
            return false;
        if (d[q] == '\n') {
            ++line;
            lineStart = q + 1;
        } else if (d[q] == '*' && q + 1 < n && d[q + 1] == '/') {
            q += 2;
            return true;
        }
    }
    return false;
}

// Moves past blanks and comments from q; false at the end of the block or
// where the tokens would refuse a comment.
inline bool SkipSplitBlanks(const char* d, std::uint64_t n, std::uint64_t& q, std::uint64_t& line,
                            std::uint64_t& lineStart)
{
    for (;;) {
        if (q >= n)
            return false;
        const char c = d[q];
        // Tested ahead of the blank class, so that the line is counted.
        if (c == '\n') {
            ++q;
            ++line;
            lineStart = q;
        } else if (HasP21Class(c, kBlank)) {
            ++q;
        } else if (c == '/') {
            if (!SkipSplitComment(d, n, q, line, lineStart))
                return false;
        } else {
            // Any other byte, a zero byte included, is left to the caller, who compares it with
            // the one it expects.
            return true;
        }
    }
}

// Splits off the instance at q ("#n = body;") as SplitRecords describes it,
// moving q, line and lineStart past it; false (span and the place
// undefined) for anything else.
// Inlined into the loop over a run of instances.
[[gnu::always_inline]] inline bool SplitOneRecord(const char* d, std::uint64_t n, std::uint64_t& place,
                                                  std::uint64_t& lineAt, std::uint64_t& lineStartAt,
                                                  SP21RecordSpan& span)
{
    // The work is done on copies that are written back only at the very end, so a refusal at any
    // step consumes nothing.
    std::uint64_t q = place;
    std::uint64_t line = lineAt;
    std::uint64_t lineStart = lineStartAt;
    if (!SkipSplitBlanks(d, n, q, line, lineStart) || d[q] != '#')
        return false;
    // The instance name as the tokens read it in one pass: up to nine
    // digits, followed by a byte that cannot continue it.
    const std::uint64_t digits = ++q;
    std::uint64_t number = 0;
    int count = 0;
    if constexpr (std::endian::native == std::endian::little)
        if (n - q >= 8)
            count = LeadingDigits(d + q, number);
    // Only one to seven digits are taken from the eight bytes read at once. With eight the run may
    // go on, so the loop below starts again at the first digit, with number set back to zero.
    if (count > 0 && count < 8) {
        q += static_cast<std::uint64_t>(count);
    } else {
        number = 0;
        for (; q < n && q - digits < 9 && static_cast<unsigned>(d[q] - '0') <= 9; ++q)
            number = number * 10 + static_cast<unsigned>(d[q] - '0');
    }
    // A tenth digit is still at q here and is refused by the class test, which leaves longer
    // numbers to ScanInstanceName.
    if (q == digits || q >= n || HasP21Class(d[q], kIntegerChar))
        return false;
    if (!SkipSplitBlanks(d, n, q, line, lineStart) || d[q] != '=')
        return false;
    ++q;
    // The span keeps line and column in 32 bits; an instance beyond that is left to the tokens.
    if (line > UINT32_MAX || q - lineStart > UINT32_MAX)
        return false;
    span.number = static_cast<std::uint32_t>(number);
    // The body starts right behind the "=". For "#12=" at the start of a line, q - lineStart is 4,
    // the column of the "=" itself, which is what m_column would hold after consuming it.
    span.begin = q;
    span.line = static_cast<std::uint32_t>(line);
    span.column = static_cast<std::uint32_t>(q - lineStart);
    for (;;) {
        q = NextSplitStop(d, n, q);
        if (q >= n)
            return false;
        const char c = d[q];
        // The semicolon belongs to the span, so a body read through StartSpan still ends with a
        // Semicolon token.
        if (c == ';') {
            ++q;
            break;
        }
        if (c == '\n') {
            ++q;
            ++line;
            lineStart = q;
        } else if (c == '/') {
            if (!SkipSplitComment(d, n, q, line, lineStart))
                return false;
        } else if (c == '\'') {
            // Most strings of a file are empty.
            if (q + 2 < n && d[q + 1] == '\'' && d[q + 2] != '\'') {
                // The byte after the pair was checked because a third apostrophe would make it a
                // doubled one inside a longer string, as in '''x'.
                q += 2;
                continue;
            }
            // A string: up to an apostrophe that is not doubled.
            for (++q;; ++q) {
                if (q >= n || d[q] == 0)
                    return false;
                if (d[q] == '\n') {
                    ++line;
                    lineStart = q + 1;
                } else if (d[q] == '\'') {
                    if (q + 1 < n && d[q + 1] == '\'') {
                        // Together with the loop's own step this passes both apostrophes, and the
                        // string goes on.
                        ++q;
                        continue;
                    }
                    ++q;
                    break;
                }
            }
        } else {
            return false; // the zero byte
        }
    }
    if (q - span.begin > UINT32_MAX)
        return false;
    span.length = static_cast<std::uint32_t>(q - span.begin);
    // Everything fits, so the caller's place moves past the semicolon.
    place = q;
    lineAt = line;
    lineStartAt = lineStart;
    return true;
}

} // namespace

const char* P21TokenKindName(P21TokenKind kind)
{
    // Without a default case a compiler can warn when a new kind has no name; a value outside the
    // enumeration falls through to "?".
    switch (kind) {
    case P21TokenKind::Keyword: return "Keyword";
    case P21TokenKind::InstanceName: return "InstanceName";
    case P21TokenKind::Comment: return "Comment";
    case P21TokenKind::String: return "String";
    case P21TokenKind::Real: return "Real";
    case P21TokenKind::Integer: return "Integer";
    case P21TokenKind::Enumeration: return "Enumeration";
    case P21TokenKind::OpenParen: return "OpenParen";
    case P21TokenKind::CloseParen: return "CloseParen";
    case P21TokenKind::Semicolon: return "Semicolon";
    case P21TokenKind::Dollar: return "Dollar";
    case P21TokenKind::Comma: return "Comma";
    case P21TokenKind::Equals: return "Equals";
    case P21TokenKind::Asterisk: return "Asterisk";
    case P21TokenKind::EndOfFile: return "EndOfFile";
    }
    return "?";
}

CP21Scanner::CP21Scanner() = default;

CP21Scanner::~CP21Scanner() = default;

// Leaves an empty block (position and valid both 0), so the first PeekChar goes to Refill. The
// source itself, m_file or m_memory, and m_data are set by the caller beforehand.
void CP21Scanner::Reset(std::string fileName, std::uint64_t length)
{
    m_fileName = std::move(fileName);
    m_position = 0;
    m_valid = 0;
    m_total = 0;
    m_length = length;
    m_atEnd = false;
    m_hasToken = false;
    m_token = SP21Token();
    m_line = 1;
    m_column = 0;
    // The progress callbacks take an int: count in larger units for big files.
    m_progressShift = 0;
    // A file of 5,000,000,000 bytes gives a shift of 2: halved once it is still above INT_MAX,
    // halved twice it is 1,250,000,000. ReportBlock must use the same shift for its positions to
    // match this total.
    while ((m_length >> m_progressShift) > static_cast<std::uint64_t>(INT_MAX))
        ++m_progressShift;
    ReportProgress(PROGRESS_PHASE_LOADCAD, static_cast<int>(m_length >> m_progressShift));
    ReportProgressText(PROGRESS_DESCRIPTION, fmt::format("(1/3) Parsing STEP file: {}.", m_fileName));
}

void CP21Scanner::Start(std::FILE* file, std::string fileName)
{
    m_file = file;
    m_memory = {};
    // With m_memory and m_whole empty, a null file reads as an empty input, and WholeInput never
    // hands out bytes of an earlier scan.
    m_whole = {};
    if (!m_buffer)
        m_buffer = std::make_unique<char[]>(BufferSize);
    m_data = m_buffer.get();
    std::uint64_t length = 0;
    // The length stays 0 when the file cannot seek; reading does not depend on it, only the
    // progress and GetLength do.
    if (file && std::fseek(file, 0, SEEK_END) == 0) {
        const long long end = ftello(file);
        if (end > 0)
            length = static_cast<std::uint64_t>(end);
        std::fseek(file, 0, SEEK_SET);
    }
    Reset(std::move(fileName), length);
}

void CP21Scanner::StartMemory(std::string_view bytes, std::string fileName)
{
    m_file = nullptr;
    m_memory = bytes;
    // Refill empties m_memory when it hands the block out, so m_whole keeps the bytes for Rewind
    // and WholeInput. Until a first PeekChar the block is not valid, and splitting finds nothing.
    m_whole = bytes;
    m_data = bytes.data();
    Reset(std::move(fileName), bytes.size());
}

// File name, length and progress shift stay as StartMemory set them. A token scanned ahead is
// dropped through m_hasToken and scanned anew.
void CP21Scanner::Rewind()
{
    m_memory = m_whole;
    m_data = m_whole.data();
    m_position = 0;
    m_valid = 0;
    m_total = 0;
    m_atEnd = false;
    m_hasToken = false;
    m_line = 1;
    m_column = 0;
}

void CP21Scanner::StartSpan(const char* bytes, const SP21RecordSpan& span)
{
    m_file = nullptr;
    m_memory = {};
    m_whole = {};
    m_data = bytes;
    // Position and end are offsets into the whole input, not into the span. At the end Refill
    // finds neither a file nor memory and returns 0 before it would report progress.
    m_position = span.begin;
    m_valid = span.End();
    m_atEnd = false;
    m_hasToken = false;
    m_line = span.line;
    m_column = span.column;
}

// The saved place is an offset into the current block, so this must come before the next Refill.
// SplitRecords does not set it; only SplitRecordInBlock does.
void CP21Scanner::UndoSplit()
{
    m_position = m_splitFrom.position;
    m_line = m_splitFrom.line;
    m_column = m_splitFrom.column;
}

bool CP21Scanner::SplitRecordInBlock(SP21RecordSpan& span)
{
    // A token scanned ahead has already moved the read position past its own bytes, so a split
    // would start in the wrong place.
    if (m_hasToken)
        return false;
    std::uint64_t q = m_position;
    std::uint64_t line = m_line;
    // The line may have begun in an earlier block; the subtraction then wraps, and q - lineStart
    // wraps back to the right column. At position 10 and column 50, a q of 30 gives column 70.
    std::uint64_t lineStart = m_position - m_column;
    if (!SplitOneRecord(m_data, m_valid, q, line, lineStart, span))
        return false;
    m_splitFrom = {m_position, m_line, m_column};
    m_position = q;
    m_line = line;
    m_column = q - lineStart;
    return true;
}

std::size_t CP21Scanner::SplitRecords(SP21RecordSpan* spans, std::size_t room)
{
    // A block read from a file is overwritten by the next: its spans could
    // not be read later.
    if (m_file || m_hasToken)
        return 0;
    const char* const d = m_data;
    const std::uint64_t n = m_valid;
    std::uint64_t q = m_position;
    std::uint64_t line = m_line;
    std::uint64_t lineStart = m_position - m_column;
    std::size_t count = 0;
    while (count < room && SplitOneRecord(d, n, q, line, lineStart, spans[count]))
        ++count;
    // The position is the end of the last instance split off, so blanks and comments before the
    // refused item are still unread. The span after the last counted one may be partly filled.
    m_position = q;
    m_line = line;
    m_column = q - lineStart;
    return count;
}

// Called when the block is used up, and replaces it: offsets and pointers into the old block of a
// file no longer hold. Returns the first byte of the new block without consuming it.
int CP21Scanner::Refill()
{
    if (m_atEnd)
        return 0;
    std::uint64_t count = 0;
    if (m_file) {
        count = std::fread(m_buffer.get(), 1, BufferSize, m_file);
        m_data = m_buffer.get();
    } else {
        count = m_memory.size();
        m_data = m_memory.data();
        // Memory is handed out once, so the next call counts zero bytes and ends the scan.
        m_memory = {};
    }
    // A short read is still a block; only a count of zero ends the scan. Position and valid stay
    // equal, so each later PeekChar comes back here and gets 0 again.
    if (count == 0) {
        m_atEnd = true;
        return 0;
    }
    m_valid = count;
    m_position = 0;
    m_total += count;
    ReportBlock();
    return static_cast<unsigned char>(m_data[0]);
}

void CP21Scanner::ReportBlock()
{
    // The total is held to the announced length, which may be 0 when unknown, so the value never
    // exceeds the phase's range and fits an int.
    ReportProgress(PROGRESS_POS, static_cast<int>(std::min(m_total, m_length) >> m_progressShift));
    if (HasProgressTextCallback())
        ReportProgressText(PROGRESS_TEXT3, fmt::format("{}/{} bytes", m_total, m_length));
}

void CP21Scanner::Fail(int sourceLine, const char* detail) const
{
    // sourceLine is the place of the failed check in this source, m_line and m_column the place in
    // the STEP file.
    throw CSTEPException(sourceLine, CSTEPException::SourceP21, m_fileName, m_line, m_column, detail);
}

SP21Token CP21Scanner::NextToken()
{
    PeekToken();
    // Returned as a copy, so that EndOfFile stays current. Other tokens are moved out, and the
    // scan functions clear or assign the text before they use it again.
    if (m_token.kind == P21TokenKind::EndOfFile)
        return m_token;
    m_hasToken = false;
    return std::move(m_token);
}

int CP21Scanner::SkipBlanks()
{
    for (;;) {
        const int c = PeekChar();
        // The 0 that PeekChar gives at the end must not be in the blank class, or the loop would
        // consume past the block.
        if (!HasP21Class(c, kBlank))
            return c;
        ConsumeChar();
    }
}

// Sets the kind and only the value that belongs to it; the other fields may still hold those of an
// earlier token, so the kind must be read first.
void CP21Scanner::ScanToken(SP21Token& token)
{
    for (;;) {
        const int c = SkipBlanks();
        // The zero is not consumed, so scanning again gives EndOfFile again.
        if (c == 0) {
            token.kind = P21TokenKind::EndOfFile;
            token.line = 0;
            token.column = 0;
            return;
        }
        // Consumed before the place is taken, so the token carries the line and column of its
        // first byte.
        ConsumeChar();
        token.line = m_line;
        token.column = m_column;
        switch (c) {
        case '#':
            ScanInstanceName(token);
            return;
        case '\'':
            ScanString(token);
            return;
        case '.':
            ScanEnumeration(token);
            return;
        case '/':
            // A comment makes no token; the loop goes on with whatever follows it.
            SkipComment();
            continue;
        case '$': token.kind = P21TokenKind::Dollar; return;
        case '(': token.kind = P21TokenKind::OpenParen; return;
        case ')': token.kind = P21TokenKind::CloseParen; return;
        case '*': token.kind = P21TokenKind::Asterisk; return;
        case ',': token.kind = P21TokenKind::Comma; return;
        case ';': token.kind = P21TokenKind::Semicolon; return;
        case '=': token.kind = P21TokenKind::Equals; return;
        default:
            break;
        }
        // A leading dot has already gone to ScanEnumeration, so a number starts with a digit or a
        // sign.
        if ((c >= '0' && c <= '9') || c == '+' || c == '-') {
            ScanNumber(token, c);
            return;
        }
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
            ScanKeyword(token, c);
            return;
        }
        Fail(__LINE__, "Unexpected char.");
    }
}

void CP21Scanner::SkipComment()
{
    if (PeekChar() == 0)
        Fail(__LINE__, "Expected *.");
    const int star = PeekChar();
    // Consumed before the test, so that the error names the place of this byte.
    ConsumeChar();
    if (star != '*')
        Fail(__LINE__, "Expected *.");
    for (;;) {
        int c = PeekChar();
        while (c != '*') {
            if (c == 0)
                Fail(__LINE__, "Unexpected end of file.");
            ConsumeChar();
            c = PeekChar();
        }
        ConsumeChar(); // the "*"
        // Further stars may follow before the slash ("**/").
        while ((c = PeekChar()) == '*')
            ConsumeChar();
        // After stars without a slash the outer loop searches on; at the end of the file it fails
        // there.
        if (c == '/') {
            ConsumeChar();
            return;
        }
    }
}

std::uint64_t CP21Scanner::RunEndInBlock(unsigned char cls) const
{
    std::uint64_t end = m_position;
    while (end < m_valid && HasP21Class(m_data[end], cls))
        ++end;
    // A run that touches the block's end may go on in the next one. 0 cannot be a real end, as the
    // "#" before the run has been consumed and the position is at least 1 when the run lies in
    // this block.
    return end < m_valid ? end : 0;
}

void CP21Scanner::ScanInstanceName(SP21Token& token)
{
    {
        // The usual case: up to nine digits that end inside the block, read
        // in one pass.
        const char* const start = m_data + m_position;
        const char* const limit = m_data + m_valid;
        const char* p = start;
        int value = 0;
        for (; p < limit && p - start < 9 && static_cast<unsigned>(*p - '0') <= 9; ++p)
            value = value * 10 + (*p - '0');
        // Needs at least one digit, a following byte inside the block, and that this byte does not
        // continue the number. A tenth digit or a digit run at the block's end takes the slower
        // way below. The run holds no newline, so its length is simply added to the column.
        if (p != start && p < limit && !HasP21Class(*p, kIntegerChar)) {
            m_column += static_cast<std::uint64_t>(p - start);
            m_position += static_cast<std::uint64_t>(p - start);
            token.kind = P21TokenKind::InstanceName;
            token.number = static_cast<std::uint64_t>(value);
            return;
        }
    }
    // Views either the block or m_run, so nothing more may be read until the number is converted.
    std::string_view digits;
    if (const std::uint64_t end = RunEndInBlock(kIntegerChar)) {
        // The usual case: the run lies in the block, read it in place.
        digits = std::string_view(m_data + m_position, static_cast<std::size_t>(end - m_position));
        m_column += end - m_position;
        m_position = end;
    } else {
        m_run.clear();
        for (int c = PeekChar(); HasP21Class(c, kIntegerChar); c = PeekChar()) {
            m_run.push_back(static_cast<char>(c));
            ConsumeChar();
        }
        digits = m_run;
    }
    if (digits.empty())
        Fail(__LINE__, "Unexpected char, expected integer.");
    if (const int value = ShortDigits(digits.data(), digits.data() + digits.size()); value >= 0) {
        token.kind = P21TokenKind::InstanceName;
        token.number = static_cast<std::uint64_t>(value);
        return;
    }
    // Digits with an optional plus sign, within the range of an int: negative
    // or huge numbers cannot name an instance.
    const char* begin = digits.data();
    const char* end = begin + digits.size();
    if (*begin == '+')
        ++begin;
    int value = 0;
    // from_chars accepts a minus sign by itself, so the first byte must be a digit; this refuses
    // "-5" as well as "+-5".
    if (begin == end || *begin < '0' || *begin > '9')
        Fail(__LINE__, "Invalid integer sequence.");
    const auto res = std::from_chars(begin, end, value);
    // Stopping short of the end means stray bytes in the run, as in "12+3".
    if (res.ec != std::errc() || res.ptr != end || value < 0)
        Fail(__LINE__, "Invalid integer sequence.");
    token.kind = P21TokenKind::InstanceName;
    token.number = static_cast<std::uint64_t>(value);
}

void CP21Scanner::ScanString(SP21Token& token)
{
    std::string& text = token.text;
    text.clear();
    bool backslash = false;
    for (;;) {
        const int c = PeekChar();
        if (c == 0)
            Fail(__LINE__, "Unexpected end of file.");
        ConsumeChar();
        if (c == '\'') {
            // PeekChar may refill here, so a doubled apostrophe cut by the end of a block is still
            // recognised.
            if (PeekChar() != '\'')
                break;
            ConsumeChar(); // a doubled apostrophe stands for one
        } else if (c == '\r' || c == '\n') {
            continue; // long strings are wrapped across lines
        } else if (c == '\\') {
            backslash = true;
        }
        text.push_back(static_cast<char>(c));
    }
    // Decoding waits for the whole string, because a line wrap may cut an escape sequence in two.
    // Strings without a backslash skip it.
    if (backslash)
        text = DecodeP21String(text);
    token.kind = P21TokenKind::String;
}

void CP21Scanner::ScanEnumeration(SP21Token& token)
{
    std::string& text = token.text;
    text.clear();
    // The opening dot is consumed already; the text between the dots is kept as written, so ".T."
    // gives "T".
    for (;;) {
        const int c = PeekChar();
        if (c == 0)
            Fail(__LINE__, "Unexpected end of file.");
        ConsumeChar();
        if (c == '.')
            break;
        text.push_back(static_cast<char>(c));
    }
    token.kind = P21TokenKind::Enumeration;
}

void CP21Scanner::ScanNumber(SP21Token& token, int first)
{
    // The usual case: the number (with its first byte, already consumed)
    // lies in the block and is read in place in one pass.
    SP21Number number;
    // Nothing has been peeked since ScanToken consumed the first byte, so it still lies just
    // before m_position in the same block. A null result sends the number to the general way
    // below.
    if (const char* stop = ReadP21Number(m_data + m_position - 1, m_data + m_valid, number)) {
        if (number.real) {
            token.kind = P21TokenKind::Real;
            token.real = number.value;
        } else {
            token.kind = P21TokenKind::Integer;
            token.integer = number.integer;
        }
        // Counts from behind the first byte, whose column is already counted: for "12.5," at the
        // start of a block, stop is at 4 and the position at 1, so 3 is added.
        const auto length = static_cast<std::uint64_t>(stop - (m_data + m_position));
        m_column += length;
        m_position += length;
        return;
    }
    bool dot = false;
    bool exponent = false;
    // Looks ahead without moving the read position, so that the byte-by-byte way can still start
    // from it when the run reaches the block's end.
    std::uint64_t end = m_position;
    for (; end < m_valid && HasP21Class(m_data[end], kNumberChar); ++end) {
        dot |= m_data[end] == '.';
        exponent |= m_data[end] == 'E' || m_data[end] == 'e';
    }
    if (end < m_valid) {
        const std::uint64_t start = m_position - 1;
        m_column += end - m_position;
        m_position = end;
        ConvertNumber(token, std::string_view(m_data + start, static_cast<std::size_t>(end - start)), dot, exponent);
        return;
    }
    m_run.assign(1, static_cast<char>(first));
    // The loop below reads the same bytes again, so the flags start afresh.
    dot = false;
    exponent = false;
    for (int c = PeekChar(); HasP21Class(c, kNumberChar); c = PeekChar()) {
        dot |= c == '.';
        exponent |= c == 'E' || c == 'e';
        m_run.push_back(static_cast<char>(c));
        ConsumeChar();
    }
    ConvertNumber(token, m_run, dot, exponent);
}

void CP21Scanner::ConvertNumber(SP21Token& token, std::string_view run, bool dot, bool exponent)
{
    // The whole run must be one number: what would be cut off is data.
    const char* begin = run.data();
    const char* end = begin + run.size();
    if (*begin == '+') {
        ++begin;
        // from_chars takes no plus sign, so it is skipped by hand; a second sign behind it must
        // then be refused here, or "+-5" would pass as -5.
        if (begin == end || *begin == '+' || *begin == '-')
            Fail(__LINE__, "Invalid double sequence.");
    }
    if (begin == end)
        Fail(__LINE__, "Unexpected char, expected double.");
    // With neither dot nor exponent the value is an Integer. ShortDigits covers up to nine digits;
    // a lone "-" gives it nothing to read, and from_chars then refuses it.
    if (!dot && !exponent) {
        const bool negative = *begin == '-';
        if (const int value = ShortDigits(begin + (negative ? 1 : 0), end); value >= 0) {
            token.kind = P21TokenKind::Integer;
            token.integer = negative ? -value : value;
            return;
        }
        int value = 0;
        const auto res = std::from_chars(begin, end, value);
        if (res.ec == std::errc::result_out_of_range && res.ptr == end)
            Fail(__LINE__, "Invalid integer sequence.");
        if (res.ec != std::errc() || res.ptr != end)
            Fail(__LINE__, "Invalid double sequence.");
        token.kind = P21TokenKind::Integer;
        token.integer = value;
        return;
    }
    double value = 0.0;
    const auto res = std::from_chars(begin, end, value);
    // An unfinished exponent such as "1.0E" is refused here: from_chars stops in front of the "E",
    // short of the end.
    if (res.ptr != end || (res.ec != std::errc() && res.ec != std::errc::result_out_of_range))
        Fail(__LINE__, "Invalid double sequence.");
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars reports the same error for too large and too small. "1.0E400" has a leading
        // exponent of 400 and fails; "1.0E-400" has -400 and becomes zero, keeping its sign.
        if (LeadingDecimalExponent(std::string_view(begin, static_cast<std::size_t>(end - begin))) >= 0)
            Fail(__LINE__, "Invalid double sequence.");
        value = *begin == '-' ? -0.0 : 0.0; // too small for a double: zero
    }
    // The dot alone makes a Real: "1.E3" is one, while "1E3" goes on to the integer check.
    if (dot) {
        token.kind = P21TokenKind::Real;
        token.real = value;
        return;
    }
    // An integer written with an exponent ("1E3") must still be a whole int.
    if (!(value >= INT_MIN && value <= INT_MAX) || value != std::trunc(value))
        Fail(__LINE__, "Invalid integer sequence.");
    token.kind = P21TokenKind::Integer;
    // The range check above has to come first, as casting a double outside the int range is
    // undefined. "1E3" gives 1000, while "15E-1" is 1.5 and has been refused.
    token.integer = static_cast<int>(value);
}

void CP21Scanner::ScanKeyword(SP21Token& token, int first)
{
    std::string& text = token.text;
    std::uint64_t end = m_position;
    // The first byte is already consumed, so its case is noted here and the loop covers the rest.
    bool lower = first >= 'a' && first <= 'z';
    for (; end < m_valid && HasP21Class(m_data[end], kKeywordChar); ++end)
        lower |= m_data[end] >= 'a' && m_data[end] <= 'z';
    if (end < m_valid) {
        // The usual case: the keyword lies in the block, copied at once
        // (and upper-cased only when it has lower-case letters).
        const std::uint64_t start = m_position - 1;
        // Starts one byte back to take in the consumed first byte; the column below therefore
        // grows only by the bytes after it.
        text.assign(m_data + start, static_cast<std::size_t>(end - start));
        m_column += end - m_position;
        m_position = end;
        if (lower)
            for (char& c : text)
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 32);
        token.kind = P21TokenKind::Keyword;
        return;
    }
    // The keyword touches the block's end and may go on in the next, so it is gathered byte by
    // byte from its second byte, upper-cased on the way (in ASCII, 'a' is 97 and 'A' is 65).
    text.clear();
    text.push_back(static_cast<char>(first >= 'a' && first <= 'z' ? first - 32 : first));
    for (int c = PeekChar(); HasP21Class(c, kKeywordChar); c = PeekChar()) {
        text.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
        ConsumeChar();
    }
    token.kind = P21TokenKind::Keyword;
}
