// The file frame of IGES export: 80-column records in the sections Start,
// Global, Directory Entry, Parameter Data and Terminate. Start, global and
// directory records are collected apart from the parameter and terminate
// records; Close puts them together and replaces the target in one step, so
// no fixed-name temporary file is needed and a failed export loses nothing.
#include "Lumo_Interface/iges/CIGSFile.h"

#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/FileReplace.h"

#include "Lumo_Basic/host/SProductIdentity.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Basic/util/ProductTitle.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <span>
#include <utility>

#include <fmt/format.h>
#include <fmt/printf.h>

namespace {

// Indexed by the section value: FlushRecord puts the letter into column 73, so the order must
// match the section constants, with index 0 a blank.
constexpr char kSectionLetters[6] = {' ', 'S', 'G', 'D', 'P', 'T'};

// The date format of the start section's creation line, per UI language.
constexpr uint32_t kCreationDateFormat = 30119;
constexpr std::array<std::pair<const char*, SStringEntry>, 7> kCreationDateFormats{{
    {"en-US", {kCreationDateFormat, "%Y/%m/%d %I:%M %p"}},
    {"de-DE", {kCreationDateFormat, "%d.%m.%Y %H:%M"}},
    {"tr-TR", {kCreationDateFormat, "%Y/%m/%d %H:%M"}},
    {"fr-FR", {kCreationDateFormat, "%d.%m.%Y %H:%M"}},
    {"es-ES_tradnl", {kCreationDateFormat, "%d-%m-%Y %H:%M"}},
    {"pt-PT", {kCreationDateFormat, "%d-%m-%Y %H:%M"}},
    {"zh-CN", {kCreationDateFormat, "%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5 %H:%M"}},
}};

// Registers the formats on the first call and only looks up afterwards. The once flag keeps
// concurrent first exports from registering the entries twice.
std::string CreationDateFormat()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        for (const auto& [language, entry] : kCreationDateFormats)
            CStringTable::Instance().Register(language, std::span(&entry, 1));
    });
    return LoadResourceString(kCreationDateFormat);
}

// The local time in the format (a string-table text: strftime only fills in
// fields, whatever the text holds); empty when the format is empty or the
// text would exceed 127 bytes.
std::string LocalTime(const std::string& format)
{
    // localtime_r fills the caller's own struct, so no static buffer is shared between threads.
    // strftime returns 0 when the text does not fit and leaves the buffer undefined, which is why
    // its result is tested before the buffer is used.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[128] = {};
    return !format.empty() && std::strftime(text, sizeof text, format.c_str(), &local) ? std::string(text)
                                                                                       : std::string();
}

} // namespace

// Resets the state in memory only; the target is not touched before Close, so an unwritable path
// is not noticed here. An empty path is the one failure.
bool CIGSFile::Open()
{
    if (m_path.empty()) {
        Log(CADMsg_InvalidPath, -1);
        return false;
    }
    m_front.clear();
    m_back.clear();
    m_recordText.clear();
    // FlushRecord raises a count before printing it, so from zero the first record of a section
    // gets number 1.
    std::fill(std::begin(m_lineCounts), std::end(m_lineCounts), 0);
    m_section = SECTION_START;
    lastEntity = 0;
    return true;
}

// Turns the pending text into one record: 72 columns of content, the section letter, a seven-digit
// number counted per section, then CR LF. It writes a record even when nothing is pending, so
// callers that only want to finish a started one test m_recordText first.
void CIGSFile::FlushRecord()
{
    std::string record = m_recordText;
    record.resize(72, ' ');
    if (m_section == SECTION_PARAMETER)
        record.replace(64, 8, fmt::format(" {:7d}", m_lineCounts[SECTION_DIRECTORY] + 1));
    record += kSectionLetters[m_section];
    record += fmt::format("{:7d}", ++m_lineCounts[m_section]);
    record += "\r\n";
    (m_section == SECTION_PARAMETER || m_section == SECTION_TERMINATE ? m_back : m_front) += record;
    m_recordText.clear();
}

