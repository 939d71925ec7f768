// Painting the diagram: page, plot, section bands, badge, axes, legend and curves.

#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"

#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/SetupFont.h"
#include "Lumo_Basic/settings/CConfigStorage.h"
#include "Lumo_Basic/util/NumberText.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/MassDisTexts.h"
#include "Lumo_Techno/massdis/diagram/DiagramColors.h"
#include "Lumo_Techno/massdis/diagram/DiagramTexts.h"
#include "Lumo_Techno/massdis/diagram/MassDisDocument.h"
#include "Lumo_Techno/massdis/diagram/SMassDisPaintContext.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/ResourceCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/printf.h>

namespace {

constexpr double kMmPerInch = 25.4;
// Legend lines stand this many line heights apart.
constexpr float kLegendLineStep = 1.25f;
// Axis loops end after this many numbers even when the step no longer
// advances the value (a range far from zero, narrower than a double resolves).
constexpr int kMaxAxisNumbers = 1000;

// MulDiv: a * b / c rounded to the nearest integer.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

SRectF RectOf(int left, int top, int width, int height)
{
    return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(width), static_cast<float>(height)};
}

// Where an anchored text's box starts along one axis.
float AlignedStart(ETextAlign align, float anchor, float extent)
{
    switch (align) {
    case ETextAlign::Center:
        return anchor - extent / 2.0f;
    case ETextAlign::Far:
        return anchor - extent;
    default:
        return anchor;
    }
}

// The station numbers shown when they do not all fit: every n-th, n the
// first of 1, 2, 5, 10, 20, 50 ... for which the numbers that are its
// multiples stand apart by at least the gap.
struct SStationNumber {
    int number = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
};

int StationNumberStride(const std::vector<SStationNumber>& numbers, float gap)
{
    for (int stride : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}) {
        const SStationNumber* last = nullptr;
        bool clear = true;
        for (const SStationNumber& n : numbers) {
            if (n.number % stride != 0)
                continue;
            if (last && last->x + last->width / 2.0f + gap > n.x - n.width / 2.0f) {
                clear = false;
                break;
            }
            last = &n;
        }
        if (clear)
            return stride;
    }
    return 1000;
}

} // namespace

uint32_t DiagramSetupColor(int colorType)
{
    const int32_t id = lumo::GetColorSetupIdFor(OUTPUT_SCREEN);
    const lumo::CColorSetup* setup = lumo::GetColorSetups().GetById(id);
    const COLORREF bgr = setup ? setup->GetColor(colorType) : lumo::GetDefaultColor(colorType, OUTPUT_SCREEN);
    return ARGBFromColorRef(bgr);
}

