/*
 * The constructor copies the layout's dimension style, overrides its flags and text settings and
 * takes H from the copy, while Add passes each annotation on to the template.
 */
#include "drawing/templates/CTemplateDimensioning.h"

#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/CSchablone.h"

CTemplateDimensioning::CTemplateDimensioning(CSchablone& t, const TemplateLayout& layout,
                                             std::uint32_t textAlign)
    : m_t(t), S(layout.GetDimensionStyle())
{
    S.flags = 0;
    S.markSize = 1.0;
    S.textAngle = 0.0;
    S.textLift = 0.25;
    S.textAlign = textAlign;
    S.decimals = 1;
    S.color = 0;
    H = S.textHeight;
}

void CTemplateDimensioning::Add(CBem* annotation)
{
    m_t.AddDimension(annotation);
}
