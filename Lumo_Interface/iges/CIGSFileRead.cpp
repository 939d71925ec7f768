// The import of an IGES file: reading, then the evaluation of the entities
// into kernel geometry and the result group.
#include "Lumo_Interface/iges/CIGSFile.h"

#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/iges/CIgesItem.h"
#include "Lumo_Interface/iges/IgesStructureItems.h"
#include "Lumo_Interface/iges/IgesTopologyItems.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/log/Progress.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/ParallelOnDemand.h"
#include "geometry/surfaces/CNurbsSurf.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include <fmt/format.h>

namespace {

// Runs fn for every index in parallel (one entry per chunk, as the work per
// entry varies widely; a file of little work on this thread alone). An
// exception is kept per entry and never leaves the loop; the caller reports
// the failed entries afterwards.
template <class Fn>
std::vector<int> ParallelOverEntries(const std::vector<int>& indices, Fn fn)
{
    // Shared by all workers and written only under failedLock. Entries land here in the order they
    // fail, not in directory order, so callers must not rely on the list being sorted.
    std::vector<int> failed;
    std::mutex failedLock;
    ForEachIndexOnDemand(static_cast<long>(indices.size()), [&](long i) {
        try {
            fn(indices[static_cast<std::size_t>(i)]);
        } catch (const std::exception& e) {
            WriteLog(LOG_SEVERE, fmt::format("IGES entity {} failed: {}", indices[static_cast<std::size_t>(i)], e.what()));
            std::lock_guard lock(failedLock);
            failed.push_back(indices[static_cast<std::size_t>(i)]);
        } catch (...) {
            std::lock_guard lock(failedLock);
            failed.push_back(indices[static_cast<std::size_t>(i)]);
        }
    });
    return failed;
}

// Output order of the result: groups, solids, shells, trimmed surfaces,
// surfaces, composite curves, curves and points, notes. -1: never copied.
int OutputCategory(int type)
{
    // The numbers are the passes of CollectResult, lowest first, so containers come before the
    // parts they may hold. A type not listed gives -1, which no pass matches.
    switch (type) {
    case 308: case 402: case 408: return 0;
    case 186: return 1;
    case 514: return 2;
    case 141: case 142: case 143: case 144: case 510: return 3;
    case 114: case 118: case 120: case 122: case 128: case 140: case 190: case 192: case 194: case 196: case 198:
        return 4;
    case 102: return 5;
    case 100: case 104: case 106: case 108: case 110: case 112: case 116: case 126: return 6;
    case 212: return 7;
    default: return -1;
    }
}

} // namespace

// A matrix translation is written in file units, while built geometry is already scaled. In an
// inch file a translation of 2 must move such geometry by 2 * 25.4 = 50.8.
double CIGSFile::TranslationFactorOf(const SIgesDirEntry& entry) const
{
    // Built geometry comes from scaled inputs, except in parameter space.
    return entry.space == 1 ? 1.0 : m_unitFactor;
}

// Sets used on each supported entry that can be reached from an independent one. TransformAndScale
// and BuildInPasses look only at used entries, so whatever is missed here stays untransformed and
// unbuilt.
void CIGSFile::MarkRoots()
{
    std::vector<int> stack;
    std::vector<int> next;
    for (SIgesDirEntry& root : m_directory) {
        // These tests apply to starting points only. An entry with a use flag, a subordinate value
        // of 1 or 3, or type 308 can still become used when a root refers to it. A root already
        // used was reached earlier, and its references have been followed.
        if (root.useFlag > 0 || root.type == 308 || (root.subordinate != 0 && root.subordinate != 2) ||
            root.used != 0 || !IsSupportedIgesType(root.type) || !root.item)
            continue;
        root.used = 1;
        next.clear();
        root.item->MarkReferenced(next);
        stack.assign(next.begin(), next.end());
        // Marking before descending ends every reference cycle.
        while (!stack.empty()) {
            const int index = stack.back();
            stack.pop_back();
            // The indices come from pointers in the file and have not been checked against the
            // directory size; -1 stands for no reference.
            if (index < 0 || index >= static_cast<int>(m_directory.size()))
                continue;
            SIgesDirEntry& entry = m_directory[static_cast<std::size_t>(index)];
            if (entry.used || !IsSupportedIgesType(entry.type) || !entry.item)
                continue;
            entry.used = 1;
            next.clear();
            entry.item->MarkReferenced(next);
            stack.insert(stack.end(), next.begin(), next.end());
        }
    }
}