void CMassDisDiagram::Draw(const SMassDisPaintContext& ctx)
{
    if (!ctx.graphics || !ctx.graphics->IsValid())
        return;
    SMassDisDocumentRef ref = FindMassDistribution(m_documentId);
    if (!ref)
        return;
    CPlanLockGuard lock(*ref.document);
    CMassenverteilung& md = *ref.massDistribution;
    CGraphics2D& g = *ctx.graphics;
    md.UpdateAllCurves();

    m_textBoxes.clear();
    m_outer = {ctx.marginLeft, ctx.marginTop, ctx.pageWidth - ctx.marginRight, ctx.pageHeight - ctx.marginBottom};
    g.FillRectangle(*GetCachedSolidBrush(kDiagramWhite),
                    RectOf(m_outer.left, m_outer.top, m_outer.right - m_outer.left, m_outer.bottom - m_outer.top));

    if (ctx.printing) {
        // The printer setup's font, grown to the printer's pixels per inch over 96.
        const CFont2D* printerFont = GetSetupFont(true);
        double pixelsPerMm = ctx.pageHeightMm > 0.0 ? ctx.pageHeight / ctx.pageHeightMm : 96.0 / kMmPerInch;
        const double size = printerFont->size * pixelsPerMm * kMmPerInch / 96.0 / GetUIScale();
        m_font = GetCachedFontVariant(*printerFont, std::isfinite(size) ? static_cast<float>(size) : -1.0f, -1);
    } else {
        m_font = GetSetupFont(ctx.printerAppearance);
    }

    const SRectF digits = g.MeasureString("0123456789-", *m_font);
    m_digitWidth = static_cast<int>(digits.w / 11.0f);
    m_lineHeight = static_cast<int>(digits.h);
    // The line height is the text's height cut to whole pixels: rows one
    // line height apart would overlap by the cut.
    m_rowStep = std::max(m_lineHeight, static_cast<int>(std::ceil(digits.h)));
    const int h = m_lineHeight;
    const int d = m_digitWidth;

    // The top of the page holds the legend, as many lines as its entries
    // need, the cold/warm badge at its right end, and below them the rows of
    // segment volumes: the curves are drawn below all of it, so that none
    // runs through a name or a volume.
    const std::string badge = DiagramText(GetGlobalSettings().coldWarm != 0 ? diagram_text::kCold : diagram_text::kWarm);
    const float badgeWidth = g.MeasureString(badge, *m_font).w + 2.0f * d;
    const float legendTop = m_outer.top + 0.5f * h;
    const float legendLeft = static_cast<float>(m_outer.left + d);
    const float legendWidth = static_cast<float>(m_outer.right - m_outer.left - 3 * d) - badgeWidth;
    const int legendLines = std::max(1, LayOutLegend(g, md, legendLeft, legendWidth, legendTop));
    m_rowsTop = static_cast<int>(std::lround(legendTop + legendLines * kLegendLineStep * h + 0.25f * h));
    // The rows may take up to a third of the page; the plot keeps the rest.
    const int rowRoom = (m_outer.bottom - m_outer.top) / 3;
    const int rows = CountVolumeRows(md, std::max(0, (rowRoom - h / 2) / std::max(1, m_rowStep)));
    const int rowsHeight = rows > 0 ? rows * m_rowStep + h / 2 : 0;

    // Room left of the plot for the widest y number.
    int t = 0;
    if (m_ymax != 0.0) {
        const double lg = std::floor(std::log10(std::fabs(m_ymax)));
        if (std::isfinite(lg) && lg > 0.0)
            t = static_cast<int>(std::min(lg, 300.0));
    }
    const int n = m_ymax < 0.0 ? t + 5 : t + 4;
    m_plot.left = m_outer.left + n * d;
    m_plot.right = m_outer.right - d;
    m_plot.top = m_rowsTop + rowsHeight;
    m_plot.bottom = m_outer.bottom - MulDiv(h, 4, 3);
    UpdatePixelMapping();

    g.FillRectangle(*GetCachedSolidBrush(DiagramSetupColor(CT_MD_SECTION1)),
                    RectOf(m_plot.left, m_rowsTop, m_plot.right - m_plot.left + 2, m_plot.bottom - m_rowsTop - 2));

    const SRectF plotClip = RectOf(m_plot.left, m_plot.top, m_plot.right - m_plot.left, m_plot.bottom - m_plot.top);
    // The section bands run up through the rows of volumes, so that each
    // volume stands in the band of its section.
    g.SetClip(RectOf(m_plot.left, m_rowsTop, m_plot.right - m_plot.left, m_plot.bottom - m_rowsTop));
    DrawSectionBands(g, md);

    g.SetClip(RectOf(m_outer.left, m_outer.top, m_outer.right - m_outer.left, m_outer.bottom - m_outer.top));
    DrawColdWarmBadge(g, static_cast<float>(m_outer.right - d), legendTop);
    DrawAxes(g, md);
    DrawLegend(g);

    g.SetClip(plotClip);
    DrawCurves(g, md);
    DrawCurveTags(g, md);
    DrawLabels(g, md);
    DrawSegmentVolumes(g, md);
    DrawSketchFeedback(g);
}

int CMassDisDiagram::CountVolumeRows(CMassenverteilung& md, int most)
{
    if (md.GetDisplayedPositions().size() < 2)
        return 0;
    int rows = 0;
    for (CMasListItem& curve : md.GetCurves()) {
        const CMasListItemInfo& info = curve.GetHeader();
        if (rows >= most)
            break;
        if (!info.showheader || !info.showcurve)
            continue;
        curve.UpdatePoints(false);
        if (!curve.GetSegmentTexts().empty())
            ++rows;
    }
    return rows;
}

