// STEP link pass on representations that share their items: n shape
// representations, their contexts alternating between two, each listing
// the same face set of n points. Every instance should be stamped with its
// context once, so the time grows with n, not with n squared.
#include "Lumo_Interface/step/CP21Parser.h"
#include "Lumo_Interface/step/CP21Scanner.h"
#include "Lumo_Interface/step/CSTEPEvaluator.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

namespace {

std::string SharedItems(int n)
{
    std::string text = "ISO-10303-21;\nDATA;\n"
                       "#1=(GEOMETRIC_REPRESENTATION_CONTEXT(3)REPRESENTATION_CONTEXT('a','a'));\n"
                       "#2=(GEOMETRIC_REPRESENTATION_CONTEXT(3)REPRESENTATION_CONTEXT('b','b'));\n";
    std::string members;
    for (int i = 0; i < n; ++i) {
        text += fmt::format("#{}=CARTESIAN_POINT('',({}.,0.,0.));\n", 10 + i, i);
        members += fmt::format("{}#{}", i ? "," : "", 10 + i);
    }
    const int set = 10 + n;
    text += fmt::format("#{}=CONNECTED_FACE_SET('',({}));\n", set, members);
    for (int i = 0; i < n; ++i)
        text += fmt::format("#{}=SHAPE_REPRESENTATION('',(#{}),#{});\n", set + 1 + i, set, 1 + i % 2);
    return text + "ENDSEC;\nEND-ISO-10303-21;\n";
}

void BM_StepLinkSharedItems(benchmark::State& state)
{
    const std::string text = SharedItems(static_cast<int>(state.range(0)));
    CP21Scanner scanner;
    scanner.StartMemory(text, "bench.stp");
    CP21Parser parser(scanner, "bench.stp");
    SP21Sections parsed;
    parser.Parse(parsed);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<SP21Record> records = parsed.data;
        CSTEPEvaluator evaluator;
        state.ResumeTiming();
        evaluator.BuildTable(records);
        benchmark::DoNotOptimize(evaluator.GetInstances().Size());
    }
}

} // namespace

BENCHMARK(BM_StepLinkSharedItems)->RangeMultiplier(4)->Range(1000, 64000)->Unit(benchmark::kMillisecond);
