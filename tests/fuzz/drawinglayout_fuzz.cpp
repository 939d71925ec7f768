// Reads arbitrary bytes as the "2DDrawing" node of a project (either archive
// form) into the drawing layout settings: never a crash, hang or runaway
// allocation. What the settings took from the tree they write back; that
// must read back into equal settings (unless a number is NaN, which equals
// nothing) and write the same bytes again.
#include "drawing/layout/TemplateLayout.h"

#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

std::string Saved(const TemplateLayout& layout)
{
    CArchiveNode drawing;
    layout.Save(drawing);
    return CArchive2::SaveToString(drawing, CArchive2::modeBinary);
}

bool HoldsNaN(const TemplateLayout& layout)
{
    for (double v : layout.values)
        if (std::isnan(v))
            return true;
    return std::isnan(layout.paper.width) || std::isnan(layout.paper.height);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CArchiveNode drawing;
    try {
        CArchive2 archive("fuzz-input");
        archive.LoadFromMemory(data, size, drawing);
    } catch (const CArchive2Exception&) {
        return 0;
    }
    TemplateLayout first;
    first.Load(drawing);
    (void)first.GetFrameExtents();
    (void)first.GetTitleBlockExtents();
    (void)first.IsComponentShown(static_cast<int>(first.language % 7) - 1, static_cast<int>(first.layout % 16));
    (void)LayoutKindName(first.layout);
    const std::string firstBytes = Saved(first);

    CArchiveNode reloaded;
    try {
        CArchive2 archive("fuzz-saved");
        archive.LoadFromMemory(firstBytes.data(), firstBytes.size(), reloaded);
    } catch (const CArchive2Exception&) {
        Fail("written drawing layout settings do not load");
    }
    TemplateLayout second;
    second.Load(reloaded);
    if (!HoldsNaN(first) && !(second == first))
        Fail("drawing layout settings read back unequal");
    if (Saved(second) != firstBytes)
        Fail("drawing layout settings write other values after reading their own");
    return 0;
}