// Walks the references from each used entry and hands every item the space in which it is used. It
// needs the used marks, so MarkRoots has to run first.
void CIGSFile::PropagateSpaces()
{
    // Shared by all roots: an item gets one PropagateUsage call in total, with the space of the
    // path that reaches it first. This also ends reference cycles.
    std::vector<char> visited(m_directory.size(), 0);
    std::vector<SIgesSpaceRef> stack;
    std::vector<SIgesSpaceRef> next;
    for (std::size_t root = 0; root < m_directory.size(); ++root) {
        if (!m_directory[root].item || !m_directory[root].used)
            continue;
        stack.assign(1, SIgesSpaceRef{static_cast<int>(root), 0});
        while (!stack.empty()) {
            const SIgesSpaceRef ref = stack.back();
            stack.pop_back();
            if (ref.index < 0 || ref.index >= static_cast<int>(m_directory.size()))
                continue;
            SIgesDirEntry& entry = m_directory[static_cast<std::size_t>(ref.index)];
            if (visited[static_cast<std::size_t>(ref.index)] || !IsSupportedIgesType(entry.type) || !entry.item)
                continue;
            visited[static_cast<std::size_t>(ref.index)] = 1;
            next.clear();
            entry.item->PropagateUsage(ref.space, next);
            // Depth first in reference order, as a recursive walk would go.
            stack.insert(stack.end(), next.rbegin(), next.rend());
        }
    }
}

// Brings the geometry that was read directly into kernel units. The transform has to come before
// Scale: a point at 1 moved by 2 in an inch file ends at (1 + 2) * 25.4 = 76.2, while scaling
// first would give 25.4 + 2 = 27.4.
void CIGSFile::TransformAndScale()
{
    std::vector<int> indices;
    for (std::size_t i = 0; i < m_directory.size(); ++i)
        if (m_directory[i].item && m_directory[i].used)
            indices.push_back(static_cast<int>(i));
    const std::vector<int> failed = ParallelOverEntries(indices, [this](int index) {
        SIgesDirEntry& entry = m_directory[static_cast<std::size_t>(index)];
        // The reader's own geometry is still in file units: the translation as written.
        entry.ApplyTransform(m_directory, 1.0);
        entry.item->Scale(m_unitFactor);
        if (entry.type == 128 && entry.item->geometry) {
            auto* surface = dynamic_cast<CNurbsSurf*>(entry.item->geometry.get());
            if (surface && !surface->RepairCoincidentControlPoints()) {
                // The worker only sets the flag. LogZeroAreaSurfaces reports it after the loop,
                // from one thread and in directory order.
                entry.zeroArea = 1;
                entry.item->geometry.reset();
                entry.item->built = false;
            }
        }
    });
    for (int index : failed)
        Log(CADMsg_IgesParameterSection, m_directory[static_cast<std::size_t>(index)].paramLine);
}

void CIGSFile::LogZeroAreaSurfaces()
{
    for (const SIgesDirEntry& entry : m_directory)
        if (entry.zeroArea)
            Log(CADMsg_ZeroAreaSurface, entry.paramLine);
}

