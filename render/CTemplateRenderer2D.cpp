/*
 * Hands each sheet entity or dimension item to the general draw path with a fresh descriptor set
 * to the wire pass and 2D output, so no state carries over between two calls.
 */
#include "render/CTemplateRenderer2D.h"

#include "Lumo_Basic/profiles/CColorSetup.h"
#include "render/DRAW_DESC.h"
#include "render/Draw.h"

namespace {

DRAW_DESC Desc2D(CGraphics2D& graphics)
{
    DRAW_DESC desc;
    desc.pass = 2;
    desc.mode = DRAW_MODE_2D;
    desc.colorSetup = static_cast<unsigned>(lumo::GetColorSetupIdFor(OUTPUT_SCREEN));
    desc.graphics = &graphics;
    return desc;
}

} // namespace

void CTemplateRenderer2D::Draw(CGeo& entity, CGraphics2D& graphics)
{
    DRAW_DESC desc = Desc2D(graphics);
    ::Draw(&entity, &desc);
}

void CTemplateRenderer2D::DrawBem(CBemGde& item, CGraphics2D& graphics)
{
    DRAW_DESC desc = Desc2D(graphics);
    ::DrawBem(&item, &desc);
}

void InstallTemplateRenderer2D()
{
    // Static, so the pointer handed over stays valid after this function returns.
    static CTemplateRenderer2D renderer;
    SetTemplateRenderer2D(&renderer);
}
