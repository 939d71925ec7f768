// The template drawings a rolled product offers: its product template (and a
// copy scaled to the size after cooling), the groove-body templates and the
// front views, each kept in its slot until the body it was drawn from goes.

#include "Lumo_Techno/passdesign/CWalzprodukt.h"

#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/IPassTemplate.h"

#include <array>

namespace {

constexpr std::array<int, 4> kSectionFlags{6, 10, 262, 266}; // kinds 9 to 12

// Each groove-body flag word has a slot of its own: kinds 9 and 11 (and 10
// and 12) are drawn from different bodies.
size_t SectionSlot(int flags)
{
    if (flags & 0x100)
        return (flags & 8) ? 6 : 7;
    return (flags & 8) ? 2 : 3;
}

size_t FrontViewSlot(int flags)
{
    return (flags & 8) ? 4 : 5;
}

} // namespace

IPassTemplate* CWalzprodukt::GetTemplate(const TemplateLayout& layout, int kind, int position, bool copy)
{
    switch (kind) {
    case 6:
    case 8: {
        CWalzposition* p = position >= 0 ? GetAt(position) : nullptr;
        if (!p)
            return nullptr;
        return kind == 6 ? p->GetProductTemplate(layout, copy) : p->GetGrooveTemplate(layout);
    }
    case 7:
        return GetProductTemplate(layout, copy);
    case 9:
    case 10:
    case 11:
    case 12:
        return GetSectionTemplate(layout, kSectionFlags[static_cast<size_t>(kind - 9)]);
    case 13:
        return GetFrontViewTemplate(layout, 6);
    case 14:
        return GetFrontViewTemplate(layout, 10);
    default:
        return nullptr;
    }
}

IPassTemplate* CWalzprodukt::GetProductTemplate(const TemplateLayout& layout, bool copy)
{
    if (copy && templates[0])
        return templates[0].get();
    if (!templates[1]) {
        IPassTemplateBuilder* builder = GetPassTemplateBuilder();
        if (!builder)
            return nullptr;
        PrepareGeometry();
        templates[1] = builder->BuildProductTemplate(*this, layout);
        if (!templates[1])
            return nullptr;
        templates[1]->SetCopyMark(false);
    }
    if (!copy)
        return templates[1].get();
    // Without plan or raw material the copy keeps the size it was drawn in.
    double factor = 1.0;
    if (m_plan && m_plan->rawMaterial) {
        const double e = m_plan->rawMaterial->values.expansion;
        const double c = m_plan->rawMaterial->values.cooling;
        const double n = m_plan->lastProduct;
        const double t = (1.0 + e) - (n > 0.0 ? GetIndexInPlan() * c / n : 0.0);
        if (t > 0.0)
            factor = 1.0 / t;
    }
    templates[0] = templates[1]->Copy();
    if (!templates[0])
        return nullptr;
    templates[0]->SetCopyMark(true);
    templates[0]->Scale(factor, true);
    return templates[0].get();
}

IPassTemplate* CWalzprodukt::GetSectionTemplate(const TemplateLayout& layout, int flagWord)
{
    const size_t slot = SectionSlot(flagWord);
    if (templates[slot])
        return templates[slot].get();
    IPassTemplateBuilder* builder = GetPassTemplateBuilder();
    if (!builder || !m_plan || GetIndexInPlan() == 0)
        return nullptr;
    if (!GetOrBuildBody(flagWord))
        return nullptr;
    templates[slot] = builder->BuildGrooveBodyTemplate(*this, flagWord, layout);
    return templates[slot].get();
}

IPassTemplate* CWalzprodukt::GetFrontViewTemplate(const TemplateLayout& layout, int flagWord)
{
    const size_t slot = FrontViewSlot(flagWord);
    if (templates[slot])
        return templates[slot].get();
    IPassTemplateBuilder* builder = GetPassTemplateBuilder();
    if (!builder || !GetOrBuildBody(flagWord))
        return nullptr;
    templates[slot] = builder->BuildFrontViewTemplate(*this, flagWord, layout);
    return templates[slot].get();
}

void CWalzprodukt::DropTemplateSlots(int flagWord)
{
    if (flagWord & 1) {
        templates[0].reset();
        templates[1].reset();
        return;
    }
    if (flagWord & 8)
        for (size_t s : {2, 4, 6})
            templates[s].reset();
    if (flagWord & 4)
        for (size_t s : {3, 5, 7})
            templates[s].reset();
}
