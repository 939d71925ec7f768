// Basis-function evaluation rate of knot vectors, orders 2 to 16.
#include "geometry/core/CKnots.h"

#include <benchmark/benchmark.h>

namespace {

CKnots ClampedUniform(int order, int spans)
{
    CKnots k;
    k.order = static_cast<std::uint8_t>(order);
    k.spans = spans;
    // Each end repeats its knot order times and spans - 1 knots lie between: order 4 with 32 spans
    // gives 4 + 4 + 31 = 39.
    k.count = 2 * order + spans - 1;
    return k;
}

CKnots ClampedExplicit(int order, int spans)
{
    CKnots k = ClampedUniform(order, spans);
    // Must precede the loop, which writes into the expanded values. The interior knots become
    // 1.25, 2.5, 3, 4.25 and so on; they keep rising, and the last, 31.25, stays below the end at
    // 32.
    k.Expand();
    k.uniform = false;
    // Uneven interior knots, so the explicit path is measured.
    for (int i = 1; i < spans; ++i) k.values[order - 1 + i] = i + 0.25 * (i % 3);
    return k;
}

void RunBasis(benchmark::State& state, const CKnots& k)
{
    double N[CKnots::kMaxOrder];
    double t = 0.0;
    // About 32 samples fall in each of 32 spans. The small deduction keeps the last sample just
    // under the end, and the wrap in the loop stops t from reaching it.
    const double step = (k.spans - 1e-9) / 1021.0;
    for (auto _ : state) {
        const int span = k.FindSpan(t);
        k.EvalBasis(t, span, N);
        benchmark::DoNotOptimize(N);
        t += step;
        if (t >= k.spans) t = 0.0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EvalBasisUniform(benchmark::State& state)
{
    RunBasis(state, ClampedUniform(static_cast<int>(state.range(0)), 32));
}

void BM_EvalBasisExplicit(benchmark::State& state)
{
    RunBasis(state, ClampedExplicit(static_cast<int>(state.range(0)), 32));
}

void BM_EvalBasisDerivs2(benchmark::State& state)
{
    const CKnots k = ClampedExplicit(static_cast<int>(state.range(0)), 32);
    double D[CKnots::kMaxOrder * CKnots::kMaxOrder];
    double t = 0.0;
    // The end is taken from the knots themselves here, not from the number of spans.
    const double step = (k.GetBoundary(k.spans) - 1e-9) / 1021.0;
    for (auto _ : state) {
        const int span = k.FindSpan(t);
        k.EvalBasisDerivs(t, span, 2, D);
        benchmark::DoNotOptimize(D);
        t += step;
        if (t >= k.GetBoundary(k.spans)) t = 0.0;
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

// One row per order from 2 to 16; raising the limit needs kMaxOrder to allow it, since it sizes
// the result buffers.
BENCHMARK(BM_EvalBasisUniform)->DenseRange(2, 16, 1);
BENCHMARK(BM_EvalBasisExplicit)->DenseRange(2, 16, 1);
BENCHMARK(BM_EvalBasisDerivs2)->DenseRange(2, 16, 1);
