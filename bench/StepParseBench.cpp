// STEP file parse throughput (one thread) on a generated file of about 100 MB
// with the mix of a real boundary-representation file: B-spline and plane
// faces with their control points, placements, edge curves (lines and
// B-spline curves), vertices, oriented edges, loops, bounds and shells.
// The file is parsed in one pass as the reader on one thread does it (read
// in blocks through the scanner) and from one read-only mapping of the
// whole file.
//
// BM_StepParseAgainstScan reads the file from memory in the reader's two
// passes and, in the same iteration on the same thread, reads the same bytes
// line by line with std::getline (through a stream over the buffer, no copy)
// and counts the lines: the plain pass a program makes that reads a text
// file a line at a time, which is the speed a user compares a reader with.
// parse_MB_per_s is the whole parse on this one thread, both passes: every
// record the reader needs, its values read; parse_to_scan its share of the
// line read's speed. split_MB_per_s is the first pass alone
// (CP21Parser::Split: the header read, the data section split into its
// instances, number and bytes of the body, without reading the bodies), the
// serial part of the reader on several threads, split_to_scan its share;
// decode_MB_per_s the second pass (CP21Parser::Decode: every body read into
// values) on this one thread. Each is in the thread's processor time, so
// that a busy machine that takes the core away now and then skews none.
// count_MB_per_s is a byte loop that counts the newlines without reading
// lines (the compiler vectorises it): the bound of touching the bytes, shown
// beside, not the reference. held_per_byte is the memory the whole result
// holds (records and pools) per byte of the file: each byte of it is fresh
// memory the decode writes first, which the kernel has to map and clear
// (records_per_byte the record list's share of it); parse_kernel_share the
// share of the parse's processor time the kernel spent for the thread, mostly
// on those fresh pages; split_held_per_byte the first pass's list of
// instances.
//
// BM_StepParseSplitDecode is the reader's way on several threads in elapsed
// time: the split, then the bodies read on as many threads as OpenMP offers.
//
// With STEP_PARSE_BENCH_FILE set, BM_StepParseGivenFile parses that file as
// the reader on one thread does (e.g. an assembly made by
// tools/make_step_assembly.py), BM_StepParseGivenFileSplitDecode as the
// reader on several threads does (the file already in memory).
#include "Lumo_Interface/step/CP21Parser.h"
#include "Lumo_Interface/step/CP21Pool.h"
#include "Lumo_Interface/step/CP21Scanner.h"
#include "Lumo_Interface/step/P21Text.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <sys/resource.h>

#include <ctime>
#include <fstream>
#include <istream>
#include <iterator>
#include <streambuf>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

class CBRepText {
public:
    explicit CBRepText(std::size_t targetBytes)
    {
        m_text = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
                 "FILE_NAME('bench','',(''),(''),'','','');\nFILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\n";
        m_text.reserve(targetBytes + 4096);
        std::vector<std::uint64_t> faces;
        for (int f = 0; m_text.size() < targetBytes; ++f) {
            faces.push_back(Face(f));
            if (faces.size() == 200) {
                Shell(faces);
                faces.clear();
            }
        }
        if (!faces.empty())
            Shell(faces);
        m_text += "ENDSEC;\nEND-ISO-10303-21;\n";
    }
    const std::string& Text() const { return m_text; }

private:
    double Value(int f, int i) const { return std::sin(f * 0.37 + i * 1.3) * 123.456789 + f * 0.001; }

