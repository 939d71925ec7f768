/*
 * Turns a VDAFS file into one group of geometry in two passes. The first reads statement after
 * statement, looks each keyword up in a table and runs its handler; the second converts the
 * collected items that are switched on and not already part of another. The passes share the item
 * list, the name map and the CAD message log, whose fatal entries stop the second pass. Convert
 * flags therefore have to be set before Read.
 */
#include "Lumo_Interface/vdafs/CVDAFile.h"

#include "Lumo_Interface/front/CADFileMessages.h"

#include "Lumo_Basic/log/Progress.h"
#include "Lumo_Basic/util/FileType.h"
#include "geometry/core/CGroupArray.h"

#include <fmt/printf.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <limits>

CVDAFile::CVDAFile(std::string path) : m_path(std::move(path)), m_fileName(GetFileNameFromPath(m_path))
{
    m_writeFlags.fill(true);
    m_convertFlags.fill(false);
    // Points, point sets and circles stay off by default, so free-standing ones are imported only
    // after SetConvertFlag.
    for (VDAItemKind kind : {VDA_CURVE, VDA_SURF, VDA_CONS, VDA_FACE, VDA_GROUP})
        m_convertFlags[std::size_t(kind)] = true;
}

CVDAFile::~CVDAFile()
{
    // A write that was never closed leaves the target as it was.
    if (m_stream)
        Close(false);
}

void CVDAFile::SetConvertFlag(VDAItemKind kind, bool wanted)
{
    // The kind indexes the flag array, so values outside it are ignored; the header can never be
    // switched on.
    if (kind >= 0 && kind < kVDAKindSlots && kind != VDA_HEADER)
        m_convertFlags[std::size_t(kind)] = wanted;
}

void CVDAFile::SetWriteFlag(VDAItemKind kind, bool write)
{
    if (kind >= 0 && kind < kVDAKindSlots)
        m_writeFlags[std::size_t(kind)] = write;
}

CVDAItem* CVDAFile::FindItem(const std::string& name) const
{
    // The pointer is borrowed from m_items, which the next read clears.
    const auto it = m_names.find(name);
    return it == m_names.end() ? nullptr : it->second;
}

// --- reading ------------------------------------------------------------------------------

void CVDAFile::Read(CGroupArray** result)
{
    if (!result)
        return;
    *result = nullptr;
    if (!ReadStatements())
        return;
    *result = ConvertItems();
}

namespace {

int ClampToInt(long long value)
{
    // Progress takes an int: a file of 3,000,000,000 bytes is reported as 2,147,483,647.
    return int(std::clamp<long long>(value, 0, std::numeric_limits<int>::max()));
}

} // namespace

bool CVDAFile::ReadStatements()
{
    if (m_path.empty()) {
        CurrentCADFileMessages().Add(m_path, CADMsg_InvalidPath, -1);
        return false;
    }
    // Only a regular file: a folder reads as empty, and a device or a pipe
    // could feed the line reader forever.
    std::error_code regular;
    if (std::filesystem::is_regular_file(m_path, regular))
        m_stream = std::fopen(m_path.c_str(), "rb");
    if (!m_stream) {
        CurrentCADFileMessages().Add(m_path, CADMsg_CannotOpen, -1);
        return false;
    }
    std::error_code error;
    const auto length = std::filesystem::file_size(m_path, error);
    m_fileLength = error ? 0 : static_cast<long long>(std::min<std::uintmax_t>(length, 1ull << 62));

    ReportProgress(PROGRESS_PHASE_LOADCAD, 0);
    ReportProgressText(PROGRESS_DESCRIPTION, fmt::sprintf("Reading file: %s", m_fileName).substr(0, 79));
    ReportProgress(PROGRESS_RANGE, ClampToInt(m_fileLength));
    // One report per hundredth of the file: 250,000 bytes give a step of 2,500, and a file under
    // 100 bytes gets 1 instead of 0.
    const long long step = std::max<long long>(m_fileLength / 100, 1);
    long long lastReported = 0;

    m_items.clear();
    m_names.clear();
    m_charsRead = 0;
    m_sequence = 0;
    m_reportLine = -1;
    m_physicalLine = 0;
    int statements = 0;
    while (ReadLine()) {
        ++statements;
        if (IsCommentLine() || m_line.find_first_not_of(" \t") == std::string::npos)
            continue;
        std::string keyword;
        if (!ParseKeyword(keyword))
            break;
        const SKeyword* entry = nullptr;
        for (const SKeyword& k : KeywordTable())
            if (keyword == k.keyword)
                entry = &k;
        if (!entry) {
            LogSyntax();
            break;
        }
        std::string name;
        if (!ParseName(name))
            break;
        // A handler that throws counts as failed too, since RunHandler turns the exception into
        // false.
        if (!RunHandler(entry->handler, name)) {
            LogSyntax();
            break;
        }
        if (entry->code == 16)
            break; // END: later lines are not read
        if (m_charsRead >= lastReported + step) {
            ReportProgressText(PROGRESS_TEXT3, fmt::sprintf("Lines processed: %d", statements));
            ReportProgress(PROGRESS_POS, ClampToInt(m_charsRead));
            lastReported = m_charsRead;
        }
    }
    std::fclose(m_stream);
    // The destructor takes an open stream for an unfinished write, so the pointer must be null
    // once reading is over.
    m_stream = nullptr;
    // True also after a statement that ended the loop early; ConvertItems decides by the log
    // whether a result is made.
    return true;
}

