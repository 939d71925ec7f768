// Welding and cleaning a triangle soup as the STL readers produce it: every
// triangle of a gently curved grid carries its own three vertices and its
// own normal, a few triangles are degenerate and a few repeated. The time
// per triangle must stay flat from ten thousand to a million triangles.
#include "geometry/mesh/CTrirep.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<CTrirep> TriangleSoup(std::size_t count)
{
    const std::size_t side = static_cast<std::size_t>(std::sqrt(double(count) / 2.0)) + 1;
    auto mesh = std::make_unique<CTrirep>(CTridesign(), static_cast<int>(count), static_cast<int>(3 * count),
                                          static_cast<int>(count));
    const auto point = [](double u, double v) { return CVertex(u, v, 0.01 * (u * u - v * v)); };
    const auto add = [&](const CVertex& a, const CVertex& b, const CVertex& c) {
        CTripel t;
        t.owner = mesh.get();
        t.index = static_cast<int>(mesh->triangles.size());
        t.kept = 1;
        const int v = static_cast<int>(mesh->vertices.size());
        mesh->vertices.insert(mesh->vertices.end(), {a, b, c});
        t.vertexIndex = {v, v + 1, v + 2};
        const int n = static_cast<int>(mesh->normals.size());
        mesh->normals.push_back(Normalized(Cross(b - a, c - a)));
        t.normalIndex = {n, n, n};
        mesh->triangles.push_back(t);
    };
    for (std::size_t k = 0; mesh->triangles.size() < count; ++k) {
        const double u = double(k % side), v = double(k / side);
        add(point(u, v), point(u + 1, v), point(u + 1, v + 1));
        if (k % 97 == 0)
            add(point(u, v), point(u + 1, v), point(u + 1, v));  // two corners alike: degenerate
        else if (k % 89 == 0)
            add(point(u, v), point(u + 1, v), point(u + 1, v + 1));  // repeated
        else
            add(point(u, v), point(u + 1, v + 1), point(u, v + 1));
    }
    return mesh;
}

void Weld(CTrirep& mesh) { mesh.MergeVertices(1e-6); }
void RemoveDegenerate(CTrirep& mesh) { mesh.RemoveDegenerateTriangles(); }
void RemoveDuplicates(CTrirep& mesh) { mesh.RemoveDuplicateTriangles(); }
void MergeNormals(CTrirep& mesh) { mesh.MergeNormals(); }
void Neighbours(CTrirep& mesh) { mesh.BuildNeighbours(); }
void NoPreparation(CTrirep&) {}

// Runs `timed` on a fresh copy of `source` in every iteration; copying,
// the untimed `prepare` step and freeing the copy stay out of the time.
template <class Prepare, class Timed>
void TimeOnFreshCopies(benchmark::State& state, const CTrirep& source, Prepare prepare, Timed timed)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<CTrirep>(source);
        prepare(*mesh);
        state.ResumeTiming();
        timed(*mesh);
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WeldAndClean(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    const std::unique_ptr<CTrirep> soup = TriangleSoup(count);
    TimeOnFreshCopies(state, *soup, NoPreparation, [](CTrirep& mesh) {
        mesh.MergeVertices(1e-6);
        mesh.RemoveDegenerateTriangles();
        mesh.RemoveDuplicateTriangles();
        mesh.MergeNormals();
        mesh.BuildNeighbours();
        benchmark::DoNotOptimize(mesh.triangles.data());
    });
}

// The steps one by one, each on a fresh copy of the soup.
template <void (*Step)(CTrirep&)>
void BM_Step(benchmark::State& state)
{
    const std::unique_ptr<CTrirep> soup = TriangleSoup(static_cast<std::size_t>(state.range(0)));
    TimeOnFreshCopies(
        state, *soup,
        [](CTrirep& mesh) {
            if (Step != &Weld)
                Weld(mesh);
        },
        [](CTrirep& mesh) {
            Step(mesh);
            benchmark::DoNotOptimize(mesh.triangles.data());
        });
}

// The export weld: the same soup at 0.1.
void BM_WeldCoarse(benchmark::State& state)
{
    const std::unique_ptr<CTrirep> soup = TriangleSoup(static_cast<std::size_t>(state.range(0)));
    TimeOnFreshCopies(state, *soup, NoPreparation, [](CTrirep& mesh) {
        mesh.MergeVertices(0.1);
        benchmark::DoNotOptimize(mesh.vertices.data());
    });
}

// Stitching a welded grid full of holes (every seventh triangle missing):
// no gap is narrow enough to close, so each of the three stitching stages
// runs one pass over all open edges. The time per triangle must stay flat.
void BM_StitchGridWithHoles(benchmark::State& state)
{
    const std::unique_ptr<CTrirep> grid = TriangleSoup(static_cast<std::size_t>(state.range(0)));
    grid->MergeVertices(1e-6);
    grid->RemoveDegenerateTriangles();
    grid->RemoveDuplicateTriangles();
    for (std::size_t i = 0; i < grid->triangles.size(); ++i)
        grid->triangles[i].mark = i % 7 == 3 ? 1 : 0;
    grid->RemoveMarkedTriangles();
    grid->BuildNeighbours();
    TimeOnFreshCopies(state, *grid, NoPreparation, [](CTrirep& mesh) {
        mesh.StitchBoundaryEdges();
        benchmark::DoNotOptimize(mesh.triangles.data());
    });
}

// The neighbours of a fan: a disc of `count` triangles round one centre
// point, as an STL file carries the end face of a turned part. The centre
// lies in every triangle; the time per triangle must stay flat all the same.
void BM_NeighboursOfAFan(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    auto fan = std::make_unique<CTrirep>(CTridesign(), count, count + 1, 1);
    fan->vertices.push_back(CVertex(0, 0, 0));
    for (int k = 0; k < count; ++k)
        fan->vertices.push_back(CVertex(std::cos(2 * M_PI * k / count), std::sin(2 * M_PI * k / count), 0));
    fan->normals.push_back(CVertex(0, 0, 1));
    for (int k = 0; k < count; ++k) {
        CTripel t;
        t.owner = fan.get();
        t.index = k;
        t.kept = 1;
        t.vertexIndex = {0, 1 + k, 1 + (k + 1) % count};
        t.normalIndex = {0, 0, 0};
        fan->triangles.push_back(t);
    }
    TimeOnFreshCopies(state, *fan, NoPreparation, [](CTrirep& mesh) {
        mesh.BuildNeighbours();
        benchmark::DoNotOptimize(mesh.triangles.data());
    });
}

} // namespace

BENCHMARK(BM_WeldAndClean)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Step<Weld>)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Step<RemoveDegenerate>)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Step<RemoveDuplicates>)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Step<MergeNormals>)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Step<Neighbours>)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_WeldCoarse)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_StitchGridWithHoles)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_NeighboursOfAFan)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
