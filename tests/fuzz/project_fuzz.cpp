// Fuzz entry point of the project reader: the bytes as a project file, read
// into a fresh plan, mass distribution and drawing layout as an open reads
// them, with the node of the CAD geometry (its tree rebuilt as if its files
// were gone), then written as a save writes them. What was written must be
// writable and load again in both archive forms.
#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "app/document/ProjectFile.h"
#include "app/document/ProjectGeometry.h"
#include "geometry/core/CGeo.h"
#include "drawing/layout/TemplateLayout.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>
#include <string>

namespace {

std::string SavedOrAbort(const CArchiveNode& root, int mode)
{
    try {
        return CArchive2::SaveToString(root, mode);
    } catch (const CArchive2Exception&) {
        std::fprintf(stderr, "fuzz check failed: a project read cannot be written in form %d\n", mode);
        std::abort();
    }
}

void ReloadOrAbort(const std::string& bytes)
{
    CArchiveNode again;
    try {
        CArchive2("fuzz-written").LoadFromMemory(bytes.data(), bytes.size(), again);
    } catch (const CArchive2Exception&) {
        std::fprintf(stderr, "fuzz check failed: a written project does not load again\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CArchiveNode root;
    try {
        CArchive2("fuzz-input").LoadFromMemory(data, size, root);
    } catch (const CArchive2Exception&) {
        return 0;
    }
    CKaliberplan plan;
    CMassenverteilung massDistribution(1);
    TemplateLayout layout;
    ReadProjectTree(root, plan, massDistribution, layout);
    const SStoredGeometry geometry = ReadProjectGeometry(root);
    std::vector<std::unique_ptr<CGeo>> noFiles(geometry.sources.size());
    (void)RebuildProjectGeometry(geometry.tree, noFiles, std::vector<bool>(noFiles.size(), false));

    CArchiveNode written;
    WriteProjectTree(written, "fuzz.kpf", 0, &plan, &massDistribution, layout);
    WriteStoredGeometry(written, geometry, "/fuzz/fuzz.kpf");
    ReloadOrAbort(SavedOrAbort(written, CArchive2::modeBinary));
    ReloadOrAbort(SavedOrAbort(written, CArchive2::modeText));
    return 0;
}