// Builds in waves: each pass collects the items that report ready, builds them in parallel and
// then asks again, since finished items can make others ready. It ends when none is ready or after
// kMaxBuildPasses; an item that never reports ready stays unbuilt without a message here.
void CIGSFile::BuildInPasses()
{
    int total = 0;
    for (const SIgesDirEntry& entry : m_directory)
        if (entry.item && entry.used > 0)
            ++total;
    ReportProgress(PROGRESS_RANGE, total);
    // About one report per hundredth of the work, and at least 1: 250 entries give a step of 2,
    // while 40 would give 0.
    const int step = std::max(1, total / 100);
    std::atomic<int> processed{0};
    std::atomic<int> lastReported{0};

    for (auto& entry : m_directory)
        if (auto* instance = dynamic_cast<CIgesT408*>(entry.item.get()))
            instance->translationFactor = TranslationFactorOf(entry);

    // Progress is reported from this thread alone: the threads that share
    // the entries out with it are each thread 0 of no team.
    const std::thread::id reporter = std::this_thread::get_id();
    for (int pass = 0; pass < kMaxBuildPasses; ++pass) {
        // The list is complete before any build of this pass starts, so IsReadyToBuild is not
        // asked while other threads change items.
        std::vector<int> ready;
        for (std::size_t i = 0; i < m_directory.size(); ++i) {
            const SIgesDirEntry& entry = m_directory[i];
            if (entry.item && entry.used > 0 && entry.item->IsReadyToBuild())
                ready.push_back(static_cast<int>(i));
        }
        if (ready.empty())
            break;
        const std::vector<int> failed = ParallelOverEntries(ready, [&](int index) {
            SIgesDirEntry& entry = m_directory[static_cast<std::size_t>(index)];
            CIgesItem& item = *entry.item;
            // An item already built is neither built nor transformed a second time, but it still
            // counts as processed.
            if (!item.built) {
                item.Build();
                item.built = true;
                if (item.geometry)
                    item.geometry->DeleteTrirep();
                entry.ApplyTransform(m_directory, TranslationFactorOf(entry));
            }
            const int count = ++processed;
            // Other threads raise the count too, so it can jump past a step. The limit of total
            // lets the last entry report: with 250 entries, step 2 and a last report at 249, the
            // threshold is 250 and not 251.
            if (std::this_thread::get_id() == reporter && count >= std::min(lastReported.load() + step, total)) {
                lastReported = count;
                ReportProgress(PROGRESS_POS, count);
                ReportProgressText(PROGRESS_TEXT3, fmt::format("Processing entities: {} / {}", count, total));
            }
        });
        // Runs after the parallel loop has returned. The geometry is dropped because an exception
        // may have left it half built or not yet transformed.
        for (int index : failed) {
            SIgesDirEntry& entry = m_directory[static_cast<std::size_t>(index)];
            entry.item->geometry.reset();
            entry.item->built = true;   // not tried again
            Log(CADMsg_IgesParameterSection, entry.paramLine);
        }
    }
}

// Covers every entry with an item, used or not, and returns early where no geometry came out, so
// names, colors and flags go only to real geometry.
void CIGSFile::FinishEntries()
{
    auto finish = [this](int index) {
        SIgesDirEntry& entry = m_directory[static_cast<std::size_t>(index)];
        entry.ApplyTransform(m_directory, 1.0);
        CGeo* geometry = entry.item->geometry.get();
        if (!geometry)
            return;
        geometry->SetName(entry.GetEntityName());
        entry.ApplyColor(m_directory);
        // A shown curve with hierarchy 0 gets 0x1001, a shown group of type 402 gets 1, and a
        // blanked curve with hierarchy 0 gets 0x1000.
        std::uint32_t flags = entry.blankStatus == 0 ? 1u : 0u;
        if (entry.hierarchy == 0 && entry.type != 402)
            flags += 0x1000u;   // members follow the group
        // This overrides both bits. Points are still copied to the result, because CollectResult
        // tests blankStatus and not these flags.
        if (entry.type == 116 || entry.type == 123)
            flags = 0;
        geometry->SetVisible(flags);
    };
    // A subfigure definition holds its members' own geometry: it is finished
    // after them, never at the same time.
    std::vector<int> plain;
    std::vector<int> definitions;
    for (std::size_t i = 0; i < m_directory.size(); ++i)
        if (m_directory[i].item)
            (m_directory[i].type == 308 ? definitions : plain).push_back(static_cast<int>(i));
    for (int index : ParallelOverEntries(plain, finish))
        Log(CADMsg_IgesParameterSection, m_directory[static_cast<std::size_t>(index)].paramLine);
    for (int index : definitions)
        finish(index);
}

// Marks everything below the root as consumed, so that parts of a copied entity are not copied
// again on their own. The root must have an item and must already be marked by the caller, which
// stops a cycle from coming back to it.
void CIGSFile::MarkConsumedFrom(SIgesDirEntry& root)
{
    std::vector<int> stack;
    root.item->MarkConsumed(stack);
    std::vector<int> next;
    while (!stack.empty()) {
        const int index = stack.back();
        stack.pop_back();
        if (index < 0 || index >= static_cast<int>(m_directory.size()))
            continue;
        SIgesDirEntry& entry = m_directory[static_cast<std::size_t>(index)];
        if (entry.consumed)
            continue;
        entry.consumed = 1;
        if (entry.item) {
            next.clear();
            entry.item->MarkConsumed(next);
            stack.insert(stack.end(), next.begin(), next.end());
        }
    }
}

