// Surface tessellation speed in triangles per second: a torus body of 100
// trimmed NURBS faces (each the surface of a 1/10 x 1/10 cell of the
// torus's parameter domain, trimmed by its border and a round hole) meshed on one thread at chord tolerances 0.1
// and 0.01 mm.
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CNurbsSurf.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

std::vector<std::unique_ptr<CNurbsSurf>> TrimmedTorusFaces()
{
    std::vector<std::unique_ptr<CNurbsSurf>> faces;
    const std::unique_ptr<CNurbsSurf> torus(CNurbsSurf::MakeTorus(60.0, 20.0, "torus"));
    const BoundingRect r = torus->GetParamRange();
    const double du = (r.xmax - r.xmin) / 10, dv = (r.ymax - r.ymin) / 10;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            // Each face starts as a copy of the whole torus, since the trim changes the surface it
            // is called on.
            auto face = std::make_unique<CNurbsSurf>(*torus);
            const double u0 = r.xmin + i * du, v0 = r.ymin + j * dv;
            face->TrimToParamRange(u0, v0, u0 + du, v0 + dv);
            // Read back after the trim, so that the loops follow the range the face itself
            // reports.
            const BoundingRect cell = face->GetParamRange();
            CVertexArray outer, hole;
            // The border runs counter-clockwise and repeats its first corner as the fifth point to
            // close.
            for (const CVertex& p : {CVertex(cell.xmin, cell.ymin, 0), CVertex(cell.xmax, cell.ymin, 0),
                                     CVertex(cell.xmax, cell.ymax, 0), CVertex(cell.xmin, cell.ymax, 0),
                                     CVertex(cell.xmin, cell.ymin, 0)})
                outer.Add(p);
            // 33 points, the last equal to the first: k % 32 turns k = 32 into angle 0 again,
            // where a full turn would leave a rounding error in the sine. The minus sign runs the
            // hole clockwise, against the border: k = 8 lands at (0.5, 0.25) of the cell.
            for (int k = 0; k <= 32; ++k) {
                const double a = -2.0 * std::numbers::pi * (k % 32) / 32;
                hole.Add(CVertex(cell.xmin + (cell.xmax - cell.xmin) * (0.5 + 0.25 * std::cos(a)),
                                 cell.ymin + (cell.ymax - cell.ymin) * (0.5 + 0.25 * std::sin(a)), 0));
            }
            face->trimLoops = std::make_unique<CVertexMatrix>();
            face->trimLoops->Add(outer);
            face->trimLoops->Add(hole);
            faces.push_back(std::move(face));
        }
    return faces;
}

void BM_TessellateTrimmedBody(benchmark::State& state)
{
    // Benchmark arguments are whole numbers, so 0 and 1 stand for the two tolerances.
    const double tolerance = state.range(0) == 0 ? 0.1 : 0.01;
    std::vector<std::unique_ptr<CNurbsSurf>> faces = TrimmedTorusFaces();
    // The OpenMP setting outlives this function, so it is saved here and put back after the loop
    // for benchmarks that run later.
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    std::int64_t triangles = 0;
    for (auto _ : state) {
        for (auto& face : faces) {
            // The old mesh is dropped first so that no iteration can reuse it; this is timed too.
            face->DeleteTrirep();
            face->GenTrirep(CTridesign(tolerance, 1000.0, 1.5, 1, TridesignFullMask));
            if (const CTrirep* mesh = face->GetTrirep())
                triangles += mesh->CountActiveTriangles();
        }
    }
    omp_set_num_threads(before);
    // The sum already covers all iterations, so it is not multiplied by their number.
    state.SetItemsProcessed(triangles);
    state.SetLabel(tolerance == 0.1 ? "100 faces, 0.1 mm" : "100 faces, 0.01 mm");
}
BENCHMARK(BM_TessellateTrimmedBody)->ArgName("tol")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main for the whole program, which runs the benchmarks registered in the files linked
// with it; a second one would clash at link time.
BENCHMARK_MAIN();
