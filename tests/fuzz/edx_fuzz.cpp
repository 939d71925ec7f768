// Fuzz entry point of the EDX reader: any bytes must read without crash,
// hang or unbounded allocation. What was read is written with exact numbers
// and read again: every curve must come back with the same ends, and no
// surface may appear that was not there.
#include "Lumo_Interface/edx/CEdxFile.h"
#include "Lumo_Interface/front/CADFileMessages.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<CGroupArray> Read(const std::string& text)
{
    CGroupArray* root = nullptr;
    CEdxFile("fuzz.edx").ReadText(text, &root);
    return std::unique_ptr<CGroupArray>(root);
}

bool Finite(const CVertex& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The curves of the tree in reading order, those with finite points only.
std::vector<const CCseg*> Curves(CGroupArray& root)
{
    std::vector<const CCseg*> curves;
    std::vector<CGeo*> found;
    root.CollectInto([](const CGeo* g) { return g && g->IsCseg(); }, found);
    for (const CGeo* g : found) {
        const auto* c = dynamic_cast<const CCseg*>(g);
        bool finite = c != nullptr;
        for (std::size_t i = 0; finite && i < c->controlPoints.elements.size(); ++i)
            finite = Finite(c->controlPoints.elements[i]);
        if (finite)
            curves.push_back(c);
    }
    return curves;
}

bool Near(const CVertex& a, const CVertex& b)
{
    const double scale = 1.0 + std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z);
    return std::fabs(a.x - b.x) <= 1e-9 * scale && std::fabs(a.y - b.y) <= 1e-9 * scale &&
           std::fabs(a.z - b.z) <= 1e-9 * scale;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    std::unique_ptr<CGroupArray> first = Read(std::string(reinterpret_cast<const char*>(data), size));
    if (!first)
        __builtin_trap(); // the reader always answers with the file's group
    if (first->CountLeaves() == 0)
        return 0;
    (void)first->GetBoundingBox();

    CEdxFile writer("again.edx");
    writer.precisionDigits = 17; // every double exactly
    writer.integerTolerance = 0.0;
    std::string text;
    if (!writer.Render(first.get(), text))
        return 0;
    std::unique_ptr<CGroupArray> second = Read(text);
    if (!second)
        __builtin_trap();
    const std::vector<const CCseg*> before = Curves(*first);
    const std::vector<const CCseg*> after = Curves(*second);
    if (before.size() != after.size())
        __builtin_trap();
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!Near(before[i]->GetStartPoint(), after[i]->GetStartPoint()) ||
            !Near(before[i]->GetEndPoint(), after[i]->GetEndPoint()))
            __builtin_trap();
    if (second->Count(KS_RUNTIME_CLASS(CBezSurf)) > first->Count(KS_RUNTIME_CLASS(CBezSurf)))
        __builtin_trap();
    return 0;
}
