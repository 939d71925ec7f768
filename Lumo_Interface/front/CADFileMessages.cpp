/*
 * Collects what went wrong while CAD files are read or written and turns each entry into readable
 * text. Code that reports a problem finds its log through a per-thread pointer, which a scope
 * object sets and later puts back; without one it gets the single process-wide log. Each log
 * guards its entries with its own mutex, so one thread may append while another reads. Text is
 * built only on request, from the stored code, path and line.
 */
#include "Lumo_Interface/front/CADFileMessages.h"

#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Basic/util/FormatText.h"

#include <algorithm>
#include <array>

namespace {

// A new thread starts with null here and does not inherit the log of the thread that started it,
// so a worker has to install its log itself.
thread_local CADFileMessages* t_currentLog = nullptr;

// English texts of the log; the other languages register theirs on top.
constexpr std::array<SStringEntry, 20> kEnglishTexts{{
    {30484, "Cannot open File: %s"},
    {30488, "File %s, CAD-Format is ambiguous."},
    {30506, "File operation aborted by user."},
    {30507, "Cannot create File: %s"},
    {30508, "Windows Version not supported."},
    {30509, "Cannot create temporary file."},
    {30569, "Error in Directory-section, line: %d"},
    {30571, "Geometry is empty."},
    {30572, "Unexpected end of file: %s"},
    {30576, "Error in Global-section, line: %d"},
    {30577, "Invalid geometry data in file: %s"},
    {30578, "Invalid path for file: %s"},
    {30579, "Maximum spline degree exceeded in surface %s, line %d."},
    {30580, "Maximum number of triangles exceeded."},
    {30582, "File %s does not contain a surface."},
    {30584, "Error in Parameter-section, line: %d"},
    {30587, "Error in Start-section, line: %d"},
    {30591, "Error in Terminate-section, line: %d"},
    {30592, "Unknown error in file: %s"},
    {0, ""},
}};

void RegisterEnglishTextsOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The count minus one leaves out the closing row with id 0, which must therefore stay
        // last. TextIdOfCode returns 0 to mean a fixed text.
        CStringTable::Instance().Register("en-US", std::span(kEnglishTexts.data(), kEnglishTexts.size() - 1));
    });
}

// Resource id of a code's text; 0 for the fixed texts.
uint32_t TextIdOfCode(int code)
{
    switch (code) {
    case 1: return 30578;
    case 2: return 30484;
    case 3: return 30507;
    case 5: return 30488;
    case 6: return 30572;
    case 7: return 30509;
    case 8: return 30506;
    case 9: return 30508;
    case 11: return 30582;
    case 12: return 30577;
    case 13: return 30579;
    case 14: return 30571;
    case 15: case 16: case 17: case 18: case 20: return 0;
    case 19: return 30580;
    case 21: return 30587;
    case 22: return 30576;
    case 23: return 30569;
    case 24: return 30584;
    case 25: return 30591;
    default: return 30592;   // 4, 10 and every unknown code
    }
}

std::string FixedTextOfCode(int code)
{
    if (code == 15)
        return "Surface with zero area - deleted, line: %d.";
    return "Syntax error in %s, line: %d";
}

} // namespace

bool CADFileMessages::IsFatalCode(int code)
{
    // Code 25 is fatal although the other section codes, 21 to 24, are not: a read that logs only
    // those is not discarded for them.
    return (code >= 1 && code <= 10) || code == 14 || code == 19 || code == 25;
}

void CADFileMessages::Add(const std::string& file, int code, int line)
{
    std::lock_guard lock(m_mutex);
    m_entries.push_back({file, code, line});
}

void CADFileMessages::Clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

std::vector<CADFileMessage> CADFileMessages::Entries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

bool CADFileMessages::Empty() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.empty();
}

bool CADFileMessages::Contains(int code) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [code](const CADFileMessage& m) { return m.code == code; });
}

int CADFileMessages::FirstFatalIndex() const
{
    std::lock_guard lock(m_mutex);
    // IsFatalCode takes no lock and may be called here. Contains or Empty may not, because they
    // would lock the mutex this thread already holds.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (IsFatalCode(m_entries[i].code))
            return static_cast<int>(i);
    return -1;
}

CADFileMessages& GetCADFileMessages()
{
    static CADFileMessages log;
    return log;
}

CADFileMessages& CurrentCADFileMessages()
{
    return t_currentLog ? *t_currentLog : GetCADFileMessages();
}

// The log is kept by address and must outlive this object. Nested objects have to end in reverse
// order, on the thread that made them, or the wrong log becomes current.
CScopedCADFileMessages::CScopedCADFileMessages(CADFileMessages& log)
    : m_previous(t_currentLog)
{
    t_currentLog = &log;
}

CScopedCADFileMessages::~CScopedCADFileMessages()
{
    t_currentLog = m_previous;
}

std::string CADFileMessageText(const CADFileMessage& message)
{
    RegisterEnglishTextsOnce();
    const uint32_t id = TextIdOfCode(message.code);
    const std::string format = id ? LoadResourceString(id) : FixedTextOfCode(message.code);
    const std::string name = GetFileNameFromPath(message.file);
    const int shownLine = message.line + 1;

    // Each text takes the file name, the line, or both (in that order).
    const bool wantsName = format.find("%s") != std::string::npos;
    const bool wantsLine = format.find("%d") != std::string::npos;
    if (wantsName && wantsLine)
        return FormatText(format, name, shownLine);
    if (wantsName)
        return FormatText(format, name);
    if (wantsLine)
        return FormatText(format, shownLine);
    return format;
}
