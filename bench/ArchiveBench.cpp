// Save and load speed of the tree archive, both forms, on a tree of about
// 50 MB in each form (project-like: many nodes with scalars, double arrays
// and small node arrays).
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Every value derives from the part number, so equal counts give equal trees and runs stay
// comparable.
CArchiveNode MakeTree(int parts)
{
    CArchiveNode root;
    root.SetString("name", "Benchmark project");
    root.SetDword("flags", 0x00C0FFEE);
    for (int p = 0; p < parts; ++p) {
        // Padding to five digits keeps the names equally long up to part 99999, so the size per
        // part hardly changes with the count.
        CArchiveNode& part = root.AddChild(fmt::format("part{:05}", p));
        part.SetInt("id", p);
        part.SetDouble("mass", 1234.5 + p * 0.25);
        part.SetString("label", fmt::format("Walzprodukt {} \"Stich\"", p));
        part.SetBool("visible", p % 2 == 0);
        part.SetTime("created", 1706706300 + p * 60);
        CArchiveValueArray curve;
        curve.reserve(1000);
        // These 1000 doubles outweigh the few scalars and four small nodes of a part, so they
        // largely set the size of the tree.
        for (int i = 0; i < 1000; ++i)
            curve.push_back(CArchiveValue::Double(std::sin(p + i * 0.01) * 100.0 + i));
        part.SetValue("curve", CArchiveValue::Array(std::move(curve)));
        CArchiveNodeArray passes(4);
        for (int k = 0; k < 4; ++k) {
            passes[k].SetInt("shape", k);
            passes[k].SetDouble("area", 100.0 / (k + 1));
            passes[k].SetString("remark", "oval");
        }
        part.SetValue("passes", CArchiveValue::NodeArray(std::move(passes)));
    }
    return root;
}

// A tree whose file in the given form is about 50 MB.
const CArchiveNode& TreeFor(int mode)
{
    // The benchmark library may call a benchmark function several times while it settles the
    // iteration count. Keeping one tree per form in statics means it is built once and the
    // returned reference stays valid between calls. The mode indexes both arrays, so it must be 0
    // or 1.
    static CArchiveNode trees[2];
    static bool made[2] = {false, false};
    if (!made[mode]) {
        // A sample of 50 parts gives the bytes per part in this form: a sample of 1,000,000 bytes
        // means 20,000 per part, hence 2500 parts for 50 MB. The root's own few bytes are spread
        // over the parts and hardly matter.
        const std::size_t sample = CArchive2::SaveToString(MakeTree(50), mode).size();
        const int parts = int(50.0e6 / (double(sample) / 50.0));
        trees[mode] = MakeTree(parts);
        // Set only after the tree is stored, so a build that throws is tried again on the next
        // call.
        made[mode] = true;
    }
    return trees[mode];
}

void Save(benchmark::State& state, int mode)
{
    // Fetched before the loop, so building the tree is not timed.
    const CArchiveNode& tree = TreeFor(mode);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The string lives inside the loop, so each round pays for allocating and freeing the
        // output as well as for writing it.
        std::string out = CArchive2::SaveToString(tree, mode);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["MB"] = double(bytes) / 1e6;
}

void Load(benchmark::State& state, int mode)
{
    // The file image is made once before the loop; only the parsing of these bytes is timed.
    const std::string file = CArchive2::SaveToString(TreeFor(mode), mode);
    CArchive2 ar("bench");
    for (auto _ : state) {
        // A fresh node each round keeps one load from adding to the last; its destruction falls
        // within the timed loop.
        CArchiveNode node;
        ar.LoadFromMemory(file.data(), file.size(), node);
        benchmark::DoNotOptimize(node.m_children.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
    state.counters["MB"] = double(file.size()) / 1e6;
}

// The safe save alone (temporary file, flush to disk, rename): the pace a
// save into memory should keep.
void SaveFile(benchmark::State& state, int mode)
{
    const CArchiveNode& tree = TreeFor(mode);
    // The process id and the mode keep concurrent runs and the two forms apart. Within one run
    // each round replaces the same file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / fmt::format("archive-bench-save-{}-{}.dat", ::getpid(), mode);
    for (auto _ : state) {
        CArchive2 ar(path);
        ar.Save(tree, mode);
    }
    // The size is read from the file on disk, so this must come before the remove.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}

// Through the file system: the safe save (temporary file, flush to disk, rename) and the load.
void SaveLoadFile(benchmark::State& state, int mode)
{
    const CArchiveNode& tree = TreeFor(mode);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / fmt::format("archive-bench-{}-{}.dat", ::getpid(), mode);
    for (auto _ : state) {
        CArchive2 ar(path);
        ar.Save(tree, mode);
        CArchiveNode node;
        ar.Load(node);
        benchmark::DoNotOptimize(node.m_children.size());
    }
    // Each round writes the file and reads it back, hence the factor 2: a 50 MB file counts as 100
    // MB.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)) * 2);
    std::filesystem::remove(path);
}

} // namespace

// Real time is the basis of the rates here because waiting for a disk flush uses hardly any CPU
// time, and the rows in memory must be comparable with the file rows.
BENCHMARK_CAPTURE(Save, Binary, CArchive2::modeBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Load, Binary, CArchive2::modeBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Save, Text, CArchive2::modeText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Load, Text, CArchive2::modeText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SaveFile, Binary, CArchive2::modeBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SaveFile, Text, CArchive2::modeText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SaveLoadFile, Binary, CArchive2::modeBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SaveLoadFile, Text, CArchive2::modeText)->Unit(benchmark::kMillisecond)->UseRealTime();
