// Records and free-format fields of an IGES file.
#include "Lumo_Interface/iges/CIGSFile.h"

#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/iges/CIgesItem.h"
#include "Lumo_Interface/iges/IgesParameterReaders.h"

#include "Lumo_Basic/log/Progress.h"
#include "Lumo_Basic/util/FileType.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

namespace {

constexpr std::size_t kSectionColumn = 72;    // column 73: the section letter
constexpr std::size_t kSequenceColumn = 73;   // columns 74-80: the sequence number

bool IsBlank(char c)
{
    // isspace is undefined for negative values, which bytes above 127 have where char is signed;
    // hence the cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The integer at the start of the text after leading blanks (sign, then
// digits up to the first other character); 0 when there is none. Values
// beyond the int range saturate, as the C library's conversions do.
long long LeadingInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so value is at most INT_MAX before the next multiplication and
        // cannot overflow. The extreme return values lie outside int, which lets ReadInt reject
        // them and ReadDirField clamp them.
        if (value > INT_MAX)
            return negative ? LLONG_MIN : LLONG_MAX;
    }
    return negative ? -value : value;
}

// Whether a number that a double cannot hold is too small for it rather than
// too large: the power of ten of its first significant digit is negative.
// Such a number reads as 0, as the C library reads it.
bool IsBelowDoubleRange(std::string_view text)
{
    // Works on the text alone, since the double is already lost. 0.0012E-400 has two leading
    // zeros, so magnitude -3 and a sum of -403: too small. 123E400 has three integer digits, so 2
    // + 400 = 402: too large.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    bool point = false;
    bool significant = false;
    long long integerDigits = 0;
    long long leadingFractionZeros = 0;
    for (; i < text.size() && (IsDigit(text[i]) || text[i] == '.'); ++i) {
        const char c = text[i];
        if (c == '.') {
            point = true;
        } else if (!point) {
            if (significant || c != '0') {
                significant = true;
                ++integerDigits;
            }
        } else if (!significant) {
            if (c == '0')
                ++leadingFractionZeros;
            else
                significant = true;
        }
    }
    // Nothing but zeros is zero whatever the exponent says.
    if (!significant)
        return true;
    const long long magnitude = integerDigits > 0 ? integerDigits - 1 : -(leadingFractionZeros + 1);
    long long exponent = 0;
    // The clamp keeps the sum below from overflowing when LeadingInteger has saturated.
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e'))
        exponent = std::clamp<long long>(LeadingInteger(text.substr(i + 1)), -1'000'000'000, 1'000'000'000);
    return magnitude + exponent < 0;
}

} // namespace

// The title is taken from m_path because path has been moved from by then. Members are initialised
// in the order of their declaration, so m_path has to be declared before m_title.
CIGSFile::CIGSFile(std::string path)
    : m_path(std::move(path))
    , m_title(GetFileNameFromPath(m_path))
    , m_copyBudget(std::make_unique<SIgesCopyBudget>())
{
}

CIGSFile::~CIGSFile() = default;

void CIGSFile::Log(int code, int line) const
{
    CurrentCADFileMessages().Add(m_path, code, line);
}

bool CIGSFile::LoadFile()
{
    std::error_code error;
    // The overload with an error code returns false instead of throwing when the path cannot be
    // examined. Directories are turned away here too.
    if (!std::filesystem::is_regular_file(m_path, error))
        return false;
    // Binary mode keeps the bytes as they are, since NextLine deals with all line breaks itself
    // and offsets into m_data are stored for later seeks.
    std::ifstream stream(m_path, std::ios::binary);
    if (!stream)
        return false;
    m_data.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    m_fileOffset = 0;
    m_loaded = !stream.bad();
    return m_loaded;
}

// One line as a text-mode read with a buffer of kMaxLineLength characters
// gives it: the line break (LF, CR LF or CR) ends it and counts as one
// character; a longer line comes in pieces.
bool CIGSFile::NextLine(const std::string& data, std::size_t& offset, std::string& line)
{
    // From "AB", CR, LF, "C" the first call gives "AB" plus one LF and leaves the offset at 4. The
    // second gives "C" without a break, as the data ends there.
    line.clear();
    if (offset >= data.size())
        return false;
    while (offset < data.size() && line.size() < kMaxLineLength) {
        const char c = data[offset++];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && offset < data.size() && data[offset] == '\n')
                ++offset;
            line.push_back('\n');
            break;
        }
        line.push_back(c);
    }
    return true;
}

char CIGSFile::SectionLetter() const
{
    // Without a record this gives a null character, so comparisons with a section letter simply
    // fail.
    return m_haveRecord && m_record.size() > kSectionColumn ? m_record[kSectionColumn] : '\0';
}

