// Fuzz entry point of the VDA-FS reader: any bytes must read without crash,
// hang or unbounded allocation, and what was read must write and read back.
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/vdafs/CVDAFile.h"

#include "geometry/core/CGroupArray.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// A private folder for the files of this process, made once.
const std::string& FuzzFolder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vdafs-fuzz-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        return std::string(made ? made : ".");
    }();
    return folder;
}

std::unique_ptr<CGroupArray> ReadFile(const std::string& path)
{
    CGroupArray* group = nullptr;
    CVDAFile(path).Read(&group);
    return std::unique_ptr<CGroupArray>(group);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = FuzzFolder() + "/input.vda";
    const std::string output = FuzzFolder() + "/output.vda";
    if (std::FILE* f = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    std::unique_ptr<CGroupArray> group = ReadFile(input);
    if (group) {
        (void)group->CountLeaves();
        (void)group->GetBoundingBox();
        CVDAFile writer(output);
        writer.SetExportPrecision(16, true);
        if (writer.Write(group.get())) (void)ReadFile(output);
    }
    std::remove(input.c_str());
    std::remove(output.c_str());
    return 0;
}
