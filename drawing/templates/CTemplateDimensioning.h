#pragma once
// What the dimension builders of the template drawings start from: the
// template they annotate and the sheet's plain dimension style (the layout's
// arrow length and text height, no flags, one decimal), which every
// annotation copies with its own text offset and flags.

#include "drawing/dimension/SBemStyle.h"

#include <cstdint>

class CBem;
class CSchablone;
struct TemplateLayout;

class CTemplateDimensioning {
  protected:
    CTemplateDimensioning(CSchablone& t, const TemplateLayout& layout, std::uint32_t textAlign);

    // Appends to the template's annotations, which take ownership.
    void Add(CBem* annotation);

    CSchablone& m_t;
    SBemStyle S;
    double H = 0.0; // dimension text height
};
