// Reads arbitrary bytes as an IGES file: every outcome is a result group or
// logged codes, never a crash, hang or runaway allocation. Whatever comes
// back must be a consistent tree (counted and copied without trouble).
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/iges/CIGSFile.h"

#include "geometry/core/CGroupArray.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    CIGSFile file("fuzz.igs");
    CGroupArray* raw = nullptr;
    file.ReadText(std::string(reinterpret_cast<const char*>(data), size), &raw);
    std::unique_ptr<CGroupArray> group(raw);
    if (group) {
        const int leaves = group->CountLeaves();
        std::unique_ptr<CGeo> copy(group->Clone());
        if (!copy || copy->CountLeaves() != leaves)
            __builtin_trap();
    }
    return 0;
}
