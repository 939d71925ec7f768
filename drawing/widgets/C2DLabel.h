#pragma once
// A text widget. Measuring wraps the text at words to the width it may take
// (its minimum width when a minimum size is set, else what the parent has
// left right of it) and keeps the wrapped text for drawing.

#include "drawing/widgets/C2DWidget.h"

#include <string>

struct CFont2D;

class C2DLabel : public C2DWidget {
public:
    // A null font draws with the font of the active colour setup.
    C2DLabel(std::string text, ARGB colour, const CFont2D* font);

    SSize2D GetSize() const override { return {m_measuredWidth, m_measuredHeight}; }
    // The bottom centre of the text box, as the last measure left it.
    CVertex GetAnchor() const override { return m_anchor; }
    void Draw(CGraphics2D& graphics, const DrawContext2D& context) override;
    void Measure(CGraphics2D& graphics, const DrawContext2D& context) override;

    std::string m_text;
    std::string m_displayText; // the text as the last measure wrapped it
    double m_measuredWidth = 0.0;
    double m_measuredHeight = 0.0;
    CVertex m_anchor;
    ARGB m_colour;
    const CFont2D* m_font; // not owned

private:
    const CFont2D& FontFor(const CGraphics2D& graphics) const;
    double WidthLimit(const DrawContext2D& context) const;
    // The text broken into lines no wider than the limit, each ended by a line feed.
    std::string WrapToWidth(const CGraphics2D& graphics, const CFont2D& font, double limit) const;
};