bool CIGSFile::ReadRecord()
{
    std::string line;
    // The size includes the line break, so 79 characters plus a break pass. After the break is
    // removed the record still reaches past the section column, which the unchecked access below
    // relies on.
    bool accepted = NextLine(m_data, m_fileOffset, line) && line.size() >= 80;
    long long sequence = 0;
    if (accepted) {
        sequence = LeadingInteger(std::string_view(line).substr(kSequenceColumn));
        accepted = sequence > 0 && sequence <= INT_MAX;
    }
    if (!accepted) {
        // The message code follows the section being read. The previous record and its number are
        // still in place, so the message names the last line that was accepted.
        Log(m_sectionState == 2 ? CADMsg_IgesGlobalSection
                                : (m_sectionState == 3 ? CADMsg_IgesDirectorySection : CADMsg_UnknownFileError),
            m_lineNumber);
        return false;
    }
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    m_record = std::move(line);
    m_haveRecord = true;
    // The number comes from the record itself, not from counting lines, so it is relative to the
    // section.
    m_lineNumber = static_cast<int>(sequence);
    // In a parameter record columns 65 to 72 hold the pointer back to the directory entry, so its
    // fields must end at column 64.
    m_dataWidth = m_record[kSectionColumn] == 'P' ? 64 : 72;
    m_pos = 0;
    return true;
}

char CIGSFile::CurrentChar() const
{
    return m_pos < m_record.size() ? m_record[m_pos] : ' ';
}

// Moves to the next character that is not blank, over record ends if needed, and notes whether it
// is a delimiter. It fails only when no further record can be read, and then the two flags keep
// their old values.
bool CIGSFile::SkipBlanks()
{
    for (;;) {
        while (m_pos < m_dataWidth && IsBlank(CurrentChar()))
            ++m_pos;
        if (m_pos < m_dataWidth)
            break;
        if (!ReadRecord())
            return false;
    }
    m_atParamDelimiter = CurrentChar() == m_paramDelimiter;
    m_atRecordDelimiter = CurrentChar() == m_recordDelimiter;
    return true;
}

// Passes over the character after a value, but stays on a record delimiter. In "12,5;" the comma
// is consumed and the semicolon is not, so further reads at the end of the entity find empty
// fields and do not run into the next one.
bool CIGSFile::FinishField()
{
    if (!SkipBlanks())
        return false;
    m_lastPassedOver = 0;
    // The character is kept because ReadHollerith has to know that an H followed the count.
    if (!m_atRecordDelimiter)
        m_lastPassedOver = m_record.size() > m_pos ? m_record[m_pos++] : (++m_pos, ' ');
    return true;
}

bool CIGSFile::ReadInt(int& value)
{
    value = 0;
    if (!SkipBlanks())
        return false;
    if (m_atParamDelimiter || m_atRecordDelimiter)
        return FinishField();   // an empty field
    const char first = CurrentChar();
    // Other text is refused without moving the position.
    if (!IsDigit(first) && first != '-' && first != '+')
        return false;
    const std::size_t start = m_pos;
    // Stops at the data width, so a number is not joined with digits on the next record. Inner
    // signs are passed over but not used: "12-5" reads as 12.
    while (m_pos < m_dataWidth && (IsDigit(CurrentChar()) || CurrentChar() == '-' || CurrentChar() == '+'))
        ++m_pos;
    const long long parsed = LeadingInteger(std::string_view(m_record).substr(start, m_pos - start));
    if (parsed < INT_MIN || parsed > INT_MAX)
        return false;   // no count or pointer of a real file needs more
    value = static_cast<int>(parsed);
    return FinishField();
}

bool CIGSFile::ReadReal(double& value)
{
    value = 0.0;
    if (!SkipBlanks())
        return false;
    if (m_atParamDelimiter || m_atRecordDelimiter)
        return FinishField();
    // D and d are accepted as exponent letters and turned into E below, as from_chars does not
    // know them: 1.5D3 becomes 1.5E3 and reads as 1500.
    auto isRealChar = [](char c) { return IsDigit(c) || std::string_view(".-+EeDd").find(c) != std::string_view::npos; };
    if (!isRealChar(CurrentChar())) {
        Log(CADMsg_IgesSyntax);
        return false;
    }
    std::string text;
    while (m_pos < m_dataWidth && isRealChar(CurrentChar())) {
        const char c = CurrentChar();
        text.push_back(c == 'd' || c == 'D' ? 'E' : c);   // Fortran double exponents
        ++m_pos;
    }
    // from_chars accepts a leading minus but no leading plus.
    std::string_view digits(text);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    (void)end;
    // This error covers both ends of the range. 1E999 is logged and refused, while 1E-999 is taken
    // as 0.
    if (error == std::errc::result_out_of_range) {
        if (!IsBelowDoubleRange(digits)) {
            Log(CADMsg_IgesSyntax);
            return false;
        }
        parsed = 0.0;   // a value below the smallest double
    }
    // Text without a number, such as a lone sign, gives 0 and the field still counts as read.
    value = error == std::errc() || error == std::errc::result_out_of_range ? parsed : 0.0;
    return FinishField();
}