// Clones the independent, visible entries into a new group that the caller owns. If a shell names
// its faces in MarkConsumed, they are consumed in category 2 and skipped when category 3 comes up.
// Within a category the directory is walked from its end to its start.
CGroupArray* CIGSFile::CollectResult()
{
    auto group = std::make_unique<CGroupArray>(m_title);
    for (int category = 0; category <= 9; ++category) {
        for (std::size_t i = m_directory.size(); i-- > 0;) {
            SIgesDirEntry& entry = m_directory[i];
            if (OutputCategory(entry.type) != category || entry.consumed ||
                (entry.subordinate != 0 && entry.subordinate != 2) || entry.type == 308 || entry.useFlag > 0 ||
                entry.blankStatus != 0 || !entry.item || !entry.item->geometry)
                continue;
            // When no clone comes back, neither the entry nor its parts are marked, so the parts
            // can still be copied in a later category if they pass the tests themselves.
            CGeo* copy = entry.item->geometry->Clone();
            if (!copy)
                continue;
            group->Add(copy);
            entry.consumed = 1;
            MarkConsumedFrom(entry);
        }
    }
    return group.release();
}

void CIGSFile::Read(CGroupArray** result)
{
    // Cleared before anything can fail, so the caller finds null after every early return.
    if (result)
        *result = nullptr;
    if (m_path.empty()) {
        Log(CADMsg_InvalidPath, -1);
        return;
    }
    if (!LoadFile()) {
        Log(CADMsg_CannotOpen, -1);
        return;
    }
    ReadLoaded(result);
}

// Same import as Read, but from text already in memory. Messages still carry m_path, and the group
// still takes its title from it.
void CIGSFile::ReadText(std::string text, CGroupArray** result)
{
    if (result)
        *result = nullptr;
    m_data = std::move(text);
    m_fileOffset = 0;
    m_loaded = true;
    ReadLoaded(result);
}

void CIGSFile::ReadLoaded(CGroupArray** result)
{
    if (!ReadGlobalSection() || !ReadDirectorySection())
        return;
    ReadParameterData();
    // All items have been read by now and no later step goes back to the text, so its memory is
    // given up before the geometry is built.
    m_data.clear();
    m_data.shrink_to_fit();

    if (m_noOuterLoop)
        for (SIgesDirEntry& entry : m_directory)
            if (auto* face = dynamic_cast<CIgesT510*>(entry.item.get()))
                face->OF = 1;

    // The order matters: spaces are spread from used entries, and Build works on inputs that are
    // already scaled. With a factor of 1.0 the spaces are not needed here, as TranslationFactorOf
    // gives 1.0 either way.
    MarkRoots();
    if (m_unitFactor != 1.0)
        PropagateSpaces();
    ReportProgress(PROGRESS_FULL, static_cast<int>(m_directory.size()));
    // Without an explicit limit the budget grows with the file: 1000 directory entries add 16000
    // to the base. The items share this one object through their budget pointer, so it has to be
    // set before the first build.
    m_copyBudget->remaining = copyLeafLimit > 0 ? copyLeafLimit
                                                : kCopyLeavesPerFile + 16LL * static_cast<long long>(m_directory.size());
    m_copyBudget->exhausted = false;
    TransformAndScale();
    LogZeroAreaSurfaces();
    BuildInPasses();
    FinishEntries();
    if (m_copyBudget->exhausted)
        Log(CADMsg_IgesParameterSection, -1);   // some entities lost members past the copy budget

    // The group stays owned here until it is handed over. After a fatal message, or without a
    // result pointer, it is destroyed and the caller keeps null.
    std::unique_ptr<CGroupArray> group(CollectResult());
    const bool fatal = CurrentCADFileMessages().FirstFatalIndex() >= 0;
    if (!fatal && result)
        *result = group.release();
    ReportProgress(PROGRESS_END, 0);
}
