// The information view: the plan's report as labels and tables in a flow.
#include "app/document/CKestrovaDoc.h"

#include "Lumo_Basic/profiles/SetupFont.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "app/document/InfoReport.h"
#include "app/document/SInfoViewContext.h"
#include "drawing/widgets/C2DContainer.h"
#include "drawing/widgets/C2DFlowLayout.h"
#include "drawing/widgets/C2DLabel.h"
#include "drawing/widgets/C2DTable.h"
#include "platform/gfx2d/CFont2D.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/Gfx2DTypes.h"
#include "platform/gfx2d/ResourceCache.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr ARGB kBlack = 0xFF000000;
constexpr int32_t kFlowDown = 0; // anything but horizontal flows downwards

// The room every cell keeps to its right and below it.
constexpr double kCellGap = 5.0;

void SetMargins(C2DWidget& widget, double m)
{
    widget.m_marginLeft = widget.m_marginTop = widget.m_marginRight = widget.m_marginBottom = m;
}

// One row of the report: its label and its table.
std::vector<std::unique_ptr<C2DWidget>> MakeRowWidgets(const SInfoRow& row, const CFont2D* font,
                                                       const CFont2D* titleFont, double margin)
{
    std::vector<std::unique_ptr<C2DWidget>> widgets;
    auto label = std::make_unique<C2DLabel>(row.label, kBlack, titleFont);
    SetMargins(*label, margin);
    widgets.push_back(std::move(label));
    const uint32_t columns = row.cells.empty() ? 0 : static_cast<uint32_t>(row.cells.front().size());
    auto table = std::make_unique<C2DTable>(columns, static_cast<uint32_t>(row.cells.size()));
    SetMargins(*table, margin);
    for (uint32_t r = 0; r < row.cells.size(); ++r)
        for (uint32_t c = 0; c < columns && c < row.cells[r].size(); ++c) {
            auto cell = std::make_unique<C2DLabel>(row.cells[r][c], kBlack, font);
            cell->m_marginRight += kCellGap;
            cell->m_marginBottom += kCellGap;
            table->SetCellWidget(c, r, std::move(cell));
        }
    widgets.push_back(std::move(table));
    return widgets;
}

// The words of a text, split at spaces.
std::vector<std::string> WordsOf(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// A table wider than the room the report has gets its headings (the first
// row) broken into lines: the widest headings first, none narrower than its
// longest word or the values below it. The position tables' ten headings
// side by side are wider than a window of a usual width.
void FitHeadingsToWidth(C2DTable& table, const SInfoRow& row, CGraphics2D& g, const CFont2D& font, double room)
{
    const std::size_t columns = table.m_columns;
    if (row.cells.size() < 2 || columns < 2 || room <= 0.0)
        return;
    std::vector<double> heading(columns, 0.0), least(columns, 0.0);
    for (std::size_t c = 0; c < columns && c < row.cells.front().size(); ++c) {
        const std::string& text = row.cells.front()[c];
        heading[c] = g.MeasureString(text, font).w;
        for (const std::string& word : WordsOf(text))
            least[c] = std::max(least[c], static_cast<double>(g.MeasureString(word, font).w));
        for (std::size_t r = 1; r < row.cells.size(); ++r)
            if (c < row.cells[r].size())
                least[c] = std::max(least[c], static_cast<double>(g.MeasureString(row.cells[r][c], font).w));
        least[c] = std::min(least[c], heading[c]);
    }
    // The width of the table with every heading cut to the cap (and kept at its least).
    auto widthAt = [&](double cap) {
        double w = 0.0;
        for (std::size_t c = 0; c < columns; ++c) {
            double values = 0.0;
            for (std::size_t r = 1; r < row.cells.size(); ++r)
                if (c < row.cells[r].size())
                    values = std::max(values, static_cast<double>(g.MeasureString(row.cells[r][c], font).w));
            w += std::max({std::min(heading[c], cap), least[c], values}) + kCellGap + 1.0;
        }
        return w;
    };
    const double widest = *std::max_element(heading.begin(), heading.end());
    if (widthAt(widest) <= room)
        return;
    double fits = 0.0, fails = widest;
    for (int i = 0; i < 40; ++i) {
        const double mid = (fits + fails) / 2.0;
        (widthAt(mid) <= room ? fits : fails) = mid;
    }
    for (uint32_t c = 0; c < columns; ++c) {
        C2DTableCell* cell = table.Cell(c, 0);
        if (!cell || !cell->widget || heading[c] <= fits)
            continue;
        // A label with a least size breaks its text at that width.
        cell->widget->m_minWidth = std::max(fits, least[c]) + 1.0;
        cell->widget->m_minHeight = 1.0;
    }
}

// A table of one column holds sentences (what keeps the plan from being
// rolled): each line wider than the room breaks into lines at its width.
void FitLinesToWidth(C2DTable& table, const SInfoRow& row, CGraphics2D& g, const CFont2D& font, double room)
{
    if (table.m_columns != 1 || room <= kCellGap + 1.0)
        return;
    for (uint32_t r = 0; r < row.cells.size(); ++r) {
        C2DTableCell* cell = table.Cell(0, r);
        if (!cell || !cell->widget || row.cells[r].empty())
            continue;
        if (g.MeasureString(row.cells[r].front(), font).w + kCellGap + 1.0 <= room)
            continue;
        cell->widget->m_minWidth = room - kCellGap - 1.0;
        cell->widget->m_minHeight = 1.0;
    }
}

double MeasuredHeight(C2DWidget& widget, CGraphics2D* graphics)
{
    if (graphics)
        widget.Measure(*graphics, DrawContext2D{});
    return widget.GetSize().height + widget.m_marginTop + widget.m_marginBottom;
}

} // namespace

