// The recompute pass that follows an edit of a plan of 9 products: product
// bodies, the 3D group with its meshes and wireframes, and the pass-plan
// curves of the mass distribution, on 1 and 8 threads. The quiet second
// before it is not part of the measurement.
#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CCPUpdateThread.h"
#include "Lumo_Techno/passdesign/CSteadyWorkerClock.h"
#include "Lumo_Techno/passdesign/IPlanDocument.h"
#include "tests/Lumo_Techno/passdesign/PlanTestUtil.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <memory>
#include <string>

namespace {

class BenchDocument : public IPlanDocument {
public:
    int32_t GetDocumentId() const override { return 1; }
    int32_t GetLastChangeStamp() const override { return 0; }
    CCPOwner& GetPlanOwner() override { return owner; }
    CMassenverteilung* GetMassDistribution() override { return &massDistribution; }

    plantest::RecordingOwner owner;
    CMassenverteilung massDistribution{1};
};

void Quiet(OutputChannel, const std::string&) {}

// What an edit of a section leaves for the worker.
void MarkEdited(CKaliberplan& plan)
{
    plan.ForEachProduct([](CWalzprodukt* product) {
        product->InvalidateProductBodies();
        product->flags |= ProductCurveStale;
    });
    plan.changeBits |= ChangedProducts | ChangedPasses;
}

void BM_RebuildOfANinePlanAfterAnEdit(benchmark::State& state)
{
    SetOutputCallback(Quiet);
    omp_set_num_threads(static_cast<int>(state.range(0)));
    BenchDocument doc;
    CKaliberplan plan;
    plantest::BuildPlanFromCurve(plan, plantest::TargetCurve(8), 9, 0.05, false);
    plan.LinkOwners();
    plan.listener = &doc.owner;
    doc.owner.plan = &plan;
    CCPUpdateThread worker(doc, CSteadyWorkerClock::Instance(), SPlanRebuildServices::Default());

    for (auto _ : state) {
        state.PauseTiming();
        MarkEdited(plan);
        state.ResumeTiming();
        benchmark::DoNotOptimize(worker.RunPass());
    }
    state.counters["products"] = plan.GetProductCount();
    state.counters["curves"] = doc.massDistribution.GetCurveCount();
    DrainUIThreadTasks();
    SetOutputCallback(nullptr);
}
BENCHMARK(BM_RebuildOfANinePlanAfterAnEdit)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
