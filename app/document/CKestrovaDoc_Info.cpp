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
#include "platform/gfx2d/Gfx2DTypes.h"
#include "platform/gfx2d/ResourceCache.h"

namespace {

constexpr ARGB kBlack = 0xFF000000;
constexpr int32_t kFlowDown = 0; // anything but horizontal flows downwards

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
            cell->m_marginRight += 5.0;
            cell->m_marginBottom += 5.0;
            table->SetCellWidget(c, r, std::move(cell));
        }
    widgets.push_back(std::move(table));
    return widgets;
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
    for (const SInfoRow& row : rows) {
        std::vector<std::unique_ptr<C2DWidget>> widgets = MakeRowWidgets(row, font, titleFont, margin);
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
