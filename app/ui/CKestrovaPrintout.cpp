#include "app/ui/CKestrovaPrintout.h"

#include "app/ui/CCADViewWindow.h"
#include "app/view/CCADViewEx.h"

#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "platform/gfx2d/CGraphics2D.h"

#include <wx/dc.h>
#include <wx/graphics.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kNoPrinter = "No printer is configured, or the printer cannot be reached.";

// The toolkit says the page's pixels start at the paper's corner (its paper
// rectangle sits at 0, 0), but on landscape paper its printer context keeps
// the left margin of the paper turned upright: the origin lies that far in,
// and a page drawn to fill the paper runs off its right edge. The printer's
// surface is the paper, so its extents in the context's units show where
// the corner really is.
void MoveOriginToPaperCorner(cairo_t* cr, const PageGeometry& page)
{
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    // Only a surface of the page's size is the paper (an unbounded or
    // clipped one says nothing about it); the extents are whole device
    // units, so they may differ from the page by the rounding.
    const auto aboutThePage = [](double extent, int pixels) {
        return pixels > 0 && std::abs(extent - pixels) <= 0.02 * pixels;
    };
    if (!aboutThePage(x2 - x1, page.pageWidthPx) || !aboutThePage(y2 - y1, page.pageHeightPx))
        return;
    cairo_translate(cr, x1, y1);
}

} // namespace

CKestrovaPrintout::CKestrovaPrintout(CCADViewWindow& window) : wxPrintout("Kestrova"), m_window(&window) {}

void CKestrovaPrintout::OnPreparePrinting()
{
    // The paper is known by now: the report's pages follow its height.
    const PageGeometry geometry = CurrentPageGeometry();
    m_pages = m_window ? m_window->View().GetPrintPageCount(&geometry) : 1;
}

PageGeometry CKestrovaPrintout::CurrentPageGeometry()
{
    PageGeometry geometry;
    GetPageSizePixels(&geometry.pageWidthPx, &geometry.pageHeightPx);
    GetPageSizeMM(&geometry.pageWidthMm, &geometry.pageHeightMm);
    // The paper's rectangle starts left of and above the printable area.
    const wxRect paper = GetPaperRectPixels();
    geometry.offsetX = -paper.x;
    geometry.offsetY = -paper.y;
    const PrintMargins& margins = GetPrintMargins();
    const double perMmX = geometry.pageWidthMm > 0 ? double(geometry.pageWidthPx) / geometry.pageWidthMm : 0.0;
    const double perMmY = geometry.pageHeightMm > 0 ? double(geometry.pageHeightPx) / geometry.pageHeightMm : 0.0;
    geometry.marginLeft = static_cast<int>(margins.left * perMmX);
    geometry.marginRight = static_cast<int>(margins.right * perMmX);
    geometry.marginTop = static_cast<int>(margins.top * perMmY);
    geometry.marginBottom = static_cast<int>(margins.bottom * perMmY);
    return geometry;
}

bool CKestrovaPrintout::HasPage(int page)
{
    return page >= 1 && page <= m_pages;
}

void CKestrovaPrintout::GetPageInfo(int* minPage, int* maxPage, int* selectFrom, int* selectTo)
{
    *minPage = *selectFrom = 1;
    *maxPage = *selectTo = m_pages;
}

bool CKestrovaPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc || !m_window)
        return false;
    // The print DCs of this toolkit draw through Cairo: the view draws
    // straight into that context.
    wxGraphicsContext* gc = dc->GetGraphicsContext();
    auto* cr = static_cast<cairo_t*>(gc ? gc->GetNativeContext() : dc->GetHandle());
    if (!cr)
        return false;
    const PageGeometry geometry = CurrentPageGeometry();

    cairo_save(cr);
    // The preview draws the page into a picture of the screen's size, the
    // page's pixels being the printer's: the page is scaled into the
    // picture, so that the preview shows the whole page the print draws.
    if (IsPreview()) {
        int pictureWidth = 0, pictureHeight = 0, pageWidth = 0, pageHeight = 0;
        dc->GetSize(&pictureWidth, &pictureHeight);
        GetPageSizePixels(&pageWidth, &pageHeight);
        if (pictureWidth > 0 && pictureHeight > 0 && pageWidth > 0 && pageHeight > 0) {
            const double scale = std::min(double(pictureWidth) / pageWidth, double(pictureHeight) / pageHeight);
            cairo_scale(cr, scale, scale);
        }
    } else {
        MoveOriginToPaperCorner(cr, geometry);
    }
    bool printed;
    {
        CGraphics2D graphics(cr, CGraphics2D::ETarget::Printer);
        printed = m_window->View().PrintPage(graphics, geometry, page - 1);
    }
    cairo_restore(cr);
    return printed;
}

wxPrintData PrintDataForView(CCADViewWindow& window)
{
    wxPrintData data;
    data.SetOrientation(window.View().PrintsLandscape() ? wxLANDSCAPE : wxPORTRAIT);
    return data;
}

void PrintViewWindow(CCADViewWindow& window)
{
    wxPrintDialogData data(PrintDataForView(window));
    data.SetAllPages(true);
    wxPrinter printer(&data);
    CKestrovaPrintout job(window);
    if (printer.Print(&window, &job, true))
        return;
    if (wxPrinter::GetLastError() == wxPRINTER_ERROR)
        ShowMessageBox(kNoPrinter, MB_OK | MB_ICONERROR);
}

void PreviewViewWindow(CCADViewWindow& window)
{
    wxPrintData data = PrintDataForView(window);
    auto* preview = new wxPrintPreview(new CKestrovaPrintout(window), new CKestrovaPrintout(window), &data);
    if (!preview->IsOk()) {
        delete preview;
        ShowMessageBox(kNoPrinter, MB_OK | MB_ICONERROR);
        return;
    }
    // The preview takes the main window's place and size, as the page it
    // shows would not fit the toolkit's small default frame.
    wxWindow* mainWindow = wxGetTopLevelParent(&window);
    auto* frame = new wxPreviewFrame(preview, mainWindow, "Print Preview", mainWindow->GetPosition(), mainWindow->GetSize());
    frame->Initialize();
    frame->Show();
}
