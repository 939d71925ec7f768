// Designing the passes of a plan for a finished part: the shape search, the
// reduction distribution with its repairs and the sections, for a part of
// eight webs (a crankshaft's mass distribution) at 30 and 120 stations, with
// the smallest bar that holds it.
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CFertigprodukt.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

void Quiet(OutputChannel, const std::string&) {}

std::vector<std::pair<double, double>> Webs(int stations)
{
    std::vector<std::pair<double, double>> points;
    const double length = 590.0;
    for (int i = 0; i < stations; ++i) {
        const double x = length * i / (stations - 1);
        const double phase = std::fmod(x, 73.75) / 73.75;
        const double web = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * phase);
        points.emplace_back(x, 2800.0 + 3400.0 * web * web);
    }
    return points;
}

void BM_DesignPasses(benchmark::State& state)
{
    SetOutputCallback(Quiet);
    CKaliberplan plan;
    plan.BuildDefaultPlan();
    const std::unique_ptr<CFertigprodukt> part(CFertigprodukt::CreateFromPoints(Webs(static_cast<int>(state.range(0)))));
    plan.SetFinishedProduct(part.get());
    plan.rawMaterial->values.size = plan.SmallestFittingRawSize();
    for (auto _ : state) {
        plan.DesignPasses();
        benchmark::DoNotOptimize(plan.lastProduct);
    }
    state.counters["passes"] = plan.lastProduct;
    state.counters["rollable"] = plan.CheckRolling().Rollable() ? 1 : 0;
    SetOutputCallback(nullptr);
}
BENCHMARK(BM_DesignPasses)->Arg(30)->Arg(120)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