CGroupArray* CVDAFile::ConvertItems()
{
    if (CurrentCADFileMessages().FirstFatalIndex() >= 0)
        return nullptr;

    // Walk the items that are reachable by name, in file order.
    std::vector<CVDAItem*> table;
    table.reserve(m_names.size());
    for (const auto& item : m_items) {
        const auto it = m_names.find(item->name);
        // When two items share a name, only the one the map points to is converted.
        if (it != m_names.end() && it->second == item.get())
            table.push_back(item.get());
    }

    auto* group = new CGroupArray(m_fileName);
    const int total = int(table.size());
    ReportProgressText(PROGRESS_DESCRIPTION, "Convert Elements ...");
    ReportProgress(PROGRESS_RANGE, total);
    const int step = std::max(total / 100, 1);

    for (CVDAItem* item : table)
        item->enabled = m_convertFlags[std::size_t(item->kind)] && item->kind != VDA_HEADER;
    // Marking starts once the flags of the whole table are set, so file order does not matter.
    // Disabled items mark nothing, and what only they use can still be converted on its own.
    for (CVDAItem* item : table)
        if (item->enabled)
            item->MarkReferenced();

    // Every conversion below a group spends one unit: a legal file lists each
    // item a few times at most, a hostile one could nest shared groups.
    m_budget.remaining = 4LL * (static_cast<long long>(m_items.size()) + m_memberReferences) + 64;
    m_budget.exhausted = false;

    int count = 0;
    int lastReported = 0;
    for (CVDAItem* item : table) {
        // A referenced item comes in through the item that uses it; adding it here as well would
        // double it.
        if (!item->enabled || item->referenced)
            continue;
        ++count;
        switch (item->kind) {
        case VDA_POINT:
        case VDA_PSET:
        case VDA_CIRCLE:
        case VDA_CURVE:
        case VDA_SURF:
        case VDA_FACE:
        case VDA_GROUP:
            AddGeometryOf(*item, *group);
            break;
        // Kinds without a case, such as VDA_CONS, add nothing of their own even when enabled.
        default:
            break;
        }
        if (count >= lastReported + step) {
            ReportProgressText(PROGRESS_TEXT3, fmt::sprintf("VDA element: %d / %d", count, total));
            ReportProgress(PROGRESS_POS, count);
            lastReported = count;
        }
    }
    // Reported once after the loop, without a line number; the group is still returned with what
    // was converted.
    if (m_budget.exhausted)
        CurrentCADFileMessages().Add(m_path, CADMsg_VdaSyntax, -1);
    ReportProgress(PROGRESS_END, 0);
    return group;
}

// The kernel may refuse data the reader let through (by throwing); that ends
// the statement like any other error instead of the whole import.
bool CVDAFile::RunHandler(bool (CVDAFile::*handler)(const std::string&), const std::string& name)
{
    try {
        return (this->*handler)(name);
    } catch (const std::exception&) {
        return false;
    }
}

// A failing item is logged and left out, and the remaining items are still converted.
void CVDAFile::AddGeometryOf(CVDAItem& item, CGroupArray& group)
{
    std::unique_ptr<CGeo> geometry;
    try {
        geometry.reset(item.ToGeometry());
        if (geometry)
            geometry->Reduce();
    } catch (const std::exception&) {
        CurrentCADFileMessages().Add(m_path, CADMsg_VdaSyntax, -1);
        return;
    }
    // Until this release the unique_ptr owns the geometry, so a throw from Reduce does not leak
    // it.
    if (geometry)
        group.Add(geometry.release());
}

void CVDAFile::LogSyntax()
{
    CurrentCADFileMessages().Add(m_path, CADMsg_VdaSyntax, m_reportLine);
}
