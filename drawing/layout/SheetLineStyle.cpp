/*
 * Gives sheet lines their colour through all nested groups and creates sheet texts ready for use.
 */
#include "drawing/layout/SheetLineStyle.h"

#include "drawing/dimension/CBemText.h"
#include "geometry/core/CGroupArray.h"

void ColorSheetLine(CGeo& entity)
{
    entity.SetColor(kSheetLineColor);
    // Groups are followed to any depth, and null members are skipped.
    if (entity.IsGroup())
        for (CGeo* member : static_cast<CGroupArray&>(entity).GetMembers())
            if (member)
                ColorSheetLine(*member);
}

void StyleSheetLine(CGeo& entity, int lineType)
{
    entity.SetLineStyle(lineType);
    ColorSheetLine(entity);
}

CBemText* NewSheetText(double x, double y, const std::string& text, double height, std::uint32_t align,
                       double lift)
{
    auto* t = new CBemText();
    t->position = CVertex(x, y, 0.0);
    t->texts[0] = text;
    t->style.color = kSheetTextColor;
    t->style.textHeight = height;
    t->style.textAngle = 0.0;
    t->style.textAlign = align;
    t->style.textLift = lift;
    t->alignWord = static_cast<std::int32_t>(align);
    t->direction = 0.0;
    // Comes last because the geometry is to be built from the position, text and style set above.
    t->RebuildGeometry();
    return t;
}