void CKestrovaDoc::CreateInfoView(C2DContainer& container, const SInfoViewContext& context)
{
    CCPOwnerGuard lock(this);
    CKaliberplan* plan = GetPlan();
    if (!plan)
        return;
    // Heights and widths are those of the contours: a section changed since
    // its contour was last built (a type chosen, a reduction distributed)
    // shows its new size here as on its page, not the size it had.
    plan->ForEachPosition([](CWalzposition* position) {
        if (position)
            position->RefreshProductContour();
    });
    const std::vector<SInfoRow> rows = BuildInfoReport(*plan, GetTitle());

    const CFont2D* font = GetSetupFont(context.printing);
    double margin = 5.0;
    if (context.printing && font && context.pageHeightMm > 0.0) {
        const double f = context.pageHeightDevice / context.pageHeightMm * 25.4 / 96.0;
        font = GetCachedFontVariant(*font, static_cast<float>(font->size * f / (context.uiScale > 0 ? context.uiScale : 1.0)),
                                    -1);
        margin = 5.0 * f;
    }
    const CFont2D* titleFont = font ? GetCachedFontVariant(*font, font->size * 1.3f, FONT_STYLE_BOLD) : nullptr;

    container.SetLayoutManager(std::make_unique<C2DFlowLayout>(kFlowDown));
    const double printable = context.pageHeightDevice - context.marginTopDevice - context.marginBottomDevice;
    int page = 1;
    double used = 0.0;
    // Room for a table: the width given, less the margins around it and a
    // little for the page's own edge.
    const double room = context.availableWidthDevice - 2.0 * margin - 12.0;
    for (const SInfoRow& row : rows) {
        std::vector<std::unique_ptr<C2DWidget>> widgets = MakeRowWidgets(row, font, titleFont, margin);
        if (context.graphics && context.availableWidthDevice > 0.0)
            if (auto* table = dynamic_cast<C2DTable*>(widgets.back().get())) {
                const CFont2D& cellFont = font ? *font : *GetSetupFontForGraphics(*context.graphics);
                FitHeadingsToWidth(*table, row, *context.graphics, cellFont, room);
                FitLinesToWidth(*table, row, *context.graphics, cellFont, room);
            }
        if (context.printing) {
            double height = 0.0;
            for (auto& w : widgets)
                height += MeasuredHeight(*w, context.graphics);
            // A row that does not fit starts the next page.
            if (used > 0.0 && used + height > printable) {
                ++page;
                used = 0.0;
            }
            used += height;
            if (page != context.page)
                continue;
        }
        for (auto& w : widgets)
            container.AddChild(std::move(w), 0);
    }
}
