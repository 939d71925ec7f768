// Printed pages of the view: the drawing sheet page by page as vectors,
// every other page as a picture rendered for the paper.

#include "app/view/CCADViewEx.h"

#include "app/document/CCADDocEx.h"

#include "drawing/sheet/C2DTemplateContainer.h"
#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"
#include "Lumo_Techno/massdis/diagram/SMassDisPaintContext.h"
#include "platform/gfx2d/CGraphics2D.h"

#include <algorithm>
#include <cmath>

int CCADViewEx::GetPrintPageCount()
{
    if (m_viewMode.mode == VIEWMODE_SHEET && m_document)
        return std::max<int>(static_cast<int>(PrepareSheet()), 1);
    return 1;
}

bool CCADViewEx::PrintPage(CGraphics2D& g, const PageGeometry& page, int index)
{
    if (m_inFrame || index < 0 || index >= GetPrintPageCount())
        return false;
    // The margins count from the paper's edge; the graphics starts at the
    // printable area, which lies `offset` in from it.
    const int left = std::max(page.marginLeft - page.offsetX, 0);
    const int top = std::max(page.marginTop - page.offsetY, 0);
    const int right = std::max(page.marginRight - page.offsetX, 0);
    const int bottom = std::max(page.marginBottom - page.offsetY, 0);
    const int width = page.pageWidthPx - left - right;
    const int height = page.pageHeightPx - top - bottom;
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