// Adds a piece to the pending record and keeps it whole when it fits into one record. A trailing
// newline is not written; it closes the record. The result is true in every case, since the text
// only grows in memory; the bool lets callers chain writes.
bool CIGSFile::WriteToken(std::string_view piece)
{
    // Parameter content stops at column 64 because FlushRecord overwrites the eight columns after
    // it.
    const std::size_t width = m_section == SECTION_PARAMETER ? 64 : 72;
    const bool endsRecord = !piece.empty() && piece.back() == '\n';
    std::string_view text = endsRecord ? piece.substr(0, piece.size() - 1) : piece;
    while (!text.empty()) {
        // With 60 characters pending in the parameter section, a piece of 10 would reach 70, over
        // 64, so the pending record goes out first and the piece starts the next one.
        if (m_recordText.size() + text.size() <= width) {
            m_recordText += text;
            text = {};
            break;
        }
        if (m_recordText.empty()) {
            // Longer than a whole record (a long name): it continues on the
            // next record, as the reader takes Hollerith texts.
            m_recordText.append(text.substr(0, width));
            // A piece of 150 characters in the parameter section becomes two full records of 64,
            // and the remaining 22 stay pending for what follows.
            text.remove_prefix(width);
        }
        // Leaves an empty record for the next pass, so each pass either makes room or uses up a
        // full width of text, and the loop ends.
        FlushRecord();
    }
    if (endsRecord)
        FlushRecord();
    return true;
}

// Text still pending would end up in front of this line, so callers that change the section flush
// first.
bool CIGSFile::WriteLine(std::string_view text)
{
    return WriteToken(std::string(text) + "\n");
}

// The result has a decimal point in every case, which marks it as a real for the reader. Values
// that are not finite become 0.
std::string CIGSFile::FormatReal(double value) const
{
    if (!std::isfinite(value))
        value = 0.0;   // the format has no way to say it
    const double nearest = std::round(value);
    std::string text;
    bool fromFormat = false;
    // Values closer than integerTolerance to a whole number are written as that number: with a
    // tolerance of 1e-9, 2.0000000001 becomes "2.". The magnitude limit leaves larger values to
    // the general format.
    if (std::abs(nearest) < 2147483647.0 && std::abs(value - nearest) < integerTolerance) {
        text = fmt::format("{}", static_cast<long long>(nearest));
    } else {
        // Precision 0 asks for a double's shortest exact text, so coordinates,
        // knots and weights come back bit for bit.
        text = precisionDigits > 0 ? fmt::sprintf("%.*G", precisionDigits, value) : fmt::format("{}", value);
        for (char& c : text)
            if (c == 'e')
                c = 'E';
        fromFormat = true;
    }
    // The point goes before an exponent, not after it: 1e20 is formatted as "1E+20" and becomes
    // "1.E+20", while 5 becomes "5.".
    if (text.find('.') == std::string::npos) {
        const auto e = text.find('E');
        if (fromFormat && e != std::string::npos)
            text.insert(e, ".");
        else
            text += '.';
    }
    return text;
}

// The delimiter belongs to the piece, so a record break cannot separate it from its number. A
// semicolon ends the parameter data and therefore also the record.
bool CIGSFile::WriteReal(double value, char delimiter)
{
    std::string piece = FormatReal(value) + delimiter;
    if (delimiter == ';')
        piece += '\n';
    return WriteToken(piece);
}

// Only the last value gets lastDelimiter. With a count of 0 nothing is written, not even the
// delimiter, so a caller that relies on it to end the entity needs at least one value.
bool CIGSFile::WriteReals(const double* values, int count, char lastDelimiter)
{
    for (int i = 0; i < count; ++i)
        if (!WriteReal(values[i], i + 1 < count ? ',' : lastDelimiter))
            return false;
    return true;
}

bool CIGSFile::WriteInteger(long long value, char delimiter)
{
    std::string piece = fmt::format("{}{}", value, delimiter);
    if (delimiter == ';')
        piece += '\n';
    return WriteToken(piece);
}