    std::uint64_t Point(int f, int i)
    {
        m_text += fmt::format("#{}=CARTESIAN_POINT('',(", m_next);
        for (int k = 0; k < 3; ++k) {
            FormatP21Real(Value(f, i * 3 + k), m_real);
            m_text += m_real;
            m_text += k < 2 ? "," : "));\n";
        }
        return m_next++;
    }
    std::uint64_t Direction(int f, int i)
    {
        const double a = Value(f, i) * 0.01;
        m_text += fmt::format("#{}=DIRECTION('',({},{},0.));\n", m_next, Real(std::cos(a)), Real(std::sin(a)));
        return m_next++;
    }
    std::string Real(double v)
    {
        FormatP21Real(v, m_real);
        return m_real;
    }
    std::uint64_t Line(int f, int i)
    {
        const std::uint64_t p = Point(f, i);
        const std::uint64_t d = Direction(f, i);
        m_text += fmt::format("#{}=VECTOR('',#{},{});\n", m_next, d, Real(Value(f, i) + 200.0));
        m_text += fmt::format("#{}=LINE('',#{},#{});\n", m_next + 1, p, m_next);
        m_next += 2;
        return m_next - 1;
    }
    std::uint64_t SplineCurve(int f, int i)
    {
        std::uint64_t points[4];
        for (int k = 0; k < 4; ++k)
            points[k] = Point(f, 40 + i * 4 + k);
        m_text += fmt::format("#{}=B_SPLINE_CURVE_WITH_KNOTS('',3,(#{},#{},#{},#{}),.UNSPECIFIED.,.F.,.F.,(4,4),"
                              "(0.,1.),.UNSPECIFIED.);\n",
                              m_next, points[0], points[1], points[2], points[3]);
        return m_next++;
    }
    std::uint64_t Surface(int f)
    {
        if (f % 2 == 1) {
            const std::uint64_t origin = Point(f, 90);
            const std::uint64_t axis = Direction(f, 91);
            const std::uint64_t ref = Direction(f, 92);
            m_text += fmt::format("#{}=AXIS2_PLACEMENT_3D('',#{},#{},#{});\n", m_next, origin, axis, ref);
            m_text += fmt::format("#{}=PLANE('',#{});\n", m_next + 1, m_next);
            m_next += 2;
            return m_next - 1;
        }
        std::uint64_t first = 0;
        for (int i = 0; i < 16; ++i) {
            const std::uint64_t p = Point(f, 100 + i);
            if (i == 0)
                first = p;
        }
        m_text += fmt::format("#{}=B_SPLINE_SURFACE_WITH_KNOTS('',3,3,(", m_next);
        for (int r = 0; r < 4; ++r) {
            m_text += '(';
            for (int c = 0; c < 4; ++c)
                m_text += fmt::format("#{}{}", first + r * 4 + c, c < 3 ? "," : "");
            m_text += r < 3 ? ")," : ")";
        }
        m_text += "),.UNSPECIFIED.,.F.,.F.,.F.,(4,4),(4,4),(0.,1.),(0.,1.),.UNSPECIFIED.);\n";
        return m_next++;
    }
    std::uint64_t Face(int f)
    {
        const std::uint64_t surface = Surface(f);
        std::uint64_t vertices[4];
        for (int i = 0; i < 4; ++i) {
            const std::uint64_t p = Point(f, 20 + i);
            m_text += fmt::format("#{}=VERTEX_POINT('',#{});\n", m_next, p);
            vertices[i] = m_next++;
        }
        std::uint64_t oriented[4];
        for (int i = 0; i < 4; ++i) {
            const std::uint64_t curve = i % 2 == 0 ? Line(f, 30 + i) : SplineCurve(f, i);
            m_text += fmt::format("#{}=EDGE_CURVE('',#{},#{},#{},.T.);\n", m_next, vertices[i], vertices[(i + 1) % 4],
                                  curve);
            m_text += fmt::format("#{}=ORIENTED_EDGE('',*,*,#{},{});\n", m_next + 1, m_next, i % 3 == 0 ? ".F." : ".T.");
            oriented[i] = m_next + 1;
            m_next += 2;
        }
        m_text += fmt::format("#{}=EDGE_LOOP('',(#{},#{},#{},#{}));\n", m_next, oriented[0], oriented[1], oriented[2],
                              oriented[3]);
        m_text += fmt::format("#{}=FACE_OUTER_BOUND('',#{},.T.);\n", m_next + 1, m_next);
        m_text += fmt::format("#{}=ADVANCED_FACE('',(#{}),#{},.T.);\n", m_next + 2, m_next + 1, surface);
        m_next += 3;
        return m_next - 1;
    }
    void Shell(const std::vector<std::uint64_t>& faces)
    {
        m_text += fmt::format("#{}=CLOSED_SHELL('',(", m_next++);
        for (std::size_t i = 0; i < faces.size(); ++i)
            m_text += fmt::format("{}#{}", i ? "," : "", faces[i]);
        m_text += "));\n";
    }

