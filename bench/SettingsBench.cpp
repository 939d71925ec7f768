// Cost of merging a settings section's profile block into its list: a file
// may hold any number of entries, each new name appended to the list.
#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/settings/CConfigStorage.h"

#include <benchmark/benchmark.h>

#include <string>

static void ReadProfileBlock(benchmark::State& state)
{
    CArchiveNode root;
    CArchiveNode& profiles = root.AddChild("profiles");
    for (int i = 0; i < state.range(0); ++i)
        profiles.AddChild("profile " + std::to_string(i)).SetInt("color_hatch", i % 9);
    for (auto _ : state) {
        CConfigStorage<lumo::S2DExportProfile> list;
        list.Add(-1);
        list.ReadProfiles(root);
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ReadProfileBlock)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
