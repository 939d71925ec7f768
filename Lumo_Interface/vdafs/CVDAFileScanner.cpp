// Lines and values of a VDA-FS file.
#include "Lumo_Interface/vdafs/CVDAFile.h"

#include "Lumo_Interface/front/CADFileMessages.h"

#include "geometry/curves/CCpoly.h"

#include <charconv>
#include <cmath>

namespace {

// Columns of a line that carries a sequence number (in 73 to 80).
constexpr std::size_t kLineColumns = 80;
// Longest line read at once: a longer one goes on as the next line.
constexpr std::size_t kMaxLineLength = 179;
// Data columns of a line that carries a sequence number.
constexpr std::size_t kDataColumns = 72;
constexpr std::size_t kMaxNameLength = 40;
constexpr std::size_t kMaxKeywordLength = 70;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
bool IsRealChar(char c)
{
    return IsDigit(c) || c == '.' || c == '-' || c == '+' || c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

enum class LineForm { Free, Numbered, BadNumber };

// A line of 80 columns or more whose columns 73 to 80 hold letters, digits
// and blanks is numbered and must end in a digit in column 80; what follows
// column 80 carries nothing. Blank columns there (padding), other characters
// (free-format data reaching column 80) and shorter lines carry no number.
LineForm ClassifyLine(const std::string& line)
{
    if (line.size() < kLineColumns)
        return LineForm::Free;
    bool blank = true;
    for (std::size_t i = kDataColumns; i < kLineColumns; ++i) {
        if (!IsDigit(line[i]) && !IsLetter(line[i]) && !IsBlank(line[i]))
            return LineForm::Free;
        blank = blank && IsBlank(line[i]);
    }
    if (blank)
        return LineForm::Free;
    return IsDigit(line[kLineColumns - 1]) ? LineForm::Numbered : LineForm::BadNumber;
}

} // namespace

// One line without its end (LF, CR LF or CR). A line of more than 179
// characters is cut there, and its rest is read as the next line.
bool CVDAFile::ReadRawLine(std::string& line)
{
    line.clear();
    int c = std::getc(m_stream);
    if (c == EOF)
        return false;
    // Text written as UTF-8 by some tools starts with a byte-order mark; it
    // is no column of the first line.
    if (m_physicalLine == 0 && m_charsRead == 0 && c == 0xEF) {
        const int b = std::getc(m_stream);
        const int o = b == 0xBB ? std::getc(m_stream) : EOF;
        if (b == 0xBB && o == 0xBF) {
            m_charsRead += 3;
            c = std::getc(m_stream);
            if (c == EOF)
                return false;
        } else {
            // Not a mark: read the bytes as they are.
            std::fseek(m_stream, 0, SEEK_SET);
            c = std::getc(m_stream);
        }
    }
    while (c != EOF && c != '\n' && c != '\r') {
        line.push_back(char(c));
        if (line.size() == kMaxLineLength) {
            // The rest (if any) is the next line; a line end right here ends this one.
            c = std::getc(m_stream);
            if (c != '\n' && c != '\r') {
                if (c != EOF)
                    std::ungetc(c, m_stream);
                m_charsRead += static_cast<long long>(line.size());
                return true;
            }
            break;
        }
        c = std::getc(m_stream);
    }
    if (c == '\r') {
        const int next = std::getc(m_stream);
        if (next != '\n' && next != EOF)
            std::ungetc(next, m_stream);
    }
    m_charsRead += static_cast<long long>(line.size()) + 1;
    return true;
}

bool CVDAFile::ReadLine()
{
    if (!ReadRawLine(m_line))
        return false;
    ++m_physicalLine;
    const LineForm form = ClassifyLine(m_line);
    if (form == LineForm::BadNumber) {
        LogSyntax();
        return false;
    }
    if (form == LineForm::Numbered) {
        std::size_t first = kLineColumns;
        while (first > kDataColumns && first > kLineColumns - 8 && IsDigit(m_line[first - 1]))
            --first;
        long long number = 0;
        for (std::size_t i = first; i < kLineColumns; ++i)
            number = number * 10 + (m_line[i] - '0');
        if (number == 0 || number <= m_sequence) {
            LogSyntax();
            return false;
        }
        m_sequence = number;
        m_reportLine = int(std::min<long long>(number, 0x7fffffff));
        m_dataEnd = kDataColumns;
    } else {
        // Free-format line: its own position is the only number it has (the
        // log shows the stored line plus one).
        m_reportLine = m_physicalLine - 1;
        m_dataEnd = m_line.size();
    }
    m_cursor = 0;
    return true;
}

bool CVDAFile::IsCommentLine() const
{
    return m_line.size() >= 2 && m_line[0] == '$' && m_line[1] == '$';
}

// --- statement head -----------------------------------------------------------------------

bool CVDAFile::ParseName(std::string& name)
{
    const std::size_t equals = m_line.find('=');
    if (equals == std::string::npos || equals >= m_dataEnd) {
        LogSyntax();
        return false;
    }
    std::size_t end = equals;
    while (end > 0 && IsBlank(m_line[end - 1]))
        --end;
    std::size_t begin = end;
    while (begin > 0 && (IsLetter(m_line[begin - 1]) || IsDigit(m_line[begin - 1])))
        --begin;
    if (begin == end || end - begin > kMaxNameLength) {
        LogSyntax();
        return false;
    }
    name.assign(m_line, begin, end - begin);
    return true;
}

bool CVDAFile::ParseKeyword(std::string& keyword)
{
    const std::size_t equals = m_line.find('=');
    if (equals == std::string::npos || equals >= m_dataEnd) {
        LogSyntax();
        return false;
    }
    std::size_t begin = equals + 1;
    while (begin < m_dataEnd && IsBlank(m_line[begin]))
        ++begin;
    std::size_t end = begin;
    while (end < m_dataEnd && IsLetter(m_line[end]))
        ++end;
    if (begin == end || end - begin > kMaxKeywordLength) {
        LogSyntax();
        return false;
    }
    keyword.assign(m_line, begin, end - begin);
    return true;
}

bool CVDAFile::SkipToParameters()
{
    std::size_t i = m_line.find('=');
    if (i == std::string::npos || i >= m_dataEnd) {
        LogSyntax();
        return false;
    }
    ++i;
    while (i < m_dataEnd && IsBlank(m_line[i]))
        ++i;
    while (i < m_dataEnd && IsLetter(m_line[i]))
        ++i;
    while (i < m_dataEnd && IsBlank(m_line[i]))
        ++i;
    if (i >= m_dataEnd || m_line[i] != '/') {
        LogSyntax();
        return false;
    }
    m_cursor = i + 1;
    return true;
}

// --- values -------------------------------------------------------------------------------

// Moves the cursor to the next value, following the statement onto further
// lines when the data of this one ended after a comma. Comment lines inside
// a statement are skipped.
bool CVDAFile::MoveToValue()
{
    for (;;) {
        bool comma = false;
        while (m_cursor < m_dataEnd && (IsBlank(m_line[m_cursor]) || m_line[m_cursor] == ',')) {
            comma = comma || m_line[m_cursor] == ',';
            ++m_cursor;
        }
        if (m_cursor < m_dataEnd)
            return true;
        if (!comma) {
            LogSyntax();
            return false;
        }
        do {
            if (!ReadLine())
                return false;
        } while (IsCommentLine());
    }
}

bool CVDAFile::ReadInt(int& value)
{
    if (!MoveToValue())
        return false;
    const std::size_t begin = m_cursor;
    const char first = m_line[begin];
    if (!IsDigit(first) && first != '-' && first != '+') {
        LogSyntax();
        return false;
    }
    std::size_t end = begin;
    while (end < m_dataEnd && (IsDigit(m_line[end]) || m_line[end] == '-' || m_line[end] == '+'))
        ++end;
    m_cursor = end;
    // The value is the integer at the token's start ("-" alone is 0).
    std::size_t digits = begin + ((first == '-' || first == '+') ? 1 : 0);
    long long magnitude = 0;
    std::size_t i = digits;
    for (; i < end && IsDigit(m_line[i]); ++i) {
        magnitude = magnitude * 10 + (m_line[i] - '0');
        if (magnitude > 0x7fffffffLL) {
            LogSyntax();
            return false;
        }
    }
    value = int(first == '-' ? -magnitude : magnitude);
    return true;
}

bool CVDAFile::ReadCount(int& value, int minimum, int maximum)
{
    if (!ReadInt(value))
        return false;
    // Every value takes at least one character, so a count beyond what is
    // left of the file cannot be honest.
    const long long left = m_fileLength - m_charsRead + (long long)(m_dataEnd - m_cursor);
    if (value < minimum || value > maximum || (m_fileLength > 0 && value > left + 1)) {
        LogSyntax();
        return false;
    }
    return true;
}

bool CVDAFile::ReadReal(double& value)
{
    if (!MoveToValue())
        return false;
    const std::size_t begin = m_cursor;
    if (!IsRealChar(m_line[begin])) {
        LogSyntax();
        return false;
    }
    std::size_t end = begin;
    while (end < m_dataEnd && IsRealChar(m_line[end]))
        ++end;
    m_cursor = end;
    std::string token(m_line, begin, end - begin);
    for (char& c : token)
        if (c == 'D' || c == 'd')
            c = 'E';
    // The value is the number at the token's start, as the C library reads
    // it; a token without one reads as 0.
    const char* p = token.data();
    const char* last = token.data() + token.size();
    bool negative = false;
    if (p != last && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    double magnitude = 0.0;
    const auto parsed = std::from_chars(p, last, magnitude, std::chars_format::general);
    if (parsed.ec == std::errc::result_out_of_range || !std::isfinite(magnitude)) {
        LogSyntax();
        return false;
    }
    if (parsed.ec != std::errc())
        magnitude = 0.0;
    value = negative ? -magnitude : magnitude;
    return true;
}

bool CVDAFile::ReadReals(double* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!ReadReal(values[i]))
            return false;
    return true;
}

bool CVDAFile::ReadName(std::string& name)
{
    if (!MoveToValue())
        return false;
    const std::size_t begin = m_cursor;
    if (!IsLetter(m_line[begin])) {
        LogSyntax();
        return false;
    }
    std::size_t end = begin;
    while (end < m_dataEnd && (IsLetter(m_line[end]) || IsDigit(m_line[end])))
        ++end;
    m_cursor = end;
    name.assign(m_line, begin, end - begin);
    return true;
}
