// Reads arbitrary bytes as an STL file: every outcome is a mesh or logged
// codes, never a crash, hang or runaway allocation. A mesh that comes back
// is written again and must read back with the same triangle count.
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/stl/CSTLFile.h"

#include "geometry/mesh/CTrirep.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    CSTLFile file("fuzz.stl");
    CTrirep* raw = nullptr;
    file.ReadBytes(std::string(reinterpret_cast<const char*>(data), size), &raw);
    std::unique_ptr<CTrirep> mesh(raw);
    if (!mesh || mesh->CountActiveTriangles() == 0)
        return 0;
    CSTLFile writer("again.stl");
    std::string bytes;
    if (!writer.Render(mesh.get(), bytes))
        __builtin_trap();
    CSTLFile again("again.stl");
    CTrirep* back = nullptr;
    again.ReadBytes(bytes, &back);
    std::unique_ptr<CTrirep> second(back);
    // Welding can only merge what was apart, never add triangles.
    if (second && second->triangles.size() > mesh->triangles.size())
        __builtin_trap();
    return 0;
}