// The prefix counts bytes, not characters, so "MM" becomes "2HMM" and a UTF-8 letter may count as
// two or more. As the reader goes by the count, the text may itself contain commas or semicolons.
// An empty text is written as a single blank, "1H ".
bool CIGSFile::WriteHollerith(std::string_view text, char delimiter)
{
    std::string piece = text.empty() ? std::string("1H ") : fmt::format("{}H{}", text.size(), text);
    piece += delimiter;
    if (delimiter == ';')
        piece += '\n';
    return WriteToken(piece);
}

bool CIGSFile::WriteStartSection()
{
    m_section = SECTION_START;
    // The label in front of the name takes 20 columns, so 51 bytes of title keep the line at 71,
    // within the 72 of a record.
    const std::string name = m_title.substr(0, 51);
    const std::array<std::string, 20> lines{
        std::string(72, '*'),
        "VDAIS VERSION      :4.3",
        "-------CONTACT DATA FROM SENDER--------",
        "SENDING COMPANY    :",
        "OFFICAL IN CHARGE  :",
        "-TELEFON           :",
        "-ADRESS            :",
        "CREATING SYSTEM    :" + GetProductTitle(),
        "DATE OF CREATION   :" + LocalTime(CreationDateFormat()),
        "SENDING FILENAME   :" + name,
        "--------INFORMATION ABOUT THE PART------",
        "PROJECT            :" + GetProductIdentity().identString,
        "OBJECT TAGS        :SET1 = SURF1, SET2 = SURF2",
        "VARIANT            :-",
        "CONFIDENCE         :-",
        "DATE OF EXPIRATION :-",
        "---INFORMATION ABOUT/FOR THE RECEIVER---",
        "RECEIVEING COMPANY :-",
        "ADRESSE/DEPARTMENT :-",
        std::string(72, '*'),
    };
    // The cut keeps each entry to one record; a long product title would otherwise run on into a
    // second.
    for (const std::string& line : lines)
        if (!WriteLine(line.substr(0, 72)))
            return false;
    return true;
}

// The fields are positional, so the order of the writes is the format. The two leading commas
// leave both delimiter fields at their defaults, comma and semicolon, which the other writers use.
// The newline in the last token closes the section's final record.
bool CIGSFile::WriteGlobalSection()
{
    m_section = SECTION_GLOBAL;
    // Read once, so both time fields carry the same value; the format gives 15 characters, written
    // with the prefix 15H.
    const std::string time = LocalTime("%Y%m%d.%H%M%S");
    const std::string product = GetProductIdentity().productName;
    const bool ok = WriteToken(",,") && WriteHollerith(product, ',') && WriteHollerith(m_title, ',') &&
                    WriteHollerith(FormatText(LoadResourceString(31855), GetProductTitle()), ',') &&
                    WriteHollerith("TALMO-Engineering Preprocessor Version 4.5", ',') &&
                    WriteToken("32,38,6,308,15,") && WriteHollerith(product, ',') && WriteToken("1.0,2,") &&
                    WriteHollerith("MM", ',') && WriteToken("32768,10.0,") && WriteHollerith(time, ',') &&
                    WriteToken("0.1E-9,1000.0,") && WriteToken("7HUnknown,") && WriteToken("7HUnknown,") &&
                    WriteToken("41,0,") && WriteHollerith(time, ',') && WriteToken("1HA;\n");
    return ok;
}

// Call it after the previous entity's directory entry and before the first parameter token,
// because both line numbers come from the current counts. It resets form, label, font and colour,
// so callers set their own values afterwards. Only one entity can be open at a time: dependents
// are written completely before their parent begins.
void CIGSFile::BeginEntity(int type)
{
    m_entryType = type;
    m_entryFirstParameterLine = m_lineCounts[SECTION_PARAMETER] + 1;
    entryLineFont = defaultLineFont;
    m_entryLevel = defaultLevel;
    m_entryView = defaultView;
    entryColor = defaultColor;
    entryForm = 0;
    entryLabel.clear();
    // Four two-digit fields packed into one number: blanking, dependency, use and hierarchy. A
    // physically dependent entity with useFlag 5 and hierarchy 1 gives 10000 + 500 + 1 = 10501;
    // both kinds of dependency add up to 30000.
    int status = 0;
    if (blankCounter > 0)
        status += 1000000;
    if (physicalDependency > 0)
        status += 10000;
    if (logicalDependency > 0)
        status += 20000;
    if (useFlag > 0)
        status += 100 * useFlag;
    if (hierarchy > 0)
        status += hierarchy;
    m_entryStatus = status;
    // The directory line the entity will get, an odd number as each entry takes two lines. The
    // next BeginEntity overwrites it, so a caller that refers to the entity later has to save it.
    lastEntity = m_lineCounts[SECTION_DIRECTORY] + 1;
}

