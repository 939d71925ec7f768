// Point transforms and box updates over 10 million points: the inner loops
// of mesh and polyline transforms and of bounding-box queries.

#include "geometry/core/BoundingBox.h"
#include "geometry/core/CTransform.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr std::size_t kPoints = 10'000'000;

// Built on the first call and shared by the benchmarks below. They call it ahead of their timed
// loops, so the filling is not measured. The points form a 1000 x 1000 x 10 lattice: i = 1,234,567
// gives (567, 234, 1).
const std::vector<CVertex>& Points()
{
    static const std::vector<CVertex> pts = [] {
        std::vector<CVertex> v(kPoints);
        for (std::size_t i = 0; i < kPoints; ++i)
            v[i] = CVertex(double(i % 1000), double((i / 1000) % 1000), double(i / 1000000));
        return v;
    }();
    return pts;
}

// The skew rotation axis and the uneven scale leave no zero in the linear part, so the transform
// is a general one.
CTransform SomeTransform()
{
    CTransform t;
    t.Translate(CVektor(1, 2, 3));
    t.RotateAboutAxis(CVektor(1, 1, 0), 0.4);
    t.Scale(1.5, 1.5, 0.5);
    return t;
}

void BM_TransformPoints(benchmark::State& state)
{
    // A copy, because the loop writes to the points and the shared ones are const. It is not reset
    // between iterations: each pass transforms the result of the one before.
    std::vector<CVertex> work = Points();
    const CTransform t = SomeTransform();
    for (auto _ : state) {
        for (CVertex& p : work)
            TransformPoint(p, t);
        // Exposing the pointer and clobbering memory force the writes to happen; otherwise the
        // compiler could drop them.
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kPoints));
}
BENCHMARK(BM_TransformPoints)->Unit(benchmark::kMillisecond);

void BM_GrowBox(benchmark::State& state)
{
    const std::vector<CVertex>& pts = Points();
    for (auto _ : state) {
        BoundingBox box;
        for (const CVertex& p : pts)
            box.Grow(p);
        benchmark::DoNotOptimize(box);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kPoints));
}
BENCHMARK(BM_GrowBox)->Unit(benchmark::kMillisecond);

void BM_TransformAndGrowBox(benchmark::State& state)
{
    const std::vector<CVertex>& pts = Points();
    const CTransform t = SomeTransform();
    for (auto _ : state) {
        BoundingBox box;
        // Taken by value, so the shared points stay as they are and no transformed point is
        // written back, unlike in BM_TransformPoints.
        for (CVertex p : pts) {
            TransformPoint(p, t);
            box.Grow(p);
        }
        benchmark::DoNotOptimize(box);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kPoints));
}
BENCHMARK(BM_TransformAndGrowBox)->Unit(benchmark::kMillisecond);

void BM_TransformBoxCorners(benchmark::State& state)
{
    const CTransform t = SomeTransform();
    for (auto _ : state) {
        BoundingBox box(0, 1, 0, 2, 0, 3);
        box.Transformed(t);
        benchmark::DoNotOptimize(box);
    }
}
BENCHMARK(BM_TransformBoxCorners);

}  // namespace
