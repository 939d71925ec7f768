// STEP file parse throughput (one thread) on a generated file of about 100 MB:
// B-spline surfaces of 8 x 8 control points, each point its own instance.
#include "Lumo_Interface/step/CP21Parser.h"
#include "Lumo_Interface/step/CP21Scanner.h"
#include "Lumo_Interface/step/P21Text.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string MakeText(std::size_t targetBytes)
{
    std::string text = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
                       "FILE_NAME('bench','',(''),(''),'','','');\nFILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\n";
    text.reserve(targetBytes + 4096);
    std::uint64_t n = 1;
    std::string real;
    for (int s = 0; text.size() < targetBytes; ++s) {
        const std::uint64_t first = n;
        for (int i = 0; i < 64; ++i, ++n) {
            text += fmt::format("#{}=CARTESIAN_POINT('',(", n);
            for (int k = 0; k < 3; ++k) {
                FormatP21Real(std::sin(s * 0.37 + i * 1.3 + k) * 123.456789 + s * 0.001, real);
                text += real;
                text += k < 2 ? "," : "));\n";
            }
        }
        text += fmt::format("#{}=B_SPLINE_SURFACE_WITH_KNOTS('',3,3,(", n++);
        for (int r = 0; r < 8; ++r) {
            text += '(';
            for (int c = 0; c < 8; ++c)
                text += fmt::format("#{}{}", first + r * 8 + c, c < 7 ? "," : "");
            text += r < 7 ? ")," : ")";
        }
        text += "),.UNSPECIFIED.,.F.,.F.,.F.,(4,1,1,1,1,4),(4,1,1,1,1,4),(0.,0.2,0.4,0.6,0.8,1.),"
                "(0.,0.2,0.4,0.6,0.8,1.),.UNSPECIFIED.);\n";
    }
    text += "ENDSEC;\nEND-ISO-10303-21;\n";
    return text;
}

// The generated file, written once into a private temporary file.
const std::filesystem::path& BenchFile()
{
    static std::filesystem::path path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "stepbenchXXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        const std::string text = MakeText(100u << 20);
        if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            std::abort();
        close(fd);
        std::atexit([] { std::filesystem::remove(BenchFile()); });
        return std::filesystem::path(pattern);
    }();
    return path;
}

void BM_StepParseFile(benchmark::State& state)
{
    const auto& path = BenchFile();
    const auto bytes = std::filesystem::file_size(path);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        CP21Scanner scanner;
        scanner.Start(f, "bench.stp");
        CP21Parser parser(scanner, path.string());
        SP21Sections sections;
        parser.Parse(sections);
        std::fclose(f);
        benchmark::DoNotOptimize(sections.data.data());
        state.PauseTiming(); // releasing the records is not parsing
        sections = SP21Sections();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

} // namespace

BENCHMARK(BM_StepParseFile)->Unit(benchmark::kMillisecond)->Iterations(3);