    std::string m_text;
    std::string m_real;
    std::uint64_t m_next = 1;
};

// A file removed when the program ends.
struct STemporaryFile {
    std::filesystem::path path;
    ~STemporaryFile()
    {
        std::error_code error;
        std::filesystem::remove(path, error);
    }
};

// The generated file, written into a private temporary file.
std::filesystem::path WriteBenchFile()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "stepbenchXXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        std::abort();
    const CBRepText generated(100u << 20);
    const std::string& text = generated.Text();
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::abort();
    close(fd);
    return pattern;
}

// Written once, removed when the program ends.
const std::filesystem::path& BenchFile()
{
    static const STemporaryFile file{WriteBenchFile()};
    return file.path;
}

void Parse(CP21Scanner& scanner, const std::string& path, benchmark::State& state)
{
    CP21Parser parser(scanner, path);
    SP21Sections sections;
    parser.Parse(sections);
    benchmark::DoNotOptimize(sections.data.data());
    state.PauseTiming(); // releasing the records is not parsing
    sections = SP21Sections();
    state.ResumeTiming();
}

void BM_StepParseFile(benchmark::State& state)
{
    const auto& path = BenchFile();
    const auto bytes = std::filesystem::file_size(path);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        CP21Scanner scanner;
        scanner.Start(f, "bench.stp");
        Parse(scanner, path.string(), state);
        std::fclose(f);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_StepParseMapped(benchmark::State& state)
{
    const auto& path = BenchFile();
    const auto bytes = std::filesystem::file_size(path);
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        void* map = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (map == MAP_FAILED)
            std::abort();
        madvise(map, bytes, MADV_SEQUENTIAL);
        CP21Scanner scanner;
        scanner.StartMemory(std::string_view(static_cast<const char*>(map), bytes), "bench.stp");
        Parse(scanner, path.string(), state);
        munmap(map, bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_StepParseGivenFile(benchmark::State& state, const std::string& path)
{
    const auto bytes = std::filesystem::file_size(path);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            std::abort();
        CP21Scanner scanner;
        scanner.Start(f, "given.stp");
        Parse(scanner, path, state);
        std::fclose(f);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The whole file in memory, read once.
const std::string& BenchBytes()
{
    static const std::string bytes = [] {
        std::ifstream in(BenchFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

// Newlines of the bytes, one byte at a time, without reading lines. Not
// inlined, so the comparison sees a loop of its own.
[[gnu::noinline]] std::size_t CountNewlines(std::string_view bytes)
{
    std::size_t lines = 0;
    for (const char c : bytes)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

// A stream buffer that reads bytes in memory where they lie.
class CViewBuffer : public std::streambuf {
public:
    explicit CViewBuffer(std::string_view bytes)
    {
        char* begin = const_cast<char*>(bytes.data()); // only ever read
        setg(begin, begin, begin + bytes.size());
    }
};

// Lines of the bytes read one at a time with std::getline, each handed to a
// consumer (its length summed so that the line is looked at).
[[gnu::noinline]] std::size_t ReadLines(std::string_view bytes)
{
    CViewBuffer buffer(bytes);
    std::istream in(&buffer);
    std::string line;
    std::size_t lines = 0, length = 0;
    while (std::getline(in, line)) {
        ++lines;
        length += line.size();
    }
    benchmark::DoNotOptimize(length);
    return lines;
}

// Processor time of the calling thread, in seconds.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Processor time the kernel spent for the calling thread, in seconds: on a
// parse, mostly mapping and clearing the fresh pages its result is written to.
double ThreadKernelSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) * 1e-6;
}

// The pools the records' values lie in, each once.
double PoolBytes(const std::vector<SP21Record>& records)
{
    std::vector<const CP21Pool*> pools;
    double bytes = 0.0;
    for (const SP21Record& record : records)
        if (record.pool && std::find(pools.begin(), pools.end(), record.pool.get()) == pools.end()) {
            pools.push_back(record.pool.get());
            bytes += double(record.pool->BytesHeld());
        }
    return bytes;
}

void BM_StepParseAgainstScan(benchmark::State& state)
{
    const std::string& bytes = BenchBytes();
    double splitSeconds = 0.0, decodeSeconds = 0.0, scanSeconds = 0.0, countSeconds = 0.0, held = 0.0,
           records = 0.0, spans = 0.0, kernelSeconds = 0.0;
    for (auto _ : state) {
        const double scanStart = ThreadSeconds();
        benchmark::DoNotOptimize(ReadLines(bytes));
        const double countStart = ThreadSeconds();
        benchmark::DoNotOptimize(CountNewlines(bytes));
        const double parseKernelStart = ThreadKernelSeconds();
        const double parseStart = ThreadSeconds();
        CP21Scanner scanner;
        scanner.StartMemory(bytes, "bench.stp");
        CP21Parser parser(scanner, BenchFile().string());
        SP21Sections sections;
        parser.Split(sections);
        benchmark::DoNotOptimize(sections.header.data());
        const double splitEnd = ThreadSeconds();
        spans = double(parser.PendingRecords() * sizeof(SP21RecordSpan));
        parser.Decode(sections, 1);
        benchmark::DoNotOptimize(sections.data.data());
        const double decodeEnd = ThreadSeconds();
        kernelSeconds += ThreadKernelSeconds() - parseKernelStart;
        scanSeconds += countStart - scanStart;
        countSeconds += parseStart - countStart;
        splitSeconds += splitEnd - parseStart;
        decodeSeconds += decodeEnd - splitEnd;
        state.PauseTiming(); // releasing the records is not parsing
        records = double(sections.data.size() * sizeof(SP21Record));
        held = records + PoolBytes(sections.data);
        sections = SP21Sections();
        state.ResumeTiming();
    }
    const double megabytes = double(bytes.size()) * double(state.iterations()) / 1e6;
    const double parseSeconds = splitSeconds + decodeSeconds;
    state.counters["parse_MB_per_s"] = megabytes / parseSeconds;
    state.counters["scan_MB_per_s"] = megabytes / scanSeconds;
    state.counters["parse_to_scan"] = scanSeconds / parseSeconds;
    state.counters["parse_kernel_share"] = kernelSeconds / parseSeconds;
    state.counters["count_MB_per_s"] = megabytes / countSeconds;
    state.counters["held_per_byte"] = held / double(bytes.size());
    state.counters["records_per_byte"] = records / double(bytes.size());
    state.counters["split_held_per_byte"] = spans / double(bytes.size());
    state.counters["split_MB_per_s"] = megabytes / splitSeconds;
    state.counters["split_to_scan"] = scanSeconds / splitSeconds;
    state.counters["decode_MB_per_s"] = megabytes / decodeSeconds;
}

// The reader's way on several threads: the split on this thread, then the
// bodies read on as many threads as OpenMP offers (OMP_NUM_THREADS), in
// elapsed time; the bytes already in memory.
void SplitAndDecode(std::string_view bytes, benchmark::State& state)
{
    for (auto _ : state) {
        CP21Scanner scanner;
        scanner.StartMemory(bytes, "bench.stp");
        CP21Parser parser(scanner, "bench.stp");
        SP21Sections sections;
        parser.Split(sections);
        parser.Decode(sections, 0);
        benchmark::DoNotOptimize(sections.data.data());
        state.PauseTiming(); // releasing the records is not parsing
        sections = SP21Sections();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_StepParseSplitDecode(benchmark::State& state)
{
    SplitAndDecode(BenchBytes(), state);
}

// Registered only when a file is named.
const bool kGivenFile = [] {
    if (const char* path = std::getenv("STEP_PARSE_BENCH_FILE")) {
        benchmark::RegisterBenchmark("BM_StepParseGivenFile", BM_StepParseGivenFile, std::string(path))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        static const std::string bytes = [path] {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }();
        benchmark::RegisterBenchmark("BM_StepParseGivenFileSplitDecode",
                                     [](benchmark::State& state) { SplitAndDecode(bytes, state); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
    }
    return true;
}();

} // namespace

BENCHMARK(BM_StepParseFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StepParseMapped)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StepParseAgainstScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StepParseSplitDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
