/*
 * Turns a request from the pass design into a finished CSchablone: each Build method makes the
 * bare drawing first and then dimensions it, because the dimensioning works on geometry that must
 * already exist. A request the drawing layer cannot serve comes back as null, so callers have to
 * test the result. The layout queries only read the layout, and the builder keeps no state between
 * calls.
 */
#include "drawing/templates/CPassTemplateBuilder.h"

#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/CSchablone.h"

std::unique_ptr<IPassTemplate> CPassTemplateBuilder::BuildPositionTemplate(CWalzposition& position, int kind,
                                                                           const TemplateLayout& layout)
{
    if (kind != 1 && kind != 2)
        return nullptr;
    auto drawing = std::make_unique<CSchablone>(position, static_cast<unsigned>(kind), layout);
    drawing->AddRollPositionDimensions(layout);
    return drawing;
}

std::unique_ptr<IPassTemplate> CPassTemplateBuilder::BuildProductTemplate(CWalzprodukt& product,
                                                                          const TemplateLayout& layout)
{
    auto drawing = std::make_unique<CSchablone>(product, layout);
    drawing->AddProductDimensions(product, layout);
    return drawing;
}

std::unique_ptr<IPassTemplate> CPassTemplateBuilder::BuildGrooveBodyTemplate(CWalzprodukt& product, int flags,
                                                                             const TemplateLayout& layout)
{
    auto drawing = std::make_unique<CSchablone>(product, static_cast<unsigned>(flags), layout);
    // An unsupported variant leaves the kind at TEMPLATE_NONE, and a product without the body
    // leaves the geometry null; neither can be dimensioned.
    if (drawing->kind == TEMPLATE_NONE || !drawing->geometry)
        return nullptr;
    drawing->AddToolViewDimensions(product, flags, layout);
    return drawing;
}

std::unique_ptr<IPassTemplate> CPassTemplateBuilder::BuildFrontViewTemplate(CWalzprodukt& product, int flags,
                                                                            const TemplateLayout& layout)
{
    if (flags != 6 && flags != 10)
        return nullptr;
    std::unique_ptr<CSchablone> drawing(CSchablone::BuildFrontViewTemplate(product, flags, layout));
    drawing->AddFrontViewDimensions(product, flags, layout);
    return drawing;
}

int CPassTemplateBuilder::GetLayoutKind(const TemplateLayout& layout) const
{
    return static_cast<int>(layout.layout);
}

bool CPassTemplateBuilder::DrawsStage(const TemplateLayout& layout, int stage) const
{
    // Stages outside 0 to 4 have no switch of their own and are drawn regardless.
    if (stage < 0 || stage > 4)
        return true;
    // Needs the pass switches to be consecutive in the enum: stage 2 reads TLS_SHOW_PASS1 + 2.
    return layout.Switch(static_cast<TemplateLayoutSwitch>(TLS_SHOW_PASS1 + stage));
}

void InstallPassTemplateBuilder()
{
    // Static because only its address is handed over; a repeated call installs the same object.
    static CPassTemplateBuilder builder;
    SetPassTemplateBuilder(&builder);
}