void CMassDisDiagram::DrawSectionBands(CGraphics2D& g, CMassenverteilung& md)
{
    if (md.GetCurveCount() < 1)
        return;
    const std::vector<double> v = md.GetDisplayedPositions();
    const int P = static_cast<int>(v.size());
    if (P < 2)
        return;
    const CSolidBrush& band = *GetCachedSolidBrush(DiagramSetupColor(CT_MD_SECTION2));
    const CSolidBrush& text = *GetCachedSolidBrush(kDiagramBlack);
    SStringFormat centred;
    centred.align = ETextAlign::Center;
    std::vector<SStationNumber> numbers;
    auto addNumber = [&](int number, double x, float lift) {
        const std::string text = fmt::sprintf("%d", number);
        const SRectF m = g.MeasureString(text, *m_font);
        numbers.push_back({number, static_cast<float>(x), m_plot.bottom - lift * m.h, m.w});
    };
    for (int j = 0; j < P; j += 2) {
        const int x0 = ToPixelXInt(v[static_cast<size_t>(j)]);
        const int x1 = j + 1 < P ? ToPixelXInt(v[static_cast<size_t>(j) + 1]) : m_plot.right;
        const int a = std::max(m_plot.left, x0);
        const int b = std::min(x1, m_plot.right);
        if (a > m_plot.right)
            break;
        if (b < m_plot.left || a > b)
            continue;
        g.FillRectangle(band, RectOf(a, m_rowsTop, b - a, m_plot.bottom - m_rowsTop));
        if (a > m_plot.left)
            addNumber(j + 1, ToPixelX(v[static_cast<size_t>(j)]), 1.2f);
        if (b < m_plot.right)
            addNumber(j + 2, ToPixelX(v[static_cast<size_t>(j) + 1]), 1.25f);
    }
    // The numbers stand on one line: with many stations only every n-th is
    // written, so that each can be read.
    const int stride = StationNumberStride(numbers, static_cast<float>(m_digitWidth));
    for (const SStationNumber& n : numbers)
        if (n.number % stride == 0 || n.number == 1 || n.number == P)
            DrawClearText(g, fmt::sprintf("%d", n.number), *m_font, text, SPointF{n.x, n.y}, centred,
                          static_cast<float>(m_digitWidth));
}

SRectF CMassDisDiagram::TextBox(CGraphics2D& g, const std::string& text, const CFont2D& font, const SPointF& at,
                                const SStringFormat& format) const
{
    const SRectF m = g.MeasureString(text, font);
    return {AlignedStart(format.align, at.x, m.w), AlignedStart(format.lineAlign, at.y, m.h), m.w, m.h};
}

bool CMassDisDiagram::IsClear(const SRectF& box, float gap) const
{
    // Texts may touch; a pixel more is an overlap.
    constexpr float kTouch = 0.5f;
    for (const SRectF& other : m_textBoxes)
        if (box.x + box.w + gap > other.x + kTouch && other.x + other.w + gap > box.x + kTouch &&
            box.y + box.h > other.y + kTouch && other.y + other.h > box.y + kTouch)
            return false;
    return true;
}

bool CMassDisDiagram::DrawClearText(CGraphics2D& g, const std::string& text, const CFont2D& font,
                                    const CSolidBrush& brush, const SPointF& at, const SStringFormat& format,
                                    float gap)
{
    if (text.empty())
        return false;
    const SRectF box = TextBox(g, text, font, at, format);
    if (!IsClear(box, gap))
        return false;
    g.DrawString(text, font, brush, at, format);
    Occupy(box);
    return true;
}

void CMassDisDiagram::DrawColdWarmBadge(CGraphics2D& g, float right, float top)
{
    // The badge ends the legend's first line, on the page: the plot's
    // clip cut it off where it stood in the plot's corner.
    const bool cold = GetGlobalSettings().coldWarm != 0;
    const std::string text = DiagramText(cold ? diagram_text::kCold : diagram_text::kWarm);
    const ARGB background = cold ? kDiagramCold : kDiagramWarm;
    const SRectF m = g.MeasureString(text, *m_font);
    const float w = m.w + static_cast<float>(m_digitWidth);
    const SRectF badge{right - w, top, w, m.h};
    g.FillRectangle(*GetCachedSolidBrush(background), badge);
    g.DrawString(text, *m_font, *GetCachedSolidBrush(kDiagramBlack), SPointF{right - w + m_digitWidth * 0.5f, top});
    Occupy(badge);
}

