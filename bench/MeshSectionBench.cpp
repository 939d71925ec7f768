// Plane sections of meshes as the mass distribution asks for them: 2048
// planes across closed torus meshes of about 10 thousand, 100 thousand and
// 1 million triangles, on 1 thread and on all threads. The work should grow
// with triangles + planes + crossings, and 8 threads should be at least 5
// times faster than one.
#include "geometry/core/CPlaneSections.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/TrirepPlaneSections.h"
#include "geometry/surfaces/SectionParams.h"
#include "tests/geometry/mesh/MeshTestUtil.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>

namespace {

// A closed, linked torus of about `count` triangles, axis along z, lying
// across x from -80 to 80.
std::unique_ptr<CTrirep> TorusMesh(int count)
{
    const int m = static_cast<int>(std::sqrt(count / 2.0 / 4.0));  // around the tube
    const int n = 4 * m;                                            // around the axis
    auto mesh = std::make_unique<CTrirep>(CTridesign(), 2 * n * m, n * m, 1);
    mesh->normals = {CVektor(0, 0, 1)};
    const double R = 60.0, r = 20.0, twoPi = 2.0 * std::numbers::pi;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            const double a = twoPi * i / n, b = twoPi * j / m;
            mesh->vertices.emplace_back((R + r * std::cos(b)) * std::cos(a), (R + r * std::cos(b)) * std::sin(a),
                                        r * std::sin(b));
        }
    const auto id = [n, m](int i, int j) { return ((i % n) * m) + (j % m); };
    const auto add = [&mesh](int a, int b, int c) { meshtest::AddTriangle(*mesh, a, b, c); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            add(id(i, j), id(i + 1, j), id(i + 1, j + 1));
            add(id(i, j), id(i + 1, j + 1), id(i, j + 1));
        }
    mesh->uvPoints = mesh->vertices;
    mesh->BuildNeighbours();
    return mesh;
}

// A closed cylinder of about `count` triangles along x from -80 to 80,
// radius 40: one ring of long facets and two fans, so that every plane
// across it crosses a quarter of the triangles (revolved parts faceted
// along their length look like this).
std::unique_ptr<CTrirep> CylinderMesh(int count)
{
    const int n = std::max(8, count / 4);
    auto mesh = std::make_unique<CTrirep>(CTridesign(), 4 * n, 2 * n + 2, 1);
    mesh->normals = {CVektor(0, 0, 1)};
    const double r = 40.0, twoPi = 2.0 * std::numbers::pi;
    for (const double x : {-80.0, 80.0})
        for (int i = 0; i < n; ++i)
            mesh->vertices.emplace_back(x, r * std::cos(twoPi * i / n), r * std::sin(twoPi * i / n));
    mesh->vertices.emplace_back(-80.0, 0.0, 0.0);
    mesh->vertices.emplace_back(80.0, 0.0, 0.0);
    const auto add = [&mesh](int a, int b, int c) { meshtest::AddTriangle(*mesh, a, b, c); };
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        add(i, j, n + j);
        add(i, n + j, n + i);
        add(2 * n, j, i);
        add(2 * n + 1, n + i, n + j);
    }
    mesh->uvPoints = mesh->vertices;
    mesh->BuildNeighbours();
    return mesh;
}

// Builds each mesh once per size: the benchmarks time the sections, not the mesh.
template <std::unique_ptr<CTrirep> (*Build)(int)>
CTrirep& CachedMesh(int count)
{
    static std::map<int, std::unique_ptr<CTrirep>> meshes;
    auto& mesh = meshes[count];
    if (!mesh)
        mesh = Build(count);
    return *mesh;
}

CTrirep& CachedCylinder(int count) { return CachedMesh<CylinderMesh>(count); }

SectionParams PlanesAlongX(double a, double b, int count)
{
    SectionParams p;
    p.rangeStart = a;
    p.rangeEnd = b;
    p.planeCount = count;
    p.firstPlane = a + 0.5 * (b - a) / count;
    p.lastPlane = b - 0.5 * (b - a) / count;
    p.shiftPlanes = true;
    return p;
}

CTrirep& CachedTorus(int count) { return CachedMesh<TorusMesh>(count); }

void BM_MeshSections(benchmark::State& state)
{
    CTrirep& mesh = CachedTorus(static_cast<int>(state.range(0)));
    const int threads = state.range(1) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(1));
    const SectionParams params = PlanesAlongX(-80.0, 80.0, 2048);
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    for (auto _ : state) {
        mesh.GenCutLines(params);
        benchmark::ClobberMemory();
    }
    omp_set_num_threads(before);
    mesh.ClearCutLines();
    state.counters["triangles"] = static_cast<double>(mesh.triangles.size());
    state.counters["threads"] = threads;
}
BENCHMARK(BM_MeshSections)
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 0}})
    ->ArgNames({"triangles", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same planes traced one at a time as the brick matrix asks for them:
// point rows only, each plane's rows freed before the next plane; across
// the torus and across a cylinder of long facets (many crossings a plane).
void BM_MeshSectionsOnDemand(benchmark::State& state)
{
    const int triangles = static_cast<int>(state.range(0));
    CTrirep& mesh = state.range(2) != 0 ? CachedCylinder(triangles) : CachedTorus(triangles);
    const int threads = state.range(1) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(1));
    const SectionParams params = PlanesAlongX(-80.0, 80.0, 2048);
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    std::size_t points = 0;
    for (auto _ : state) {
        const std::unique_ptr<CPlaneSections> sections(NewTrirepPlaneSections(mesh, params));
        points = 0;
#pragma omp parallel for schedule(dynamic, 16) reduction(+ : points)
        for (int i = 0; i < params.planeCount; ++i) {
            const std::unique_ptr<CVertexMatrix> rows(sections->CutLines(i));
            if (rows)
                for (const CVertexArray& row : rows->Rows())
                    points += row.Points().size();
        }
    }
    omp_set_num_threads(before);
    state.counters["points"] = static_cast<double>(points);
    state.counters["threads"] = threads;
}
BENCHMARK(BM_MeshSectionsOnDemand)
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 0}, {0}})
    ->ArgsProduct({{10000, 100000}, {1, 0}, {1}})
    ->ArgNames({"triangles", "threads", "cylinder"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
