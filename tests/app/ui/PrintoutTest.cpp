// The print job of a view window drawn onto a PDF through the toolkit's
// graphics DC over Cairo, as a printer DC draws: one page per sheet page,
// the paper's size, nothing drawn once the window is gone.

#include "tests/support/WxTestApp.h"

#include "app/ui/CADViewFactory.h"
#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CKestrovaPrintout.h"
#include "app/view/CCADViewEx.h"
#include "app/document/CCADDocEx.h"
#include "app/document/CKestrovaDoc.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CPdfDocument2D.h"

#include <wx/dcgraph.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/print.h>
#include <wx/gtk/print.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <vector>

using namespace wxtest;
namespace fs = std::filesystem;

namespace {

std::string OutputOf(const std::string& command)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::array<char, 512> buffer{};
    while (pipe && std::fgets(buffer.data(), int(buffer.size()), pipe.get()))
        out += buffer.data();
    return out;
}

// Runs the job onto a PDF at 72 pixels an inch (A4 unless told); the pages
// printed. `originX` moves the context's origin that far right of the
// paper's corner, as this toolkit's printer context does on landscape paper
// (by the paper's left margin).
int PrintToPdf(CKestrovaPrintout& job, const fs::path& pdf, int widthMm = 210, int heightMm = 297,
               double originX = 0.0)
{
    CPdfDocument2D document(pdf, widthMm, heightMm, 72.0);
    EXPECT_TRUE(document.IsOpen());
    const int width = document.GetWidthPixels(), height = document.GetHeightPixels();
    int printed = 0;
    job.SetPageSizePixels(width, height);
    job.SetPageSizeMM(widthMm, heightMm);
    job.SetPaperRectPixels(wxRect(0, 0, width, height));
    job.SetPPIPrinter(72, 72);
    job.OnPreparePrinting();
    int first = 0, last = 0, from = 0, to = 0;
    job.GetPageInfo(&first, &last, &from, &to);
    job.OnBeginPrinting();
    for (int page = first; page <= last && job.HasPage(page); ++page) {
        if (page > first)
            document.NewPage();
        CGraphics2D& paper = document.Graphics();
        paper.Save();
        paper.TranslateTransform(static_cast<float>(originX), 0.0f);
        {
            wxGCDC dc(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(paper.Context()));
            job.SetDC(&dc);
            if (job.OnPrintPage(page))
                ++printed;
            job.SetDC(nullptr);
        }
        paper.Restore();
    }
    job.OnEndPrinting();
    std::string error;
    EXPECT_TRUE(document.Finish(&error)) << error;
    return printed;
}

// Closes a project window and lets the toolkit destroy it.
void CloseProjectWindow(wxFrame* frame)
{
    frame->Close(true);
    Pump();
}

// A project window of its own over the project, its CAD view on the page
// the view command shows (20358 the drawing sheet, 20359 the information
// page); the window is null where the view did not come up. The frame is
// closed when the result goes (before the project, declared earlier), or
// at once by resetting it.
struct SPrintWindow {
    std::unique_ptr<wxFrame, void (*)(wxFrame*)> frame{nullptr, CloseProjectWindow};
    CCADViewWindow* window = nullptr;
};

SPrintWindow OpenPrintWindow(CCADDocEx& doc, int viewCommand)
{
    InstallCADViewFactory();
    SPrintWindow opened;
    opened.frame.reset(new wxFrame(nullptr, wxID_ANY, "project window"));
    auto* page = new CChildFrame(opened.frame.get(), doc);
    opened.frame->SetClientSize(opened.frame->FromDIP(wxSize(400, 300)));
    opened.frame->Show();
    CChildFrame::SetViewFactory({});
    auto* window = dynamic_cast<CCADViewWindow*>(page->GetViewWindow());
    if (!window || !PumpUntil([&] { return window->View().GetFrameCount() > 0; }))
        return opened;
    window->View().OnCommand(viewCommand);
    opened.window = window;
    return opened;
}

TEST(Printout, TheSheetOfAViewWindowPrintsOnePagePerSheetPage)
{
    CCADDocEx doc;
    auto [frame, window] = OpenPrintWindow(doc, 20358); // the drawing sheet
    ASSERT_NE(window, nullptr);
    GetPrintMargins() = PrintMargins{10, 10, 10, 10};

    const fs::path pdf = fs::temp_directory_path() / ("kestrova-printout-" + std::to_string(::getpid()) + ".pdf");
    CKestrovaPrintout job(*window);
    const int printed = PrintToPdf(job, pdf);
    EXPECT_EQ(printed, window->View().GetPrintPageCount());
    const std::string info = OutputOf("pdfinfo '" + pdf.string() + "'");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) << info;
    EXPECT_EQ(std::stoi(m[1]), printed);
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;

    // A preview may outlive the window: its pages are then left empty.
    CKestrovaPrintout late(*window);
    frame.reset();
    EXPECT_EQ(PrintToPdf(late, pdf), 0);
    fs::remove(pdf);
    GetPrintMargins() = PrintMargins{};
}

// The box of the dark pixels of a PDF's first page rendered in grey at
// `dpi` (left, top, right, bottom in pixels of the rendering), and the
// page's size; all -1 without poppler's renderer.
struct SInkBox {
    int left = -1, top = -1, right = -1, bottom = -1, width = -1, height = -1;
};