bool CIGSFile::ReadHollerith(std::string& text)
{
    // Has to be found out before ReadInt, which passes over the delimiter. It separates an empty
    // field, which keeps the old text, from "0H", which sets an empty one.
    const bool emptyField = [&] {
        return SkipBlanks() && (m_atParamDelimiter || m_atRecordDelimiter);
    }();
    int n = 0;
    if (!ReadInt(n))
        return false;
    if (n == 0 && emptyField)
        return true;   // an empty field leaves the text as it was
    if (n < 0)
        return false;
    if (n > 0 && m_lastPassedOver != 'H')
        return false;
    std::string result;
    // The count alone decides the length, so delimiters and blanks inside the text are kept:
    // "5HA,B;C" gives "A,B;C". A string may run on into further records, and too large a count
    // ends with a failure when the records run out.
    for (int i = 0; i < n; ++i) {
        if (m_pos >= m_dataWidth) {
            if (!ReadRecord())
                return false;
        }
        result.push_back(CurrentChar());
        ++m_pos;
    }
    text = std::move(result);
    return FinishField();
}

// A pointer is the odd sequence number of an entry's first directory line, so halving gives the
// position in m_directory: 1 gives 0, 3 gives 1, 5 gives 2. The upper end is not checked here;
// users of the index have to do that.
bool CIGSFile::ReadPointer(int& index)
{
    int pointer = 0;
    if (!ReadInt(pointer) || pointer < 1)
        return false;
    index = pointer / 2;
    return true;
}

bool CIGSFile::ReadPointerOrNone(int& index)
{
    int pointer = 0;
    if (!ReadInt(pointer) || pointer < 0)
        return false;
    // A pointer of 0 means no reference and becomes -1, because 0 is the index of the first entry.
    index = pointer == 0 ? -1 : pointer / 2;
    return true;
}

// A plausibility bound for counts read from the file: n values take at least n characters, so a
// count above what is left cannot be met. An empty list is fine even at the end of the record.
bool CIGSFile::CanRead(long long n) const
{
    if (n < 0)
        return false;
    if (n == 0)
        return true;
    // The offset is limited to the data size, as the unsigned subtraction would wrap otherwise.
    const long long left = static_cast<long long>(m_data.size() - std::min(m_fileOffset, m_data.size())) +
                           static_cast<long long>(m_record.size());
    return n <= left && !m_atRecordDelimiter;
}

// Reads exactly n pointers. The last one may end at the record delimiter, but a delimiter before
// that fails the list, and indices then keeps the ones already read.
bool CIGSFile::ReadPointerList(int n, std::vector<int>& indices)
{
    indices.clear();
    if (!CanRead(n))
        return false;
    for (int i = 0; i < n; ++i) {
        int index = -1;
        if (m_atRecordDelimiter || !ReadPointer(index))
            return false;
        indices.push_back(index);
    }
    return true;
}

// ---- sections ----------------------------------------------------------------------------

