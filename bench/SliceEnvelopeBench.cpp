// Section envelopes as the brick matrix takes them, on one thread: the
// sections of every 8th of 2048 planes across the axis of a stepped-shaft
// mesh of about 100k triangles (round sections of about 17k points; 400k
// and 1M triangles for the growth), enveloped along both in-plane axes with
// one object kept from section to section, and turned into column means.
// Time per section.
#include "Lumo_Techno/massdis/BrickMatrixFill.h"
#include "Lumo_Techno/massdis/SSliceEnvelope.h"
#include "Lumo_Techno/massdis/SectionPolylineJoin.h"
#include "geometry/core/CPlaneSections.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/TrirepPlaneSections.h"
#include "geometry/surfaces/SectionParams.h"
#include "tests/Lumo_Techno/massdis/MassDisBodies.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr unsigned kPlanes = 2048;

struct SShaftSections {
    SectionParams columns; // across z, height along y
    std::vector<std::unique_ptr<CVertexMatrix>> lines;
};

const SShaftSections& ShaftSections(int triangles = 100000)
{
    static std::mutex guard;
    static std::map<int, SShaftSections> made;
    const std::lock_guard lock(guard);
    if (const auto found = made.find(triangles); found != made.end())
        return found->second;
    return made[triangles] = [triangles] {
        const std::vector<std::pair<double, double>> profile = {{0, 0},     {0, 80},   {300, 80}, {300, 120},
                                                                {500, 120}, {500, 60}, {900, 60}, {900, 0}};
        std::unique_ptr<CTrirep> mesh(massdis_test::RevolvedMesh(profile, triangles / 12));
        const BoundingBox box = mesh->GetBoundingBox();
        SShaftSections s;
        s.columns = MakeBrickSet(box, kAxisPosZ, kAxisPosY, kPlanes);
        std::unique_ptr<CPlaneSections> cut(NewTrirepPlaneSections(*mesh, MakeBrickSet(box, kAxisPosX, kAxisPosY, kPlanes)));
        for (int p = 0; cut && p < int(kPlanes); p += 8) {
            std::unique_ptr<CVertexMatrix> lines(cut->CutLines(p));
            if (!lines)
                continue;
            JoinSectionPolylines(*lines, 0.5);
            s.lines.push_back(std::move(lines));
        }
        return s;
    }();
}

void BM_EnvelopesAlongBothAxes(benchmark::State& state)
{
    const SShaftSections& sections = ShaftSections(int(state.range(0)));
    SSliceEnvelope envelope;
    for (auto _ : state)
        for (const auto& lines : sections.lines) {
            envelope.BuildProjected(*lines, kAxisPosZ, kAxisPosY);
            envelope.Run();
            envelope.SwapAxes();
            envelope.Run();
            benchmark::DoNotOptimize(envelope.upperEnvelope.size());
        }
    state.SetItemsProcessed(state.iterations() * int64_t(sections.lines.size()));
}
BENCHMARK(BM_EnvelopesAlongBothAxes)->ArgName("triangles")->Arg(100000)->Arg(400000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ColumnMeansOfSections(benchmark::State& state)
{
    const SShaftSections& sections = ShaftSections();
    std::vector<std::pair<double, double>> means;
    for (auto _ : state)
        for (const auto& lines : sections.lines)
            benchmark::DoNotOptimize(ComputeSliceContour(lines.get(), sections.columns, means));
    state.SetItemsProcessed(state.iterations() * int64_t(sections.lines.size()));
}
BENCHMARK(BM_ColumnMeansOfSections)->Unit(benchmark::kMillisecond);

} // namespace