SInkBox InkOfFirstPage(const fs::path& pdf, int dpi)
{
    SInkBox box;
    const fs::path stem = pdf.parent_path() / (pdf.stem().string() + "-ink");
    if (std::system(("pdftoppm -q -gray -r " + std::to_string(dpi) + " -f 1 -singlefile '" + pdf.string() + "' '" +
                     stem.string() + "'")
                        .c_str()) != 0)
        return box;
    const fs::path pgm = stem.string() + ".pgm";
    std::ifstream in(pgm, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> box.width >> box.height >> maxValue;
    in.get();
    std::vector<unsigned char> pixels(static_cast<size_t>(std::max(box.width, 0)) * std::max(box.height, 0));
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    fs::remove(pgm);
    if (magic != "P5" || !in)
        return SInkBox{};
    box.left = box.width;
    box.top = box.height;
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x)
            if (pixels[static_cast<size_t>(y) * box.width + x] < 128) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// A printer's context whose origin lies off the paper's corner (on landscape
// paper this toolkit leaves the left margin of the upright paper on it):
// the sheet still stands on the paper inside the margins, its frame whole,
// not pushed off the right edge with the title block.
TEST(Printout, TheSheetStandsInsideTheMarginsWhenThePrintersOriginIsOffTheCorner)
{
    CKestrovaDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    auto [frame, window] = OpenPrintWindow(doc, 20358); // the drawing sheet
    ASSERT_NE(window, nullptr);
    GetPrintMargins() = PrintMargins{10, 10, 10, 10};

    const fs::path pdf = fs::temp_directory_path() / ("kestrova-offset-" + std::to_string(::getpid()) + ".pdf");
    for (const double originX : {0.0, 22.32}) { // A4's left margin of 7.9 mm in points
        SCOPED_TRACE(originX);
        CKestrovaPrintout job(*window);
        ASSERT_GT(PrintToPdf(job, pdf, 297, 210, originX), 0);
        constexpr int kDpi = 254; // 10 pixels a millimetre
        const SInkBox ink = InkOfFirstPage(pdf, kDpi);
        if (ink.width < 0)
            GTEST_SKIP() << "pdftoppm is missing";
        ASSERT_GE(ink.right, 0) << "a blank page";
        // The sheet fills the printable area's width or its height, centred.
        EXPECT_GE(ink.left, 100 - 5) << "left of the left margin";
        EXPECT_LE(ink.right, ink.width - 100 + 5) << "the sheet runs off the paper's right edge";
        EXPECT_GE(ink.top, 100 - 5);
        EXPECT_LE(ink.bottom, ink.height - 100 + 5);
        EXPECT_NEAR(ink.left, ink.width - 1 - ink.right, 10) << "centred across the paper";
    }
    fs::remove(pdf);
    GetPrintMargins() = PrintMargins{};
}

TEST(Printout, TheReportOfAProjectPrintsAsTextOnAsManyPagesAsThePaperNeeds)
{
    CKestrovaDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    auto [frame, window] = OpenPrintWindow(doc, 20359); // the information page
    ASSERT_NE(window, nullptr);
    GetPrintMargins() = PrintMargins{10, 10, 10, 10};

    // Paper 100 mm high: the job counts the report's pages for it.
    const fs::path pdf = fs::temp_directory_path() / ("kestrova-report-" + std::to_string(::getpid()) + ".pdf");
    CKestrovaPrintout job(*window);
    const int printed = PrintToPdf(job, pdf, 210, 100);
    EXPECT_GT(printed, 1);
    const std::string info = OutputOf("pdfinfo '" + pdf.string() + "'");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) << info;
    EXPECT_EQ(std::stoi(m[1]), printed);
    const std::string text = OutputOf("pdftotext '" + pdf.string() + "' -");
    EXPECT_NE(text.find(doc.GetTitle()), std::string::npos) << text;
    EXPECT_EQ(OutputOf("pdfimages -list '" + pdf.string() + "' | tail -n +3"), "") << "no picture";

    frame.reset();
    fs::remove(pdf);
    GetPrintMargins() = PrintMargins{};
}

// The toolkit's preview of this system, with the page rendering that its
// frame shows open to the test.
class CPreviewUnderTest : public wxGtkPrintPreview {
public:
    using wxGtkPrintPreview::wxGtkPrintPreview;
    using wxGtkPrintPreview::RenderPageIntoBitmap;
};

// The preview draws what the print draws: the sheet's page is not blank in
// the picture the preview frame shows, and it stands on paper turned as the
// sheet's layout.
TEST(Printout, ThePreviewShowsTheSheetPageAsThePrintDrawsIt)
{
    CKestrovaDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // The window goes before the project, whatever the test found.
    auto [frame, window] = OpenPrintWindow(doc, 20358); // the drawing sheet
    ASSERT_NE(window, nullptr);

    wxPrintData data = PrintDataForView(*window);
    EXPECT_EQ(data.GetOrientation(), wxLANDSCAPE) << "the sheet's layout is landscape";
    CPreviewUnderTest preview(new CKestrovaPrintout(*window), new CKestrovaPrintout(*window), &data);
    if (!preview.IsOk())
        GTEST_SKIP() << "no print preview without a print system";
    wxBitmap bitmap(1000, 1000, 24);
    ASSERT_TRUE(preview.RenderPageIntoBitmap(bitmap, 1));
    const wxImage image = bitmap.ConvertToImage();
    ASSERT_TRUE(image.IsOk());
    if (const char* keep = std::getenv("KESTROVA_KEEP_PREVIEW_PNG")) {
        wxInitAllImageHandlers();
        image.SaveFile(keep, wxBITMAP_TYPE_PNG);
    }
    // The frame of the sheet and its drawings: dark pixels over a box wider
    // than high (landscape paper).
    int dark = 0, left = image.GetWidth(), right = -1, top = image.GetHeight(), bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 384) {
                ++dark;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GT(dark, 100) << "frame, title block and drawings on the page";
    EXPECT_GT(right - left, bottom - top) << "a landscape sheet on landscape paper";
}

} // namespace