bool CIGSFile::ReadGlobalSection()
{
    bool found = false;
    while (ReadRecord())
        if (SectionLetter() == 'G') {
            found = true;
            break;
        }
    if (!found) {
        Log(CADMsg_IgesGlobalSection);
        return false;
    }
    // Set only after a G record was found; until then ReadRecord reports a file of unknown kind.
    m_sectionState = 2;

    auto failed = [this] {
        Log(CADMsg_IgesGlobalSection);
        return false;
    };
    std::string text;
    int integer = 0;
    double real = 0.0;

    // The file names its own delimiters in the first two fields. In "1H//" the second slash is
    // passed over before it is known as the delimiter, since FinishField steps over any character
    // except the record delimiter. An empty field keeps the preset one.
    std::string delimiter;
    if (!ReadHollerith(delimiter))
        return failed();
    if (!delimiter.empty())
        m_paramDelimiter = delimiter[0];
    delimiter.clear();
    if (!ReadHollerith(delimiter))
        return failed();
    if (!delimiter.empty())
        m_recordDelimiter = delimiter[0];

    // Fields have no fixed columns, so the unused ones must still be read in order and by kind to
    // reach the unit flag in field 14.
    for (int i = 3; i <= 6; ++i)
        if (!ReadHollerith(text))
            return failed();
    for (int i = 7; i <= 11; ++i)
        if (!ReadInt(integer))
            return failed();
    int unitFlag = 0;
    if (!ReadHollerith(text) || !ReadReal(real) || !ReadInt(unitFlag) || !ReadHollerith(text) || !ReadInt(integer) ||
        !ReadReal(real) || !ReadHollerith(text) || !ReadReal(real) || !ReadReal(real) || !ReadHollerith(text) ||
        !ReadHollerith(text))
        return failed();

    // Millimetres per file unit: 25.4 for inches (1), 1000 for metres (6), 10 for centimetres
    // (10). Millimetres (2) fall under the default and need no scaling.
    switch (unitFlag) {
    case 1: m_unitFactor = 25.4; break;
    case 4: m_unitFactor = 304.8; break;
    case 5: m_unitFactor = 1609347.2187; break;
    case 6: m_unitFactor = 1000.0; break;
    case 7: m_unitFactor = 1000000.0; break;
    case 8: m_unitFactor = 0.0254; break;
    case 9: m_unitFactor = 0.001; break;
    case 10: m_unitFactor = 10.0; break;
    case 11: m_unitFactor = 0.0000254; break;
    default: m_unitFactor = 1.0; break;
    }

    // The section may stop after field 22. The record delimiter is then either the current
    // character or the one just passed over.
    const bool ended = m_atRecordDelimiter || (m_pos > 0 && m_record[m_pos - 1] == m_recordDelimiter);
    if (!ended) {
        int version = 0;
        if (!ReadInt(version))
            return failed();
        if (version >= 5 && !ReadInt(integer))
            return failed();
    }
    return true;
}

// Directory fields sit in fixed columns, eight characters each, counted from 0: k = 3 covers
// offsets 24 to 31. The read position is not used, and a blank field gives 0.
bool CIGSFile::ReadDirField(int k, int& value)
{
    const std::size_t from = static_cast<std::size_t>(8 * k);
    const std::string_view field = std::string_view(m_record).substr(std::min(from, m_record.size()), 8);
    for (char c : field)
        if (!IsBlank(c) && !IsDigit(c) && c != '-' && c != '+') {
            Log(CADMsg_IgesSyntax);
            return false;
        }
    value = static_cast<int>(std::clamp<long long>(LeadingInteger(field), INT_MIN, INT_MAX));
    return true;
}

// The status number is four pairs of digits from offset 64 on. "00020100" gives blank status 0,
// subordinate 2, use flag 1 and hierarchy 0.
bool CIGSFile::ReadStatusField(int k, int& value)
{
    const std::size_t from = static_cast<std::size_t>(64 + 2 * k);
    const std::string_view field = std::string_view(m_record).substr(std::min(from, m_record.size()), 2);
    for (char c : field)
        if (!IsBlank(c) && !IsDigit(c) && c != '-' && c != '+')
            return false;   // the directory then reports the line
    value = static_cast<int>(LeadingInteger(field));
    return true;
}