// Finishes the entity opened by BeginEntity. The pending parameter text must go out first, or the
// line count would miss its last record and the text would land in the directory.
bool CIGSFile::WriteDirectoryEntry()
{
    if (!m_recordText.empty())
        FlushRecord();
    const int parameterLines = m_lineCounts[SECTION_PARAMETER] - m_entryFirstParameterLine + 1;
    // The running number of the entity: with 4 directory lines written, 5 / 2 + 1 = 3, the third
    // entity.
    const int subscript = (m_lineCounts[SECTION_DIRECTORY] + 1) / 2 + 1;
    const int previous = m_section;
    m_section = SECTION_DIRECTORY;
    // A longer label would widen its column and push the subscript out of place; the fields of
    // each line add up to exactly 72 columns.
    const std::string label = entryLabel.substr(0, 8);
    WriteLine(fmt::format("{:8d}{:8d}{:8d}{:8d}{:8d}{:8d}{:8d}{:8d}{:8d}", m_entryType, m_entryFirstParameterLine, 0,
                          entryLineFont, m_entryLevel, m_entryView, 0, 0, m_entryStatus));
    WriteLine(fmt::format("{:8d}{:8d}{:8d}{:8d}{:8d}{:16}{:>8}{:8d}", m_entryType, 0, entryColor, parameterLines,
                          entryForm, "", label, subscript));
    (void)previous;
    // Sends the next entity's tokens to the parameter records again.
    m_section = SECTION_PARAMETER;
    return true;
}

// Must come after the last entity, because it records the final line counts of the other sections,
// such as S0000020 for twenty start lines.
bool CIGSFile::WriteTerminateSection()
{
    if (!m_recordText.empty())
        FlushRecord();
    m_section = SECTION_TERMINATE;
    return WriteLine(fmt::format("S{:07d}G{:07d}D{:07d}P{:07d}", m_lineCounts[SECTION_START],
                                 m_lineCounts[SECTION_GLOBAL], m_lineCounts[SECTION_DIRECTORY],
                                 m_lineCounts[SECTION_PARAMETER]));
}

// Directory and parameter records are produced in turn, but the two buffers bring them into
// section order. Start and global must have been written before the first directory entry.
std::string CIGSFile::GetFileText() const
{
    return m_front + m_back;
}

// Writes what has been flushed: the terminate section must be written before, and pending text is
// not included. The buffers stay as they are on failure.
bool CIGSFile::Close()
{
    // The target is created here (the text was built in memory): a folder
    // that is missing or not writable is a file that cannot be created.
    if (!WriteFileReplacing(m_path, GetFileText())) {
        Log(CADMsg_CannotCreate, -1);
        return false;
    }
    return true;
}

// Takes red from the lowest byte and returns the table index with the smallest squared distance.
// (200, 10, 10) is 3225 from red and 40200 from black, so it gives 2. On a tie the lower number
// wins.
int CIGSFile::NearestIgesColorNumber(std::uint32_t color)
{
    static constexpr std::array<std::array<int, 3>, 9> kTable{{{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0},
                                                               {0, 0, 255}, {255, 255, 0}, {255, 0, 127},
                                                               {0, 255, 255}, {255, 255, 255}}};
    const int r = static_cast<int>(color & 0xFF);
    const int g = static_cast<int>((color >> 8) & 0xFF);
    const int b = static_cast<int>((color >> 16) & 0xFF);
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        const long dr = r - kTable[i][0], dg = g - kTable[i][1], db = b - kTable[i][2];
        const long distance = dr * dr + dg * dg + db * db;
        if (distance == 0)
            return static_cast<int>(i);
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}
