// Binary and ASCII STL reads of a generated mesh (a grid of 2 x n x n
// facets, up to 1M) including the chunked welding and the final clean-up.
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/stl/CSTLFile.h"

#include "geometry/mesh/CTrirep.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Lays the file out in memory: 84 bytes of header and count, then 50 bytes per facet, so n = 100
// gives 20,000 facets in 1,000,084 bytes. Numbers are copied in the host's byte order, which has
// to be little-endian to match the format.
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
                // The normal goes first, then three corners counter-clockwise as seen from +z, so
                // the winding agrees with it. Both halves share the diagonal from (x, y) to (x +
                // 1, y + 1).
                put(0, 0, 1);
                if (half == 0) {
                    put(x, y, 0); put(x + 1, y, 0); put(x + 1, y + 1, 0);
                } else {
                    put(x, y, 0); put(x + 1, y + 1, 0); put(x, y + 1, 0);
                }
                // The explicit length keeps the zero byte, which would otherwise end the string
                // and leave the facet a byte short, shifting all that follow.
                bytes.append("\x0a\x00", 2);
            }
        }
    return bytes;
}

// The same grid as ASCII text, six digits per value as most writers give.
std::string GridStlAscii(int n)
{
    std::string text = "solid grid\n";
    char line[128];
    auto vertex = [&](float x, float y) {
        // Whole coordinates up to 300 print exactly with %e, so corners shared by several facets
        // have identical text.
        std::snprintf(line, sizeof line, "      vertex %e %e %e\n", x, y, 0.0);
        text += line;
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float x = static_cast<float>(i), y = static_cast<float>(j);
            for (int half = 0; half < 2; ++half) {
                text += "  facet normal 0.000000e+00 0.000000e+00 1.000000e+00\n    outer loop\n";
                vertex(x, y);
                if (half == 0) {
                    vertex(x + 1, y);
                    vertex(x + 1, y + 1);
                } else {
                    vertex(x + 1, y + 1);
                    vertex(x, y + 1);
                }
                text += "    endloop\n  endfacet\n";
            }
        }
    return text + "endsolid grid\n";
}

void ReadStl(benchmark::State& state, const std::string& bytes)
{
    for (auto _ : state) {
        CADFileMessages log;
        CScopedCADFileMessages scope(log);
        CSTLFile file("grid.stl");
        // Null at first, so that the delete below does nothing if the read sets no mesh.
        CTrirep* mesh = nullptr;
        file.ReadBytes(bytes, &mesh);
        benchmark::DoNotOptimize(mesh);
        // Freed inside the loop: the release counts in the measured time, and meshes do not pile
        // up over the iterations.
        delete mesh;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_StlAsciiRead(benchmark::State& state)
{
    ReadStl(state, GridStlAscii(static_cast<int>(state.range(0))));
}

void BM_StlBinaryRead(benchmark::State& state)
{
    ReadStl(state, GridStl(static_cast<int>(state.range(0))));
}

} // namespace

// The argument is the number of cells per side: 100, 300 and 707 give 20,000, 180,000 and 999,698
// facets.
BENCHMARK(BM_StlBinaryRead)->Arg(100)->Arg(300)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StlAsciiRead)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
