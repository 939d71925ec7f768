// The template drawings of a roll position: its product section and its
// groove, made through the installed template builder and kept until the
// section changes; the product template also as a copy scaled to the size
// after cooling.

#include "Lumo_Techno/passdesign/CWalzposition.h"

#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/IPassTemplate.h"

namespace {

// 1 / T(k), T the thermal factor of product k; 1 without raw material.
double ColdScale(const CKaliberplan* plan, int k)
{
    if (!plan || !plan->rawMaterial)
        return 1.0;
    const double e = plan->rawMaterial->values.expansion;
    const double c = plan->rawMaterial->values.cooling;
    const double n = plan->lastProduct;
    const double t = (1.0 + e) - (n > 0.0 ? k * c / n : 0.0);
    return t > 0.0 ? 1.0 / t : 1.0;
}

} // namespace

IPassTemplate* CWalzposition::GetProductTemplate(const TemplateLayout& layout, bool scaled)
{
    if (scaled && scaledProductTemplate)
        return scaledProductTemplate.get();
    if (!productTemplate) {
        IPassTemplateBuilder* builder = GetPassTemplateBuilder();
        if (!builder)
            return nullptr;
        RefreshProductContour(); // a rebuilt contour drops the templates, so it comes first
        productTemplate = builder->BuildPositionTemplate(*this, 1, layout);
        if (!productTemplate)
            return nullptr;
        productTemplate->SetCopyMark(false);
    }
    if (!scaled)
        return productTemplate.get();
    scaledProductTemplate = productTemplate->Copy();
    if (!scaledProductTemplate)
        return nullptr;
    scaledProductTemplate->Scale(ColdScale(m_plan, GetProductIndex()), true);
    scaledProductTemplate->SetCopyMark(true);
    return scaledProductTemplate.get();
}

IPassTemplate* CWalzposition::GetGrooveTemplate(const TemplateLayout& layout)
{
    if (grooveTemplate)
        return grooveTemplate.get();
    IPassTemplateBuilder* builder = GetPassTemplateBuilder();
    if (!builder)
        return nullptr;
    RefreshGrooveContour();
    grooveTemplate = builder->BuildPositionTemplate(*this, 2, layout);
    return grooveTemplate.get();
}