void CMassDisDiagram::DrawAxes(CGraphics2D& g, const CMassenverteilung& md)
{
    const int scheme = md.GetScheme();
    const CPen2D& grid = *GetCachedGdiplusPen(kDiagramGrid, 1, 0);
    const CPen2D& frame = *GetCachedGdiplusPen(kDiagramBlack, 1, 0);
    const CSolidBrush& black = *GetCachedSolidBrush(kDiagramBlack);
    const CFont2D& bold = *GetCachedFontVariant(*m_font, -1.0f, FONT_STYLE_BOLD);
    const int F = MulDiv(m_digitWidth, 2, 3);

    SStringFormat below;
    below.align = ETextAlign::Center;
    below.lineAlign = ETextAlign::Near;
    double D = std::ceil(m_xmin / m_gridStepX) * m_gridStepX;
    if (std::fabs(D) < 1e-6)
        D = 0.0;
    for (int count = 0; D <= m_xmax && count < kMaxAxisNumbers; D += m_gridStepX, ++count) {
        const float px = static_cast<float>(ToPixelX(D));
        const float yNumbers = static_cast<float>(ToPixelY(m_ymin) + F);
        g.DrawLine(grid, px, static_cast<float>(ToPixelY(m_ymax)), px, yNumbers);
        DrawClearText(g, DoubleToString(D, 2), *m_font, black, SPointF{px, yNumbers}, below);
        if (D + m_gridStepX > m_xmax)
            DrawClearText(g, MassDisText(massdis_text::kUnitMm), bold, black,
                          SPointF{static_cast<float>(ToPixelX(D - m_gridStepX / 2.0)), yNumbers}, below);
    }

    SStringFormat left;
    left.align = ETextAlign::Far;
    left.lineAlign = ETextAlign::Center;
    double I = std::ceil(m_ymin / m_gridStepY) * m_gridStepY;
    if (std::fabs(I) < 1e-6)
        I = 0.0;
    const float xNumbers = static_cast<float>(ToPixelX(m_xmin) - F);
    for (int count = 0; I <= m_ymax && count < kMaxAxisNumbers; I += m_gridStepY, ++count) {
        const float py = static_cast<float>(ToPixelY(I));
        g.DrawLine(grid, static_cast<float>(ToPixelX(m_xmax)), py, xNumbers, py);
        DrawClearText(g, DoubleToString(I, 2), *m_font, black, SPointF{xNumbers, py}, left);
        if (I + m_gridStepY > m_ymax)
            DrawClearText(g, MassDisText(scheme == 4 ? massdis_text::kUnitMm : massdis_text::kUnitMm2), bold, black,
                          SPointF{xNumbers, static_cast<float>(ToPixelY(I - m_gridStepY / 2.0))}, left);
    }

    const double corners[5][2] = {{m_xmin, m_ymin}, {m_xmax, m_ymin}, {m_xmax, m_ymax}, {m_xmin, m_ymax}, {m_xmin, m_ymin}};
    std::vector<SPointF> outline;
    for (const auto& c : corners)
        outline.push_back({static_cast<float>(ToPixelX(static_cast<float>(c[0]))),
                           static_cast<float>(ToPixelY(static_cast<float>(c[1])))});
    g.DrawLines(frame, outline);
}