bool CIGSFile::ReadDirectorySection()
{
    m_directory.clear();
    m_directory.reserve(1000);
    bool found = false;
    // Passes over the remaining global records. Stopping at P as well means that a file without
    // directory entries fails at once, with an empty directory.
    while (ReadRecord())
        if (SectionLetter() == 'D' || SectionLetter() == 'P') {
            found = true;
            break;
        }
    m_sectionState = 3;

    auto failed = [this] {
        Log(CADMsg_IgesDirectorySection);
        return false;
    };
    if (!found)
        return failed();

    // An entry is an odd record followed by an even one. Records 5 and 6 form entry number 3 at
    // index 2, which is also what ReadPointer makes of pointer 5.
    while (SectionLetter() == 'D' && m_lineNumber % 2 == 1) {
        SIgesDirEntry entry;
        const int firstLine = m_lineNumber;
        int transform = 0;
        if (!ReadDirField(0, entry.type) || !ReadDirField(1, entry.paramLine) || !ReadDirField(2, entry.structure) ||
            !ReadDirField(3, entry.lineFont) || !ReadDirField(4, entry.level) || !ReadDirField(5, entry.view) ||
            !ReadDirField(6, transform) || !ReadDirField(7, entry.labelDisplay) ||
            !ReadStatusField(0, entry.blankStatus) || !ReadStatusField(1, entry.subordinate) ||
            !ReadStatusField(2, entry.useFlag) || !ReadStatusField(3, entry.hierarchy))
            return failed();
        if (!ReadRecord())
            return failed();
        int repeatedType = 0;
        // The second record must repeat the entity type, which shows that the two records belong
        // together.
        if (SectionLetter() != 'D' || m_lineNumber % 2 != 0 || !ReadDirField(0, repeatedType) ||
            repeatedType != entry.type)
            return failed();
        if (!ReadDirField(1, entry.lineWeight) || !ReadDirField(2, entry.color) ||
            !ReadDirField(3, entry.paramLineCount) || !ReadDirField(4, entry.form) || !ReadDirField(8, entry.subscript))
            return failed();
        std::string label = m_record.size() > 56 ? m_record.substr(56, 8) : std::string();
        const auto first = label.find_first_not_of(' ');
        label = first == std::string::npos ? std::string()
                                           : label.substr(first, label.find_last_not_of(' ') - first + 1);
        entry.label = label;
        // The matrix pointer becomes an index like any other, 7 giving 3, with -1 for no matrix.
        entry.transform = transform > 0 ? transform / 2 : -1;
        entry.paramLineCount = std::max(entry.paramLineCount, 1);
        entry.number = m_lineNumber / 2;
        if (entry.subscript == 0)
            entry.subscript = firstLine;
        m_directory.push_back(std::move(entry));
        // When no further record can be read, the entries gathered so far are kept.
        if (!ReadRecord())
            break;
    }
    if (m_directory.empty())
        return failed();
    return true;
}

// Where every parameter record starts, by its sequence number. Entities are
// found through it, so a file whose pointers jump about (or point nowhere)
// costs one pass, not one pass per entity.
void CIGSFile::IndexParameterLines()
{
    if (m_parameterIndexed)
        return;
    m_parameterIndexed = true;
    // Uses an offset of its own, so the current record and the place of the sequential reading are
    // not disturbed.
    std::size_t offset = 0;
    std::string line;
    while (true) {
        const std::size_t start = offset;
        if (!NextLine(m_data, offset, line))
            break;
        if (line.size() < 80 || line[kSectionColumn] != 'P')
            continue;
        const long long sequence = LeadingInteger(std::string_view(line).substr(kSequenceColumn));
        if (sequence > 0 && sequence <= INT_MAX)
            m_parameterLines.emplace(static_cast<int>(sequence), start);
    }
}

// Makes the parameter record with this sequence number the current one. If it already is, nothing
// moves and the index is not needed; otherwise ReadRecord loads it from its stored offset.
bool CIGSFile::SeekParameterLine(int line)
{
    m_sectionState = 3;
    if (SectionLetter() == 'P' && m_lineNumber == line)
        return true;
    IndexParameterLines();
    const auto found = m_parameterLines.find(line);
    if (found == m_parameterLines.end()) {
        // As reading on to the end of the file would have found.
        m_fileOffset = m_data.size();
        // Without a current record SectionLetter no longer gives P, so the next seek cannot take
        // the old record for its target and goes to the index.
        m_haveRecord = false;
        Log(CADMsg_IgesDirectorySection, m_lineNumber);
        return false;
    }
    m_fileOffset = found->second;
    return ReadRecord();
}

void CIGSFile::ReportParameterProgress(int handled)
{
    ReportProgress(PROGRESS_POS, handled);
    ReportProgressText(PROGRESS_TEXT3,
                       fmt::format("Reading entities: {} / {}", handled, static_cast<int>(m_directory.size())));
}

void CIGSFile::ReadParameterData()
{
    const int count = static_cast<int>(m_directory.size());
    ReportProgress(PROGRESS_PHASE_LOADCAD, count);
    ReportProgressText(PROGRESS_DESCRIPTION, fmt::format("Reading file: {}", m_title));
    const int step = std::max(1, count / 100);
    int handled = 0;
    for (SIgesDirEntry& entry : m_directory) {
        // Unsupported types keep a null item, which the later steps test for before they use an
        // entry.
        if (!IsSupportedIgesType(entry.type))
            continue;
        entry.item = ReadIgesEntity(*this, entry);
        if (entry.item) {
            // These are raw pointers into the directory and to the file's budget object. From here
            // on m_directory must not grow or be moved in memory, and the items must not be used
            // after the file object is gone.
            entry.item->records = &m_directory;
            entry.item->entry = &entry;
            entry.item->budget = m_copyBudget.get();
        } else {
            // A failed entity costs only itself: it is reported and reading goes on with the next
            // entry.
            Log(CADMsg_IgesParameterSection);
        }
        if (++handled % step == 0)
            ReportParameterProgress(handled);
    }
}
