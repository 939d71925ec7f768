// Printed pages of the view: the drawing sheet page by page as vectors,
// every other page as a picture rendered for the paper.

#include "app/view/CCADViewEx.h"

#include "app/document/CCADDocEx.h"

#include "app/document/SInfoViewContext.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/sheet/C2DTemplateContainer.h"
#include "drawing/widgets/C2DContainer.h"
#include "Lumo_Basic/profiles/SetupFont.h"
#include "platform/gfx2d/CSolidBrush.h"
#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"
#include "Lumo_Techno/massdis/diagram/SMassDisPaintContext.h"
#include "platform/gfx2d/CGraphics2D.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace {

// The printable area inside the margins: the margins count from the
// paper's edge, the graphics starts at the printable area, which lies
// `offset` in from it.
struct SPrintArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width = 0, height = 0;
};

SPrintArea PrintAreaOf(const PageGeometry& page)
{
    SPrintArea a;
    a.left = std::max(page.marginLeft - page.offsetX, 0);
    a.top = std::max(page.marginTop - page.offsetY, 0);
    a.right = std::max(page.marginRight - page.offsetX, 0);
    a.bottom = std::max(page.marginBottom - page.offsetY, 0);
    a.width = page.pageWidthPx - a.left - a.right;
    a.height = page.pageHeightPx - a.top - a.bottom;
    return a;
}

// More printed pages than any report holds: the count stops there.
constexpr int kMaxInfoPages = 500;

} // namespace

int CCADViewEx::GetPrintPageCount(const PageGeometry* page)
{
    if (m_viewMode.mode == VIEWMODE_SHEET && m_document)
        return std::max<int>(static_cast<int>(PrepareSheet()), 1);
    if (m_viewMode.mode == VIEWMODE_INFO && m_document && page && PrintAreaOf(*page).height > 0 &&
        page->pageHeightMm > 0) {
        // The report is split into pages by the paper's height: count the
        // pages that still hold rows.
        // Measured as a printer measures: on a vector surface, whose text
        // metrics are not rounded to whole pixels as an image's are.
        cairo_surface_t* scratch = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
        cairo_t* cr = cairo_create(scratch);
        int count = 1;
        {
            CGraphics2D g(cr, CGraphics2D::ETarget::Printer);
            while (count < kMaxInfoPages) {
                C2DContainer next;
                BuildPrintedInfoPage(next, g, *page, count + 1);
                if (next.Children().empty())
                    break;
                ++count;
            }
        }
        cairo_destroy(cr);
        cairo_surface_destroy(scratch);
        return count;
    }
    return 1;
}

bool CCADViewEx::PrintsLandscape() const
{
    return m_viewMode.mode == VIEWMODE_SHEET && m_document && m_document->GetTemplateSheet().GetLayout().landscape;
}

void CCADViewEx::BuildPrintedInfoPage(C2DContainer& container, CGraphics2D& g, const PageGeometry& page, int number)
{
    const SPrintArea area = PrintAreaOf(page);
    SInfoViewContext context;
    context.printing = true;
    context.page = number;
    context.pageHeightDevice = page.pageHeightPx;
    context.pageHeightMm = page.pageHeightMm;
    context.marginTopDevice = area.top;
    context.marginBottomDevice = area.bottom;
    // The tables break their headings to the paper's width as to a window's.
    context.availableWidthDevice = area.width;
    context.uiScale = GetUIScale();
    context.graphics = &g;
    m_document->CreateInfoView(container, context);
}

bool CCADViewEx::PrintPage(CGraphics2D& g, const PageGeometry& page, int index)
{
    if (m_inFrame || index < 0 || index >= GetPrintPageCount(&page))
        return false;
    const SPrintArea area = PrintAreaOf(page);
    const int left = area.left, top = area.top, width = area.width, height = area.height;
    if (width < 1 || height < 1)
        return false;

    g.Save();
    g.TranslateTransform(float(left), float(top));
    g.SetClip(SRectF{0, 0, float(width), float(height)});
    bool printed = false;
    if (m_viewMode.mode == VIEWMODE_SHEET && m_document) {
        C2DTemplateContainer& sheet = m_document->GetTemplateSheet();
        const uint32_t shown = sheet.GetCurrentPage();
        const CVertex offset2D = m_offset2D;
        const double scale2D = m_scale2D;
        sheet.SetCurrentPage(static_cast<uint32_t>(index));
        const int none[4] = {0, 0, 0, 0};
        Fit2D(0, 0, width, height, none);
        DrawSheetContent(g);
        sheet.SetCurrentPage(shown);
        m_offset2D = offset2D;
        m_scale2D = scale2D;
        printed = true;
    } else if (m_viewMode.mode == VIEWMODE_DIAGRAM && m_document) {
        printed = PrintDiagram(g, page, width, height);
    } else if (m_viewMode.mode == VIEWMODE_INFO && m_document) {
        // The report from its top, whatever the window scrolled to, its
        // rows as text.
        g.FillRectangle(CSolidBrush{0xFFFFFFFFu}, SRectF{0, 0, float(width), float(height)});
        C2DContainer report;
        BuildPrintedInfoPage(report, g, page, index + 1);
        report.Measure(g, DrawContext2D{});
        report.UpdateLayout(g);
        report.Draw(g, DrawContext2D{});
        printed = true;
    } else {
        // 3D: 10 pixels a printable millimetre, whatever the printer's
        // resolution; flat pages at the printable size (within what an image
        // may hold).
        int w = width, h = height;
        if (GetDisplayedGeometry() && page.pageWidthMm > 0 && page.pageHeightMm > 0) {
            const int perMmX = std::max(page.pageWidthPx / page.pageWidthMm, 1);
            const int perMmY = std::max(page.pageHeightPx / page.pageHeightMm, 1);
            w = width / perMmX * 10;
            h = height / perMmY * 10;
        }
        const double over = double(w) * h / double(kMaxImagePixels);
        if (over > 1.0) {
            w = static_cast<int>(w / std::sqrt(over));
            h = static_cast<int>(h / std::sqrt(over));
        }
        CImage2D picture(1, 1);
        if (w >= 1 && h >= 1 && RenderToImage(picture, w, h)) {
            g.DrawImage(picture, SRectF{0, 0, float(width), float(height)});
            printed = true;
        }
    }
    g.Restore();
    Invalidate();
    return printed;
}

bool CCADViewEx::PrintDiagram(CGraphics2D& g, const PageGeometry& page, int width, int height)
{
    // The diagram draws itself at the printer's resolution: lines and texts
    // go to the printer as such, never as a picture.
    if (!m_diagram)
        CreateMassDisDiagram();
    if (!m_diagram)
        return false;
    SMassDisPaintContext context;
    context.graphics = &g;
    context.pageWidth = width;
    context.pageHeight = height;
    if (page.pageWidthMm > 0 && page.pageHeightMm > 0 && page.pageWidthPx > 0 && page.pageHeightPx > 0) {
        context.pageWidthMm = width * double(page.pageWidthMm) / page.pageWidthPx;
        context.pageHeightMm = height * double(page.pageHeightMm) / page.pageHeightPx;
    }
    context.printing = true;
    context.printerAppearance = true;
    m_diagram->Draw(context);
    // The screen's next frame lays the diagram out for the window again.
    m_resizeOverlay = true;
    return true;
}
