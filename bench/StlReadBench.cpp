// Binary STL read of a generated mesh (a grid of 2 x 500 x 500 facets,
// 1M facets) including the chunked welding and the final clean-up.
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/stl/CSTLFile.h"

#include "geometry/mesh/CTrirep.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

std::string GridStl(int n)
{
    std::string bytes(80, ' ');
    const std::uint32_t count = static_cast<std::uint32_t>(2 * n * n);
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    auto put = [&bytes](float x, float y, float z) {
        const float v[3] = {x, y, z};
        bytes.append(reinterpret_cast<const char*>(v), sizeof v);
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float x = static_cast<float>(i), y = static_cast<float>(j);
            for (int half = 0; half < 2; ++half) {
                put(0, 0, 1);
                if (half == 0) {
                    put(x, y, 0); put(x + 1, y, 0); put(x + 1, y + 1, 0);
                } else {
                    put(x, y, 0); put(x + 1, y + 1, 0); put(x, y + 1, 0);
                }
                bytes.append("\x0a\x00", 2);
            }
        }
    return bytes;
}

void BM_StlBinaryRead(benchmark::State& state)
{
    const std::string bytes = GridStl(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CADFileMessages log;
        CScopedCADFileMessages scope(log);
        CSTLFile file("grid.stl");
        CTrirep* mesh = nullptr;
        file.ReadBytes(bytes, &mesh);
        benchmark::DoNotOptimize(mesh);
        delete mesh;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

} // namespace

BENCHMARK(BM_StlBinaryRead)->Arg(100)->Arg(300)->Arg(707)->Unit(benchmark::kMillisecond);