int CMassDisDiagram::LayOutLegend(CGraphics2D& g, CMassenverteilung& md, float left, float width, float top)
{
    // Every curve drawn is named: the billet and each pass as well as the
    // part and the finished product, whether it carries a tag or not.
    m_legend.clear();
    const float d = static_cast<float>(m_digitWidth);
    const float box = 2.0f * d;
    const float gap = 0.5f * d;
    const float spacing = 2.0f * d;
    const float lineStep = kLegendLineStep * m_lineHeight;
    std::vector<std::vector<SLegendEntry>> lines(1);
    float used = 0.0f; // width of the current line
    for (const CMasListItem& curve : md.GetCurves()) {
        const CMasListItemInfo& h = curve.GetHeader();
        if (!h.showcurve || curve.GetRawPoints().GetSize() < 2 || curve.GetLegend().empty())
            continue;
        SLegendEntry entry;
        entry.argb = ARGBFromColorRef(h.color);
        // The volume is in cm³: said after the number, as every value of the diagram says its unit.
        entry.text = curve.GetLegend() + " " + DiagramText(diagram_text::kUnitCm3);
        entry.width = g.MeasureString(entry.text, *m_font).w;
        // Only an entry wider than a whole line is shortened.
        if (box + gap + entry.width > width) {
            entry.text = EllipsizeStringToWidth(g, entry.text, static_cast<int>(std::max(0.0f, width - box - gap)),
                                                *m_font);
            entry.width = g.MeasureString(entry.text, *m_font).w;
        }
        const float need = box + gap + entry.width;
        if (!lines.back().empty() && used + spacing + need > width) {
            lines.emplace_back();
            used = 0.0f;
        }
        used += (lines.back().empty() ? 0.0f : spacing) + need;
        lines.back().push_back(std::move(entry));
    }
    if (lines.front().empty())
        return 0;
    // Each line centred in the width.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        float lineWidth = 0.0f;
        for (const SLegendEntry& e : lines[i])
            lineWidth += (lineWidth > 0.0f ? spacing : 0.0f) + box + gap + e.width;
        float x = left + std::max(0.0f, (width - lineWidth) / 2.0f);
        for (SLegendEntry& e : lines[i]) {
            e.at = SPointF{x, top + static_cast<float>(i) * lineStep};
            x += box + gap + e.width + spacing;
            m_legend.push_back(std::move(e));
        }
    }
    return static_cast<int>(lines.size());
}

void CMassDisDiagram::DrawLegend(CGraphics2D& g)
{
    const float box = 2.0f * m_digitWidth;
    const float gap = 0.5f * m_digitWidth;
    const CSolidBrush& black = *GetCachedSolidBrush(kDiagramBlack);
    for (const SLegendEntry& e : m_legend) {
        g.FillRectangle(*GetCachedSolidBrush(e.argb), SRectF{e.at.x, e.at.y, box, static_cast<float>(m_lineHeight)});
        const SPointF at{e.at.x + box + gap, e.at.y};
        g.DrawString(e.text, *m_font, black, at, SStringFormat{});
        Occupy(TextBox(g, e.text, *m_font, at, SStringFormat{}));
    }
}

void CMassDisDiagram::DrawCurves(CGraphics2D& g, CMassenverteilung& md)
{
    const int pageSize = std::max(m_outer.right - m_outer.left, m_outer.bottom - m_outer.top);
    const bool large = pageSize > 1600;
    for (CMasListItem& curve : md.GetCurves()) {
        const CMasListItemInfo& h = curve.GetHeader();
        if (!h.showcurve || curve.GetRawPoints().GetSize() < 2)
            continue;
        curve.UpdatePoints(false);
        const double shift = h.selected ? h.pendingShift : 0.0;
        const unsigned lineType = h.selected ? (large ? 5u : 4u) : (large ? 4u : 1u);
        std::vector<SPointF> pts;
        pts.reserve(curve.GetComputedPoints().size());
        for (const CPoint2D& p : curve.GetComputedPoints())
            pts.push_back({static_cast<float>(m_scaleX * static_cast<float>(p.x + shift) + m_offsetX),
                           static_cast<float>(m_scaleY * static_cast<float>(p.y) + m_offsetY)});
        g.DrawLines(*GetCachedGdiplusPen(ARGBFromColorRef(h.color), lineType, 0), pts);
    }
}

bool CMassDisDiagram::DrawTextBox(CGraphics2D& g, const std::string& text, const SRectF& box, uint32_t argb,
                                  const CFont2D* font)
{
    const CFont2D& f = font ? *font : *GetSetupFontForGraphics(g);
    g.FillRectangle(*GetCachedSolidBrush(argb), box);
    g.DrawRectangle(*GetCachedGdiplusPen(kDiagramBlack, 1, 0), box);
    const float indent = 0.3f * std::fabs(box.h);
    SStringFormat format;
    format.align = ETextAlign::Near;
    format.lineAlign = ETextAlign::Center;
    format.wrap = false;
    g.DrawString(text, f, *GetCachedSolidBrush(kDiagramBlack), SRectF{box.x + indent, box.y, box.w - indent, box.h},
                 format);
    return true;
}
