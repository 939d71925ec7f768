/*
 * Measuring picks a width limit, wraps the text only if it is wider, and stores the resulting
 * text, its whole-unit size and the anchor. Drawing and GetSize use these stored results, so a
 * changed text takes effect only after another measure.
 */
#include "drawing/widgets/C2DLabel.h"

#include "Lumo_Basic/profiles/SetupFont.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/ResourceCache.h"

#include <cmath>
#include <vector>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Runs of white space separate words and vanish, so line feeds already in the text are lost once
// it is wrapped.
std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsSpace(text[i]))
            ++i;
        if (i > start)
            words.emplace_back(text, start, i - start);
    }
    return words;
}

// Whole units, as the layout works with them; a size that is not finite counts as none.
double Truncated(float v) { return std::isfinite(v) ? std::trunc(static_cast<double>(v)) : 0.0; }

} // namespace

C2DLabel::C2DLabel(std::string text, ARGB colour, const CFont2D* font)
    : m_text(std::move(text)), m_colour(colour), m_font(font)
{
}

const CFont2D& C2DLabel::FontFor(const CGraphics2D& graphics) const
{
    return m_font ? *m_font : *GetSetupFontForGraphics(graphics);
}

double C2DLabel::WidthLimit(const DrawContext2D& context) const
{
    // Both minimums must be set; a minimum width alone is ignored here.
    if (m_minWidth > 0.0 && m_minHeight > 0.0)
        return m_minWidth;
    return context.availableWidth - m_position.x;
}

std::string C2DLabel::WrapToWidth(const CGraphics2D& graphics, const CFont2D& font, double limit) const
{
    const double space = graphics.MeasureString(" ", font).w;
    std::vector<std::string> lines(1);
    double lineWidth = 0.0;
    for (const std::string& word : SplitWords(m_text)) {
        const double u = graphics.MeasureString(word, font).w;
        // Tested before the word is added, and without its trailing space: with limit 100, space 5
        // and words of 40, 40 and 30 the line grows to 45 and 90, then 120 exceeds 100 and the
        // third word starts a new line.
        if (limit < u + lineWidth) {
            lines.emplace_back();
            lineWidth = 0.0;
        }
        lines.back() += word;
        lines.back() += ' ';
        lineWidth += u + space;
    }
    std::string wrapped;
    for (const std::string& line : lines) {
        wrapped += line;
        wrapped += '\n';
    }
    return wrapped;
}

void C2DLabel::Measure(CGraphics2D& graphics, const DrawContext2D& context)
{
    const double limit = WidthLimit(context);
    const CFont2D& font = FontFor(graphics);
    m_displayText = m_text;
    SRectF box = graphics.MeasureString(m_displayText, font);
    // A limit of zero or less, as for a label placed beyond the available width, leaves the text
    // unwrapped.
    if (limit > 0.0 && limit < box.w) {
        m_displayText = WrapToWidth(graphics, font, limit);
        box = graphics.MeasureString(m_displayText, font);
    }
    m_measuredWidth = Truncated(box.w);
    m_measuredHeight = Truncated(box.h);
    // Computed from the position at this moment; a label moved later keeps the old anchor until it
    // is measured again.
    m_anchor = {m_position.x + m_marginLeft + m_measuredWidth / 2.0, m_position.y + m_marginTop + m_measuredHeight,
                m_position.z};
}

void C2DLabel::Draw(CGraphics2D& graphics, const DrawContext2D& /*context*/)
{
    const SPointF corner{static_cast<float>(m_position.x + m_marginLeft), static_cast<float>(m_position.y + m_marginTop)};
    graphics.DrawString(m_displayText, FontFor(graphics), *GetCachedSolidBrush(m_colour), corner);
}
