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

    // Room left of the plot for the widest y number.
    int t = 0;
    if (m_ymax != 0.0) {
        const double lg = std::floor(std::log10(std::fabs(m_ymax)));
        if (std::isfinite(lg) && lg > 0.0)
            t = static_cast<int>(std::min(lg, 300.0));
    }
    const int n = m_ymax < 0.0 ? t + 5 : t + 4;
    m_plot.left = m_outer.left + n * m_digitWidth;
    m_plot.right = m_outer.right - m_digitWidth;
    m_plot.top = m_outer.top + 2 * m_lineHeight;
    m_plot.bottom = m_outer.bottom - MulDiv(m_lineHeight, 4, 3);
    UpdatePixelMapping();

    g.FillRectangle(*GetCachedSolidBrush(DiagramSetupColor(CT_MD_SECTION1)),
                    RectOf(m_plot.left, m_plot.top, m_plot.right - m_plot.left + 2, m_plot.bottom - m_plot.top - 2));

    const SRectF plotClip = RectOf(m_plot.left, m_plot.top, m_plot.right - m_plot.left, m_plot.bottom - m_plot.top);
    g.SetClip(plotClip);
    DrawSectionBands(g, md);
    DrawColdWarmBadge(g);

    g.SetClip(RectOf(m_outer.left, m_outer.top, m_outer.right - m_outer.left, m_outer.bottom - m_outer.top));
    DrawAxes(g, md);
    DrawLegend(g, md);

    g.SetClip(plotClip);
    DrawCurves(g, md);
    DrawCurveTags(g, md);
    DrawLabels(g, md);
    DrawSegmentVolumes(g, md);
    DrawSketchFeedback(g);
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
        g.FillRectangle(band, RectOf(a, m_plot.top, b - a, m_plot.bottom - m_plot.top));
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

void CMassDisDiagram::DrawColdWarmBadge(CGraphics2D& g)
{
    const bool cold = GetGlobalSettings().coldWarm != 0;
    const std::string text = DiagramText(cold ? diagram_text::kCold : diagram_text::kWarm);
    const ARGB background = cold ? kDiagramCold : kDiagramWarm;
    const SRectF m = g.MeasureString(text, *m_font);
    const float w = m.w + static_cast<float>(m_digitWidth);
    const SRectF badge{m_plot.right - w + m.x, m_plot.top + m.y, w, m.h};
    g.FillRectangle(*GetCachedSolidBrush(background), badge);
    g.DrawString(text, *m_font, *GetCachedSolidBrush(kDiagramBlack),
                 SPointF{m_plot.right - w + m_digitWidth * 0.5f, static_cast<float>(m_plot.top)});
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

void CMassDisDiagram::DrawLegend(CGraphics2D& g, CMassenverteilung& md)
{
    std::vector<const CMasListItem*> entries;
    std::vector<std::string> legends;
    double S = 0.0;
    for (const CMasListItem& curve : md.GetCurves()) {
        const CMasListItemInfo& h = curve.GetHeader();
        // The billet is named too, though it carries no tag and no volume
        // row: it is the other end of the plan from the finished product.
        if (!(h.showheader || h.type == MCT_BILLET) || !h.showcurve || curve.GetLegend().empty())
            continue;
        entries.push_back(&curve);
        // The volume is in cm³: said after the number, as every value of the diagram says its unit.
        legends.push_back(curve.GetLegend() + " " + DiagramText(diagram_text::kUnitCm3));
        S += std::trunc(g.MeasureString(legends.back(), *m_font).w);
    }
    if (entries.empty())
        return;
    const double n = static_cast<double>(entries.size());
    const double W = m_outer.right - m_outer.left;
    const double d = m_digitWidth;
    const double perEntry = (0.4 * d + d + d) * n;
    const double e = perEntry > 0.0 ? std::clamp((W - S) / perEntry, 1.0, 3.0) : 1.0;
    const double box = d * e;
    const double step = 0.4 * d * e + box;
    const double total = (step + box) * n;
    const double slack = (W - S) - (total - box);
    double m = (W - total + box) / n;
    double start = 0.0;
    if (box > slack + 0.1) {
        start = box;
    } else {
        start = slack;
        m = 2.0 * m;
    }
    double x = m_outer.left + start / 2.0;
    const float y = static_cast<float>(m_plot.top - 1.5 * m_lineHeight);
    const CSolidBrush& black = *GetCachedSolidBrush(kDiagramBlack);
    const int maxText = static_cast<int>(std::clamp(m, -1e9, 1e9));
    for (size_t i = 0; i < entries.size(); ++i) {
        g.FillRectangle(*GetCachedSolidBrush(ARGBFromColorRef(entries[i]->GetHeader().color)),
                        SRectF{static_cast<float>(x), y, static_cast<float>(box), static_cast<float>(m_lineHeight)});
        x += step;
        const std::string text = EllipsizeStringToWidth(g, legends[i], maxText, *m_font);
        // The legend always names its curves: its row sits in the page's top
        // margin, where only the y axis's top number may reach up to touch it
        // (their glyphs stay apart), and the entries are laid out apart.
        const SPointF at{static_cast<float>(x), y};
        g.DrawString(text, *m_font, black, at, SStringFormat{});
        Occupy(TextBox(g, text, *m_font, at, SStringFormat{}));
        x += std::trunc(g.MeasureString(text, *m_font).w) + box;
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
