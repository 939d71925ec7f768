#include "Lumo_Interface/step/CSTEPFile.h"

#include "Lumo_Basic/log/Progress.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Interface/step/CP21Parser.h"
#include "Lumo_Interface/step/CSTEPEvaluator.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "geometry/core/ScratchBuffer.h"
#include "geometry/core/CGroupArray.h"

#include <omp.h>

#include <cstdio>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <utility>

namespace {

struct SFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Closes the progress display on every way out of the read.
struct SProgressEnd {
    ~SProgressEnd() { ReportProgress(PROGRESS_END, 0); }
};

// Hands the heap's free memory back to the system when the read ends: the
// parse and the evaluation free hundreds of megabytes of small blocks for a
// large file, which the heap would otherwise keep while the import goes on
// to mesh the geometry. Only a read that left that much free: trimming
// walks every free block and hands each stretch back with a system call of
// its own, 1-28 ms after reads of a few megabytes, a tenth of the whole
// import of a small part, for memory the meshing takes again at once.
#ifdef __GLIBC__
constexpr std::size_t kHeapReturnLeast = std::size_t(64) << 20;

std::size_t HeapFreeBytes()
{
    return mallinfo2().fordblks;
}
#endif

struct SHeapReturn {
#ifdef __GLIBC__
    std::size_t freeBefore = HeapFreeBytes();
#endif
    ~SHeapReturn()
    {
#ifdef __GLIBC__
        const std::size_t freeAfter = HeapFreeBytes();
        if (freeAfter > freeBefore && freeAfter - freeBefore >= kHeapReturnLeast)
            malloc_trim(0);
#endif
    }
};

struct SBytesFree {
    void operator()(char* bytes) const { std::free(bytes); }
};

// Threads the bodies of the instances may be read on: more than one only
// where a parallel region started here would get them.
int BodyThreads()
{
    return omp_get_active_level() < omp_get_max_active_levels() ? omp_get_max_threads() : 1;
}

// Files from this size on are read in two passes on several threads; a
// smaller one holds too few instances to share out, and the single pass
// reads it faster than the split and one run of bodies.
constexpr long long kTwoPassesLeast = 1ll << 20;

// The whole file read into memory, for reading the instances' bodies on
// several threads; null where it is smaller than kTwoPassesLeast, its size is
// unknown or it changes under the read (the scanner then reads it in blocks,
// from the start).
std::unique_ptr<char, SBytesFree> ReadWhole(std::FILE* file, std::size_t& size)
{
    size = 0;
    if (std::fseek(file, 0, SEEK_END) != 0)
        return nullptr;
    const long long end = ftello(file);
    std::rewind(file);
    if (end < kTwoPassesLeast)
        return nullptr;
    const auto length = static_cast<std::size_t>(end);
    // Huge pages for a large file, mapped ahead of the read.
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    std::unique_ptr<char, SBytesFree> bytes(static_cast<char*>(
        length >= kHuge ? std::aligned_alloc(kHuge, (length + kHuge - 1) & ~(kHuge - 1)) : std::malloc(length)));
    if (!bytes)
        return nullptr;
    if (length >= kHuge) {
        kest::AdviseHugePages(bytes.get(), length);
        kest::PrefaultForWrite(bytes.get(), length);
    }
    const bool whole = std::fread(bytes.get(), 1, length, file) == length && std::fgetc(file) == EOF;
    std::rewind(file);
    if (!whole)
        return nullptr;
    size = length;
    return bytes;
}

std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace

CSTEPFile::CSTEPFile(std::string path) : m_path(std::move(path)) {}

CSTEPFile::~CSTEPFile() = default;

void CSTEPFile::Read(CGeo** out)
{
    std::unique_ptr<std::FILE, SFileCloser> file(std::fopen(m_path.c_str(), "rb"));
    if (!file)
        throw CSTEPException(__LINE__, CSTEPException::SourceStep, m_path, CSTEPException::NoPosition,
                             CSTEPException::NoPosition, "Could not open file for reading.");
    const SProgressEnd progressEnd;
    const SHeapReturn heapReturn; // after the evaluator below is gone
    // On several threads the file is read whole, split into its instances
    // and their bodies read side by side; on one the single pass is faster.
    const int threads = BodyThreads();
    std::size_t size = 0;
    std::unique_ptr<char, SBytesFree> bytes = threads > 1 ? ReadWhole(file.get(), size) : nullptr;
    if (bytes)
        m_scanner.StartMemory(std::string_view(bytes.get(), size), GetFileNameFromPath(m_path));
    else
        m_scanner.Start(file.get(), GetFileNameFromPath(m_path));
    CSTEPEvaluator evaluator(m_registry);
    {
        SP21Sections sections;
        CP21Parser parser(m_scanner, m_path);
        if (bytes) {
            parser.Split(sections);
            parser.Decode(sections, threads);
        } else {
            parser.Parse(sections);
        }
        for (const SP21Record& record : sections.header) {
            if (record.kind != SP21Record::HeaderEntity)
                continue;
            if (record.Keyword() == "FILE_DESCRIPTION")
                evaluator.CheckFileDescription(record.Parameters());
            else if (record.Keyword() == "FILE_NAME")
                evaluator.CheckFileName(record.Parameters());
            else if (record.Keyword() == "FILE_SCHEMA")
                evaluator.CheckFileSchema(record.Parameters());
        }
        evaluator.BuildTable(sections.data);
    } // the parsed records are no longer needed
    bytes.reset();

    SSTEPProduct model;
    try {
        model = evaluator.Generate();
    } catch (const CSTEPException& e) {
        // Errors of the generation name the file and the offending value's place.
        throw CSTEPException(__LINE__, CSTEPException::SourceStep, m_path, e.GetInputLine(), e.GetInputColumn(),
                             e.GetDetail());
    }
    if (!model.geometry)
        return;
    auto group = std::make_unique<CGroupArray>();
    group->Swap(*model.geometry);
    group->Simplify();
    group->RemoveNulls();
    std::string name = Trimmed(model.name);
    if (name.empty())
        name = Trimmed(model.id);
    if (name.empty())
        name = GetFileNameFromPath(m_path);
    group->SetName(name);
    *out = group.release();
}
